/*
 * Drives reVisitor over small report trees and checks which calls arrive, in what order and how
 * often. The recording printer and progress classes write into one shared string list, so a test
 * can compare the position of a row with that of its progress step. Filters, sorters and printers
 * are attached to a visitor through its setters, and report->accept(visitor) then starts the walk.
 * The last test works on real printers and on the static cancel flag of reVisitor, which outlives
 * a single visitor.
 */
#include <QtTest>

#include "re_group_values_filter.h"
#include "re_printer_csv.h"
#include "re_printer_rich_text.h"
#include "re_printer_sql.h"
#include "re_printer_xml.h"
#include "re_visitor_filter.h"
#include "re_visitor_sorter.h"
#include "retesttree.h"

namespace {

// Writes every printer and progress call into one event list.
class RecordingPrinter : public reVisitorPrinter
{
public:
    // Only a reference is kept, so the list must be declared before the printer and outlive it.
    explicit RecordingPrinter(QStringList &events)
        : _events(events)
    { }
    void begin_report(QTextStream *, reReport *) override { _events << QStringLiteral("begin_report"); }
    void end_report(reReport *) override { _events << QStringLiteral("end_report"); }
    void begin_group(reGroup *g) override
    {
        // The group's first value goes into the event, so a test can tell groups apart, as in
        // "begin_group g2".
        _events << QStringLiteral("begin_group ") + g->get_value(0).toString();
    }
    void end_group(reGroup *) override { _events << QStringLiteral("end_group"); }
    void begin_detail(reDetail *d) override
    {
        _events << QStringLiteral("detail ") + d->get_value(0).toString();
    }
    void end_detail(reDetail *) override { }
    void cell(reDetail *, int) override { }

private:
    QStringList &_events;
};

// Given the same list as the printer, it makes the order between printing and progress calls
// visible, which two separate lists could not show.
class RecordingProgress : public reProgress
{
public:
    explicit RecordingProgress(QStringList &events)
        : _events(events)
    { }
    void step() override { _events << QStringLiteral("step"); }
    void set_total(int total) override { _events << QStringLiteral("total %1").arg(total); }
    void finished() override { _events << QStringLiteral("finished"); }

private:
    QStringList &_events;
};

// Lets everything through except the groups and rows it names; counts the
// questions about rows.
class NamedFilter : public reVisitorFilter
{
public:
    // Keeps whatever pointer came last, null included, so a test can see both the attaching and
    // the detaching.
    void attach(reVisitor *visitor) override { _visitor = visitor; }
    bool accept_report(reReport *) override { return true; }
    bool accept_group(reGroup *g) override { return !_rejected.contains(g->get_value(0).toString()); }
    bool accept_detail(reDetail *d) override
    {
        // Counted before the answer is worked out, so rejected rows count as well as accepted
        // ones.
        ++_detailQuestions;
        return !_rejected.contains(d->get_value(0).toString());
    }

    QStringList _rejected;
    reVisitor *_visitor = nullptr;
    int _detailQuestions = 0;
};

// Sets the printing-cancelled flag at the given step.
class CancellingProgress : public reProgress
{
public:
    explicit CancellingProgress(int at)
        : _at(at)
    { }
    void step() override
    {
        // The comparison holds for one call only, number _at. With 2, the first step leaves the
        // flag alone and the second sets it. The flag is static, so it is still set when the print
        // has returned.
        if (++_steps == _at)
            reVisitor::set_cancelled(true);
    }
    void set_total(int) override { }
    void finished() override { }

private:
    int _at;
    int _steps = 0;
};

// A report of `groups` groups with `rows` rows each; row values "gG.rR", R.
std::unique_ptr<reReport> makeGrid(int groups, int rows)
{
    // makeGrid(2, 3) gives g0 and g1 with three rows each, from "g0.r0", 0 to "g1.r2", 2. With
    // zero rows the groups are still made but stay empty, which the sorter test uses to add its
    // own rows.
    auto report = std::make_unique<reReport>(QStringLiteral("grid"));
    for (int g = 0; g < groups; ++g) {
        auto *group = static_cast<reGroup *>(report->add(new reGroup(QStringLiteral("g%1").arg(g))));
        for (int r = 0; r < rows; ++r) {
            auto *d = static_cast<reDetail *>(group->add(new reDetail()));
            d->add_values(QStringLiteral("g%1.r%2").arg(g).arg(r), r);
        }
    }
    return report;
}

// Takes the first value of each row and keeps the list's order, so a comparison checks order as
// well as content.
QStringList rowNames(const QList<const reValues *> &values)
{
    QStringList names;
    for (const reValues *row : values)
        names << row->at(0).toString();
    return names;
}

} // namespace

class tst_reVisitor : public QObject
{
    Q_OBJECT

private slots:
    void progressCallsAroundThePrint();
    void noProgressSinkNoCounting();
    void reportWithoutChildren();
    void groupValues();
    void sorter();
    void filter();
    void attachments();
    void cancelStopsEveryPrinter_data();
    void cancelStopsEveryPrinter();
};

void tst_reVisitor::progressCallsAroundThePrint()
{
    // 3 groups of 4 rows make 12 rows, hence one "total 12" and twelve steps below.
    auto report = makeGrid(3, 4);
    QStringList events;
    RecordingPrinter printer(events);
    RecordingProgress progress(events);
    reVisitor visitor;
    visitor.set_printer(&printer);
    visitor.set_progress(&progress);
    report->accept(visitor);

    QCOMPARE(events.count(QStringLiteral("total 12")), 1);
    QCOMPARE(events.indexOf(QStringLiteral("total 12")), 1); // right after begin_report
    QCOMPARE(events.first(), QStringLiteral("begin_report"));
    QCOMPARE(events.count(QStringLiteral("step")), 12);
    QCOMPARE(events.count(QStringLiteral("finished")), 1);
    QCOMPARE(events.last(), QStringLiteral("finished"));
    QCOMPARE(events.at(events.size() - 2), QStringLiteral("end_report"));
    // Each step follows its row.
    QCOMPARE(events.at(events.indexOf(QStringLiteral("detail g0.r0")) + 1), QStringLiteral("step"));
}

void tst_reVisitor::noProgressSinkNoCounting()
{
    auto report = makeGrid(2, 3);
    QStringList events;
    RecordingPrinter printer(events);
    NamedFilter filter;
    reVisitor visitor;
    visitor.set_printer(&printer);
    visitor.set_filter(&filter);
    report->accept(visitor);
    QCOMPARE(events.filter(QRegularExpression(QStringLiteral("^(step|total|finished)"))), QStringList());
    // Two walks: the group-values pass (visit and collect ask) and the print.
    QCOMPARE(filter._detailQuestions, 6 * 3);

    // With a sink, four: the counting pass brings its own group-values pass.
    RecordingProgress progress(events);
    visitor.set_progress(&progress);
    // Set back to zero so that the second print is counted alone.
    filter._detailQuestions = 0;
    report->accept(visitor);
    // Each row now gets six questions: two in each of the two group-values passes, one while
    // counting and one while printing, so 36.
    QCOMPARE(filter._detailQuestions, 6 * 6);
}

void tst_reVisitor::reportWithoutChildren()
{
    reReport report(QStringLiteral("empty"));
    QStringList events;
    RecordingPrinter printer(events);
    reVisitor visitor;
    visitor.set_printer(&printer);
    report.accept(visitor);
    // Even with nothing to walk, the printer gets its opening and closing call, and no group or
    // detail call between them.
    QCOMPARE(events, QStringList({ "begin_report", "end_report" }));
}

void tst_reVisitor::groupValues()
{
    auto report = makeSummaryTree();
    QStringList events;
    RecordingPrinter printer(events);
    // The report is the same in both passes while the visitor is new. If the lists were not
    // emptied first, the second pass would find eight names instead of four.
    for (int pass = 0; pass < 2; ++pass) { // each pass empties before it fills
        reVisitor visitor;
        visitor.set_printer(&printer);
        report->accept(visitor);
        // These are the rows in tree order. A row is collected by every group around it and by the
        // report, so each check below expects a slice of this list: the first two for one group,
        // the last two for the next, and only the last for that group's second subgroup.
        const QStringList all { "http://a.example/", "http://b.example/?q=<x>", "http://c.example/",
            "http://d.example/" };
        QCOMPARE(rowNames(report->_group_values), all);
        const auto *bing = report->_children.at(0)->get_group();
        QCOMPARE(rowNames(bing->_group_values), all.mid(0, 2));
        const auto *google = report->_children.at(1)->get_group();
        QCOMPARE(rowNames(google->_group_values), all.mid(2));
        QCOMPARE(rowNames(google->_children.at(1)->get_group()->_group_values), all.mid(3));
        // A group that has no rows below it ends with an empty list.
        QVERIFY(report->_children.at(2)->get_group()->_group_values.isEmpty());
    }

    // A detail row outside a group is reported and not collected.
    reDetail orphan;
    reMessageLog log;
    reGroupValuesFilter values;
    // Calls the filter directly, without a visitor, because a row reached through a report would
    // have a parent.
    values.detail_visited(&orphan);
    QCOMPARE(reMessageLog::lines().size(), 1);
    // The comparison stops at the opening bracket, so what follows it in the message may change
    // without breaking the test.
    QVERIFY(reMessageLog::lines().at(0).startsWith(
        QStringLiteral("ASSERT: \"d->get_parent()\" in report_engine/re_group_values_filter.cpp (")));
}

void tst_reVisitor::sorter()
{
    // The groups start empty so that the rows can be added out of order: 2, 0, 1.
    auto report = makeGrid(3, 0);
    // Rows in each group with second values 2, 0, 1.
    for (reNode *g : std::as_const(report->_children)) {
        for (int v : { 2, 0, 1 }) {
            auto *d = static_cast<reDetail *>(g->get_group()->add(new reDetail()));
            d->add_values(g->get_value(0).toString() + QStringLiteral(".v%1").arg(v), v);
        }
    }
    QStringList events;
    RecordingPrinter printer(events);
    reVisitorSorter sorter;
    // As the expected lists show, 2 sorts downwards and 1 upwards. The groups come out as g2, g1,
    // g0, and the rows in each group by their second value, column 1.
    sorter._report_order = 2;
    sorter._detail_order = 1;
    sorter._detail_column = 1;
    reVisitor visitor;
    visitor.set_printer(&printer);
    visitor.set_sorter(&sorter);
    QCOMPARE(sorter._visitor, &visitor);
    report->accept(visitor);
    QCOMPARE(events.filter(QStringLiteral("begin_group")),
        QStringList({ "begin_group g2", "begin_group g1", "begin_group g0" }));
    QCOMPARE(events.filter(QStringLiteral("detail g1")),
        QStringList({ "detail g1.v0", "detail g1.v1", "detail g1.v2" }));
    // The order stays in the tree.
    QCOMPARE(report->_children.first()->get_value(0).toString(), QStringLiteral("g2"));
    // The report was sorted by column 0, the group key, and each group by the detail column, so
    // the two levels remember different columns.
    QCOMPARE(report->_sort_column, 0);
    QCOMPARE(report->_children.first()->get_group()->_sort_column, 1);

    // Groups of groups sort by their key with the group order.
    auto nested = makeSummaryTree();
    reVisitorSorter byGroup;
    // Only the group order is set here, so the check looks at the subgroups inside one group: "red
    // shoes" before "blue hats" is the downward order.
    byGroup._group_order = 2;
    reVisitor second;
    second.set_sorter(&byGroup);
    nested->accept(second);
    const reGroup *google = nested->_children.at(1)->get_group();
    QCOMPARE(google->_children.at(0)->get_value(0).toString(), QStringLiteral("red shoes"));
    QCOMPARE(google->_children.at(1)->get_value(0).toString(), QStringLiteral("blue hats"));
}

void tst_reVisitor::filter()
{
    auto report = makeGrid(3, 2);
    QStringList events;
    RecordingPrinter printer(events);
    RecordingProgress progress(events);
    NamedFilter filter;
    // One name is a group and the other a single row. Of the 6 rows, g1 takes 2 away and "g2.r0"
    // one more, which leaves 3.
    filter._rejected = QStringList { "g1", "g2.r0" };
    reVisitor visitor;
    visitor.set_printer(&printer);
    visitor.set_progress(&progress);
    visitor.set_filter(&filter);
    report->accept(visitor);
    QCOMPARE(events.filter(QStringLiteral("detail")),
        QStringList({ "detail g0.r0", "detail g0.r1", "detail g2.r1" }));
    // The total is counted through the filter, so it matches the rows that are printed and not the
    // 6 in the tree.
    QVERIFY(events.contains(QStringLiteral("total 3")));
    QCOMPARE(events.count(QStringLiteral("end_group")), 2); // a rejected group is not left either
    QCOMPARE(rowNames(report->_group_values), QStringList({ "g0.r0", "g0.r1", "g2.r1" }));
    QCOMPARE(filter._visitor, &visitor); // the passes did not take it away

    visitor.set_filter(nullptr);
    // Setting null must also tell the old filter, or it would keep a pointer to a visitor that no
    // longer uses it.
    QVERIFY(!filter._visitor);
}

void tst_reVisitor::attachments()
{
    QStringList events;
    RecordingPrinter first(events);
    RecordingPrinter second(events);
    reVisitor visitor;
    visitor.set_printer(&first);
    QCOMPARE(first._visitor, &visitor);
    // Replacing a printer has to clear the back pointer of the old one and set that of the new
    // one.
    visitor.set_printer(&second);
    QVERIFY(!first._visitor);
    QCOMPARE(second._visitor, &visitor);

    rePrinterHeadings headings;
    rePrinterFormatter formatter;
    first.set_headings(&headings);
    first.set_formatter(&formatter);
    QCOMPARE(headings._printer, &first);
    QCOMPARE(formatter._printer, &first);
    second.set_headings(&headings); // one list, several printers: it names the last
    QCOMPARE(headings._printer, &second);
    // Taking the formatter away clears its back pointer, just as it does for a replaced printer.
    first.set_formatter(nullptr);
    QVERIFY(!formatter._printer);
}

void tst_reVisitor::cancelStopsEveryPrinter_data()
{
    QTest::addColumn<QString>("kind");
    // The ending has to be text that a cut print does not end with, as the test checks for its
    // absence after cancelling and for its presence after a full print.
    QTest::addColumn<QString>("ending"); // what only a finished print ends with
    QTest::newRow("rich text") << "html"
                               << "</html>\n\n";
    QTest::newRow("csv") << "csv"
                         << "\"Hats\"\n";
    QTest::newRow("xml") << "xml"
                         << "</Position_Summary>\n";
    QTest::newRow("sql extended") << "sql"
                                  << ";";
}

void tst_reVisitor::cancelStopsEveryPrinter()
{
    QFETCH(QString, kind);
    QFETCH(QString, ending);

    std::unique_ptr<reVisitorPrinter> printer;
    if (kind == QLatin1String("html"))
        printer = std::make_unique<rePrinterRichText>();
    else if (kind == QLatin1String("csv"))
        printer = std::make_unique<rePrinterCSV>(QStringLiteral(","), QStringLiteral("\n"));
    else if (kind == QLatin1String("xml"))
        printer = std::make_unique<rePrinterXML>();
    else
        printer = std::make_unique<rePrinterSQL>(true, true, true);
    auto report = makeSummaryTree();

    // The step comes after its row, so cancelling at step 2 lets the first two addresses through
    // and stops before the third.
    CancellingProgress cancel(2);
    const QString cut = printTree(report.get(), *printer, &cancel);
    QVERIFY(reVisitor::is_cancelled());
    // Prints the cut output when the check fails, which shows how far the printer came.
    QVERIFY2(cut.contains(QLatin1String("http://a.example/")), qPrintable(cut));
    QVERIFY(cut.contains(QLatin1String("http://b.example/")));
    QVERIFY(!cut.contains(QLatin1String("http://c.example/")));
    QVERIFY(!cut.contains(QLatin1String("http://d.example/")));
    QVERIFY(!cut.endsWith(ending));

    // The next print starts clean.
    const QString whole = printTree(report.get(), *printer);
    QVERIFY(!reVisitor::is_cancelled());
    QVERIFY(whole.contains(QLatin1String("http://d.example/")));
    QVERIFY(whole.endsWith(ending));
    // The cut output must be an exact beginning of the whole one: cancelling drops the rest and
    // adds no closing text of its own.
    QVERIFY(whole.startsWith(cut));
}

// Runs without an application object. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_reVisitor)
#include "tst_revisitor.moc"
