/*
 * Checks the report tree: how values order, how nodes take their place when added, what the query
 * helpers return, how children sort, and that deleting the root frees the nodes below it. Qt Test
 * calls each slot ending in _data first, then runs the slot of the same name once per row. Trees
 * are built top down, a node being added to a parent that already hangs under the report. Value
 * ordering is tested on its own because the expected sort results rest on it.
 */
#include <QtTest>

#include <cmath>

#include "re_node_group.h"
#include "retesttree.h"

// Lets addColumn and QFETCH carry a reValue through the test table, which needs a registered type.
Q_DECLARE_METATYPE(reValue)

class tst_reTree : public QObject
{
    Q_OBJECT

private slots:
    void ordering_data();
    void ordering();
    void building();
    void addValuesSkipsInvalid();
    void queries();
    void queriesOfNullNode();
    void sort_data();
    void sort();
    void sortOfMixedTypesStaysInRange();
    void deletingTheReportFreesEveryNode();
};

// Each row gives the expected result in both directions. False both ways means the two values tie,
// whether they are equal or cannot be compared.
void tst_reTree::ordering_data()
{
    QTest::addColumn<reValue>("a");
    QTest::addColumn<reValue>("b");
    QTest::addColumn<bool>("aLess");
    QTest::addColumn<bool>("bLess");
    QTest::addColumn<QString>("message");

    const QString none;
    QTest::newRow("strings by code unit")
        << reValue(QStringLiteral("B")) << reValue(QStringLiteral("a")) << true << false << none;
    QTest::newRow("equal strings") << reValue(QStringLiteral("a")) << reValue(QStringLiteral("a")) << false
                                   << false << none;
    QTest::newRow("int") << reValue(-5) << reValue(3) << true << false << none;
    // 4000000000 is above the int maximum of 2147483647, so a comparison through signed int would
    // turn it negative and reverse this row.
    QTest::newRow("uint") << reValue(3u) << reValue(4000000000u) << true << false << none;
    QTest::newRow("long long") << reValue(-(qlonglong(1) << 40)) << reValue(qlonglong(7)) << true << false
                               << none;
    // All bits set would be -1 if read as signed, and would then sort before 1.
    QTest::newRow("unsigned long long")
        << reValue(qulonglong(1)) << reValue(~qulonglong(0)) << true << false << none;
    QTest::newRow("double") << reValue(0.5) << reValue(1.5) << true << false << none;
    // NaN is neither less nor greater than a number, so a sort sees it as tied with its
    // neighbours.
    QTest::newRow("not a number") << reValue(std::nan("")) << reValue(1.0) << false << false << none;
    // Byte 0x80 is 128 unsigned but -128 as a signed char, so only an unsigned comparison puts it
    // after "a", which is 97.
    QTest::newRow("bytes unsigned") << reValue(QByteArray("a")) << reValue(QByteArray("\x80")) << true
                                    << false << none;
    QTest::newRow("null bytes before empty")
        << reValue(QByteArray()) << reValue(QByteArray("")) << true << false << none;
    QTest::newRow("two null bytes") << reValue(QByteArray()) << reValue(QByteArray()) << false << false
                                    << none;
    QTest::newRow("date") << reValue(QDate(2024, 1, 2)) << reValue(QDate(2024, 1, 3)) << true << false
                          << none;
    QTest::newRow("time") << reValue(QTime(9, 0)) << reValue(QTime(10, 0)) << true << false << none;
    // The times alone would order the other way, 23:00 after 01:00, so the date has to decide
    // first.
    QTest::newRow("date time") << reValue(QDateTime(QDate(2024, 1, 2), QTime(23, 0)))
                               << reValue(QDateTime(QDate(2024, 1, 3), QTime(1, 0))) << true << false << none;
    QTest::newRow("int and string") << reValue(1) << reValue(QStringLiteral("2")) << false << false << none;
    // Differing types tie even when both are integers; nothing is converted to a common type, and
    // no message is written.
    QTest::newRow("int and long long") << reValue(1) << reValue(qlonglong(2)) << false << false << none;
    QTest::newRow("bool") << reValue(false) << reValue(true) << false << false
                          << QStringLiteral("reValue::operator<() attempt on invalid 'bool' type.");
    QTest::newRow("invalid") << reValue() << reValue() << false << false
                             << QStringLiteral("reValue::operator<() attempt on invalid '' type.");
}

void tst_reTree::ordering()
{
    QFETCH(reValue, a);
    QFETCH(reValue, b);
    QFETCH(bool, aLess);
    QFETCH(bool, bLess);
    QFETCH(QString, message);

    reMessageLog log;
    QCOMPARE(a < b, aLess);
    QCOMPARE(b < a, bLess);
    // The comparison runs once in each direction, so a type that cannot be ordered writes its line
    // twice.
    if (message.isEmpty())
        QCOMPARE(reMessageLog::lines(), QStringList());
    else
        QCOMPARE(reMessageLog::lines(), QStringList({ message, message }));
}

void tst_reTree::building()
{
    reReport report(QStringLiteral("Summary"));
    QCOMPARE(report.get_value(0).typeId(), int(QMetaType::QString));
    QCOMPARE(report.get_value(0).toString(), QStringLiteral("Summary"));
    QCOMPARE(report._depth, 0);
    QCOMPARE(report._root, &report);
    QVERIFY(!report.get_parent());
    QVERIFY(report._children.isEmpty());
    QVERIFY(report._no_records.isEmpty());
    // A group, the report included, returns itself from get_group(), while the detail further down
    // returns null.
    QCOMPARE(report.get_group(), &report);

    auto *group = static_cast<reGroup *>(report.add(new reGroup(QStringLiteral("g"))));
    QCOMPARE(group->_depth, 1);
    QCOMPARE(group->_root, &report);
    QCOMPARE(group->get_parent(), &report);
    auto *detail = static_cast<reDetail *>(group->add(new reDetail(42)));
    QCOMPARE(detail->_depth, 2);
    QCOMPARE(detail->_root, &report);
    QCOMPARE(detail->get_parent(), group);
    QVERIFY(!detail->get_group());
    QCOMPARE(detail->_values.size(), 1);
    QCOMPARE(detail->get_value(0).toInt(), 42);
    // Reading outside the values, past the end or at a negative index, gives an invalid value.
    QVERIFY(!detail->get_value(1).isValid());
    QVERIFY(!detail->get_value(-1).isValid());
}

void tst_reTree::addValuesSkipsInvalid()
{
    reDetail detail;
    detail.add_values(QStringLiteral("first"), QVariant(), 3);
    // The invalid middle argument takes no place, so 3 moves up to index 1.
    QCOMPARE(detail._values.size(), 2);
    QCOMPARE(detail.get_value(0).toString(), QStringLiteral("first"));
    QCOMPARE(detail.get_value(1).toInt(), 3);

    // The first value is kept even when invalid.
    reDetail empty;
    empty.add_values(QVariant());
    QCOMPARE(empty._values.size(), 1);
}

void tst_reTree::queries()
{
    reReport report(QStringLiteral("r"));
    QVERIFY(!first_child(&report));
    QVERIFY(!has_subgroups(&report));
    QVERIFY(!has_details(&report));

    auto *g1 = static_cast<reGroup *>(report.add(new reGroup(1)));
    QVERIFY(has_subgroups(&report));
    QVERIFY(!has_two_group_levels(&report));
    auto *g2 = static_cast<reGroup *>(g1->add(new reGroup(2)));
    QVERIFY(has_two_group_levels(&report));
    auto *d = static_cast<reDetail *>(g2->add(new reDetail()));
    d->add_values(1, 2, 3, 4, 5);
    QVERIFY(has_details(g2));
    // Only direct children count: the detail sits two levels further down, under g2.
    QVERIFY(!has_details(&report));
    QCOMPARE(first_child(&report), g1);
    QVERIFY(!first_child(d));

    // Depths run report 0, g1 1, g2 2, d 3.
    QCOMPARE(leaf_depth(&report), 3);
    // Two group levels plus the detail's five values make 7. Starting from g2 gives the same 7, so
    // the level of g1 above it is still counted.
    QCOMPARE(column_count(&report), 7);
    QCOMPARE(column_count(g2), 7);

    // A walk that ends on a group without children counts its levels.
    reReport shallow(QStringLiteral("s"));
    shallow.add(new reGroup(1));
    QCOMPARE(leaf_depth(&shallow), 1);
    QCOMPARE(column_count(&shallow), 1);
}

void tst_reTree::queriesOfNullNode()
{
    reMessageLog log;
    QCOMPARE(leaf_depth(nullptr), 0);
    QCOMPARE(column_count(nullptr), 0);
    QCOMPARE(reMessageLog::lines().size(), 2);
    // The match covers the condition's text and the source path but stops before what follows the
    // parenthesis. Renaming the variable n or moving that file breaks this check.
    QVERIFY(reMessageLog::lines().at(0).startsWith(
        QStringLiteral("ASSERT: \"n != 0\" in report_engine/re_node_group.cpp (")));
}

void tst_reTree::sort_data()
{
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("expected"); // the children's tags in the new order

    const QVariantList letters { QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a") };
    // By code unit B is 66, a is 97 and b is 98, so the tags come out as 1, 2, 0.
    QTest::newRow("ascending, case-sensitive") << letters << 1 << 0 << QStringList { "1", "2", "0" };
    QTest::newRow("descending") << letters << 2 << 0 << QStringList { "0", "2", "1" };
    QTest::newRow("order 0 leaves them") << letters << 0 << 0 << QStringList { "0", "1", "2" };
    QTest::newRow("order 7 leaves them") << letters << 7 << 1 << QStringList { "0", "1", "2" };
    // Both 1s come first, in their old order 1 then 3, followed by the 2s from 0 and 2: the sort
    // must be stable.
    QTest::newRow("equal keys keep their order")
        << QVariantList { 2, 1, 2, 1 } << 1 << 0 << QStringList { "1", "3", "0", "2" };
    // Each child has only columns 0 and 1, so the keys in column 5 are invalid, tie with each
    // other and leave the order alone.
    QTest::newRow("column beyond the values") << QVariantList { 2, 1 } << 1 << 5 << QStringList { "0", "1" };
}

void tst_reTree::sort()
{
    QFETCH(QVariantList, keys);
    QFETCH(int, order);
    QFETCH(int, column);
    QFETCH(QStringList, expected);

    // Column 0 holds the key, column 1 the child's original position.
    reReport report(QStringLiteral("r"));
    for (int i = 0; i < keys.size(); ++i) {
        auto *d = static_cast<reDetail *>(report.add(new reDetail(reValue(keys.at(i)))));
        d->_values.append(reValue(QString::number(i)));
    }
    reMessageLog log; // beyond the values: invalid keys, which write their line
    report.sort(order, column);
    // The column is recorded even when the order value sorts nothing, as the row with order 7 and
    // column 1 shows.
    QCOMPARE(report._sort_column, column);
    QStringList tags;
    for (const reNode *n : std::as_const(report._children))
        tags << n->get_value(1).toString();
    QCOMPARE(tags, expected);
}

void tst_reTree::sortOfMixedTypesStaysInRange()
{
    // Integers and texts do not compare: the ordering is not transitive, which
    // a sort must survive without reading outside the list.
    reReport report(QStringLiteral("r"));
    // A fixed seed with wrapping unsigned arithmetic gives the same 3000 keys on every run; the
    // first is 77.
    quint32 seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int n = int((seed >> 8) % 1000);
        // Multiples of 3 become texts. So 5 ties with "3" and "3" ties with 1, yet 1 is less than
        // 5.
        report.add(new reDetail(n % 3 ? reValue(n) : reValue(QString::number(n))));
    }
    report.sort(1, 0);
    report.sort(2, 0);
    QCOMPARE(report._children.size(), 3000);
    // The size alone would miss one pointer stored twice in place of another, so the distinct
    // pointers are counted too. No particular order is expected.
    QSet<reNode *> distinct(report._children.cbegin(), report._children.cend());
    QCOMPARE(distinct.size(), 3000);
}

namespace {
// Raised by the constructors and lowered by the destructors of the two classes below, so it
// returns to 0 only if each counted node is destroyed.
int liveNodes = 0;

class CountedGroup : public reGroup
{
public:
    explicit CountedGroup(int key)
        : reGroup(key)
    {
        ++liveNodes;
    }
    ~CountedGroup() override { --liveNodes; }
};

class CountedDetail : public reDetail
{
public:
    CountedDetail() { ++liveNodes; }
    ~CountedDetail() override { --liveNodes; }
};
} // namespace

void tst_reTree::deletingTheReportFreesEveryNode()
{
    auto *report = new reReport(QStringLiteral("r"));
    for (int i = 0; i < 3; ++i) {
        reNode *g = report->add(new CountedGroup(i));
        for (int j = 0; j < 2; ++j) {
            reNode *sub = static_cast<reGroup *>(g)->add(new CountedGroup(j));
            for (int k = 0; k < 4; ++k)
                static_cast<reGroup *>(sub)->add(new CountedDetail());
        }
    }
    // Three groups, two subgroups in each and four details in each subgroup make 33. The report is
    // a plain reReport and is not counted.
    QCOMPARE(liveNodes, 3 + 6 + 24);
    delete report;
    QCOMPARE(liveNodes, 0);
}

// Runs the tests without creating an application object, so nothing here may depend on one.
QTEST_APPLESS_MAIN(tst_reTree)
#include "tst_retree.moc"
