#include <QtTest>

#include <limits>

#include "re_values.h"

Q_DECLARE_METATYPE(reValue)

namespace {

// Every way a cell can be kept: in its 16 bytes, packed behind them, or on
// the heap as it is.
QList<std::pair<const char *, reValue>> cellKinds()
{
    return {
        { "invalid", reValue() },
        { "null text", reValue(QString()) },
        { "empty text", reValue(QStringLiteral("")) },
        { "zero text", reValue(QStringLiteral("0")) },
        { "14 Latin-1 letters", reValue(QStringLiteral("abcdefghijklmn")) },
        { "15 Latin-1 letters", reValue(QStringLiteral("abcdefghijklmno")) },
        { "Latin-1 beyond ASCII", reValue(QStringLiteral("caf\u00e9 \u00ff\u00e0 la carte, na\u00efve")) },
        { "short non-Latin-1", reValue(QStringLiteral("\u65e5\u672c")) },
        { "7 two-byte letters", reValue(QStringLiteral("\u043c\u043e\u0441\u043a\u0432\u0430!")) },
        { "8 two-byte letters", reValue(QStringLiteral("\u043c\u043e\u0441\u043a\u0432\u0430!!")) },
        { "long mixed text", reValue(QStringLiteral("Z\u00fcrich \u2013 \u0645\u0631\u062d\u0628\u0627 \U0001F600")) },
        { "int", reValue(42) },
        { "negative int", reValue(-7) },
        { "int minimum", reValue(std::numeric_limits<int>::min()) },
        { "large integer", reValue(qlonglong(1) << 40) },
        { "integer minimum", reValue(std::numeric_limits<qlonglong>::min()) },
        { "double", reValue(0.1) },
        { "large double", reValue(1e300) },
        { "negative double", reValue(-2.5) },
        { "date", reValue(QDate(2024, 2, 29)) },
        { "date time", reValue(QDateTime(QDate(2024, 1, 1), QTime(12, 30))) },
        { "bool", reValue(true) },
        { "unsigned", reValue(7u) },
        { "byte string", reValue(QByteArray("bytes")) },
        { "null int", reValue(QVariant(QMetaType::fromType<int>())) },
        { "null string of its type", reValue(QVariant(QMetaType::fromType<QString>())) },
    };
}

int debugLines = 0;

void countDebugLines(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtDebugMsg)
        ++debugLines;
}

} // namespace

class tst_reValues : public QObject
{
    Q_OBJECT

private slots:
    void readsBackAsGiven_data();
    void readsBackAsGiven();
    void ordersAsReValue();
    void growingAndCopyingKeepEveryValue();
};

void tst_reValues::readsBackAsGiven_data()
{
    QTest::addColumn<reValue>("value");
    for (const auto &[name, value] : cellKinds())
        QTest::newRow(name) << value;
}

// A value read back, as a value and as the printers read its text, is the
// reValue that went in: type, null, text.
void tst_reValues::readsBackAsGiven()
{
    QFETCH(reValue, value);
    // Between a packed text and a value more, so the text has a place of its
    // own among the packed ones; once appended alone, once in a batch.
    const reValue before(QStringLiteral("a text packed before the value"));
    const reValue after(QStringLiteral("\u0444\u0438\u043d\u0430\u043b after it"));
    reValues one;
    one << before << value << after;
    const reValue batch[] = { before, value, after };
    reValues all;
    all.append(batch, 3);
    for (const reValues *values : { &one, &all }) {
        QCOMPARE(values->size(), 3);
        const reValue back = values->at(1);
        QCOMPARE(back.typeId(), value.typeId());
        QCOMPARE(back.isValid(), value.isValid());
        QCOMPARE(back.isNull(), value.isNull());
        QCOMPARE(back.toString(), value.toString());
        QCOMPARE(back.toString().isNull(), value.toString().isNull());
        QVERIFY(back == value || !value.isValid());
        // A printer's scratch text starts out null, later holds a cell.
        for (QString scratch : { QString(), QStringLiteral("left over") }) {
            const QString &text = values->text(1, scratch);
            QCOMPARE(text, value.toString());
            QCOMPARE(text.isNull(), value.toString().isNull());
        }
        QString scratch;
        QCOMPARE(values->at(0), before);
        QCOMPARE(values->at(2), after);
        QCOMPARE(values->text(2, scratch), after.toString());
        QVERIFY(!values->value(3).isValid());
        QVERIFY(!values->value(-1).isValid());
        QVERIFY(values->text(3, scratch).isNull());
    }
}

// The sort compares cells in place: every pair of kinds orders as the
// reValues do, and where reValue writes its debug line the sort does too.
void tst_reValues::ordersAsReValue()
{
    const auto kinds = cellKinds();
    reValues values;
    for (const auto &kind : kinds)
        values << kind.second;
    values << reValue(QStringLiteral("abcdefghijklmnp")) << reValue(QStringLiteral("\u65e5"))
           << reValue(QStringLiteral("caf\u00e9")) << reValue(QStringLiteral("cafe\u0301"))
           << reValue(QStringLiteral("Abc")) << reValue(-0.0) << reValue(0.0);
    const qsizetype n = values.size();
    for (qsizetype i = -1; i <= n; ++i) {
        for (qsizetype j = -1; j <= n; ++j) {
            const reValue a = values.value(i);
            const reValue b = values.value(j);
            debugLines = 0;
            const QtMessageHandler previous = qInstallMessageHandler(countDebugLines);
            const bool expected = a < b;
            const int expectedLines = debugLines;
            debugLines = 0;
            const bool got = reValues::less(values, i, values, j);
            const int gotLines = debugLines;
            qInstallMessageHandler(previous);
            const QByteArray where = QStringLiteral("%1 < %2").arg(i).arg(j).toUtf8();
            QVERIFY2(got == expected, where.constData());
            QVERIFY2(gotLines == expectedLines, where.constData());
        }
    }
}

// Values added one at a time move the packed texts as the block grows;
// inserted runs, copies and a cleared original leave every value in place.
void tst_reValues::growingAndCopyingKeepEveryValue()
{
    const auto kinds = cellKinds();
    QList<reValue> model;
    reValues values;
    for (int round = 0; round < 40; ++round) {
        for (const auto &kind : kinds) {
            model << kind.second;
            values << kind.second;
        }
        const reValue text(QStringLiteral("round %1 \u2013 a text long enough to be packed").arg(round));
        model << text;
        values.append(text);
    }
    const reValue inserted(QStringLiteral("inserted \u00e9\u00e8 and packed"));
    model.insert(5, 3, inserted);
    values.insert(5, 3, inserted);
    model.insert(model.size(), 2, reValue(QDate(2000, 1, 2)));
    values.insert(values.size(), 2, reValue(QDate(2000, 1, 2)));

    reValues copy = values;
    reValues assigned;
    assigned << reValue(QStringLiteral("replaced by the assignment, all of it"));
    assigned = copy;
    values.clear();
    QVERIFY(values.isEmpty());
    for (const reValues *kept : { &copy, &assigned }) {
        QCOMPARE(kept->size(), model.size());
        qsizetype i = 0;
        for (const reValue &value : *kept) {
            const reValue &expected = model.at(i);
            QCOMPARE(value.typeId(), expected.typeId());
            QCOMPARE(value.toString(), expected.toString());
            QCOMPARE(value.isNull(), expected.isNull());
            ++i;
        }
        QCOMPARE(i, model.size());
    }
    reValues moved = std::move(copy);
    QCOMPARE(moved.size(), model.size());
    QCOMPARE(moved.at(model.size() - 1), model.last());
}

QTEST_GUILESS_MAIN(tst_reValues)
#include "tst_revalues.moc"
