// Report rows hold each value once: the rows a statement gives reach the
// chart and the report tree as they were read, not copied; a server driver's
// whole numbers take a cell of their own as SQLite's do, and so do its texts,
// MariaDB's too, which its driver gives as bytes; and what a reader is done
// with, long texts and other values too, is given back.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include "treportcolumns.h"
#include "treportfixture.h"
#include "vxdatabaselocker.h"
#include "vxreportrows.h"
#include "vxsqlcells.h"

namespace {

// A standard report whose run reads its statement as the chart and window runs do.
class tRowsReport : public tStandardReport
{
public:
    bool readAll(vxReportRows &rows, QString *error)
    {
        return readStatement(statement(), "test", rows, error);
    }
    // As the columnar and chart runs read (whole or in batches of batchRows),
    // or as the cross-tab reads its work tables.
    bool read(const QString &text, int batchRows, bool workRows, vxReportRows &rows, QString *error)
    {
        if (workRows) {
            vxDatabaseLocker locker;
            return readWorkRows(*locker.database(), text, rows, *error);
        }
        if (batchRows == 0)
            return readStatement(text, "test", rows, error);
        rows = vxReportRows();
        return readStatement(
            text, "test", batchRows,
            [&rows](vxReportRows &batch) {
                rows.columns = batch.columns;
                for (qsizetype i = 0; i < batch.values.size(); ++i)
                    rows.values.append(batch.values.value(i));
                return true;
            },
            error);
    }
};

crPositionSummary layout(std::initializer_list<crColumn> columns, int type = 0, int chartStyle = 0)
{
    crPositionSummary rc;
    rc._Type = type;
    rc._ChartStyle = chartStyle;
    for (crColumn column : columns) {
        column._Sort = column.crAggregate._FunctionName.isEmpty() ? 1 : 0;
        rc.crColumns.push_back(column);
    }
    return rc;
}

// Engine, keyword, the best rank and the count of results.
crPositionSummary bestAndCount(int type = 0, int chartStyle = 0)
{
    crColumn best = tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN"));
    best._Name = QStringLiteral("Best");
    crColumn results = tRank(QStringLiteral("ri_item_rank3"), QStringLiteral("COUNT"));
    results._Name = QStringLiteral("Results");
    return layout({ tEngine(), tKeyword(), best, results }, type, chartStyle);
}

// Open the backend's project with the fixture rows, or skip when its server
// is not running (fail when the servers are required).
#define T_OPEN_PROJECT(project, backend)                                                                     \
    do {                                                                                                     \
        if (!(project).open((backend), _dir.path())) {                                                       \
            if (!(project).skipReason().isEmpty() && !tRkProject::serversRequired())                         \
                QSKIP(qPrintable((project).skipReason()));                                                   \
            QFAIL(qPrintable((project).error() + (project).skipReason()));                                   \
        }                                                                                                    \
        QVERIFY2(tFillReportProject(project), qPrintable((project).error()));                                \
    } while (false)

bool wholeNumberType(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

class tst_vxReportRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeNumbers_data();
    void wholeNumbers();
    void realsPrinted_data();
    void realsPrinted();
    void releasedValuesGoBack_data();
    void releasedValuesGoBack();
    void serverRowsAsTheDriver_data();
    void serverRowsAsTheDriver();
    void textsAsTextBytesAsBytes_data();
    void textsAsTextBytesAsBytes();
    void rowsHeldOnce_data();
    void rowsHeldOnce();

private:
    QTemporaryDir _dir;
};

void tst_vxReportRows::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_vxReportRows::wholeNumbers_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("int") << QVariant(int(-2147483647 - 1)) << true;
    QTest::newRow("unsigned int") << QVariant(uint(4294967295u)) << true;
    QTest::newRow("short") << QVariant::fromValue(short(-300)) << true;
    QTest::newRow("unsigned short") << QVariant::fromValue(ushort(65535)) << true;
    QTest::newRow("char, read as a letter") << QVariant::fromValue(char('A')) << true;
    QTest::newRow("signed char") << QVariant::fromValue(static_cast<signed char>(-5)) << true;
    QTest::newRow("unsigned char") << QVariant::fromValue(uchar(200)) << true;
    QTest::newRow("long") << QVariant::fromValue(-(long(1) << 40)) << true;
    QTest::newRow("unsigned long") << QVariant::fromValue(ulong(1) << 40) << true;
    QTest::newRow("long long, least") << QVariant(std::numeric_limits<qlonglong>::min()) << true;
    QTest::newRow("unsigned long long up to qint64")
        << QVariant(qulonglong(std::numeric_limits<qint64>::max())) << true;
    QTest::newRow("bool, read as a word") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << true;
    // No qint64 holds them: kept as they came.
    QTest::newRow("unsigned long long beyond qint64")
        << QVariant(std::numeric_limits<qulonglong>::max()) << false;
    QTest::newRow("unsigned long beyond qint64")
        << QVariant::fromValue(std::numeric_limits<ulong>::max()) << false;
}

// A whole number of any width takes a cell alone and reads back as the
// driver gave it: the same type, value and text, appended or set in place
// of a text.
void tst_vxReportRows::wholeNumbers()
{
    QFETCH(QVariant, value);
    QFETCH(bool, inPlace);
    vxReportRows rows;
    rows.columns = 2;
    rows.values.append(value);
    rows.values.appendText(QStringLiteral("later"));
    rows.values.set(1, value);
    for (qsizetype i : { 0, 1 }) {
        QCOMPARE(rows.values.kind(i) == vxSqlCells::Kind::Integer, inPlace);
        const QVariant read = rows.values.value(i);
        QCOMPARE(read.metaType(), value.metaType());
        QCOMPARE(read, value);
        QCOMPARE(rows.text(0, int(i)), value.toString());
    }
}

void tst_vxReportRows::realsPrinted_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The fewest digits that read back as it, from 10^-4 to below 10^15
    // without an exponent, as SQLite and PostgreSQL write a real (Qt's
    // shortest form takes the shorter of the two).
    QTest::newRow("a power of ten") << 100000.0 << "100000";
    QTest::newRow("a negative one") << -1000000.0 << "-1000000";
    QTest::newRow("a small one") << 300.0 << "300";
    QTest::newRow("15 digits") << 999999999999999.0 << "999999999999999";
    QTest::newRow("a fraction") << 2.5 << "2.5";
    QTest::newRow("a fraction's every digit") << 0.30000000000000004 << "0.30000000000000004";
    QTest::newRow("10^-4") << 0.0001 << "0.0001";
    QTest::newRow("negative zero") << -0.0 << "0";
    // With an exponent outside.
    QTest::newRow("10^15") << 1e15 << "1e+15";
    QTest::newRow("a fraction past 10^15") << 1e15 + 0.5 << "1.0000000000000005e+15";
    QTest::newRow("past 10^17") << 123456789012345678.0 << "1.2345678901234568e+17";
    QTest::newRow("below 10^-4") << 0.00001 << "1e-05";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
}

// A real reads as SQLite and PostgreSQL write one.
void tst_vxReportRows::realsPrinted()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    vxReportRows rows;
    rows.columns = 1;
    rows.values.append(QVariant(value));
    QCOMPARE(rows.values.kind(0), vxSqlCells::Kind::Real);
    QCOMPARE(rows.text(0, 0), text);
}

void tst_vxReportRows::releasedValuesGoBack_data()
{
    QTest::addColumn<bool>("farCopies");
    QTest::newRow("used by the released cells alone") << false;
    QTest::newRow("copied far on") << true;
}

// A blob and a long text in the first block of cells, others in the second:
// released before the second block, the first block's go back, unless a
// later cell is a copy of them; the later cells read as before.
void tst_vxReportRows::releasedValuesGoBack()
{
    QFETCH(bool, farCopies);
    const qsizetype block = qsizetype(1) << vxSqlCells::kCellShift;
    const QByteArray early(64, 'e');
    const QByteArray late(64, 'l');
    const QString longText(int(1) << vxSqlCells::kLetterShift, QLatin1Char('x'));
    vxSqlCells cells;
    for (qsizetype i = 0; i < 2 * block; ++i) {
        if (i % block == 0)
            cells.append(i == 0 ? early : late);
        else if (i % block == 1)
            cells.appendText(longText);
        else
            cells.appendInteger(i);
    }
    if (farCopies) {
        cells.appendCopyOf(0);
        cells.appendCopyOf(1);
    }
    QVERIFY(!early.isDetached() && !late.isDetached());
    const qsizetype held = cells.heldBytes();
    cells.releaseBefore(block + 2);

    QCOMPARE(early.isDetached(), !farCopies);
    QVERIFY(!late.isDetached());
    const qsizetype cellBlock = qsizetype(16) << vxSqlCells::kCellShift;
    const qsizetype earlyValues = longText.size() * qsizetype(sizeof(char16_t)) + qsizetype(sizeof(QVariant));
    QCOMPARE(held - cells.heldBytes(), farCopies ? cellBlock : cellBlock + earlyValues);
    QCOMPARE(cells.value(block), QVariant(late));
    QCOMPARE(cells.text(block + 1), longText);
    // Released to the end: the block still being filled stays with what its
    // copies use; nothing is given back twice.
    cells.releaseBefore(cells.size());
    cells.releaseBefore(block);
    if (farCopies) {
        QVERIFY(!early.isDetached());
        QCOMPARE(cells.value(2 * block), QVariant(early));
        QCOMPARE(cells.text(2 * block + 1), longText);
    } else {
        QVERIFY(early.isDetached() && late.isDetached());
        QCOMPARE(cells.heldBytes(), 0);
    }
}

void tst_vxReportRows::serverRowsAsTheDriver_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// The rows a report reads on each back-end are the driver's values, whole
// numbers and texts in cells of their own (a text MariaDB's driver gives as
// bytes read as text), and the same texts everywhere.
void tst_vxReportRows::serverRowsAsTheDriver()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    tRowsReport report;
    report.initialize();
    // The project's own domain.
    report.filtersRef().crDomains.crCategories.clear();
    report.filtersRef().crDomains.crCategories.insert(2);
    report.use(bestAndCount());

    QList<QVariant> expected;
    int columns = 0;
    {
        vxDatabaseLocker locker;
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        QVERIFY(query.exec(report.statement()));
        columns = query.record().count();
        while (query.next())
            for (int c = 0; c < columns; ++c)
                expected << (query.isNull(c) ? QVariant() : query.value(c));
    }
    vxReportRows rows;
    QString error;
    QVERIFY2(report.readAll(rows, &error), qPrintable(error));
    QCOMPARE(rows.columns, columns);
    QCOMPARE(rows.values.size(), expected.size());
    QStringList lines;
    int wholeNumbers = 0;
    int texts = 0;
    for (int r = 0; r < rows.count(); ++r) {
        QStringList line;
        for (int c = 0; c < columns; ++c) {
            const QVariant &driver = expected.at(rows.index(r, c));
            const QVariant value
                = driver.typeId() == QMetaType::QByteArray ? QVariant(driver.toString()) : driver;
            const QString where
                = QStringLiteral("row %1 column %2 (%3)")
                      .arg(QString::number(r), QString::number(c), QLatin1String(driver.typeName()));
            QVERIFY2(
                rows.at(r, c).metaType() == value.metaType() && rows.at(r, c) == value, qPrintable(where));
            if (wholeNumberType(value.typeId())) {
                ++wholeNumbers;
                QVERIFY2(rows.values.kind(rows.index(r, c)) == vxSqlCells::Kind::Integer, qPrintable(where));
            }
            if (value.typeId() == QMetaType::QString) {
                ++texts;
                QVERIFY2(rows.values.kind(rows.index(r, c)) == vxSqlCells::Kind::Text, qPrintable(where));
            }
            QCOMPARE(rows.text(r, c), driver.toString());
            line << rows.text(r, c);
        }
        lines << line.join(QLatin1Char('|'));
    }
    QCOMPARE(wholeNumbers, 2 * rows.count());
    QCOMPARE(texts, 2 * rows.count());
    QCOMPARE(lines,
        (QStringList { "Alpha Search|blue widgets|5|1", "Alpha Search|cheap widgets|12|1",
            "Alpha Search|widgets|1|2", "Beta Find|cheap widgets|7|1", "Beta Find|widgets|4|1" }));
}

void tst_vxReportRows::textsAsTextBytesAsBytes_data()
{
    QTest::addColumn<int>("batchRows");
    QTest::addColumn<bool>("workRows");
    QTest::newRow("read whole") << 0 << false;
    QTest::newRow("read in batches") << 2 << false;
    QTest::newRow("read from work tables") << 0 << true;
}

// On MariaDB, whose driver gives every text of a binary collation as bytes,
// the report's readers keep a text as text, whatever its collation (the
// project's utf8mb4_bin, another, a literal joined to a column), in letters
// of their own; a byte string, one that is no UTF-8 too, stays the driver's
// bytes. Every value prints as the driver's does.
void tst_vxReportRows::textsAsTextBytesAsBytes()
{
    QFETCH(int, batchRows);
    QFETCH(bool, workRows);
    tRkProject project;
    T_OPEN_PROJECT(project, QStringLiteral("mariadb"));
    QVERIFY(project.exec(
        QStringLiteral("CREATE TABLE t_texts (id INT, bin VARCHAR(40) COLLATE utf8mb4_bin, ci TEXT COLLATE "
                       "utf8mb4_general_ci, vb VARBINARY(40), bl BLOB) DEFAULT CHARSET=utf8mb4")));
    const QString nonAscii = QStringLiteral("Gr\u00f6\u00dfe \u20ac ") + QString::fromUcs4(U"\U0001F600");
    const QList<QVariantList> fixture { { 1, "plain", "plain", QByteArray("plain"), QByteArray("plain") },
        // Bytes that are no UTF-8: one it never uses, a lone continuation, cut sequences.
        { 2, nonAscii, nonAscii, QByteArray("\xff\x80\xc3"), QByteArray("\xc3(\xe2\x82") },
        { 3, "", "", QByteArray(""), QByteArray("") },
        { 4, QVariant(), QVariant(), QVariant(), QVariant() } };
    for (const QVariantList &row : fixture)
        QVERIFY(project.exec(QStringLiteral("INSERT INTO t_texts VALUES (?, ?, ?, ?, ?)"), row));
    const QString statement = QStringLiteral(
        "SELECT bin, CONCAT('~', bin), ci, vb, bl, CAST(bin AS BINARY) FROM t_texts ORDER BY id");
    const std::vector<bool> text { true, true, true, false, false, false };

    QList<QVariant> driver;
    {
        vxDatabaseLocker locker;
        QSqlQuery query(*locker.database());
        query.setForwardOnly(true);
        QVERIFY(query.prepare(statement) && query.exec());
        while (query.next())
            for (int c = 0; c < int(text.size()); ++c)
                driver << (query.isNull(c) ? QVariant() : query.value(c));
    }
    tRowsReport report;
    report.initialize();
    vxReportRows rows;
    QString error;
    QVERIFY2(report.read(statement, batchRows, workRows, rows, &error), qPrintable(error));
    QCOMPARE(rows.columns, int(text.size()));
    QCOMPARE(rows.count(), 4);
    QCOMPARE(rows.values.size(), driver.size());
    for (int r = 0; r < rows.count(); ++r)
        for (int c = 0; c < rows.columns; ++c) {
            const QVariant &given = driver.at(rows.index(r, c));
            const QString where
                = QStringLiteral("row %1 column %2").arg(QString::number(r), QString::number(c));
            QCOMPARE(rows.text(r, c), given.toString());
            if (!given.isValid()) {
                QVERIFY2(rows.isNull(r, c), qPrintable(where));
                continue;
            }
            const vxSqlCells::Kind kind = rows.values.kind(rows.index(r, c));
            if (text[size_t(c)]) {
                QVERIFY2(kind == vxSqlCells::Kind::Text, qPrintable(where));
                QCOMPARE(rows.at(r, c), QVariant(given.toString()));
            } else {
                QVERIFY2(kind == vxSqlCells::Kind::Other, qPrintable(where));
                QCOMPARE(rows.at(r, c).typeId(), int(QMetaType::QByteArray));
                QCOMPARE(rows.at(r, c), given);
            }
        }
    QCOMPARE(rows.at(1, 0).toString(), nonAscii);
    QCOMPARE(rows.at(1, 1).toString(), QLatin1Char('~') + nonAscii);
    QCOMPARE(rows.at(1, 3).toByteArray(), QByteArray("\xff\x80\xc3"));
}

void tst_vxReportRows::rowsHeldOnce_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("chartStyle");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        const QString name = QString::fromLatin1(backend);
        QTest::addRow("%s: flat series chart", backend) << name << 2 << 0;
        QTest::addRow("%s: grouped series chart", backend) << name << 2 << 1;
        QTest::addRow("%s: columnar in the window", backend) << name << 0 << 0;
    }
}

// A run that reads its rows whole (a chart, a columnar report shown in the
// window) holds them once: at no point do the blocks of the process hold
// more than one read of the statement keeps.
void tst_vxReportRows::rowsHeldOnce()
{
    QFETCH(QString, backend);
    QFETCH(int, type);
    QFETCH(int, chartStyle);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    tRowsReport report;
    report.initialize();
    // Every host.
    report.filtersRef().crDomains.crCategories.clear();
    report.use(
        chartStyle == 0 && type == 2 ? layout({ tEngine(), tRank() }, type) : bestAndCount(type, chartStyle));
    const int output = type == 2 ? 6 : 1;

    QThreadPool::globalInstance()->waitForDone();
    const qsizetype before = vxSqlCells::blockBytes();
    qsizetype once = 0;
    {
        vxReportRows rows;
        QString error;
        QVERIFY2(report.readAll(rows, &error), qPrintable(error));
        QVERIFY(rows.count() > 1);
        once = vxSqlCells::blockBytes() - before;
    }
    QVERIFY(once > 0);
    vxSqlCells::resetPeakBlockBytes();
    report.run(output);
    QVERIFY2(!report.runFailed(), qPrintable(report.failureText()));
    QVERIFY(output == 6 ? report.chartData().cols() > 1 : !tDump(report.report()).isEmpty());
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(vxSqlCells::peakBlockBytes() - before, once);
    QCOMPARE(vxSqlCells::blockBytes(), before);
}

QTEST_MAIN(tst_vxReportRows)
#include "tst_vxreportrows.moc"
