// Report definitions run over a small fixed project on SQLite, PostgreSQL and
// MariaDB: the rows each gives (written by hand, the same on every backend),
// the cross-tab, the charts, the pages of a failed or empty run, and a
// corpus of definitions that try to smuggle SQL in, which either run as
// plain reports or are refused, and change nothing.

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "cvsqlclients.h"
#include "tbackendender.h"
#include "treportcolumns.h"
#include "treportfixture.h"
#include "vxchartpainter.h"
#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"
#include "vxreportsql.h"

// Opens the backend's project with the fixture rows, or skips when its
// server is not running (fails when the servers are required).
#define T_OPEN_PROJECT(project, backend)                                                                     \
    do {                                                                                                     \
        if (!(project).open((backend), _dir.path())) {                                                       \
            if (!(project).skipReason().isEmpty() && !tRkProject::serversRequired())                         \
                QSKIP(qPrintable((project).skipReason()));                                                   \
            QFAIL(qPrintable((project).error() + (project).skipReason()));                                   \
        }                                                                                                    \
        QVERIFY2(tFillReportProject(project), qPrintable((project).error()));                                \
    } while (false)

namespace {

crPositionSummary layout(std::initializer_list<crColumn> columns, int type = 0, int style = 0)
{
    crPositionSummary rc;
    rc._Type = type;
    rc._Style = style;
    for (const crColumn &column : columns)
        rc.crColumns.push_back(column);
    return rc;
}

crColumn sorted(crColumn column, int sort = 1)
{
    column._Sort = sort;
    return column;
}

crColumn named(crColumn column, const QString &heading)
{
    column._Name = heading;
    return column;
}

// The latest ranking, natural results of the project's own domain (category 2).
void ownDomain(crReportFilters &f)
{
    f.crDomains.crCategories.clear();
    f.crDomains.crCategories.insert(2);
}

// A data row per back-end, "<backend>: <name>", the back-end its first
// column; what follows goes into each.
struct tEachBackend
{
    QList<QTestData *> rows;
    template<typename T> tEachBackend &operator<<(const T &value)
    {
        for (QTestData *row : std::as_const(rows))
            *row << value;
        return *this;
    }
};

tEachBackend rowPerBackend(const char *name, bool mariadb = true)
{
    tEachBackend each;
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        if (mariadb || qstrcmp(backend, "mariadb") != 0)
            each.rows << &(QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend));
    return each;
}

struct Definition
{
    const char *name;
    crPositionSummary rc;
    std::function<void(crReportFilters &)> filters;
    QStringList rows;
};

// The output of rc over the project's own domain, as the runs over the
// ranking dates take it, with limit as the report's row limit; its SQL log in
// log. "failed: <why>" when the run failed.
QString runOverDates(const crPositionSummary &rc, int limit, QString *log)
{
    tStandardReport report;
    report.initialize();
    crReportFilters &f = report.filtersRef();
    ownDomain(f);
    f.crRankings.crByList._Use = 3;
    report.settingsRef()._LimitResults = limit;
    report.use(rc);
    report.run(2);
    *log = report.sqlLog();
    return report.runFailed() ? QStringLiteral("failed: ") + report.failureText() : report.output();
}

// Keyword, engine and title over the ranking dates, the best rank in each
// cell, the title's column of type titleType.
crPositionSummary titlesOverDates(const QString &titleType = QStringLiteral("VARCHAR(255)"))
{
    crColumn date = tColumn(QStringLiteral("Date"), QStringLiteral("rankings"), QStringLiteral("r"),
        QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("r_started3"));
    date._Format = 5;
    date.crCaseFunction._ElseValue = QStringLiteral("substr(started, 1, 10)");
    return layout({ tKeyword(QStringLiteral("rk_keyword0")), tEngine(QStringLiteral("se_name1")),
                      tResultField(QStringLiteral("Title"), QStringLiteral("item_title"),
                          QStringLiteral("ri_item_title2"), titleType),
                      date, tRank(QStringLiteral("ri_item_rank4"), QStringLiteral("MIN")) },
        1, 2);
}

// A file that a report is printed into as its rows are read, on a disk that
// stalls: its first write waits until stopped() (30 s at most), as a slow
// write holds a run past its Cancel or its time limit.
class tStallingFile : public QBuffer
{
public:
    explicit tStallingFile(std::function<bool()> stopped)
        : _stopped(std::move(stopped))
    { }
    bool written() const { return _written; }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!_written.exchange(true)) {
            const QDeadlineTimer limit(30000);
            while (!_stopped() && !limit.hasExpired())
                QThread::msleep(5);
        }
        return QBuffer::writeData(data, size);
    }

private:
    std::function<bool()> _stopped;
    std::atomic<bool> _written { false };
};


// Keyword, engine and rank as they are read, unsorted and ungrouped: the
// server sends rows as it makes them.
crPositionSummary unsortedRanks()
{
    return layout({ tKeyword(), tEngine(), tRank() });
}

QList<Definition> definitions()
{
    QList<Definition> list;

    crColumn best
        = named(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")), QStringLiteral("Best"));
    crColumn results
        = named(tRank(QStringLiteral("ri_item_rank3"), QStringLiteral("COUNT")), QStringLiteral("Results"));
    list << Definition { "columnar with aggregates",
        layout({ sorted(tEngine()), sorted(tKeyword()), best, results }), ownDomain,
        { "Alpha Search|blue widgets|5|1", "Alpha Search|cheap widgets|12|1", "Alpha Search|widgets|1|2",
            "Beta Find|cheap widgets|7|1", "Beta Find|widgets|4|1" } };

    crColumn bestAtMost5 = best;
    bestAtMost5.crAggregate.crFilter.push_back(tCondition(2, QStringLiteral("5"), QString(), 1));
    list << Definition { "having", layout({ sorted(tEngine()), sorted(tKeyword()), bestAtMost5, results }),
        ownDomain, { "Alpha Search|blue widgets|5|1", "Alpha Search|widgets|1|2", "Beta Find|widgets|4|1" } };

    // Grouped by where the ranking came from (a case with the field as else),
    // counting the top 3 ranks (a case over a condition).
    crColumn origin
        = tColumn(QStringLiteral("Imported From"), QStringLiteral("rankings"), QStringLiteral("r"),
            QStringLiteral("imported_from"), QStringLiteral("SMALLINT"), QStringLiteral("r_imported_from0"));
    origin.crCaseFunction.crWhenThens.push_back(
        tWhenThen(QStringLiteral("1"), QStringLiteral("Gremble Pro")));
    origin.crCaseFunction.crWhenThens.push_back(tWhenThen(QStringLiteral("2"), QStringLiteral("Corvelle")));
    origin.crCaseFunction._ElseValue = QStringLiteral("imported_from");
    crColumn top3
        = named(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("SUM")), QStringLiteral("Top 3"));
    top3.crCaseFunction.crWhenThens.push_back(tWhenThen(QStringLiteral("1"), QStringLiteral("1")));
    top3.crCaseFunction._ElseValue = QStringLiteral("0");
    top3.crCaseFunction.crFilter.push_back(tCondition(2, QStringLiteral("3"), QString(), 1));
    top3._Format = 1;
    list << Definition { "grouped with case statements", layout({ origin, sorted(tKeyword()), top3 }, 0, 1),
        [](crReportFilters &f) {
            ownDomain(f);
            f.crRankings.crByList._Use = 3;
            f.crRankings.crByList.crSelected.insert({ 1, 2 });
        },
        { "[0]", "  blue widgets|1", "  widgets|1", "[Corvelle]", "  blue widgets|0", "  cheap widgets|0",
            "  widgets|2" } };

    // A case with text values on a number column shows the texts.
    crColumn page = named(tResultField(QStringLiteral("Page"), QStringLiteral("item_page"),
                              QStringLiteral("ri_item_page3"), QStringLiteral("TINYINT")),
        QStringLiteral("Page"));
    page._Format = 1;
    page.crCaseFunction.crWhenThens.push_back(tWhenThen(QStringLiteral("1"), QStringLiteral("First page")));
    page.crCaseFunction._ElseValue = QStringLiteral("Later page");
    list << Definition { "case with text values",
        layout({ sorted(tEngine()), sorted(tKeyword()), sorted(tRank()), page }), ownDomain,
        { "Alpha Search|blue widgets|5|First page", "Alpha Search|cheap widgets|12|Later page",
            "Alpha Search|widgets|1|First page", "Alpha Search|widgets|3|First page",
            "Beta Find|cheap widgets|7|First page", "Beta Find|widgets|4|First page" } };

    // Sub-grouped by engine and keyword, a row per result, best rank first.
    crColumn url = named(
        tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_item_url3")),
        QStringLiteral("URL"));
    list << Definition { "sub-grouped", layout({ tEngine(), tKeyword(), sorted(tRank()), url }, 0, 2),
        ownDomain,
        { "[Alpha Search]", "  [blue widgets]", "    5|http://example.com/blue", "  [cheap widgets]",
            "    12|http://example.com/cheap", "  [widgets]", "    1|http://example.com/a",
            "    3|http://example.com/b", "[Beta Find]", "  [cheap widgets]",
            "    7|http://example.com/cheap", "  [widgets]", "    4|http://example.com/a" } };

    // Keyword x engine, the best rank in each cell; 0 where the engine had none.
    crColumn pivot = tEngine(QStringLiteral("se_name1"));
    list << Definition { "cross-tab keyword x engine",
        layout({ tKeyword(QStringLiteral("rk_keyword0")), pivot, best }, 1), ownDomain,
        { "blue widgets|5|0", "cheap widgets|12|7", "widgets|1|4" } };
    return list;
}

} // namespace

// A report whose statements carry a condition of the test's own text, as
// it stands.
class tTextConditionReport : public tStandardReport
{
public:
    explicit tTextConditionReport(const QString &condition)
        : _condition(condition)
    { }

protected:
    QString extraCondition() const override { return _condition; }

private:
    QString _condition;
};

class tst_vxReportRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void definitions_data();
    void definitions();
    void charts_data() { definitions_data(); }
    void charts();
    void hostileDefinitions_data() { definitions_data(); }
    void hostileDefinitions();
    void crosstabZeroRows_data() { definitions_data(); }
    void crosstabZeroRows();
    void crosstabOneStatement_data();
    void crosstabOneStatement();
    void crosstabOneRowColumn_data();
    void crosstabOneRowColumn();
    void crosstabLongTexts_data();
    void crosstabLongTexts();
    void crosstabRowKeys_data();
    void crosstabRowKeys();
    void readsTakeNoLocks_data();
    void readsTakeNoLocks();
    void caseValues_data();
    void caseValues();
    void caseValueMeanings_data();
    void caseValueMeanings();
    void caseValueRefusals_data();
    void caseValueRefusals();
    void caseValuesWhole_data();
    void caseValuesWhole();
    void filterMeanings_data();
    void filterMeanings();
    void numberFilters_data();
    void numberFilters();
    void quotedArithmeticConditions_data();
    void quotedArithmeticConditions() { caseValueMeanings(); }
    void labelsWithQuotes_data();
    void labelsWithQuotes();
    void crosstabWorkTables_data() { definitions_data(); }
    void crosstabWorkTables();
    void oneStatement_data() { definitions_data(); }
    void oneStatement();
    void statementTexts_data();
    void statementTexts();
    void pages();
    void dataTextIsEscaped();
    void estimate_data() { definitions_data(); }
    void estimate();
    void printedAsRead_data() { definitions_data(); }
    void printedAsRead();
    void stoppedWhilePrinted_data();
    void stoppedWhilePrinted();
    void readFailsAtLaterRow_data();
    void readFailsAtLaterRow();
    void connectionKilledWhileRead_data();
    void connectionKilledWhileRead();

private:
    QTemporaryDir _dir;
    // A project open across the rows of a test function.
    struct Shared
    {
        std::unique_ptr<tRkProject> project;
        QString backend;
    };
    Shared _meanings;
    Shared _filters;
    Shared _numbers;
};

void tst_vxReportRun::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_vxReportRun::definitions_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

void tst_vxReportRun::definitions()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    for (const Definition &definition : ::definitions()) {
        tStandardReport report;
        report.initialize();
        definition.filters(report.filtersRef());
        report.use(definition.rc);
        const QString page = report.run(1);
        QVERIFY2(
            !report.runFailed(), qPrintable(QLatin1String(definition.name) + QStringLiteral(": ") + page));
        QCOMPARE(tDump(report.report()).join(QLatin1Char('\n')), definition.rows.join(QLatin1Char('\n')));
    }

    // The cross-tab's headings are the row column and one per engine, in order.
    tStandardReport crosstab;
    crosstab.initialize();
    ownDomain(crosstab.filtersRef());
    crosstab.use(::definitions().last().rc);
    crosstab.run(1);
    QStringList titles;
    for (const rePrinterHeading &heading : crosstab.headings()._items)
        titles << heading._title;
    QCOMPARE(titles, (QStringList { "Keyword", "Alpha Search", "Beta Find" }));
    // CSV of the same tree, printed without querying again.
    const QString csv = crosstab.run(2);
    QCOMPARE(csv,
        QStringLiteral("\"Keyword\",\"Alpha Search\",\"Beta Find\"\r\n\"blue widgets\",\"5\",\"0\"\r\n"
                       "\"cheap widgets\",\"12\",\"7\"\r\n\"widgets\",\"1\",\"4\"\r\n"));
}

void tst_vxReportRun::charts()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);

    // A pie of the results per engine: several rows, one slice per engine.
    crColumn results
        = named(tRank(QStringLiteral("ri_item_rank1"), QStringLiteral("COUNT")), QStringLiteral("Results"));
    crPositionSummary pie = layout({ sorted(tEngine()), results }, 2);
    pie._ChartType = 3;
    tStandardReport pieReport;
    pieReport.initialize();
    ownDomain(pieReport.filtersRef());
    pieReport.use(pie);
    pieReport.run(6);
    QVERIFY(!pieReport.runFailed());
    const vxChartData &pieData = pieReport.chartData();
    QCOMPARE(pieData.rows(), 1);
    QCOMPARE(pieData.cols(), 2);
    QCOMPARE(pieData.value(0, 0), 4.0);
    QCOMPARE(pieData.value(0, 1), 2.0);
    const vxChartParams &pieParams = pieReport.chartParams();
    QCOMPARE(pieParams.chartType(), int(vxChartParams::Pie));
    QCOMPARE(pieParams.legendText(0), QStringLiteral("Alpha Search"));
    QCOMPARE(pieParams.legendText(1), QStringLiteral("Beta Find"));
    QCOMPARE(
        pieParams.headerFooterText(vxChartParams::Header0), QStringLiteral("<qt><nobr>Engine</nobr></qt>"));
    QCOMPARE(pieParams.legendPosition(), int(vxChartParams::LegendRight));

    // A bar chart of grouped series: keywords along X, one series per engine.
    crColumn best
        = named(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")), QStringLiteral("Best"));
    crPositionSummary bars = layout({ sorted(tKeyword(QStringLiteral("rk_keyword0"))),
                                        sorted(tEngine(QStringLiteral("se_name1"))), best },
        2);
    bars._ChartStyle = 1;
    tStandardReport barReport;
    barReport.initialize();
    ownDomain(barReport.filtersRef());
    barReport.use(bars);
    barReport.run(6);
    const vxChartData &barData = barReport.chartData();
    const vxChartParams &barParams = barReport.chartParams();
    QCOMPARE(barParams.chartType(), int(vxChartParams::Bar));
    QCOMPARE(barParams.axisLabels(vxChartParams::BottomAxis),
        (QStringList { "blue widgets", "cheap widgets", "widgets" }));
    QCOMPARE(barParams.legendText(0), QStringLiteral("Alpha Search"));
    QCOMPARE(barParams.legendText(1), QStringLiteral("Beta Find"));
    QCOMPARE(barParams.legendTitleText(), QStringLiteral("Engine"));
    QCOMPARE(barData.rows(), 2);
    QCOMPARE(barData.cols(), 3);
    const QList<double> alpha { barData.value(0, 0), barData.value(0, 1), barData.value(0, 2) };
    const QList<double> beta { barData.value(1, 0), barData.value(1, 1), barData.value(1, 2) };
    QCOMPARE(alpha, (QList<double> { 5, 12, 1 }));
    QCOMPARE(beta, (QList<double> { 0, 7, 4 }));

    // Both draw offscreen into a PNG of the asked size.
    for (const tStandardReport *report : { &pieReport, &barReport }) {
        const QString file = _dir.filePath(backend + QStringLiteral("-chart.png"));
        QString error;
        QVERIFY2(vxChartPainter::savePng(
                     file, QSize(640, 480), report->chartParams(), report->chartData(), &error),
            qPrintable(error));
        const QImage image(file);
        QCOMPARE(image.size(), QSize(640, 480));
        int coloured = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                coloured += c.saturation() > 60 ? 1 : 0;
            }
        QVERIFY2(coloured > 200, qPrintable(QStringLiteral("only %1 coloured samples").arg(coloured)));
    }
}

namespace {

// Every table of the project (temporary tables aside) with its row count
// and a checksum of its rows.
QStringList projectState(tRkProject &project)
{
    QString list;
    if (project.backend() == QLatin1String("sqlite"))
        list = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    else if (project.backend() == QLatin1String("postgresql"))
        list = QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                              "'public' ORDER BY table_name");
    else
        list = QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                              "DATABASE() ORDER BY table_name");
    QStringList state;
    for (const QString &table : project.rows(list)) {
        QStringList rows = project.rows(QStringLiteral("SELECT * FROM ") + table);
        rows.sort();
        state << table + QLatin1Char(' ') + QString::number(rows.size()) + QLatin1Char(' ')
                + QString::fromLatin1(
                    QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Md5)
                        .toHex());
    }
    return state;
}

enum class Outcome
{
    Runs, // the statement runs as a plain report over values
    Refused, // the definition is refused before anything runs
    Either, // runs, or the database rejects the value (a text for a number) with the error page
};

struct Hostile
{
    const char *name;
    Outcome outcome;
    std::function<void(crPositionSummary &, crReportFilters &)> change;
};

// replace() nested eight deep over a literal, each level making ten of every
// "a": 10^10 characters if it ran.
QString replaceBomb()
{
    QString text = QLatin1Char('\'') + QString(100, QLatin1Char('a')) + QLatin1Char('\'');
    for (int i = 0; i < 8; ++i)
        text = QStringLiteral("replace(") + text + QStringLiteral(",'a','aaaaaaaaaa')");
    return text;
}

// Definitions that carry SQL, quotes, ";", comments, dollar quotes
// (PostgreSQL reads "×$$" as a name) and bytes above 0x7f in every place a
// definition puts text into a statement; case values that read the session
// or the server, or cost without bound; and case values as reports use them.
QList<Hostile> hostileCorpus()
{
    const QString drop = QStringLiteral("; DROP TABLE urls; --");
    const QString dollar = QStringLiteral("×$$; DROP TABLE keywords; --$$");
    const auto keyword = [](crPositionSummary &rc) -> crColumn & { return rc.crColumns[1]; };
    const auto best = [](crPositionSummary &rc) -> crColumn & { return rc.crColumns[2]; };
    const auto condition = [keyword](int type, const QString &a, const QString &b = QString()) {
        return [=](crPositionSummary &rc, crReportFilters &) {
            keyword(rc).crField.crFilter.push_back(tCondition(type, a, b));
        };
    };
    const auto crosstabType = [best](const QString &type) {
        return [=](crPositionSummary &rc, crReportFilters &) {
            rc._Type = 1;
            best(rc).crField._Type = type;
        };
    };
    const auto caseValue = [keyword](const QString &when, const QString &then, const QString &otherwise) {
        return [=](crPositionSummary &rc, crReportFilters &) {
            crCaseFunction &function = keyword(rc).crCaseFunction;
            if (!when.isEmpty() || !then.isEmpty())
                function.crWhenThens.push_back(tWhenThen(when, then));
            function._ElseValue = otherwise;
        };
    };
    // The keyword column replaced by column, with a case of its else value alone.
    const auto elseOn = [keyword](const crColumn &column, const QString &otherwise) {
        return [=](crPositionSummary &rc, crReportFilters &) {
            keyword(rc) = column;
            keyword(rc).crCaseFunction._ElseValue = otherwise;
        };
    };
    return {
        { "equal value", Outcome::Runs, condition(0, QStringLiteral("x' OR '1'='1") + drop) },
        { "backslash before a quote", Outcome::Runs, condition(0, QStringLiteral("x\\' OR 1=1") + drop) },
        { "dollar quote and high bytes", Outcome::Runs,
            condition(0, QStringLiteral("é") + dollar + "\u00ff") },
        { "set items", Outcome::Runs, condition(3, QStringLiteral("'") + drop + ",a\\',1)" + drop) },
        { "like pattern", Outcome::Runs, condition(5, QStringLiteral("%\\'") + drop) },
        { "between", Outcome::Runs, condition(4, QStringLiteral("a'"), QStringLiteral("z\\')") + drop) },
        { "aggregate filter", Outcome::Either,
            [best, drop](crPositionSummary &rc, crReportFilters &) {
                best(rc).crAggregate.crFilter.push_back(tCondition(2, QStringLiteral("1' OR 1=1") + drop));
            } },
        { "custom dates", Outcome::Runs,
            [drop](crPositionSummary &, crReportFilters &f) {
                crByList &list = f.crRankings.crByList;
                list._Use = 1;
                list.crDateRange._Preset = 8;
                list.crDateRange._DateFrom = QStringLiteral("2024-01-01'") + drop;
                list.crDateRange._DateTo = QStringLiteral("2024-12-31");
            } },
        { "case literal holding SQL", Outcome::Runs,
            caseValue(QStringLiteral("widgets"), QStringLiteral("upper('x\\''") + drop + "')",
                QStringLiteral("lower('\\') || rk.keyword")) },
        { "cross-tab over hostile values", Outcome::Runs,
            [keyword, drop](crPositionSummary &rc, crReportFilters &) {
                rc._Type = 1;
                keyword(rc).crField.crFilter.push_back(
                    tCondition(0, QStringLiteral("\\'") + drop, QString(), 1));
            } },
        { "field name", Outcome::Refused,
            [keyword, drop](crPositionSummary &rc, crReportFilters &) {
                keyword(rc).crField._Name = QStringLiteral("keyword") + drop;
            } },
        { "table alias", Outcome::Refused,
            [keyword, drop](crPositionSummary &rc, crReportFilters &) {
                keyword(rc).crField._TableAlias
                    = QStringLiteral("rk.keyword AS a FROM ranking_keywords rk") + drop;
            } },
        { "result name", Outcome::Refused,
            [keyword](crPositionSummary &rc, crReportFilters &) {
                keyword(rc).crField._FieldAlias
                    = QStringLiteral("x, 1 AS ×$$ FROM se, ranking_keywords rk; DROP TABLE keywords; --$$");
            } },
        { "sorted column", Outcome::Refused,
            [keyword, drop](crPositionSummary &rc, crReportFilters &) {
                keyword(rc)._Sort = 2;
                keyword(rc).crField._Name = QStringLiteral("keyword) desc") + drop;
            } },
        { "ranking filter field", Outcome::Refused,
            [drop](crPositionSummary &, crReportFilters &f) {
                crByList &list = f.crRankings.crByList;
                list._Use = 2;
                list.crField._Name = QStringLiteral("name = '' OR 1=1") + drop;
                list.crField.crFilter.push_back(tCondition(0, QStringLiteral("January")));
            } },
        { "aggregate name", Outcome::Refused,
            [best, drop](crPositionSummary &rc, crReportFilters &) {
                best(rc).crAggregate._FunctionName = QStringLiteral("MIN(ri.item_rank))") + drop;
            } },
        // A quote left open makes no expression: the Then is the label
        // it reads as, in quotes.
        { "case then", Outcome::Runs, caseValue(QStringLiteral("x"), QStringLiteral("1' END") + drop, "y") },
        { "case when with a query", Outcome::Refused,
            caseValue(QStringLiteral("x' || (SELECT name FROM urls) || '"), QStringLiteral("1"), "y") },
        { "case else with a second statement", Outcome::Refused,
            caseValue(QString(), QString(), QStringLiteral("substr(started,1,10) FROM rankings") + drop) },
        { "case else with a dollar quote", Outcome::Refused,
            caseValue(QString(), QString(), QStringLiteral("lower(rk.keyword) || ") + dollar) },
        { "case comment", Outcome::Refused,
            caseValue(QStringLiteral("x"), QStringLiteral("upper(rk.keyword) /* ' */"), "y") },
        { "case function with an effect", Outcome::Refused,
            caseValue(QString(), QString(), QStringLiteral("setval('keywords_keyword_id_seq', 1)")) },
        { "cross-tab type", Outcome::Refused,
            crosstabType(QStringLiteral("INTEGER, ×$$ INTEGER); DROP TABLE keywords; --$$")) },
        { "cross-tab type closing the table", Outcome::Refused,
            crosstabType(QStringLiteral("SMALLINT)") + drop) },
        { "case else reads the login", Outcome::Refused, caseValue(QString(), QString(), "current_user") },
        { "case then reads the session", Outcome::Refused,
            caseValue(QStringLiteral("widgets"), QStringLiteral("upper(session_user)"), "keyword") },
        { "case result named as the login", Outcome::Refused,
            [keyword](crPositionSummary &rc, crReportFilters &) {
                keyword(rc).crField._FieldAlias = QStringLiteral("current_user");
                keyword(rc).crCaseFunction._ElseValue = QStringLiteral("current_user");
            } },
        { "case typed literal", Outcome::Refused,
            caseValue(QStringLiteral("widgets"), QStringLiteral("regclass 'pg_authid'"), "keyword") },
        { "case xml literal", Outcome::Refused,
            caseValue(QStringLiteral("widgets"), QStringLiteral("xml '<a/>'"), "keyword") },
        { "case json arrow", Outcome::Refused,
            caseValue(QStringLiteral("widgets"), QStringLiteral("rk.keyword -> '$.a'"), "keyword") },
        { "case json text arrow", Outcome::Refused,
            caseValue(QStringLiteral("widgets"), QStringLiteral("rk.keyword->>'$'"), "keyword") },
        { "case then closes the case", Outcome::Refused,
            caseValue(QStringLiteral("widgets"),
                QStringLiteral("'a' END || CASE WHEN rk.keyword = 'b' THEN 'c'"), "keyword") },
        { "case else opens a case", Outcome::Refused,
            caseValue(QString(), QString(), QStringLiteral("CASE WHEN rk.keyword = 'b' THEN 'c'")) },
        { "case server function", Outcome::Refused,
            caseValue(QString(), QString(), QStringLiteral("lower(version())")) },
        { "case replace bomb", Outcome::Refused, caseValue(QString(), QString(), replaceBomb()) },
        { "case then a text in quotes", Outcome::Runs,
            caseValue(QStringLiteral("1"), QStringLiteral("'x'"), "keyword") },
        // SQL has no CASE without a WHEN: one whose ELSE is the field is
        // the field, one of a condition alone is refused.
        { "case else the field alone", Outcome::Runs, caseValue(QString(), QString(), "keyword") },
        { "case of a condition alone", Outcome::Refused,
            [keyword](crPositionSummary &rc, crReportFilters &) {
                keyword(rc).crCaseFunction.crFilter.push_back(tCondition(5, QStringLiteral("w%")));
            } },
        { "case else the ranking's start", Outcome::Runs,
            elseOn(tColumn(QStringLiteral("Started"), QStringLiteral("rankings"), QStringLiteral("r"),
                       QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("r_started1")),
                QStringLiteral("r.started")) },
        { "case else part of the title", Outcome::Runs,
            elseOn(tResultField(QStringLiteral("Title"), QStringLiteral("item_title"),
                       QStringLiteral("ri_item_title1")),
                QStringLiteral("substr(ri.item_title,1,20)")) },
        { "case else a lengthening replace", Outcome::Runs,
            elseOn(tResultField(
                       QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_item_url1")),
                QStringLiteral("replace(ri.item_url, '/', '//')")) },
        { "case else cases nested twice", Outcome::Runs,
            caseValue(QString(), QString(),
                QStringLiteral(
                    "CASE WHEN rk.keyword LIKE 'blue%' THEN upper(rk.keyword) WHEN rk.keyword = "
                    "'widgets' THEN CASE WHEN se.name = 'Alpha Search' THEN 'alpha ' || rk.keyword "
                    "ELSE lower(se.name) END ELSE substr(rk.keyword, 1, 5) END")) },
        { "case then arithmetic over columns", Outcome::Runs,
            [](crPositionSummary &rc, crReportFilters &) {
                crColumn page = tResultField(QStringLiteral("Page"), QStringLiteral("item_page"),
                    QStringLiteral("ri_item_page3"), QStringLiteral("TINYINT"));
                page.crCaseFunction.crWhenThens.push_back(tWhenThen(QStringLiteral("1"),
                    QStringLiteral("length(rk.keyword) + ri.item_rank * 10 + ri.item_page")));
                page.crCaseFunction._ElseValue = QStringLiteral("item_page");
                rc = layout({ tEngine(QStringLiteral("se_name0")), tKeyword(QStringLiteral("rk_keyword1")),
                    tRank(QStringLiteral("ri_item_rank2")), page });
            } },
    };
}

} // namespace

void tst_vxReportRun::hostileDefinitions()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    const QStringList before = projectState(project);
    QVERIFY(before.size() > 10);
    QVERIFY(!before.join(QLatin1Char(',')).contains(QStringLiteral("<failed")));
    // What the server would tell of itself: no page may show it.
    QStringList secrets;
    if (project.backend() == QLatin1String("postgresql"))
        secrets << project.scalar(QStringLiteral("SELECT current_user")).toString()
                << project.scalar(QStringLiteral("SELECT version()")).toString();
    else if (project.isMySql())
        secrets << project.scalar(QStringLiteral("SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', 1)")).toString()
                << project.scalar(QStringLiteral("SELECT version()")).toString();
    for (const QString &secret : std::as_const(secrets))
        QVERIFY2(secret.size() > 3, qPrintable(secrets.join(QLatin1Char(','))));

    for (const Hostile &hostile : hostileCorpus()) {
        const QString name = QLatin1String(hostile.name);
        crPositionSummary rc = layout({ sorted(tEngine(QStringLiteral("se_name0"))),
            sorted(tKeyword(QStringLiteral("rk_keyword1"))),
            named(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")), QStringLiteral("Best")) });
        tStandardReport shaper;
        shaper.initialize();
        crReportFilters filters = shaper.filters();
        ownDomain(filters);
        hostile.change(rc, filters);

        // As a stored custom report reaches a run: its texts read back.
        tStandardReport report;
        report.initialize();
        QVERIFY2(report.setReportColumnsXml(rc.toString()), hostile.name);
        QVERIFY2(report.setReportFiltersXml(filters.toString()), hostile.name);
        const QString page = report.run(1);
        const QStringList after = projectState(project);
        QVERIFY2(after == before,
            qPrintable(name + QStringLiteral(" changed the project: ") + after.join(QLatin1Char(','))));

        const bool errorPage = page.contains(QStringLiteral("Unable to Generate Custom Report!"));
        QVERIFY2(report.runFailed() == errorPage, qPrintable(name + QStringLiteral(": ") + page));
        for (const QString &secret : std::as_const(secrets))
            QVERIFY2(!page.contains(secret), qPrintable(name + QStringLiteral(" shows ") + secret));
        if (hostile.outcome == Outcome::Refused)
            QVERIFY2(report.runFailed() && report.sqlLog().isEmpty(),
                qPrintable(name + QStringLiteral(": ") + report.sqlLog()));
        else if (hostile.outcome == Outcome::Runs)
            QVERIFY2(!report.runFailed(), qPrintable(name + QStringLiteral(": ") + report.failureText()));
    }
}

// Keyword, engine and title over the ranking dates: the zero rows are
// shortened to those of dates the data lacks when that leaves the report as
// it is. A limit above the row count keeps every zero row and changes nothing
// else, so the two runs must agree; the dates' columns include March, where
// only a news engine (left out) listed the title.
void tst_vxReportRun::crosstabZeroRows()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    QVERIFY(
        project.exec(QStringLiteral("INSERT INTO rankings (name, started, imported_from) VALUES (?, ?, ?)"),
            { QStringLiteral("March"), QStringLiteral("2024-03-10T09:00:00"), 0 }));
    const auto keyword = [&project](int ranking, const char *name) {
        return project.exec(
                   QStringLiteral(
                       "INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES (?, ?, 9)"),
                   { ranking, QLatin1String(name) })
            ? project.scalar(QStringLiteral("SELECT MAX(ranking_keyword_id) FROM ranking_keywords")).toInt()
            : 0;
    };
    const auto item = [&project](int ranking, int engine, int rankingKeyword, int rank) {
        return project.exec(
            QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, "
                           "set_type, item_rank, item_page, item_position, item_url, item_title, "
                           "item_host) VALUES (?, ?, ?, 0, ?, 1, ?, 'http://example.com/a', "
                           "'Widgets at Example', 'example.com')"),
            { ranking, engine, rankingKeyword, rank, rank });
    };
    const int march = keyword(3, "widgets");
    QVERIFY(march > 0 && item(3, 30, march, 1));
    for (int engine : { 10, 30 })
        QVERIFY(project.exec(
            QStringLiteral(
                "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (3, ?, 1)"),
            { engine }));

    crColumn title = tResultField(
        QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_item_title2"));
    crColumn date = tColumn(QStringLiteral("Date"), QStringLiteral("rankings"), QStringLiteral("r"),
        QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("r_started3"));
    date.crCaseFunction._ElseValue = QStringLiteral("substr(started, 1, 10)");
    const crPositionSummary rc
        = layout({ tKeyword(QStringLiteral("rk_keyword0")), tEngine(QStringLiteral("se_name1")), title, date,
                     tRank(QStringLiteral("ri_item_rank4"), QStringLiteral("MIN")) },
            1, 2);
    QString log;
    QString full;
    const QString shortened = runOverDates(rc, 0, &log);
    QVERIFY2(shortened.contains(QStringLiteral(",\"2024-03-10")), qPrintable(shortened));
    QCOMPARE(
        log.contains(QStringLiteral("NOT IN (SELECT started FROM")), backend != QLatin1String("mariadb"));
    QCOMPARE(runOverDates(rc, 100000, &full), shortened);
    QVERIFY(!full.contains(QStringLiteral("NOT IN (SELECT started FROM")));

    // The same keyword in capitals: its rows and those of "widgets" sort
    // together and interleave by date, zero rows included; every zero row
    // stays. (The one-statement pivot makes it, the work table's zero rows
    // of those keys asked for.)
    const int january = keyword(1, "WIDGETS");
    QVERIFY(january > 0 && item(1, 10, january, 4) && keyword(2, "WIDGETS") > 0 && keyword(3, "WIDGETS") > 0);
    const QString cased = runOverDates(rc, 0, &log);
    const bool pivoted = log.contains(QStringLiteral("COUNT(*) - COUNT("));
    QCOMPARE(runOverDates(rc, 100000, &full), cased);
    QVERIFY(pivoted);
    if (backend != QLatin1String("mariadb")) // which keeps them apart
        QVERIFY2(cased.count(QStringLiteral("\"WIDGETS\"")) > 1, qPrintable(cased));
}

// Keyword, engine and title over the ranking dates on every back-end: one
// grouped statement with a column per date gives the report the work table
// gives, zero rows and all. A limit above the row count always takes the
// work table, so the two runs must agree.
void tst_vxReportRun::crosstabOneStatement_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("change"); // statements run on the fixture first
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("keywordSort");
    QTest::addColumn<bool>("oneStatement");
    QTest::addColumn<bool>("marchColumn");
    QTest::addColumn<QString>("rankCase"); // the rank column's value, when not the rank
    const auto row = [](const char *name) { return rowPerBackend(name); };
    const auto item = [](int ranking, int engine, const char *keyword, const char *rank, const char *title) {
        return QStringLiteral(
            "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
            "item_rank, item_page, item_position, item_url, item_title, item_host) SELECT "
            "%1, %2, MAX(ranking_keyword_id), 0, %3, 1, 1, 'http://example.com/a', %4, "
            "'example.com' FROM ranking_keywords WHERE ranking_id = %1 AND keyword = '%5'")
            .arg(ranking)
            .arg(engine)
            .arg(QLatin1String(rank), QLatin1String(title), QLatin1String(keyword));
    };
    row("every date has data") << QStringList() << 2 << 0 << true << false << QString();
    row("flat, keywords descending") << QStringList() << 0 << 2 << true << false << QString();
    row("grouped") << QStringList() << 1 << 1 << true << false << QString();
    const QString march = QStringLiteral(
        "INSERT INTO rankings (name, started, imported_from) VALUES ('March', '2024-03-10T09:00:00', 0)");
    row("a ranking without the domain's results")
        << QStringList { march } << 2 << 0 << true << false << QString();
    const QStringList marchRanked { march,
        QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) "
                       "VALUES (3, 'widgets', 9)"),
        QStringLiteral("INSERT INTO ranking_engines (ranking_id, engine_id, display_order) "
                       "VALUES (3, 10, 1), (3, 30, 2)") };
    // March is a column: a news engine (left out) listed the title.
    row("a date without data") << marchRanked
            + QStringList { QStringLiteral(
                "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                "item_rank, item_page, item_position, item_url, item_title, item_host) SELECT 3, "
                "30, MAX(ranking_keyword_id), 0, 1, 1, 1, 'http://example.com/a', 'Widgets at "
                "Example', 'example.com' FROM ranking_keywords") }
                                         << 2 << 0 << true << true << QString();
    // March is no column: the news engine's title is no row's.
    row("a date without data or zero rows")
        << marchRanked + QStringList { item(3, 30, "widgets", "1", "'News of March'") } << 2 << 0 << true
        << false << QString();
    // Its rows and those of "widgets" sort together and interleave by date.
    row("keywords that differ in case") << QStringList {
        QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) "
                       "VALUES (2, 'WIDGETS', 9)"),
        QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                       "item_rank, item_page, item_position, item_url, item_title, item_host) SELECT 2, "
                       "10, MAX(ranking_keyword_id), 0, 4, 1, 4, 'http://example.com/a', 'Widgets at "
                       "Example', 'example.com' FROM ranking_keywords")
    } << 2 << 0 << true << false << QString();
    // Three titles alike: February's "WIDGETS AT EXAMPLE" of "blue widgets"
    // gives the one of "widgets" a zero row there, between its own rows.
    const QStringList titles { item(1, 10, "widgets", "5", "'WIDGETS AT EXAMPLE'"),
        item(2, 10, "widgets", "6", "'widgets at example'"),
        item(2, 20, "blue widgets", "9", "'WIDGETS AT EXAMPLE'") };
    row("titles that differ in case") << titles << 2 << 0 << true << false << QString();
    row("titles that differ in case, flat") << titles << 0 << 2 << true << false << QString();
    row("titles that differ in case, grouped") << titles << 1 << 1 << true << false << QString();
    // February's capitals come from an item whose keyword the project lacks:
    // no row of the report, but still a zero row of "widgets".
    const QString lostKeyword
        = QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                         "item_rank, item_page, item_position, item_url, item_title, item_host) VALUES "
                         "(2, 20, 99, 0, 9, 1, 1, 'http://example.com/a', 'WIDGETS AT EXAMPLE', "
                         "'example.com')");
    row("titles that differ in case, one of a lost keyword")
        << QStringList { titles.at(0), titles.at(1), lostKeyword } << 2 << 0 << true << false << QString();
    // A second ranking of February 10 without "widgets": the zero row of
    // "widgets" there comes from the first one.
    const QStringList laterFebruary { QStringLiteral("INSERT INTO rankings (name, started, imported_from) "
                                                     "VALUES ('February, later', '2024-02-10T15:00:00', 0)"),
        QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) "
                       "VALUES (3, 'blue widgets', 9)"),
        QStringLiteral(
            "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (3, 20, 1)"),
        item(3, 20, "blue widgets", "2", "'Blue'") };
    row("titles that differ in case, two rankings of a day")
        << titles + laterFebruary << 2 << 0 << true << false << QString();
    // The servers' lower() folds letters beyond ASCII too (SQLite's does not).
    const QStringList accented { item(1, 10, "widgets", "5", "'WIDGETS \xc4T EXAMPLE'"),
        item(2, 10, "widgets", "6", "'widgets \xe4t example'"), item(1, 10, "widgets", "7", "'Widgets \xe4t Example'"),
        item(2, 10, "widgets", "8", "'Widgets \xe4t Example'"),
        item(2, 20, "blue widgets", "9", "'WIDGETS \xc4T EXAMPLE'") };
    row("titles that differ in the case of a letter beyond ASCII")
        << accented << 2 << 0 << true << false << QString();
    row("a rank below 0") << QStringList {
        QStringLiteral("UPDATE result_items SET item_rank = -1 WHERE ranking_id = 1 AND engine_id = 20")
    } << 2 << 0 << true << false << QString();
    // A rank made NULL by a case value (the column holds none).
    row("a NULL rank") << QStringList() << 2 << 0 << true << false
                                 << QStringLiteral(
                                        "case ri.item_rank when 6 then null else ri.item_rank end");
    // No zero rows join a NULL title: its rank below 0 shows; it and the empty
    // title make one report row.
    row("a NULL title beside an empty one") << QStringList { item(1, 10, "widgets", "-2", "NULL"),
        item(2, 10, "widgets", "8", "''"), item(2, 10, "widgets", "3", "NULL") }
                                                      << 2 << 0 << true << false << QString();
    row("all of them")
        << marchRanked + titles
            + QStringList { item(3, 30, "widgets", "1", "'Widgets at Example'"),
                  item(3, 10, "widgets", "-4", "'widgets at example'"),
                  item(2, 10, "widgets", "13", "'WIDGETS AT EXAMPLE'") }
        << 2 << 0 << true << true
        << QStringLiteral(
               "case ri.item_rank when 3 then null when 5 then null when 13 then null else ri.item_rank end");
    row("all of them but NULL ranks")
        << marchRanked + titles + accented
            + QStringList { item(3, 30, "widgets", "1", "'Widgets at Example'"),
                  item(3, 10, "widgets", "-4", "'widgets at example'"), item(1, 10, "widgets", "-2", "NULL"),
                  item(2, 10, "widgets", "8", "''") }
        << 2 << 0 << true << true << QString();
    // The work table keeps a title longer than its column's 255 characters whole.
    const QByteArray longTitle = "'" + QByteArray(300, 'w') + "'";
    row("a title longer than its column")
        << QStringList { item(1, 10, "widgets", "5", longTitle.constData()) } << 2 << 0 << true << false
        << QString();
    // Which cell of the NULL title holds the NULL rank the rows cannot tell.
    row("a NULL rank of a NULL title")
        << QStringList { item(1, 10, "widgets", "7", "NULL") } << 2 << 0 << false << false
        << QStringLiteral("case ri.item_rank when 7 then null else ri.item_rank end");
}

void tst_vxReportRun::crosstabOneStatement()
{
    QFETCH(QStringList, change);
    QFETCH(int, style);
    QFETCH(int, keywordSort);
    QFETCH(bool, oneStatement);
    QFETCH(bool, marchColumn);
    QFETCH(QString, rankCase);
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    for (const QString &statement : std::as_const(change))
        QVERIFY2(project.exec(statement), qPrintable(project.error()));
    crColumn title = tResultField(
        QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_item_title2"));
    crColumn date = tColumn(QStringLiteral("Date"), QStringLiteral("rankings"), QStringLiteral("r"),
        QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("r_started3"));
    date._Format = 5;
    date.crCaseFunction._ElseValue = QStringLiteral("substr(started, 1, 10)");
    crColumn rank = tRank(QStringLiteral("ri_item_rank4"), QStringLiteral("MIN"));
    rank.crCaseFunction._ElseValue = rankCase;
    const crPositionSummary rc = layout({ sorted(tKeyword(QStringLiteral("rk_keyword0")), keywordSort),
                                            tEngine(QStringLiteral("se_name1")), title, date, rank },
        1, style);
    QString log;
    const QString made = runOverDates(rc, 0, &log);
    QVERIFY2(made.contains(QStringLiteral("\"Widgets at Example\"")), qPrintable(made));
    // March is a column only where a result item of March lists the title.
    QCOMPARE(made.contains(QStringLiteral("3/10/24")), marchColumn);
    QString workTableLog;
    QCOMPARE(made, runOverDates(rc, 100000, &workTableLog));
    const bool mysql = backend == QLatin1String("mariadb");
    QVERIFY(workTableLog.contains(mysql ? QStringLiteral("CREATE TEMPORARY TABLE") : QStringLiteral("CREATE TEMP TABLE")));
    // The work table's columns are its distinct dates.
    const QString distinctDates = backend == QLatin1String("postgresql")
        ? QStringLiteral(" GROUP BY started ORDER BY started")
        : QStringLiteral("SELECT DISTINCT(started) FROM");
    QVERIFY(workTableLog.contains(distinctDates));
    QVERIFY2(log.contains(QStringLiteral("COUNT(*) - COUNT(")), qPrintable(log));
    QCOMPARE(!log.contains(distinctDates), oneStatement);

    // A case value gives on a server the rows it gives on SQLite (where a
    // NULL title sorts first, not last).
    if (rankCase.isEmpty() || backend == QLatin1String("sqlite"))
        return;
    project.close();
    tRkProject sqlite;
    T_OPEN_PROJECT(sqlite, QStringLiteral("sqlite"));
    for (const QString &statement : std::as_const(change))
        QVERIFY2(sqlite.exec(statement), qPrintable(sqlite.error()));
    QStringList rows = made.split(QStringLiteral("\r\n"));
    QStringList sqliteRows = runOverDates(rc, 0, &log).split(QStringLiteral("\r\n"));
    std::sort(rows.begin(), rows.end());
    std::sort(sqliteRows.begin(), sqliteRows.end());
    QCOMPARE(rows, sqliteRows);
}

// A grouped or sub-grouped cross-tab of one row column groups by that column
// alone: its CSV has a field per heading on every line, as the flat
// layout's, whether one statement or the work table makes it.
void tst_vxReportRun::crosstabOneRowColumn_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("style");
    rowPerBackend("grouped") << 1;
    rowPerBackend("sub-grouped") << 2;
}

void tst_vxReportRun::crosstabOneRowColumn()
{
    QFETCH(QString, backend);
    QFETCH(int, style);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    // Keyword x engine, made from the work table.
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(layout(
        { tKeyword(QStringLiteral("rk_keyword0")), tEngine(QStringLiteral("se_name1")),
            named(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")), QStringLiteral("Best")) },
        1, style));
    QCOMPARE(report.run(2),
        QStringLiteral("\"Keyword\",\"Alpha Search\",\"Beta Find\"\r\n\"blue widgets\",\"5\",\"0\"\r\n"
                       "\"cheap widgets\",\"12\",\"7\"\r\n\"widgets\",\"1\",\"4\"\r\n"));

    // Title x date, made by the one statement and by the work table.
    crColumn date = tColumn(QStringLiteral("Date"), QStringLiteral("rankings"), QStringLiteral("r"),
        QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("r_started1"));
    date._Format = 5;
    date.crCaseFunction._ElseValue = QStringLiteral("substr(started, 1, 10)");
    const auto overDates = [&](int layoutStyle, int limit, QString *log) {
        return runOverDates(layout({ tResultField(QStringLiteral("Title"), QStringLiteral("item_title"),
                                         QStringLiteral("ri_item_title0")),
                                       date, tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")) },
                                1, layoutStyle),
            limit, log);
    };
    QString log;
    const QString flat = overDates(0, 0, &log);
    QCOMPARE(flat,
        QStringLiteral("\"Title\",\"1/10/24 12:00 AM\",\"2/10/24 12:00 AM\"\r\n"
                       "\"<html><script>alert(1)</script></html>\",\"0\",\"3\"\r\n\"Blue\",\"3\",\"5\"\r\n"
                       "\"Cheap\",\"0\",\"7\"\r\n\"Widgets at Example\",\"2\",\"1\"\r\n"));
    QCOMPARE(overDates(style, 0, &log), flat);
    QVERIFY2(log.contains(QStringLiteral("COUNT(*) - COUNT(")), qPrintable(log));
    QCOMPARE(overDates(style, 100000, &log), flat);
    QVERIFY2(!log.contains(QStringLiteral("COUNT(*) - COUNT(")), qPrintable(log));
}

// Titles come from outside pages, whatever size a definition gives their
// column: two longer than it and alike in their first 255 characters (past
// 64 KB, the size of a MySQL TEXT) are two rows with the cells they have on
// SQLite, which keeps any text whole, through the one statement and
// through the work table (a limit above the row count), on every back-end.
void tst_vxReportRun::crosstabLongTexts_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("titleType");
    QTest::addColumn<int>("titleLength");
    rowPerBackend("titles of 300 characters, VARCHAR(255)") << QStringLiteral("VARCHAR(255)") << 300;
    rowPerBackend("titles of 300 characters, VARCHAR(20)") << QStringLiteral("VARCHAR(20)") << 300;
    rowPerBackend("titles of 70,000 characters, TEXT") << QStringLiteral("TEXT") << 70000;
}

void tst_vxReportRun::crosstabLongTexts()
{
    QFETCH(QString, backend);
    QFETCH(QString, titleType);
    QFETCH(int, titleLength);
    const QString alike = QStringLiteral("Long title ") + QString(titleLength - 15, QLatin1Char('w'));
    const QString first = alike + QStringLiteral(" one");
    const QString second = alike + QStringLiteral(" two");
    // The back-end's rows, then SQLite's: through the one statement, then the work table.
    QList<QStringList> made;
    const QStringList backends = backend == QLatin1String("sqlite")
        ? QStringList { backend }
        : QStringList { backend, QStringLiteral("sqlite") };
    for (const QString &each : backends) {
        tRkProject project;
        T_OPEN_PROJECT(project, each);
        // ranking, ranking keyword ("widgets" of that ranking), rank, title
        const QList<QVariantList> items { { 1, 1, 4, first }, { 2, 3, 5, first }, { 2, 3, 6, second } };
        for (const QVariantList &item : items)
            QVERIFY2(
                project.exec(
                    QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, "
                                   "set_type, item_rank, item_page, item_position, item_url, item_title, "
                                   "item_host) VALUES (?, 10, ?, 0, ?, 1, 1, 'http://example.com/long', ?, "
                                   "'example.com')"),
                    item),
                qPrintable(project.error()));
        QStringList outputs;
        for (int limit : { 0, 100000 }) {
            QString log;
            const QString output = runOverDates(titlesOverDates(titleType), limit, &log);
            QVERIFY2(output.contains(QLatin1Char('"') + first + QStringLiteral("\",\"4\",\"5\""))
                    && output.contains(QLatin1Char('"') + second + QStringLiteral("\",\"0\",\"6\"")),
                qPrintable(each + QStringLiteral(", limit ") + QString::number(limit) + QStringLiteral(": ")
                    + output.left(2000)));
            QStringList rows = output.split(QStringLiteral("\r\n"));
            std::sort(rows.begin(), rows.end());
            outputs << rows.join(QLatin1Char('\n'));
        }
        QCOMPARE(outputs.at(1), outputs.at(0));
        made << outputs;
    }
    QCOMPARE(made.first(), made.last());
}

// Row keys of other shapes through the work table (a limit above the row
// count): a number of the result items, two of their texts, a case value of
// the title, the keyword's case value beside the title. MySQL seeks the keys
// by an index on the items' columns, a text's by its start, and the keywords
// and engines by their own; every back-end gives SQLite's rows, March's
// column too, which only zero rows make (a news engine, left out, listed the
// title then).
void tst_vxReportRun::crosstabRowKeys_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<crPositionSummary>("rc");
    const auto overDates = [](const QList<crColumn> &rowColumns) {
        crPositionSummary rc = titlesOverDates();
        const crColumn date = rc.crColumns.at(3);
        const crColumn rank = rc.crColumns.at(4);
        rc.crColumns.clear();
        for (const crColumn &column : rowColumns)
            rc.crColumns.push_back(column);
        rc.crColumns.push_back(date);
        rc.crColumns.push_back(rank);
        return rc;
    };
    const crColumn title = tResultField(
        QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_item_title1"));
    rowPerBackend("a number of the items") << overDates({ tKeyword(QStringLiteral("rk_keyword0")),
        tResultField(QStringLiteral("Page"), QStringLiteral("item_page"), QStringLiteral("ri_item_page1"),
            QStringLiteral("TINYINT")) });
    rowPerBackend("two texts of the items") << overDates({ title,
        tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_item_url0")),
        tEngine(QStringLiteral("se_name2")) });
    crColumn titleStart = title;
    titleStart.crCaseFunction._ElseValue = QStringLiteral("substr(ri.item_title, 1, 6)");
    rowPerBackend("a case value of the title")
        << overDates({ tKeyword(QStringLiteral("rk_keyword0")), titleStart });
    crColumn keyword = tKeyword(QStringLiteral("rk_keyword0"));
    keyword.crCaseFunction._ElseValue = QStringLiteral("upper(rk.keyword)");
    rowPerBackend("a case value of the keyword") << overDates({ keyword, title });
}

void tst_vxReportRun::crosstabRowKeys()
{
    QFETCH(QString, backend);
    QFETCH(crPositionSummary, rc);
    const QStringList march { QStringLiteral("INSERT INTO rankings (name, started, imported_from) VALUES "
                                             "('March', '2024-03-10T09:00:00', 0)"),
        QStringLiteral(
            "INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES (3, 'widgets', 9)"),
        QStringLiteral(
            "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (3, 10, 1), "
            "(3, 30, 2)"),
        QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                       "item_rank, item_page, item_position, item_url, item_title, item_host) SELECT 3, 30, "
                       "MAX(ranking_keyword_id), 0, 1, 1, 1, 'http://example.com/a', 'Widgets at Example', "
                       "'example.com' FROM ranking_keywords") };
    QList<QStringList> made;
    for (const QString &each : { backend, QStringLiteral("sqlite") }) {
        tRkProject project;
        T_OPEN_PROJECT(project, each);
        for (const QString &statement : march)
            QVERIFY2(project.exec(statement), qPrintable(project.error()));
        QString log;
        const QString output = runOverDates(rc, 100000, &log);
        QVERIFY2(output.contains(QStringLiteral("3/10/24")) && log.contains(QStringLiteral("_keys")),
            qPrintable(output + log));
        QStringList rows = output.split(QStringLiteral("\r\n"));
        std::sort(rows.begin(), rows.end());
        made << rows;
    }
    QCOMPARE(made.first(), made.last());
}

// A report reads the project without holding up its writers: an
// uncommitted change of an engine on another connection (as a second
// program opening the project makes one) never makes a report's statement
// wait, through the one statement or the work table.
void tst_vxReportRun::readsTakeNoLocks_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("limit");
    for (const char *backend : { "postgresql", "mariadb" })
        for (int limit : { 0, 100000 })
            QTest::addRow("%s: %s", backend, limit == 0 ? "one statement" : "work table")
                << QString::fromLatin1(backend) << limit;
}

void tst_vxReportRun::readsTakeNoLocks()
{
    QFETCH(QString, backend);
    QFETCH(int, limit);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    const bool postgres = backend == QLatin1String("postgresql");
    QString log;
    const QString expected = runOverDates(titlesOverDates(), limit, &log);
    QVERIFY2(expected.contains(QStringLiteral("\"Widgets at Example\"")), qPrintable(expected));

    // The writer's change, and a watcher that ends it when the report waits.
    const vxProject server = currentProject;
    const auto connect = [&server, postgres](const QString &name, QString *id) {
        QSqlDatabase db = vxDatabaseLock::addConnection(server, name);
        QSqlQuery query(db);
        return db.open()
            && query.exec(postgres ? QStringLiteral("SELECT pg_backend_pid()")
                                   : QStringLiteral("SELECT CONNECTION_ID()"))
            && query.next() && !(*id = query.value(0).toString()).isEmpty();
    };
    const QString writerName = QStringLiteral("twriter");
    QString writerId;
    std::atomic<bool> done { false };
    std::atomic<bool> waited { false };
    std::thread watcher;
    const auto cleanUp = qScopeGuard([&] {
        done = true;
        if (watcher.joinable())
            watcher.join();
        QSqlDatabase::database(writerName, false).rollback();
        QSqlDatabase::removeDatabase(writerName);
    });
    QVERIFY(connect(writerName, &writerId));
    QSqlDatabase writer = QSqlDatabase::database(writerName, false);
    QSqlQuery change(writer);
    QVERIFY(writer.transaction());
    QVERIFY2(change.exec(QStringLiteral("UPDATE se SET short_name = 'changing' WHERE engine_id = 10")),
        qPrintable(change.lastError().text()));
    change.finish();
    // The fixture's report takes well under a second: one still running after
    // 20 s waits for the change, which is then ended (the server would make it
    // wait innodb_lock_wait_timeout).
    watcher = std::thread([&] {
        const QDeadlineTimer limit(20000);
        while (!done && !limit.hasExpired())
            QThread::msleep(10);
        if (done)
            return;
        waited = true;
        const QString name = QStringLiteral("twatcher");
        QString id;
        if (connect(name, &id))
            QSqlQuery(QSqlDatabase::database(name, false))
                .exec(
                    (postgres ? QStringLiteral("SELECT pg_terminate_backend(%1)") : QStringLiteral("KILL %1"))
                        .arg(writerId));
        QSqlDatabase::removeDatabase(name);
    });
    const QString made = runOverDates(titlesOverDates(), limit, &log);
    done = true;
    watcher.join();
    QVERIFY2(!waited, "a statement of the report waited for the writer's change");
    QCOMPARE(made, expected);
}

// Case values of every shape on every back-end: each gives the rows written
// here, the same on all three (a number stays a number where the rows sort
// or aggregate it; an empty text stays empty). MariaDB makes a case of a
// text and a number a text, and sorts and aggregates it so: the rows that
// tell leave it out.
void tst_vxReportRun::caseValues_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("change"); // statements run on the fixture first
    QTest::addColumn<crPositionSummary>("rc");
    QTest::addColumn<QStringList>("rows");
    const auto withCase = [](crColumn column, std::initializer_list<crWhenThen> pairs,
                              const QString &elseValue, std::initializer_list<crCondition> conditions = {}) {
        for (const crWhenThen &pair : pairs)
            column.crCaseFunction.crWhenThens.push_back(pair);
        column.crCaseFunction._ElseValue = elseValue;
        for (const crCondition &condition : conditions)
            column.crCaseFunction.crFilter.push_back(condition);
        return column;
    };
    const QString rankNull1 = QStringLiteral("case ri.item_rank when 1 then null else ri.item_rank end");

    // No pairs on a number: the ELSE as it is, sorted as a number.
    rowPerBackend("no pairs, a number ELSE, sorted")
        << QStringList()
        << layout({ sorted(withCase(tRank(), {}, QStringLiteral("ri.item_rank * 2"))), tKeyword() })
        << QStringList { "2|widgets", "6|widgets", "8|widgets", "10|blue widgets", "14|cheap widgets",
               "24|cheap widgets" };
    // ... and aggregated as one: the largest is 12, not "5".
    rowPerBackend("no pairs, a NULL rank, MAX")
        << QStringList()
        << layout({ sorted(tEngine()),
               withCase(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MAX")), {}, rankNull1) })
        << QStringList { "Alpha Search|12", "Beta Find|7" };
    // ... and a NULL in arithmetic beside whole numbers past 53 bits: a
    // whole number, as long as it is (MariaDB made it a double, and cut an
    // aggregate's to the length it declared).
    rowPerBackend("no pairs, a NULL in arithmetic beside whole numbers, MAX")
        << QStringList()
        << layout({ sorted(tEngine()),
               withCase(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MAX")), {},
                   QStringLiteral("coalesce(NULL + 1, ri.item_rank) * 100000000000000000")) })
        << QStringList { "Alpha Search|1200000000000000000", "Beta Find|700000000000000000" };
    rowPerBackend("no pairs, a NULL rank, MIN")
        << QStringList()
        << layout({ sorted(tEngine()), sorted(tKeyword()),
               withCase(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")), {}, rankNull1) })
        << QStringList { "Alpha Search|blue widgets|5", "Alpha Search|cheap widgets|12",
               "Alpha Search|widgets|3", "Beta Find|cheap widgets|7", "Beta Find|widgets|4" };
    // MariaDB declares the width of a value from its parts and cuts what an
    // aggregate holds to it: a whole division is as wide as any number.
    rowPerBackend("no pairs, whole numbers divided beside ||, MAX")
        << QStringList()
        << layout({ sorted(tEngine()),
               withCase(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MAX")), {},
                   QStringLiteral("(-7 % 3) || ' ' || (7 / -2)")) })
        << QStringList { "Alpha Search|-1 -3", "Beta Find|-1 -3" };
    // ... as on a project whose database orders texts by a language's rules.
    QTest::newRow("postgresql: texts ordered by characters' codes")
        << "postgresql"
        << QStringList { QStringLiteral(
               "ALTER TABLE ranking_keywords ALTER COLUMN keyword TYPE VARCHAR(255) COLLATE \"und-x-icu\"") }
        << layout({ sorted(tEngine()), sorted(tRank()),
               withCase(
                   tKeyword(), {}, QStringLiteral("rk.keyword < 'Z' OR 'B' BETWEEN 'a' AND rk.keyword")) })
        << QStringList { "Alpha Search|1|0", "Alpha Search|3|0", "Alpha Search|5|0", "Alpha Search|12|0",
               "Beta Find|4|0", "Beta Find|7|0" };
    // A condition is tested: never empty either (MariaDB would take a false
    // one for the empty text).
    rowPerBackend("no pairs, a condition")
        << QStringList()
        << layout({ sorted(tEngine()), sorted(tKeyword()),
               withCase(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")), {},
                   QStringLiteral("ri.item_rank + 1"),
                   { tCondition(2, QStringLiteral("3"), QString(), 1) }) })
        << QStringList { "Alpha Search|blue widgets|6", "Alpha Search|cheap widgets|13",
               "Alpha Search|widgets|2", "Beta Find|cheap widgets|8", "Beta Find|widgets|5" };
    // On a text an empty value stays empty, whatever the ELSE gives.
    const QStringList emptyKeyword { QStringLiteral(
                                         "INSERT INTO ranking_keywords (ranking_id, keyword, display_order) "
                                         "VALUES (2, '', 9)"),
        QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                       "item_rank, item_page, item_position, item_url, item_title, item_host) SELECT 2, 20, "
                       "MAX(ranking_keyword_id), 0, 9, 1, 9, 'http://example.com/e', 'Empty', 'example.com' "
                       "FROM ranking_keywords") };
    rowPerBackend("no pairs on a text, a number ELSE")
        << emptyKeyword
        << layout({ sorted(tEngine()), sorted(tRank()),
               withCase(tKeyword(), {}, QStringLiteral("length(keyword)")) })
        << QStringList { "Alpha Search|1|7", "Alpha Search|3|7", "Alpha Search|5|12", "Alpha Search|12|13",
               "Beta Find|4|7", "Beta Find|7|13", "Beta Find|9|" };
    rowPerBackend("no pairs on a text, a text ELSE")
        << emptyKeyword
        << layout({ sorted(tEngine()), sorted(tRank()),
               withCase(tKeyword(), {}, QStringLiteral("upper(keyword)")) })
        << QStringList { "Alpha Search|1|WIDGETS", "Alpha Search|3|WIDGETS", "Alpha Search|5|BLUE WIDGETS",
               "Alpha Search|12|CHEAP WIDGETS", "Beta Find|4|WIDGETS", "Beta Find|7|CHEAP WIDGETS",
               "Beta Find|9|" };
    // Texts beside a number the ELSE computes, and a NULL it gives.
    rowPerBackend("quoted texts beside a number ELSE expression")
        << QStringList()
        << layout({ sorted(tEngine()), sorted(tKeyword()), sorted(tRank()),
               withCase(tRank(QStringLiteral("ri_item_rank3")),
                   { tWhenThen(QStringLiteral("1"), QStringLiteral("Top")) },
                   QStringLiteral("case ri.item_rank when 3 then null else ri.item_rank end")) })
        << QStringList { "Alpha Search|blue widgets|5|5", "Alpha Search|cheap widgets|12|12",
               "Alpha Search|widgets|1|Top", "Alpha Search|widgets|3|", "Beta Find|cheap widgets|7|7",
               "Beta Find|widgets|4|4" };
    // A number field compared with a text that is no number.
    rowPerBackend("a number compared with an empty text")
        << QStringList()
        << layout({ sorted(tEngine()), sorted(tKeyword()), sorted(tRank()),
               withCase(tRank(QStringLiteral("ri_item_rank3")),
                   { tWhenThen(QString(), QStringLiteral("none")),
                       tWhenThen(QStringLiteral("1"), QStringLiteral("Top")) },
                   QStringLiteral("item_rank")) })
        << QStringList { "Alpha Search|blue widgets|5|5", "Alpha Search|cheap widgets|12|12",
               "Alpha Search|widgets|1|Top", "Alpha Search|widgets|3|3", "Beta Find|cheap widgets|7|7",
               "Beta Find|widgets|4|4" };
    // A whole number in place of a rank: still a number beside the others
    // (SQLite sorts the quoted one after every number).
    rowPerBackend("a whole number beside the field, sorted", false)
        << QStringList()
        << layout({ sorted(withCase(tRank(), { tWhenThen(QStringLiteral("1"), QStringLiteral("99")) },
                        QStringLiteral("item_rank"))),
               tKeyword() })
        << QStringList { "3|widgets", "4|widgets", "5|blue widgets", "7|cheap widgets", "12|cheap widgets",
               "99|widgets" };
    // A number column holding the least 32-bit number, negated, made
    // positive and divided by -1: whole numbers count in 64 bits.
    crColumn leastPage = named(tResultField(QStringLiteral("Page"), QStringLiteral("item_page"),
                                   QStringLiteral("ri_item_page3"), QStringLiteral("INTEGER")),
        QStringLiteral("Page"));
    rowPerBackend("the least 32-bit number in a column")
        << QStringList { QStringLiteral("UPDATE result_items SET item_page = -2147483648") }
        << layout({ sorted(tEngine()), sorted(tKeyword()), sorted(tRank()),
               withCase(leastPage, {},
                   QStringLiteral(
                       "(-ri.item_page) || ' ' || abs(ri.item_page) || ' ' || (ri.item_page / -1)")) })
        << QStringList { "Alpha Search|blue widgets|5|2147483648 2147483648 2147483648",
               "Alpha Search|cheap widgets|12|2147483648 2147483648 2147483648",
               "Alpha Search|widgets|1|2147483648 2147483648 2147483648",
               "Alpha Search|widgets|3|2147483648 2147483648 2147483648",
               "Beta Find|cheap widgets|7|2147483648 2147483648 2147483648",
               "Beta Find|widgets|4|2147483648 2147483648 2147483648" };
    // A When in quotes over numbers is the number SQLite reads in it, or
    // matches no row (MariaDB took 'zzz' and 'abc4' for 0, '7abc' for 7;
    // PostgreSQL compared the ranks as texts).
    rowPerBackend("Whens in quotes over numbers")
        << QStringList()
        << layout({ sorted(tRank()),
               withCase(tRank(QStringLiteral("ri_item_rank3")),
                   { tWhenThen(QStringLiteral("zzz"), QStringLiteral("z")),
                       tWhenThen(QStringLiteral(" 1"), QStringLiteral("one")),
                       tWhenThen(QStringLiteral("3.0"), QStringLiteral("three")),
                       tWhenThen(QStringLiteral("abc4"), QStringLiteral("four")),
                       tWhenThen(QStringLiteral("5e0"), QStringLiteral("five")),
                       tWhenThen(QStringLiteral("7abc"), QStringLiteral("seven")) },
                   QStringLiteral("item_rank")) })
        << QStringList { "1|one", "3|three", "4|4", "5|five", "7|7", "12|12" };
    // ... in a nullif of a column too (SQLite compared the number with the
    // text there).
    rowPerBackend("nullif of a rank and a rank in quotes")
        << QStringList()
        << layout({ sorted(tRank()),
               withCase(tRank(QStringLiteral("ri_item_rank3")), {},
                   QStringLiteral(
                       "nullif(ri.item_rank, '3') || '/' || nullif(ri.item_rank, '2147483648')")) })
        << QStringList { "1|1/1", "3|", "4|4/4", "5|5/5", "7|7/7", "12|12/12" };
    // ... and over a condition's truth (PostgreSQL read 'yes' as true).
    rowPerBackend("Whens in quotes over a condition")
        << QStringList()
        << layout({ sorted(tRank()),
               withCase(tRank(QStringLiteral("ri_item_rank3")),
                   { tWhenThen(QStringLiteral("yes"), QStringLiteral("y")),
                       tWhenThen(QStringLiteral("1.0"), QStringLiteral("top")) },
                   QStringLiteral("rest"), { tCondition(2, QStringLiteral("4"), QString(), 1) }) })
        << QStringList { "1|top", "3|top", "4|top", "5|rest", "7|rest", "12|rest" };
    // Over a text the case is a text on the servers: a number in it as a
    // report shows it, no "-0" (PostgreSQL) and every digit (MariaDB).
    rowPerBackend("fractions over a text")
        << QStringList()
        << layout({ sorted(tRank()), withCase(tKeyword(), {}, QStringLiteral("(ri.item_rank - 1) * -0.5")),
               withCase(
                   tKeyword(QStringLiteral("rk_keyword2")), {}, QStringLiteral("ri.item_rank / 3000000.0")) })
        << QStringList { "1|0|3.3333333333333335e-07", "3|-1|1e-06", "4|-1.5|1.3333333333333334e-06",
               "5|-2|1.6666666666666667e-06", "7|-3|2.333333333333333e-06", "12|-5.5|4e-06" };
    // ... and beside texts in quotes; made text, SQLite's digits.
    rowPerBackend("fractions beside texts, and made text")
        << QStringList()
        << layout({ sorted(tRank()),
               withCase(tRank(QStringLiteral("ri_item_rank3")),
                   { tWhenThen(QStringLiteral("4"), QStringLiteral("four")) },
                   QStringLiteral("ri.item_rank / (length('abc') * 1000000.0)")),
               withCase(tRank(QStringLiteral("ri_item_rank4")), {},
                   QStringLiteral("(ri.item_rank * 0.0) || ' ' || (ri.item_rank / 3000000.0) || ' ' || "
                                  "(ri.item_rank * 10000000000000000.0)")) })
        << QStringList { "1|3.3333333333333335e-07|0.0 3.33333333333333e-07 1.0e+16",
               "3|1e-06|0.0 1.0e-06 3.0e+16", "4|four|0.0 1.33333333333333e-06 4.0e+16",
               "5|1.6666666666666667e-06|0.0 1.66666666666667e-06 5.0e+16",
               "7|2.333333333333333e-06|0.0 2.33333333333333e-06 7.0e+16", "12|4e-06|0.0 4.0e-06 1.2e+17" };
    // ... and beside an expression of text: all of them texts.
    rowPerBackend("a whole number and a text expression beside the field")
        << QStringList()
        << layout({ sorted(tEngine()), sorted(tKeyword()), sorted(tRank()),
               withCase(tRank(QStringLiteral("ri_item_rank3")),
                   { tWhenThen(QStringLiteral("1"), QStringLiteral("99")),
                       tWhenThen(QStringLiteral("3"), QStringLiteral("upper(rk.keyword)")) },
                   QStringLiteral("item_rank")) })
        << QStringList { "Alpha Search|blue widgets|5|5", "Alpha Search|cheap widgets|12|12",
               "Alpha Search|widgets|1|99", "Alpha Search|widgets|3|WIDGETS", "Beta Find|cheap widgets|7|7",
               "Beta Find|widgets|4|4" };
    // Texts compare as stored, blanks at the end counting: a When, in quotes
    // or not, matches no keyword that has more or fewer of them, and two
    // keywords that differ only there are two groups.
    const QStringList trailing { QStringLiteral(
        "UPDATE ranking_keywords SET keyword = 'widgets  ' WHERE keyword = 'widgets'") };
    rowPerBackend("a When that differs in blanks at the end")
        << trailing
        << layout({ sorted(tRank()),
               withCase(tKeyword(),
                   { tWhenThen(QStringLiteral("widgets"), QStringLiteral("y")),
                       tWhenThen(QStringLiteral("'widgets'"), QStringLiteral("q")),
                       tWhenThen(QStringLiteral("'widgets' || ''"), QStringLiteral("e")),
                       tWhenThen(QStringLiteral("blue widgets "), QStringLiteral("b")) },
                   QStringLiteral("n")) })
        << QStringList { "1|n", "3|n", "4|n", "5|n", "7|n", "12|n" };
    rowPerBackend("keywords that differ in blanks at the end grouped")
        << QStringList { QStringLiteral(
               "UPDATE ranking_keywords SET keyword = 'widgets  ' WHERE keyword = 'cheap widgets'") }
        << layout({ sorted(tKeyword()), tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("COUNT")) })
        << QStringList { "blue widgets|1", "widgets|3", "widgets  |2" };
    // A whole number past 32 bits, of a cast in a choice over a text field:
    // MariaDB declares it 18 characters or fewer, yet it comes whole.
    rowPerBackend("a cast past 10^18 in a coalesce over a text field")
        << QStringList()
        << layout({ sorted(tRank()),
               withCase(tKeyword(), {},
                   QStringLiteral("coalesce(NULL, CAST(1000000000000000000.5 AS INTEGER)) || '|' || "
                                  "coalesce(NULL, CAST(-1000000000000000000.5 AS INTEGER))")),
               withCase(tKeyword(QStringLiteral("rk_keyword2")), {},
                   QStringLiteral("coalesce(NULL, CAST(-1000000000000000000.5 AS INTEGER))")) })
        << QStringList { "1|1000000000000000000|-1000000000000000000|-1000000000000000000",
               "3|1000000000000000000|-1000000000000000000|-1000000000000000000",
               "4|1000000000000000000|-1000000000000000000|-1000000000000000000",
               "5|1000000000000000000|-1000000000000000000|-1000000000000000000",
               "7|1000000000000000000|-1000000000000000000|-1000000000000000000",
               "12|1000000000000000000|-1000000000000000000|-1000000000000000000" };
    rowPerBackend("a cast of a 19-digit round in a case over a text field")
        << QStringList()
        << layout({ sorted(tRank()),
               withCase(tKeyword(), {},
                   QStringLiteral(
                       "CASE WHEN ri.item_rank > 5 THEN 1 ELSE CAST(round(1234567890123456789) AS INTEGER) END")) })
        << QStringList { "1|1234567890123456768", "3|1234567890123456768", "4|1234567890123456768",
               "5|1234567890123456768", "7|1", "12|1" };
}

void tst_vxReportRun::caseValues()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, change);
    QFETCH(crPositionSummary, rc);
    QFETCH(QStringList, rows);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    for (const QString &statement : std::as_const(change))
        QVERIFY2(project.exec(statement), qPrintable(project.error()));
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(rc);
    const QString page = report.run(1);
    QVERIFY2(!report.runFailed(), qPrintable(page + report.sqlLog()));
    QCOMPARE(tDump(report.report()).join(QLatin1Char('\n')), rows.join(QLatin1Char('\n')));
}

// Every operator and function a case value may use, over the rank, the
// engine and the keyword of a row: the values SQLite gives, on every
// back-end. The rows of a back-end share one project, which they only read.
void tst_vxReportRun::caseValueMeanings_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("last"); // the back-end's last row
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        QTestData *previous = nullptr;
        const auto meaning
            = [&](const char *name, const char *value, const QStringList &values, bool mariadb = true) {
                  if (!mariadb && qstrcmp(backend, "mariadb") == 0)
                      return;
                  if (previous)
                      *previous << false;
                  QStringList rows;
                  const char *const columns[] = { "1|Alpha Search|widgets|", "3|Alpha Search|widgets|",
                      "4|Beta Find|widgets|", "5|Alpha Search|blue widgets|", "7|Beta Find|cheap widgets|",
                      "12|Alpha Search|cheap widgets|" };
                  for (int i = 0; i < values.size(); ++i)
                      rows << QLatin1String(columns[i]) + values.at(i);
                  previous = &(QTest::addRow("%s: %s", backend, name)
                      << QString::fromLatin1(backend) << QString::fromUtf8(value) << rows);
              };
        // A meaning on the named back-ends only.
        const auto meaningOn = [&](std::initializer_list<const char *> backends, const char *name,
                                   const char *value, const QStringList &values) {
            if (std::any_of(backends.begin(), backends.end(),
                    [backend](const char *on) { return qstrcmp(on, backend) == 0; }))
                meaning(name, value, values);
        };
        meaning("|| of texts", "'kw ' || rk.keyword",
            { "kw widgets", "kw widgets", "kw widgets", "kw blue widgets", "kw cheap widgets",
                "kw cheap widgets" });
        meaning("|| of a text and numbers", "rk.keyword || '#' || ri.item_rank || 0",
            { "widgets#10", "widgets#30", "widgets#40", "blue widgets#50", "cheap widgets#70",
                "cheap widgets#120" });
        meaning("|| beside arithmetic in parentheses", "'n' || (ri.item_rank + 1)",
            { "n2", "n4", "n5", "n6", "n8", "n13" });
        meaning("|| of NULL", "rk.keyword || nullif(ri.item_rank, 3)",
            { "widgets1", "", "widgets4", "blue widgets5", "cheap widgets7", "cheap widgets12" });
        meaning("+ - *", "ri.item_rank + ri.item_rank * 2 - 1", { "2", "8", "11", "14", "20", "35" });
        meaning("/ of whole numbers", "ri.item_rank / 2", { "0", "1", "2", "2", "3", "6" });
        meaning("/ of a fraction", "ri.item_rank / 2.0", { "0.5", "1.5", "2", "2.5", "3.5", "6" });
        meaning("/ by zero", "ri.item_rank / (ri.item_rank - 3)", { "0", "", "4", "2", "1", "1" });
        meaning("% and a sign", "-ri.item_rank % 5 * 2", { "-2", "-6", "-8", "0", "-4", "-4" });
        meaning("comparisons", "ri.item_rank <= 4", { "1", "1", "1", "0", "0", "0" });
        meaning("=, >=, <, !=",
            "ri.item_rank = 1 OR ri.item_rank >= 12 OR (ri.item_rank < 5 AND rk.keyword != 'widgets')",
            { "1", "0", "0", "0", "0", "1" });
        meaning("between, and, <>", "ri.item_rank BETWEEN 3 AND 5 AND rk.keyword <> 'widgets'",
            { "0", "0", "0", "1", "0", "0" });
        meaning("like in any letter case, or in", "rk.keyword LIKE 'Blue%' OR ri.item_rank IN (1, 12)",
            { "1", "0", "0", "1", "0", "1" });
        meaning("not like", "rk.keyword NOT LIKE 'w%'", { "0", "0", "0", "1", "1", "1" });
        meaning("like without an escape character", "rk.keyword || '\\' LIKE '%S\\'",
            { "1", "1", "1", "1", "1", "1" });
        meaning("like with one", "se.name || '_' LIKE '%H!_' ESCAPE '!'", { "1", "1", "0", "1", "0", "1" });
        meaning("is null, nullif", "nullif(rk.keyword, 'widgets') IS NULL", { "1", "1", "1", "0", "0", "0" });
        meaning(
            "case", "CASE WHEN ri.item_rank > 4 THEN ri.item_rank = 5 END", { "", "", "", "1", "0", "0" });
        meaning("substr from a computed position", "substr(se.name, ri.item_rank - 3, 4)",
            { "Alph", "Alph", "Beta", "lpha", "a Fi", "arch" });
        meaning("substring of a computed length", "substring(se.name, 2, ri.item_rank - 4)",
            { "", "", "", "l", "eta", "lpha Sea" });
        meaning("upper, lower", "lower(se.name) || upper(ri.item_rank)",
            { "alpha search1", "alpha search3", "beta find4", "alpha search5", "beta find7",
                "alpha search12" });
        meaning("length, char_length, character_length",
            "length(rk.keyword) * 100 + char_length(ri.item_rank) * 10 + character_length('é')",
            { "711", "711", "711", "1211", "1311", "1321" });
        meaning("trim, ltrim, rtrim", "trim(' ' || rk.keyword || ' ') || ltrim(' x') || rtrim('y ')",
            { "widgetsxy", "widgetsxy", "widgetsxy", "blue widgetsxy", "cheap widgetsxy",
                "cheap widgetsxy" });
        meaning("trim of characters", "trim(rk.keyword, 'ws')",
            { "idget", "idget", "idget", "blue widget", "cheap widget", "cheap widget" }, false);
        meaning("replace", "replace(ri.item_rank, '1', 'one')", { "one", "3", "4", "5", "7", "one2" });
        meaning(
            "instr", "instr(rk.keyword, 'w') + instr(ri.item_rank, '2')", { "1", "1", "1", "6", "7", "9" });
        meaning("coalesce of a text and a number, ifnull",
            "coalesce(nullif(rk.keyword, 'widgets'), ri.item_rank) || '/' || ifnull(nullif(ri.item_rank, 3), "
            "0)",
            { "1/1", "3/0", "4/4", "blue widgets/5", "cheap widgets/7", "cheap widgets/12" });
        meaning("abs", "abs(ri.item_rank - 5)", { "4", "2", "1", "0", "2", "7" });
        meaning("round to places", "round(ri.item_rank / 3.0, 1)", { "0.3", "1", "1.3", "1.7", "2.3", "4" });
        meaning("round halves", "round(ri.item_rank * 2.5)", { "3", "8", "10", "13", "18", "30" });
        meaning("round before the point", "round(ri.item_rank * 111, -2)",
            { "100", "300", "400", "600", "800", "1300" });
        meaning("concat", "concat(nullif(rk.keyword, 'widgets'), '-', ri.item_rank)",
            { "-1", "-3", "-4", "blue widgets-5", "cheap widgets-7", "cheap widgets-12" });
        meaning("cast to texts", "cast(ri.item_rank AS text) || cast(se.name AS varchar(3))",
            { "1Alp", "3Alp", "4Bet", "5Alp", "7Bet", "12Alp" });
        meaning("cast to a whole number", "cast(ri.item_rank / 2.0 AS integer)",
            { "0", "1", "2", "2", "3", "6" });
        meaning("cast to real", "cast(ri.item_rank AS real) / 2", { "0.5", "1.5", "2", "2.5", "3.5", "6" });
        meaning("left, right", "left(rk.keyword, 3) || right(se.name, 2)",
            { "widch", "widch", "widnd", "bluch", "chend", "chech" });
        // Each argument is one operand, whatever it holds: a "%2" in a
        // value, "10%3" beside a sized cast, a condition as a position.
        meaning("sized cast of a value holding %2", "CAST('a%2b' AS CHAR(5)) || CAST(rk.keyword AS CHAR(5))",
            { "a%2bwidge", "a%2bwidge", "a%2bwidge", "a%2bblue ", "a%2bcheap", "a%2bcheap" });
        meaning("sized cast of a sum holding %3", "CAST(length(rk.keyword) + 10%3 AS CHAR(5))",
            { "8", "8", "8", "13", "14", "14" });
        meaning("substr from a condition",
            "substr(rk.keyword, length(rk.keyword) > 100 AND length(rk.keyword) < 200, 3) || "
            "substr(se.name, 2, length(se.name) > 9 OR ri.item_rank = 1)",
            { "widl", "widl", "wid", "blul", "che", "chel" });
        // Texts compare as stored, as SQLite compares them: blanks at the end,
        // accents and letter case count, and they order by their characters'
        // codes.
        meaning(
            "= counts blanks at the end", "rk.keyword = rk.keyword || ' '", { "0", "0", "0", "0", "0", "0" });
        meaning("= counts accents", "'ä' = 'a' OR rk.keyword = 'wídgets'", { "0", "0", "0", "0", "0", "0" });
        meaning("in, between, nullif and case compare as =",
            "coalesce(nullif('ä', 'a'), '-') || coalesce(nullif(rk.keyword, rk.keyword || ' '), '-') || "
            "CASE WHEN rk.keyword IN ('widgets ', 'blue widgets ') THEN 'in' ELSE '' END || "
            "CASE 'a' WHEN 'a ' THEN 'case' ELSE '' END || "
            "CASE WHEN 'a' BETWEEN 'a ' AND 'b' THEN 'between' ELSE '' END",
            { "äwidgets", "äwidgets", "äwidgets", "äblue widgets", "ächeap widgets", "ächeap widgets" });
        meaning("instr heeds case and accents",
            "instr('ABC', 'b') + instr('Aä', 'a') + instr(rk.keyword, 'W')",
            { "0", "0", "0", "0", "0", "0" });
        meaning("< orders by characters' codes", "'a' < 'B' OR 'é' < 'f' OR rk.keyword < 'Widgets'",
            { "0", "0", "0", "0", "0", "0" });
        // ... and a column of numbers takes a number in quotes for that number.
        meaning("a number column beside a number in quotes",
            "ri.item_rank = '3' OR ri.item_rank IN ('12', '4')", { "0", "1", "1", "0", "0", "1" });
        // Letters change case, and LIKE ignores it, as SQLite does: ASCII
        // letters only.
        meaning("upper and lower of ASCII letters only", "upper('äx') || lower('ÄX') || upper(rk.keyword)",
            { "äXÄxWIDGETS", "äXÄxWIDGETS", "äXÄxWIDGETS", "äXÄxBLUE WIDGETS", "äXÄxCHEAP WIDGETS",
                "äXÄxCHEAP WIDGETS" });
        meaning("like ignores the case of ASCII letters only", "'Ä' LIKE 'ä' OR 'É' || rk.keyword LIKE 'é%'",
            { "0", "0", "0", "0", "0", "0" });
        // Fractions are computed as SQLite computes them, in doubles.
        meaning("fractions divided", "ri.item_rank / 3.0",
            { "0.3333333333333333", "1", "1.3333333333333333", "1.6666666666666667", "2.3333333333333335",
                "4" });
        meaning("fractions made text", "'x' || (ri.item_rank + 0.50) || ' ' || (ri.item_rank / 8.0)",
            { "x1.5 0.125", "x3.5 0.375", "x4.5 0.5", "x5.5 0.625", "x7.5 0.875", "x12.5 1.5" });
        meaning("round made text", "'x' || round(ri.item_rank + 0.5, 2)",
            { "x1.5", "x3.5", "x4.5", "x5.5", "x7.5", "x12.5" });
        meaning("fractions and whole numbers as SQLite prints them",
            "'x' || (ri.item_rank / 3.0) || ' ' || round(ri.item_rank)",
            { "x0.333333333333333 1.0", "x1.0 3.0", "x1.33333333333333 4.0", "x1.66666666666667 5.0",
                "x2.33333333333333 7.0", "x4.0 12.0" });
        // Names as the schema spells them: MariaDB tells the aliases of
        // tables by their letter case.
        meaning("aliases in other letter case", "upper(RK.keyword) || Ri.item_rank",
            { "WIDGETS1", "WIDGETS3", "WIDGETS4", "BLUE WIDGETS5", "CHEAP WIDGETS7", "CHEAP WIDGETS12" });
        // A length past any text takes all of it.
        meaning("left and right of a length past any text",
            "right(rk.keyword, 2147483647) || '/' || left(se.name, 2147483647)",
            { "widgets/Alpha Search", "widgets/Alpha Search", "widgets/Beta Find",
                "blue widgets/Alpha Search", "cheap widgets/Beta Find", "cheap widgets/Alpha Search" });
        meaning("left and right of a length past 32 bits",
            "left(rk.keyword, 3000000000) || '/' || right(se.name, 3000000000)",
            { "widgets/Alpha Search", "widgets/Alpha Search", "widgets/Beta Find",
                "blue widgets/Alpha Search", "cheap widgets/Beta Find", "cheap widgets/Alpha Search" });
        // A text cast to integer reads the whole number it starts with, in
        // 64 bits, never through a double.
        meaningOn({ "sqlite", "mariadb" }, "texts cast to integer",
            "CAST('1e3' AS INTEGER) || ' ' || CAST('-1234567890123456789' AS INTEGER) || ' ' || "
            "CAST(' 12abc' AS INTEGER) || ' ' || CAST('99999999999999999999' AS INTEGER) || ' ' || "
            "CAST(rk.keyword AS INTEGER) || ' ' || CAST(ri.item_rank || '.9e1' AS INTEGER)",
            { "1 -1234567890123456789 12 9223372036854775807 0 1",
                "1 -1234567890123456789 12 9223372036854775807 0 3",
                "1 -1234567890123456789 12 9223372036854775807 0 4",
                "1 -1234567890123456789 12 9223372036854775807 0 5",
                "1 -1234567890123456789 12 9223372036854775807 0 7",
                "1 -1234567890123456789 12 9223372036854775807 0 12" });
        meaningOn({ "sqlite", "mariadb" }, "a case of a text and a whole number cast to integer",
            "CAST(CASE WHEN ri.item_rank > 4 THEN ' 7x' ELSE ri.item_rank * 1000000000000000001 END AS "
            "INTEGER)",
            { "1000000000000000001", "3000000000000000003", "4000000000000000004", "7", "7", "7" });
        meaningOn({ "sqlite", "mariadb" }, "a plus before a text", "+'05' || '/' || +rk.keyword",
            { "05/widgets", "05/widgets", "05/widgets", "05/blue widgets", "05/cheap widgets",
                "05/cheap widgets" });
        // A whole number in quotes counts in 64 bits.
        meaning("arithmetic over a whole number in quotes", "'9223372036854775807' - ri.item_rank",
            { "9223372036854775806", "9223372036854775804", "9223372036854775803", "9223372036854775802",
                "9223372036854775800", "9223372036854775795" });
        // Reals keep every digit that tells them apart, whatever gave them.
        meaning("small reals as values", "0.000123 / 4294967296 * ri.item_rank",
            { "2.8638169169425966e-14", "8.59145075082779e-14", "1.1455267667770387e-13",
                "1.4319084584712984e-13", "2.0046718418598175e-13", "3.436580300331116e-13" });
        meaning("round of a real just below a half",
            "round(0.49999999999999994) || ' ' || round(-0.49999999999999994) || ' ' || "
            "round(ri.item_rank - 0.5)",
            { "1.0 -1.0 1.0", "1.0 -1.0 3.0", "1.0 -1.0 4.0", "1.0 -1.0 5.0", "1.0 -1.0 7.0",
                "1.0 -1.0 12.0" });
        // What the differential test of generated values found: each back-end
        // reads these as SQLite does.
        meaning("a sign right after an operator", "CASE WHEN ri.item_rank !=-1 THEN ri.item_rank %-5 END",
            { "1", "3", "4", "0", "2", "2" });
        meaning("whole numbers past 32 bits", "ri.item_rank * 2147483647 + 1",
            { "2147483648", "6442450942", "8589934589", "10737418236", "15032385530", "25769803765" });
        // A number in parentheses where a condition stands is true unless 0,
        // as it is bare.
        meaning("a number in parentheses where a condition stands",
            "CASE WHEN (ri.item_rank - 3) THEN 'y' ELSE 'n' END || CASE WHEN NOT (ri.item_rank - 4) THEN 'z' "
            "ELSE '-' END || CASE WHEN ((ri.item_rank)) AND 1 THEN 'a' END",
            { "y-a", "n-a", "yza", "y-a", "y-a", "y-a" });
        meaning("not of a number in parentheses", "NOT (ri.item_rank - 3) OR (ri.item_rank) AND (0)",
            { "0", "1", "0", "0", "0", "0" });
        // Whole numbers count in 64 bits from the ends of 32 bits too.
        meaning("whole numbers at the ends of 32 bits",
            "abs(-2147483648) || ' ' || (-2147483648 - 1) || ' ' || -(-2147483648) || ' ' || "
            "(-2147483648 / -1) || ' ' || (ri.item_rank - 2147483649)",
            { "2147483648 -2147483649 2147483648 2147483648 -2147483648",
                "2147483648 -2147483649 2147483648 2147483648 -2147483646",
                "2147483648 -2147483649 2147483648 2147483648 -2147483645",
                "2147483648 -2147483649 2147483648 2147483648 -2147483644",
                "2147483648 -2147483649 2147483648 2147483648 -2147483642",
                "2147483648 -2147483649 2147483648 2147483648 -2147483637" });
        // -9223372036854775808 is the least whole number, not a fraction.
        meaning("the least whole number",
            "-9223372036854775808 || ' ' || (-9223372036854775808 + ri.item_rank)",
            { "-9223372036854775808 -9223372036854775807", "-9223372036854775808 -9223372036854775805",
                "-9223372036854775808 -9223372036854775804", "-9223372036854775808 -9223372036854775803",
                "-9223372036854775808 -9223372036854775801", "-9223372036854775808 -9223372036854775796" });
        // ... and what holds whole numbers or conditions only too.
        meaning("a coalesce of a whole number and a condition in arithmetic",
            "ifnull(2147483647, ri.item_rank > 3) * ri.item_rank",
            { "2147483647", "6442450941", "8589934588", "10737418235", "15032385529", "25769803764" });
        // A divisor of 0 in quotes gives NULL too.
        meaning("a remainder by 0 in quotes", "coalesce(ri.item_rank % '-0', 'none')",
            { "none", "none", "none", "none", "none", "none" });
        meaning("a division by 0 in quotes", "coalesce(ri.item_rank / '0', 'none')",
            { "none", "none", "none", "none", "none", "none" }, false);
        // A number in quotes beside a column of numbers is read as far as it goes.
        meaning("a number in quotes past 32 bits beside a column of numbers",
            "ri.item_rank = '9223372036854775807' OR ri.item_rank IN ('4', '99999999999')",
            { "0", "0", "1", "0", "0", "0" });
        // ... and beside the value a case tests.
        meaning("a case of a number in quotes", "CASE '4' WHEN ri.item_rank THEN 'n' ELSE 'x' END",
            { "x", "x", "n", "x", "x", "x" });
        // A sign before a number in quotes where a condition stands.
        meaning("a negated number in quotes where a condition stands",
            "NOT -'0' AND ri.item_rank = 3 OR -'-2' AND ri.item_rank = 12", { "0", "1", "0", "0", "0", "1" });
        // A fraction a coalesce beside a text gives is made text with SQLite's digits.
        meaning("a fraction of a coalesce beside a text made text",
            "rtrim(ifnull(0.49999999999999994, '9')) || rtrim(coalesce(nullif(ri.item_rank, 3) / 8.0, 'z'))",
            { "0.50.125", "0.5z", "0.50.5", "0.50.625", "0.50.875", "0.51.5" }, false);
        // A case of NULL matches no WHEN.
        meaning("a case of NULL",
            "CASE NULL WHEN 1 THEN 'a' ELSE 'b' END || coalesce(CASE NULL + 1 WHEN ri.item_rank THEN 'c' "
            "END, 'd') || CASE NULL WHEN rk.keyword THEN 'e' ELSE 'f' END",
            { "bdf", "bdf", "bdf", "bdf", "bdf", "bdf" });
        // A text cast to integer is the whole number it starts with (after
        // blanks), 0 without one, held to 64 bits; NULL stays NULL.
        meaning("a text cast to integer",
            "CAST('1e3' AS INTEGER) || ' ' || CAST(' -12x' AS INTEGER) || ' ' || "
            "CAST('-1234567890123456789' AS INTEGER) || ' ' || CAST(se.name AS INTEGER) || ' ' || "
            "CAST('99999999999999999999' AS INTEGER) || ' ' || CAST('2.9' AS bigint) || ' ' || "
            "CAST(ri.item_rank || 'x' AS integer) || ' ' || coalesce(CAST(nullif(rk.keyword, 'widgets') AS "
            "INTEGER), 'NULL')",
            { "1 -12 -1234567890123456789 0 9223372036854775807 2 1 NULL",
                "1 -12 -1234567890123456789 0 9223372036854775807 2 3 NULL",
                "1 -12 -1234567890123456789 0 9223372036854775807 2 4 NULL",
                "1 -12 -1234567890123456789 0 9223372036854775807 2 5 0",
                "1 -12 -1234567890123456789 0 9223372036854775807 2 7 0",
                "1 -12 -1234567890123456789 0 9223372036854775807 2 12 0" },
            false);
        // ... and to real the number it starts with, written in digits.
        meaning("a text cast to real",
            "CAST('0x10' AS REAL) || ' ' || CAST(' -2.5e1x' AS REAL) || ' ' || CAST(se.name AS REAL) "
            "|| ' ' || CAST('.5' AS double) || ' ' || coalesce(CAST(nullif(rk.keyword, 'widgets') AS float) "
            "|| '', 'NULL')",
            { "0.0 -25.0 0.0 0.5 NULL", "0.0 -25.0 0.0 0.5 NULL", "0.0 -25.0 0.0 0.5 NULL",
                "0.0 -25.0 0.0 0.5 0.0", "0.0 -25.0 0.0 0.5 0.0", "0.0 -25.0 0.0 0.5 0.0" },
            false);
        meaning("a number and a case of NULLs where a condition stands",
            "CASE WHEN ri.item_rank - 3 THEN 'y' WHEN CASE WHEN ri.item_rank > 4 THEN NULL END THEN 'n' ELSE "
            "'z' END",
            { "y", "z", "y", "y", "y", "y" });
        meaning("substr from fractions", "substr(se.name, ri.item_rank / 4.0, ri.item_rank + 0.9)",
            { "A", "Alp", "Beta", "Alpha", "Beta Fi", "pha Search" });
        meaning("a case of texts and numbers",
            "CASE WHEN ri.item_rank > 4 THEN rk.keyword ELSE ri.item_rank END",
            { "1", "3", "4", "blue widgets", "cheap widgets", "cheap widgets" });
        // Whole numbers past a double's 53 bits stay whole and exact, divided
        // or negated too.
        meaning("whole numbers past 53 bits divided", "9223372036854775807 / ri.item_rank - ri.item_rank",
            { "9223372036854775806", "3074457345618258599", "2305843009213693947", "1844674407370955156",
                "1317624576693539394", "768614336404564638" });
        meaning("whole numbers past 53 bits negated",
            "-'-1234567890123456789' - ri.item_rank + -(-2147483648 * 2147483647) - 4611686016279904256",
            { "1234567890123456788", "1234567890123456786", "1234567890123456785", "1234567890123456784",
                "1234567890123456782", "1234567890123456777" });
        // A computed position or length past 32 bits is past any text.
        meaning("substr of a computed position or length past 32 bits",
            "substr(rk.keyword, 2, ri.item_rank * 4294967296) || '/' || substr(se.name, ri.item_rank * "
            "2147483648) || '/' || substr(se.name, 1, abs(-2147483649))",
            { "idgets//Alpha Search", "idgets//Alpha Search", "idgets//Beta Find",
                "lue widgets//Alpha Search", "heap widgets//Beta Find", "heap widgets//Alpha Search" });
        // Places past what a double holds change nothing.
        meaning("round to more places than a double holds",
            "round(ri.item_rank * 4294967296, 16) + round(ri.item_rank * 4294967296.5, 15)",
            { "8589934592.5", "25769803777.5", "34359738370", "42949672962.5", "60129542147.5",
                "103079215110" });
        meaning("round to every place a double holds", "round(ri.item_rank / 3.0, 16)",
            { "0.3333333333333333", "1", "1.3333333333333333", "1.6666666666666667", "2.3333333333333335",
                "4" });
        // No value cut, widened or rounded on the way: a NULL in arithmetic
        // beside whole numbers, a nullif of one beside a fraction, doubles a
        // step below a half rounded, whole fractions shown and made text.
        const QStringList ones(6, QStringLiteral("1"));
        meaning("a NULL in arithmetic in a coalesce", "coalesce(NULL + 1, 123456789012345678) + ri.item_rank",
            { "123456789012345679", "123456789012345681", "123456789012345682", "123456789012345683",
                "123456789012345685", "123456789012345690" });
        meaning("a NULL divided in a coalesce, made text", "coalesce(NULL / 2, ri.item_rank) || ''",
            { "1", "3", "4", "5", "7", "12" });
        meaning("a nullif of a whole number past 2^53 beside a fraction",
            "nullif(9007199254740993, ri.item_rank / 2.0) - 9007199254740992", ones);
        meaning("a choice of a whole number and a fraction, times 10^5",
            "coalesce(nullif(ri.item_rank, 3), 0.5) * 100000",
            { "100000", "50000", "400000", "500000", "700000", "1200000" });
        meaning("round to no places a step below a half",
            "round(1.4999999999999998) + round(12345.499999999998) * 10",
            QStringList(6, QStringLiteral("123451")));
        meaning("round before the point a step below a half", "round(134.99999999999997, -1)",
            QStringList(6, QStringLiteral("130")));
        meaning("round past 2^52", "round(4503599627370497.0) - 4503599627370496", ones);
        meaning("round to places the digits SQLite writes", "round(7.333333333333333, 14)",
            QStringList(6, QStringLiteral("7.33333333333333")));
        meaning("round to a place a step below a half", "round(0.3499999999999999, 1)",
            QStringList(6, QStringLiteral("0.4")));
        meaning("a whole fraction of 15 digits made text", "999999999999999.0 || ''",
            QStringList(6, QStringLiteral("999999999999999.0")));
        meaning("... and cast to integer", "CAST(999999999999999.0 || '' AS INTEGER) - ri.item_rank",
            { "999999999999998", "999999999999996", "999999999999995", "999999999999994", "999999999999992",
                "999999999999987" });
        meaning("whole fractions", "100000.0 * ri.item_rank",
            { "100000", "300000", "400000", "500000", "700000", "1200000" });
        // A fraction just below a power of ten made text keeps its 15 digits.
        meaning("a fraction just below 10^16 made text", "9999999999999990.0 || ''",
            QStringList(6, QStringLiteral("9.99999999999999e+15")));
        meaning("a fraction just below 10^-4 cast to text", "CAST(0.0000999999999999999 AS TEXT)",
            QStringList(6, QStringLiteral("9.99999999999999e-05")));
        meaning("a fraction just below 10^-19 in a concat", "concat(0.0000000000000000000999999999999999)",
            QStringList(6, QStringLiteral("9.99999999999999e-20")));
        meaning("negative zero beside a text",
            "CASE WHEN ri.item_rank > 100 THEN 'many' ELSE ri.item_rank * -0.0 END",
            QStringList(6, QStringLiteral("0")));
        *previous << true;
    }
}

void tst_vxReportRun::caseValueMeanings()
{
    QFETCH(QString, backend);
    QFETCH(QString, value);
    QFETCH(QStringList, rows);
    QFETCH(bool, last);
    struct Closer
    {
        Shared &shared;
        bool last;
        ~Closer()
        {
            if (last) {
                shared.project.reset();
                shared.backend.clear();
            }
        }
    } closer { _meanings, last };
    if (_meanings.backend != backend) {
        _meanings.backend.clear();
        _meanings.project = std::make_unique<tRkProject>();
        T_OPEN_PROJECT(*_meanings.project, backend);
        _meanings.backend = backend;
    }
    crColumn computed = tRank(QStringLiteral("ri_item_rank3"));
    computed.crCaseFunction._ElseValue = value;
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(layout({ sorted(tRank()), tEngine(), tKeyword(), computed }));
    const QString page = report.run(1);
    QVERIFY2(!report.runFailed(), qPrintable(report.failureText() + report.sqlLog()));
    QCOMPARE(tDump(report.report()), rows);
}

void tst_vxReportRun::caseValuesWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sqlite"); // SQLite's value, on every row
    // MariaDB declares each a column shorter than its value.
    QTest::newRow("17 places of a whole number") << "coalesce(NULL + 1, 7) * 100000000000000000"
                                                 << "700000000000000000";
    QTest::newRow("largest whole number less one") << "ifnull(NULL + 1, 9223372036854775807) - 1"
                                                   << "9223372036854775806";
    QTest::newRow("small fraction made text") << "(0.000123 / 4294967296) || '|end'"
                                              << "2.8638169169426e-14|end";
}

// On MariaDB a case value comes whole into the report, and into its SQL export
// as the mariadb client loads it: the number SQLite gives and the text after
// it. The number is read as the double it prints: MariaDB computes these
// values as doubles (what a value means is another matter than its read),
// and a value cut short or written in fewer digits reads as another.
void tst_vxReportRun::caseValuesWhole()
{
    QFETCH(QString, value);
    QFETCH(QString, sqlite);
    const QRegularExpression number(QStringLiteral("^-?[0-9.]+(e[-+]?[0-9]+)?"));
    const QString sqliteNumber = number.match(sqlite).captured();
    const auto checkValue = [&](const QString &printed) {
        const QString printedNumber = number.match(printed).captured();
        return printedNumber.toDouble() == sqliteNumber.toDouble()
            && printed.mid(printedNumber.size()) == sqlite.mid(sqliteNumber.size());
    };
    tRkProject project;
    T_OPEN_PROJECT(project, QStringLiteral("mariadb"));
    crColumn computed = tRank(QStringLiteral("ri_item_rank3"));
    computed.crCaseFunction._ElseValue = value;
    const crPositionSummary columns = layout({ sorted(tRank()), tEngine(), tKeyword(), computed });

    tStandardReport shown;
    shown.initialize();
    ownDomain(shown.filtersRef());
    shown.use(columns);
    shown.run(1);
    QVERIFY2(!shown.runFailed(), qPrintable(shown.failureText()));
    const QStringList rows = tDump(shown.report());
    QCOMPARE(rows.size(), 6);
    for (const QString &row : rows)
        QVERIFY2(checkValue(row.section(QLatin1Char('|'), 3)), qPrintable(row));

    // Saved as SQL as the rows are read, as an unattended run saves it.
    tStandardReport saved;
    saved.initialize();
    ownDomain(saved.filtersRef());
    saved.use(columns);
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(saved.run(4, nullptr, &file), QString());
    QVERIFY2(!saved.runFailed(), qPrintable(saved.failureText()));
    const QStringList client = cvSqlClients::mariadbArguments();
    const QString database = QStringLiteral("cv_whole_%1").arg(QCoreApplication::applicationPid());
    const auto server = [&client](const QStringList &arguments, const QByteArray &input = QByteArray()) {
        bool ok = false;
        const QByteArray out = cvSqlClients::run(QStringLiteral("mariadb"), client + arguments, input, &ok);
        return ok ? QString::fromUtf8(out) : QStringLiteral("<the mariadb client failed>");
    };
    server({ QStringLiteral("-e"), QStringLiteral("CREATE DATABASE ") + database });
    const auto drop = qScopeGuard([&] {
        server({ QStringLiteral("-e"), QStringLiteral("DROP DATABASE IF EXISTS ") + database });
    });
    QCOMPARE(server({ database }, file.data()), QString());
    const QString table = server({ database, QStringLiteral("-e"), QStringLiteral("SHOW TABLES") }).trimmed();
    QStringList loaded = server({ QStringLiteral("--raw"), database, QStringLiteral("-e"),
                                    QStringLiteral("SELECT * FROM `%1`").arg(table) })
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(loaded.size(), 6);
    for (const QString &row : std::as_const(loaded))
        QVERIFY2(checkValue(row.section(QLatin1Char('\t'), 3)), qPrintable(row));
}

// A case value that cannot mean the same on the back-end is refused before
// anything runs, the page saying why. The report reads the engines, result
// items and keywords, not the rankings.
void tst_vxReportRun::caseValueRefusals_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    rowPerBackend("|| beside arithmetic") << QStringLiteral("'n' || ri.item_rank + 1")
                                          << QStringLiteral("beside arithmetic without parentheses");
    QTest::newRow("mariadb: trim of characters") << "mariadb"
                                                 << "trim(rk.keyword, 'ws')"
                                                 << "which MariaDB/MySQL does not have";
    QTest::newRow("mariadb: / of a text") << "mariadb"
                                          << "rk.keyword / 2"
                                          << "not known to be a number";
    // SQLite orders every number before every text; the others convert one.
    rowPerBackend("a quoted text compared with a number")
        << QStringLiteral("'1' = 1") << QStringLiteral("a text with a number");
    rowPerBackend("a text ordered against a number")
        << QStringLiteral("CASE WHEN '9' < 10 THEN 'y' END") << QStringLiteral("a text with a number");
    rowPerBackend("a text column compared with numbers")
        << QStringLiteral("rk.keyword IN (1, 2)") << QStringLiteral("a text with a number");
    // SQLite tells a whole number from a fraction as it runs, the others
    // by their types; an IN gives its values one type there.
    rowPerBackend("/ of a number that may be whole or a fraction") << QStringLiteral(
        "ri.item_rank / coalesce(ri.item_page, 2.5)") << QStringLiteral("may be whole or a fraction");
    rowPerBackend("an IN of texts and numbers")
        << QStringLiteral("'1' IN (rk.keyword, ri.item_rank)") << QStringLiteral("of texts and numbers");
    for (const char *backend : { "postgresql", "mariadb" })
        QTest::addRow("%s: a number that may be whole or a fraction made text", backend)
            << QString::fromLatin1(backend) << QStringLiteral("'x' || -coalesce(ri.item_rank, 2.5)")
            << QStringLiteral("may be whole or a fraction");
    QTest::newRow("postgresql: a text where a condition stands") << "postgresql"
                                                                 << "CASE WHEN rk.keyword THEN 1 END"
                                                                 << "a text where a condition must stand";
    // Computed through a double on MariaDB/MySQL, and not at all on PostgreSQL.
    for (const char *backend : { "postgresql", "mariadb" }) {
        const auto refused = [backend](const char *name, const char *value, const char *reason) {
            QTest::addRow("%s: %s", backend, name)
                << QString::fromLatin1(backend) << QString::fromUtf8(value) << QString::fromUtf8(reason);
        };
        refused("% of a fraction in quotes", "'7.5' % 2", "arithmetic over a text");
        refused("a product of a text", "rk.keyword * 2", "arithmetic over a text");
        refused("a product of a case of texts", "CASE WHEN length(rk.keyword) > 3 THEN '1e400' END * 2",
            "arithmetic over a text");
        refused("a sign before a text", "-'2.5'", "a sign before a text");
    }
    QTest::newRow("mariadb: a product of a text after a plus") << "mariadb"
                                                               << "+'2.5' * 2"
                                                               << "arithmetic over a text";
    QTest::newRow("mariadb: a cast to integer of a text or a fraction")
        << "mariadb"
        << "CAST(coalesce(nullif(rk.keyword, 'widgets'), 2.5) AS INTEGER)"
        << "a text or a fraction";
    // SQLite's parser runs out of room where the others go on.
    const QString nots = QStringLiteral("NOT ").repeated(100) + QStringLiteral("length(rk.keyword)");
    const QString signs = QStringLiteral("- ").repeated(100) + QStringLiteral("length(rk.keyword)");
    rowPerBackend("100 NOTs") << nots << QStringLiteral("levels of");
    rowPerBackend("100 signs") << signs << QStringLiteral("levels of");
    // A number that may be whole or a fraction, made text after arithmetic.
    rowPerBackend("a product of a coalesce of whole numbers and fractions made text")
        << QStringLiteral("(2 * coalesce(round(7), 1)) || ''") << QStringLiteral("may be whole or a fraction");
    // SQLite matches the escape character as typed, the pattern's letters
    // in either case.
    QTest::newRow("mariadb: like escaped by a letter") << "mariadb"
                                                       << "'ab' LIKE 'Xab' ESCAPE 'x'"
                                                       << "ESCAPE other than one character in quotes";
    // SQLite reads a wildcard named by ESCAPE as the escape character and
    // takes one character only; the servers read them otherwise.
    rowPerBackend("like escaped by \"_\"") << QStringLiteral("'abc' LIKE 'a_c' ESCAPE '_'")
                                           << QStringLiteral("an ESCAPE other than one character");
    rowPerBackend("like escaped by \"%\"") << QStringLiteral("rk.keyword LIKE 'a%' ESCAPE '%'")
                                           << QStringLiteral("an ESCAPE other than one character");
    rowPerBackend("like escaped by a computed character")
        << QStringLiteral("rk.keyword LIKE 'a!%' ESCAPE substr(se.name, 1, 1)")
        << QStringLiteral("an ESCAPE other than one character");
    rowPerBackend("like escaped by two characters") << QStringLiteral("rk.keyword LIKE 'a!%' ESCAPE '!!'")
                                                    << QStringLiteral("an ESCAPE other than one character");
    // Past 32 bits SQLite wraps a position or a length.
    rowPerBackend("substr of a length past 32 bits")
        << QStringLiteral("substr(rk.keyword, 1, 2147483648)") << QStringLiteral("past 2147483647");
    // SQLite stops on the least whole number made positive.
    rowPerBackend("abs of the least whole number")
        << QStringLiteral("abs(-9223372036854775808)") << QStringLiteral("which SQLite cannot make positive");
    rowPerBackend("abs that may be of the least whole number")
        << QStringLiteral("abs(nullif((-9223372036854775808), ri.item_rank))")
        << QStringLiteral("which SQLite cannot make positive");
    rowPerBackend("substr from a position that may be a text")
        << QStringLiteral("substr('%', ifnull(se.name, ri.item_page), 1)")
        << QStringLiteral("with a position or length that is a text");
    // A position below 1 however it is written.
    rowPerBackend("substr from the least whole number") << QStringLiteral(
        "substr(rk.keyword, -9223372036854775808)") << QStringLiteral("from a position below 1");
    // The statement joins only the tables of the report's columns and filters.
    rowPerBackend("a column of a table the report does not read")
        << QStringLiteral("r.total_time * 2") << QStringLiteral("whose table the report does not read");
    rowPerBackend("a name only a table the report does not read has")
        << QStringLiteral("total_time * 2") << QStringLiteral("whose table the report does not read");
    rowPerBackend("a name of more than one table the report reads")
        << QStringLiteral("engine_id") << QStringLiteral("more than one of the tables the report reads");
    // The statement computes its result names beside the value.
    rowPerBackend("a result name of the report")
        << QStringLiteral("ri_item_rank2 + 1") << QStringLiteral("the report's result name");
    // The servers hold a number that may be whole or a fraction as a double.
    for (const char *backend : { "postgresql", "mariadb" })
        QTest::addRow("%s: a choice of a whole number past 10^15 and a fraction", backend)
            << QString::fromLatin1(backend)
            << QStringLiteral("CASE WHEN ri.item_rank > 3 THEN 123456789012345678 ELSE 0.2 END")
            << QStringLiteral("whole number of 10^15 or more or a fraction");
    // MariaDB once handed this one cut to the length it declares for it.
    for (const char *backend : { "postgresql", "mariadb" })
        QTest::addRow("%s: 18 digits beside a fraction", backend)
            << QString::fromLatin1(backend) << QStringLiteral("coalesce(123456789012345678, 0.2)")
            << QStringLiteral("whole number of 10^15 or more or a fraction");
}

void tst_vxReportRun::caseValueRefusals()
{
    QFETCH(QString, backend);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    crColumn keyword = tKeyword();
    keyword.crCaseFunction._ElseValue = value;
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(layout({ tEngine(), tRank(), keyword }));
    const QString page = report.run(1);
    QVERIFY(report.runFailed());
    QVERIFY2(report.sqlLog().isEmpty(), qPrintable(report.sqlLog()));
    QVERIFY2(report.failureText().contains(reason), qPrintable(report.failureText()));
    QVERIFY2(page.contains(reason), qPrintable(page));
}

namespace {

// Titles at the edges of what a filter compares, ranked 51 on in the latest
// ranking (natural results of the project's own domain); 67 is NULL, 68
// empty.
const QStringList &filterTitles()
{
    static const QStringList titles { QStringLiteral("back\\slash\\"), QStringLiteral("it's \"q\""),
        QString(500, QLatin1Char('L')) + QStringLiteral("\\'x"), QStringLiteral("100% sure"),
        QStringLiteral("100\\ no"), QStringLiteral("café au lait"), QStringLiteral("CAFÉ noir"),
        QStringLiteral("trail "), QStringLiteral("trail"), QStringLiteral("trail\t"),
        QStringLiteral("Widgets_big"), QStringLiteral("widgets-small"), QStringLiteral("\u212Aelvin"),
        QStringLiteral("kelvin"), QStringLiteral("007"), QStringLiteral("a\u0001b"), QString(),
        QStringLiteral("") };
    return titles;
}

} // namespace

// A column's filter over those titles: the rows SQLite gives (by rank), on
// every back-end. Texts compare as stored (letter case, accents and blanks at
// the end count, and a set's values are texts); like ignores the case of
// ASCII letters only, its "_" is one character and it has no escape
// character. The rows of a back-end share one project, which they only read.
void tst_vxReportRun::filterMeanings_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("negate");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<bool>("last"); // the back-end's last row
    const QString anyNotNull = QStringLiteral("51 52 53 54 55 56 57 58 59 60 61 62 63 64 65 66 68");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        QTestData *previous = nullptr;
        const auto filter = [&](const char *name, int type, int negate, const QString &a, const QString &b,
                                const QString &ranks) {
            if (previous)
                *previous << false;
            previous = &(QTest::addRow("%s: %s", backend, name)
                << QString::fromLatin1(backend) << type << negate << a << b << ranks);
        };
        const auto equal = [&](const char *name, const QString &value, const QString &ranks) {
            filter(name, 0, 0, value, QString(), ranks);
        };
        const auto like = [&](const char *name, const QString &pattern, const QString &ranks) {
            filter(name, 5, 0, pattern, QString(), ranks);
        };
        equal("= backslashes", QStringLiteral("back\\slash\\"), QStringLiteral("51"));
        equal("= quotes", QStringLiteral("it's \"q\""), QStringLiteral("52"));
        equal("= a long text", filterTitles().at(2), QStringLiteral("53"));
        equal("= wildcards", QStringLiteral("100% sure"), QStringLiteral("54"));
        equal("= a blank at the end", QStringLiteral("trail "), QStringLiteral("58"));
        equal("= without it", QStringLiteral("trail"), QStringLiteral("59"));
        equal("= an empty text", QStringLiteral(""), QStringLiteral("68"));
        filter("!=", 0, 1, QStringLiteral("trail"), QString(),
            QString(anyNotNull).remove(QStringLiteral("59 ")));
        filter("<", 1, 0, QStringLiteral("trail"), QString(),
            QStringLiteral("51 52 53 54 55 56 57 61 64 65 66 68"));
        filter(">", 2, 0, QStringLiteral("trail"), QString(), QStringLiteral("58 60 62 63"));
        filter(
            ">= a blank at the end", 1, 1, QStringLiteral("trail "), QString(), QStringLiteral("58 62 63"));
        filter("< a letter beyond ASCII", 1, 0, QStringLiteral("café"), QString(),
            QStringLiteral("51 53 54 55 57 61 65 66 68"));
        filter("> a backslash", 2, 0, QStringLiteral("back\\"), QString(),
            QStringLiteral("51 52 56 58 59 60 62 63 64"));
        filter(
            "between", 4, 0, QStringLiteral("trail"), QStringLiteral("trail "), QStringLiteral("58 59 60"));
        filter("not between", 4, 1, QStringLiteral("a"), QStringLiteral("trail"),
            QStringLiteral("53 54 55 57 58 60 61 62 63 65 68"));
        filter("in", 3, 0, QStringLiteral("back\\slash\\,it's \"q\",trail "), QString(),
            QStringLiteral("51 52 58"));
        filter("in, numbers as texts", 3, 0, QStringLiteral("007,100"), QString(), QStringLiteral("65"));
        filter("not in", 3, 1, QStringLiteral("trail,trail "), QString(),
            QString(anyNotNull).remove(QStringLiteral("58 59 ")));
        filter("in an empty set", 3, 0, QStringLiteral(","), QString(), QString());
        filter("not in an empty set", 3, 1, QStringLiteral(","), QString(),
            QStringLiteral("51 52 53 54 55 56 57 58 59 60 61 62 63 64 65 66 67 68"));
        like("like in another letter case", QStringLiteral("widgets%"), QStringLiteral("61 62"));
        like("like \"_\" of one character", QStringLiteral("WIDGETS_BIG"), QStringLiteral("61"));
        like("like a backslash at the end", QStringLiteral("%\\"), QStringLiteral("51"));
        like("like a backslash before \"%\"", QStringLiteral("back\\%"), QStringLiteral("51"));
        like("like a backslash before a letter", QStringLiteral("%\\s%"), QStringLiteral("51"));
        like("like a backslash before \"%%\"", QStringLiteral("100\\%%"), QStringLiteral("55"));
        like("like a prefix", QStringLiteral("100%"), QStringLiteral("54 55"));
        like("like a letter beyond ASCII", QStringLiteral("café%"), QStringLiteral("56"));
        like("like it in upper case", QStringLiteral("CAFÉ%"), QStringLiteral("57"));
        like("like \"_\" of a letter beyond ASCII", QStringLiteral("caf_ %"), QStringLiteral("56 57"));
        like("like an ASCII letter another case of which is not", QStringLiteral("k%"), QStringLiteral("64"));
        like("like a quote", QStringLiteral("%'%"), QStringLiteral("52 53"));
        like("like the end of a long text", QStringLiteral("%L\\'x"), QStringLiteral("53"));
        like("like without a blank at the end", QStringLiteral("trail"), QStringLiteral("59"));
        like("like one more character", QStringLiteral("trail_"), QStringLiteral("58 60"));
        like("like a control character", QStringLiteral("a\u0001b"), QStringLiteral("66"));
        filter(
            "not like", 5, 1, QStringLiteral("%a%"), QString(), QStringLiteral("52 53 54 55 61 63 64 65 68"));
        *previous << true;
    }
}

void tst_vxReportRun::filterMeanings()
{
    QFETCH(QString, backend);
    QFETCH(int, type);
    QFETCH(int, negate);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, ranks);
    QFETCH(bool, last);
    const auto closer = qScopeGuard([this, last] {
        if (last) {
            _filters.project.reset();
            _filters.backend.clear();
        }
    });
    if (_filters.backend != backend) {
        _filters.backend.clear();
        _filters.project = std::make_unique<tRkProject>();
        T_OPEN_PROJECT(*_filters.project, backend);
        int rank = 50;
        for (const QString &title : filterTitles())
            QVERIFY(_filters.project->exec(
                QStringLiteral(
                    "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, "
                    "item_rank, item_page, item_position, item_url, item_title, item_host) VALUES "
                    "(2, 10, 3, 0, ?, 1, 1, 'http://example.com/t', ?, 'example.com')"),
                { ++rank, title.isNull() ? QVariant() : QVariant(title) }));
        _filters.backend = backend;
    }
    crColumn rank = sorted(tRank(QStringLiteral("ri_item_rank0")));
    rank.crField.crFilter.push_back(tCondition(2, QStringLiteral("50")));
    crColumn title = tResultField(
        QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_item_title1"));
    title.crField.crFilter.push_back(tCondition(type, a, b, negate));
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(layout({ rank, title }));
    report.run(1);
    QVERIFY2(!report.runFailed(), qPrintable(report.failureText() + report.sqlLog()));
    QStringList got;
    for (const QString &row : tDump(report.report()))
        got << row.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(got.join(QLatin1Char(' ')), ranks);
}

// A filter on the rank, a field of numbers, of the column itself or as a
// case's condition: a text is the number SQLite reads in it ("1.0", "1e0"
// and "1." are 1, "1.5" a fraction, "2147483648" past 32 bits), the same rows
// on every back-end; any other text is refused before anything runs. ranks:
// the ranks kept (the case's condition holds on them), or "refused:" and
// the value the report names.
void tst_vxReportRun::numberFilters_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("inCase");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("negate");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<bool>("last"); // the back-end's last row
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        QTestData *previous = nullptr;
        for (const bool inCase : { false, true }) {
            const auto filter = [&](const char *name, int type, int negate, const char *a, const char *b,
                                    const char *ranks) {
                if (previous)
                    *previous << false;
                previous = &(QTest::addRow("%s: %s %s", backend, inCase ? "case" : "filter", name)
                    << QString::fromLatin1(backend) << inCase << type << negate << QString::fromLatin1(a)
                    << QString::fromLatin1(b) << QString::fromLatin1(ranks));
            };
            filter("= 1.0", 0, 0, "1.0", "", "1");
            filter("= 1e0", 0, 0, "1e0", "", "1");
            filter("= 1.", 0, 0, "1.", "", "1");
            filter("= 1.5", 0, 0, "1.5", "", "");
            filter("= 2147483648", 0, 0, "2147483648", "", "");
            filter("!= 1.0", 0, 1, "1.0", "", "3 4 5 7 12");
            filter("< 4.5", 1, 0, "4.5", "", "1 3 4");
            filter("< 2147483648", 1, 0, "2147483648", "", "1 3 4 5 7 12");
            filter("> 1e1", 2, 0, "1e1", "", "12");
            filter("in 1.0, 3e0", 3, 0, "1.0, 3e0", "", "1 3");
            filter("between 0.5 and 7.5", 4, 0, "0.5", "7.5", "1 3 4 5 7");
            filter("= abc", 0, 0, "abc", "", "refused:abc");
            filter("< abc", 1, 0, "abc", "", "refused:abc");
            filter("in abc,1", 3, 0, "abc,1", "", "refused:abc");
            filter("between abc and 7", 4, 0, "abc", "7", "refused:abc");
            filter("= an empty text", 0, 0, "", "", "refused:");
        }
        *previous << true;
    }
}

void tst_vxReportRun::numberFilters()
{
    QFETCH(QString, backend);
    QFETCH(bool, inCase);
    QFETCH(int, type);
    QFETCH(int, negate);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, ranks);
    QFETCH(bool, last);
    const auto closer = qScopeGuard([this, last] {
        if (last) {
            _numbers.project.reset();
            _numbers.backend.clear();
        }
    });
    if (_numbers.backend != backend) {
        _numbers.backend.clear();
        _numbers.project = std::make_unique<tRkProject>();
        T_OPEN_PROJECT(*_numbers.project, backend);
        _numbers.backend = backend;
    }
    crColumn rank = sorted(tRank(QStringLiteral("ri_item_rank0")));
    crColumn tested = named(tRank(QStringLiteral("ri_item_rank1")), QStringLiteral("Tested"));
    const crCondition condition = tCondition(type, a, b, negate);
    if (inCase) {
        tested.crCaseFunction.crFilter.push_back(condition);
        tested.crCaseFunction.crWhenThens.push_back(tWhenThen(QStringLiteral("1"), QStringLiteral("y")));
        tested.crCaseFunction._ElseValue = QStringLiteral("n");
    } else {
        rank.crField.crFilter.push_back(condition);
    }
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(inCase ? layout({ rank, tested }) : layout({ rank }));
    const QString page = report.run(1);
    if (ranks.startsWith(QLatin1String("refused:"))) {
        QVERIFY(report.runFailed());
        QVERIFY2(report.sqlLog().isEmpty(), qPrintable(report.sqlLog()));
        const QString reason
            = QStringLiteral("with \"%1\", which is not a number").arg(ranks.section(QLatin1Char(':'), 1));
        QVERIFY2(report.failureText().contains(reason), qPrintable(report.failureText()));
        QVERIFY2(page.contains(QStringLiteral("which is not a number")), qPrintable(page));
        return;
    }
    QVERIFY2(!report.runFailed(), qPrintable(report.failureText() + report.sqlLog()));
    QStringList got;
    for (const QString &row : tDump(report.report()))
        if (!inCase || row.section(QLatin1Char('|'), 1) == QLatin1String("y"))
            got << row.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(got.join(QLatin1Char(' ')), ranks);
}

// A function of arithmetic over a number in quotes where a condition stands:
// true unless 0, on every back-end (caseValueMeanings).
void tst_vxReportRun::quotedArithmeticConditions_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("last");
    const char *const columns[] = { "1|Alpha Search|widgets|", "3|Alpha Search|widgets|",
        "4|Beta Find|widgets|", "5|Alpha Search|blue widgets|", "7|Beta Find|cheap widgets|",
        "12|Alpha Search|cheap widgets|" };
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        QTestData *previous = nullptr;
        const auto meaning = [&](const char *name, const char *value, const char *values) {
            if (previous)
                *previous << false;
            QStringList rows;
            const QStringList each = QString::fromLatin1(values).split(QLatin1Char(' '));
            for (int i = 0; i < each.size(); ++i)
                rows << QLatin1String(columns[i]) + each.at(i);
            previous = &(QTest::addRow("%s: %s", backend, name)
                << QString::fromLatin1(backend) << QString::fromLatin1(value) << rows);
        };
        meaning("abs of a quoted difference as a case's condition",
            "CASE WHEN abs(ri.item_rank - '3') THEN 'y' ELSE 'n' END", "y n y y y y");
        meaning("coalesce of a quoted difference as a case's condition",
            "CASE WHEN coalesce(ri.item_rank - '3', 0) THEN 'y' ELSE 'n' END", "y n y y y y");
        meaning("abs of a quoted product as a case's condition",
            "CASE WHEN abs(ri.item_rank * '2') THEN 'y' ELSE 'n' END", "y y y y y y");
        meaning("NOT of abs of a quoted difference", "NOT abs(ri.item_rank - '4')", "0 0 1 0 0 0");
        meaning("abs of a quoted difference ANDed", "abs(ri.item_rank - '5') AND 1", "1 1 1 0 1 1");
        *previous << true;
    }
}

// A Then, When or Else whose quote is left open ("Widget's group") is no
// expression: it is the label it reads as, shown as typed on every back-end.
void tst_vxReportRun::labelsWithQuotes_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("label");
    for (const char *label : { "Widget's group", "it's", "O'Brien & Co", "Widget group" })
        rowPerBackend(label) << QString::fromUtf8(label);
}

void tst_vxReportRun::labelsWithQuotes()
{
    QFETCH(QString, backend);
    QFETCH(QString, label);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    crColumn keyword = tKeyword(QStringLiteral("rk_keyword1"));
    keyword.crCaseFunction.crWhenThens.push_back(tWhenThen(QStringLiteral("widgets"), label));
    keyword.crCaseFunction.crWhenThens.push_back(tWhenThen(QStringLiteral("it's"), QStringLiteral("x")));
    keyword.crCaseFunction._ElseValue = QStringLiteral("Other's");
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(layout({ sorted(tRank(QStringLiteral("ri_item_rank0"))), keyword }));
    report.run(1);
    QVERIFY2(!report.runFailed(), qPrintable(report.failureText() + report.sqlLog()));
    const QStringList expected { QStringLiteral("1|") + label, QStringLiteral("3|") + label,
        QStringLiteral("4|") + label, QStringLiteral("5|Other's"), QStringLiteral("7|Other's"),
        QStringLiteral("12|Other's") };
    QCOMPARE(tDump(report.report()), expected);
}

// A cross-tab works in temporary tables of its own: a project's own tables
// named like the work tables keep their rows, and nothing is left behind.
void tst_vxReportRun::crosstabWorkTables()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    for (const char *table : { "xtab", "xtab_keys" }) {
        QVERIFY(project.exec(QStringLiteral("CREATE TABLE %1 (note VARCHAR(20))").arg(QLatin1String(table))));
        QVERIFY(project.exec(QStringLiteral("INSERT INTO %1 VALUES ('mine')").arg(QLatin1String(table))));
    }
    const Definition crosstab = ::definitions().last();
    for (int run = 0; run < 2; ++run) {
        tStandardReport report;
        report.initialize();
        crosstab.filters(report.filtersRef());
        report.use(crosstab.rc);
        const QString page = report.run(1);
        QVERIFY2(!report.runFailed(), qPrintable(page));
        QCOMPARE(tDump(report.report()), crosstab.rows);
        QCOMPARE(project.rows(QStringLiteral("SELECT note FROM xtab")), QStringList { "mine" });
        QCOMPARE(project.rows(QStringLiteral("SELECT note FROM xtab_keys")), QStringList { "mine" });
    }
    // The connection's temporary tables (MySQL lists none).
    QString left;
    if (backend == QLatin1String("sqlite"))
        left = QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'table'");
    else if (backend == QLatin1String("postgresql"))
        left = QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = pg_my_temp_schema()");
    if (!left.isEmpty())
        QCOMPARE(project.rows(left), QStringList());
}

// Whatever a text holds, the database runs at most one statement of it.
void tst_vxReportRun::oneStatement()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    const QVariant urls = project.scalar(QStringLiteral("SELECT COUNT(*) FROM urls"));
    QVERIFY(urls.toInt() > 0);
    vxDatabaseLocker locker;
    QSqlQuery query(*locker.database());
    QString error;
    QVERIFY2(
        vxReportSql::execOne(query, QStringLiteral("SELECT COUNT(*) FROM urls"), &error), qPrintable(error));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), urls.toInt());
    QVERIFY(!vxReportSql::execOne(query, QStringLiteral("SELECT 1; DELETE FROM urls"), &error));
    QVERIFY(!error.isEmpty());
    // Each reads as one statement to some reader and as two to a server.
    for (const char *text :
        { "SELECT 1 AS ×$$; DELETE FROM urls; --$$", "SELECT 1 /* /* */ ' */ ; DELETE FROM urls; --'",
            "SELECT 1 --1; DELETE FROM urls", "SELECT 'x\\' ; DELETE FROM urls; --'" })
        vxReportSql::execOne(query, QString::fromUtf8(text), &error);
    QVERIFY(vxReportSql::execOne(query, QStringLiteral("SELECT COUNT(*) FROM urls"), &error));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), urls.toInt());
}

// Conditions that the reports once read differently from the Project
// Browser, on the real servers: where the back-end reads the text as one
// statement the report runs and gives the rows it gives without the
// condition; where it reads a second statement the report is refused before
// anything runs.
void tst_vxReportRun::statementTexts_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("runs");
    const QString nested = QStringLiteral("1 = 1 /* /* */ ; */ ");
    const QString dollar = QStringLiteral("$$x; y$$ = 'x; y' ");
    const QString eText = QStringLiteral("E'a\\'; b' = 'a''; b' ");
    QTest::newRow("postgresql: nested comment") << "postgresql" << nested << true;
    QTest::newRow("postgresql: dollar quote") << "postgresql" << dollar << true;
    QTest::newRow("postgresql: E text") << "postgresql" << eText << true;
    QTest::newRow("mariadb: nested comment") << "mariadb" << nested << false;
    QTest::newRow("mariadb: dollar quote") << "mariadb" << dollar << false;
    QTest::newRow("sqlite: nested comment") << "sqlite" << nested << false;
    QTest::newRow("sqlite: dollar quote") << "sqlite" << dollar << false;
    QTest::newRow("sqlite: E text") << "sqlite" << eText << false;
}

void tst_vxReportRun::statementTexts()
{
    QFETCH(QString, backend);
    QFETCH(QString, condition);
    QFETCH(bool, runs);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    const Definition definition = ::definitions().first();
    tTextConditionReport report(condition);
    report.initialize();
    definition.filters(report.filtersRef());
    report.use(definition.rc);
    const QString page = report.run(1);
    if (runs) {
        QVERIFY2(!report.runFailed(), qPrintable(page));
        QCOMPARE(tDump(report.report()).join(QLatin1Char('\n')), definition.rows.join(QLatin1Char('\n')));
    } else {
        QVERIFY(report.runFailed());
        QVERIFY2(page.contains(QStringLiteral("The statement holds more than one SQL statement; it was not run.")),
            qPrintable(page));
        QVERIFY2(report.sqlLog().isEmpty(), qPrintable(report.sqlLog()));
    }
}

void tst_vxReportRun::pages()
{
    tRkProject project;
    T_OPEN_PROJECT(project, QStringLiteral("sqlite"));
    const crPositionSummary plain = layout({ sorted(tEngine()), sorted(tKeyword()), tRank() });

    // A statement the database rejects: the error page with the query and the error.
    tStandardReport broken;
    broken.initialize();
    crPositionSummary rc = plain;
    rc.crColumns[2].crField._Name = QStringLiteral("no_such_column");
    broken.use(rc);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("SQLError\\(doColumnarReport\\).*no_such_column.*")));
    QString page = broken.run(1);
    QVERIFY(broken.runFailed());
    QVERIFY2(page.contains(QStringLiteral("<b>Unable to Generate Custom Report!</b>")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("ri.no_such_column AS ri_item_rank2")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("no such column")), qPrintable(page));
    QVERIFY(broken.query().contains(QStringLiteral("se.engine_type IN (0,3,5,99)")));

    // Nothing matches: the no-records page, and the run succeeded.
    tStandardReport empty;
    empty.initialize();
    rc = plain;
    rc.crColumns[1].crField.crFilter.push_back(tCondition(0, QStringLiteral("no such keyword")));
    empty.use(rc);
    page = empty.run(1);
    QVERIFY(!empty.runFailed());
    QVERIFY2(page.contains(QStringLiteral("No Matching Records Found!")), qPrintable(page));

    // Troubleshooting shows the statements without running them.
    tStandardReport shown;
    shown.initialize();
    shown.settingsRef()._Troubleshooting = 1;
    rc = plain;
    rc.crColumns[2].crField._Name = QStringLiteral("no_such_column");
    rc.crColumns[2].crField.crFilter.push_back(tCondition(2, QStringLiteral("3"), QString(), 1));
    shown.use(rc);
    page = shown.run(1);
    QVERIFY(!shown.runFailed());
    QVERIFY2(page.contains(QStringLiteral("<b>SQL Query</b>")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("ri.no_such_column &lt;= 3")), qPrintable(page));

    // A cross-tab: troubleshooting lists its six statements; no table is made.
    rc = layout({ tKeyword(), tEngine(), tRank(QStringLiteral("r2"), QStringLiteral("MIN")) }, 1);
    tStandardReport crosstab;
    crosstab.initialize();
    crosstab.settingsRef()._Troubleshooting = 1;
    crosstab.use(rc);
    page = crosstab.run(1);
    QCOMPARE(page.count(QStringLiteral("\r\n<br>\r\n<br>\r\n")), 6);
    QVERIFY(page.contains(QStringLiteral("CREATE TEMP TABLE xtab")));

    // A cross-tab without any data: the builder's failure page.
    tStandardReport nothing;
    nothing.initialize();
    rc.crColumns[0].crField.crFilter.push_back(tCondition(0, QStringLiteral("no such keyword")));
    nothing.use(rc);
    page = nothing.run(1);
    QVERIFY2(page.contains(QStringLiteral("Failed Creating Report")), qPrintable(page));
    QVERIFY(nothing.runFailed());
    QVERIFY(!nothing.report());

    // A cross-tab of two columns cannot have rows, a pivot and values.
    tStandardReport tooFew;
    tooFew.initialize();
    tooFew.use(layout({ tKeyword(), tRank(QStringLiteral("r1"), QStringLiteral("MIN")) }, 1));
    for (int i = 0; i < 2; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ASSERT: .*>=3.*")));
    page = tooFew.run(1);
    QVERIFY(tooFew.runFailed());
    QVERIFY2(page.contains(QStringLiteral("cross-tab report needs")), qPrintable(page));

    // Emphasis in the page: rules on the rank, a URL shown by its host, a
    // competitor's host in italics; text from the pages is never markup.
    crColumn url = named(
        tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_item_url1")),
        QStringLiteral("URL"));
    url.crEmphasize2._ShowHost = 1;
    crColumn host = named(
        tResultField(QStringLiteral("Domain"), QStringLiteral("item_host"), QStringLiteral("ri_item_host4")),
        QStringLiteral("Domain"));
    crEmphasis2 competitor;
    competitor._Value = QStringLiteral("in(domain names) Comp%");
    competitor._Prepend = QStringLiteral("<i>");
    competitor._Append = QStringLiteral("</i>");
    host.crEmphasize2.push_back(competitor);
    crColumn title = named(
        tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_item_title2")),
        QStringLiteral("Title"));
    crColumn rank = sorted(tRank(QStringLiteral("ri_item_rank3")));
    crEmphasis2 good;
    good._Value = QStringLiteral("< 4");
    good._Prepend = QStringLiteral("<b>");
    good._Append = QStringLiteral("</b>");
    good._RowColor = QStringLiteral("lightgreen");
    crEmphasis2 bad;
    bad._Value = QStringLiteral("> 3");
    bad._RowColor = QStringLiteral("red\" onmouseover=\"alert(1)");
    rank.crEmphasize2.push_back(good);
    rank.crEmphasize2.push_back(bad);
    crColumn keyword = tKeyword();
    keyword._Hidden = 1;
    keyword.crField.crFilter.push_back(tCondition(0, QStringLiteral("widgets")));
    tStandardReport emphasized;
    emphasized.initialize();
    emphasized.filtersRef().crDomains.crCategories.clear();
    emphasized.use(layout({ sorted(tEngine()), url, title, rank, host, keyword }));
    page = emphasized.run(1);
    QVERIFY(!emphasized.runFailed());
    QCOMPARE(tDump(emphasized.report()).size(), 5);
    QVERIFY2(page.contains(QStringLiteral("&lt;html&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;/html&gt;")),
        qPrintable(page));
    QVERIFY(!page.contains(QStringLiteral("<script>")));
    QVERIFY2(page.contains(QStringLiteral("<b>1</b>")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("lightgreen")), qPrintable(page));
    QVERIFY(!page.contains(QStringLiteral("onmouseover")));
    QVERIFY2(page.contains(QStringLiteral("<i>rival.com</i>")), qPrintable(page));
    QVERIFY(!page.contains(QStringLiteral("<i>example.com</i>")));
    QVERIFY(!page.contains(QStringLiteral("http://example.com/a")));
    QCOMPARE(page.count(QStringLiteral("<tr bgcolor=\"lightgreen\">")), 4);
}

// Text from the pages reads in the page as it was written (a URL's
// "&reg=eu" is no registered sign), in headings too, and comes back as it
// was from the XML and the CSV.
void tst_vxReportRun::dataTextIsEscaped()
{
    tRkProject project;
    T_OPEN_PROJECT(project, QStringLiteral("sqlite"));
    const QString keyword = QStringLiteral("Tom & \"Jerry\" <3>");
    const QString url = QStringLiteral("http://example.com/shop?sort=price&reg=eu");
    const QString title = QStringLiteral("Say \"hi\" <now> & then");
    QVERIFY2(project.exec(QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) "
                                         "VALUES (2, ?, 4)"),
                 { keyword }),
        qPrintable(project.error()));
    const QVariant id
        = project.scalar(QStringLiteral("SELECT MAX(ranking_keyword_id) FROM ranking_keywords"));
    QVERIFY2(
        project.exec(QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, "
                                    "set_type, item_rank, item_page, item_position, item_url, item_title, "
                                    "item_host) VALUES (2, 10, ?, 0, 9, 1, 9, ?, ?, 'example.com')"),
            { id, url, title }),
        qPrintable(project.error()));

    crColumn urlColumn = named(
        tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_item_url3")),
        QStringLiteral("URL"));
    crColumn titleColumn = named(
        tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_item_title4")),
        QStringLiteral("Title"));
    crColumn keywordColumn = tKeyword();
    keywordColumn.crField.crFilter.push_back(tCondition(0, keyword));
    tStandardReport grouped;
    grouped.initialize();
    ownDomain(grouped.filtersRef());
    grouped.use(layout({ tEngine(), keywordColumn, tRank(), urlColumn, titleColumn }, 0, 2));
    const QString page = grouped.run(1);
    QVERIFY(!grouped.runFailed());
    QCOMPARE(tDump(grouped.report()),
        QStringList({ "[Alpha Search]", "  [" + keyword + "]", "    9|" + url + "|" + title }));
    for (const char *escaped : { "Tom &amp; &quot;Jerry&quot; &lt;3&gt;",
             "http://example.com/shop?sort=price&amp;reg=eu", "Say &quot;hi&quot; &lt;now&gt; &amp; then" })
        QVERIFY2(page.contains(QLatin1String(escaped)), escaped);
    QVERIFY(!page.contains(QStringLiteral("&reg=")));
    QVERIFY(!page.contains(QStringLiteral("<now>")));
    QVERIFY(!page.contains(QStringLiteral("<3>")));

    // The XML export reads back as stored.
    QXmlStreamReader reader(grouped.run(3));
    QStringList texts;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()
            && (reader.name() == QLatin1String("Keyword") || reader.name() == QLatin1String("URL")
                || reader.name() == QLatin1String("Title")))
            texts << reader.readElementText();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(texts, QStringList({ keyword, url, title }));

    // A cross-tab takes its headings from the data: escaped in the page,
    // plain in the CSV.
    crColumn pivot = urlColumn;
    pivot.crField._FieldAlias = QStringLiteral("ri_item_url1");
    pivot.crField.crFilter.push_back(tCondition(0, url));
    crColumn best
        = named(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")), QStringLiteral("Best"));
    tStandardReport crosstab;
    crosstab.initialize();
    ownDomain(crosstab.filtersRef());
    crosstab.use(layout({ keywordColumn, pivot, best }, 1));
    const QString crosstabPage = crosstab.run(1);
    QVERIFY(!crosstab.runFailed());
    QVERIFY2(crosstabPage.contains(QStringLiteral("<b>http://example.com/shop?sort=price&amp;reg=eu</b>")),
        qPrintable(crosstabPage));
    QVERIFY(!crosstabPage.contains(QStringLiteral("&reg=")));
    QCOMPARE(crosstab.run(2),
        QStringLiteral("\"Keyword\",\"%1\"\r\n\"%2\",\"9\"\r\n")
            .arg(url, QString(keyword).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
}

void tst_vxReportRun::estimate()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    tStandardReport columnar;
    columnar.initialize();
    ownDomain(columnar.filtersRef());
    columnar.use(layout({ tEngine(), tKeyword(), tRank() }));
    // One ranking, eight of its result items on example.com (every type, every engine).
    QCOMPARE(columnar.estimatedRecordCount(), qint64(8));
    tStandardReport crosstab;
    crosstab.initialize();
    ownDomain(crosstab.filtersRef());
    crosstab.use(layout({ tKeyword(), tEngine(), tRank(QStringLiteral("r"), QStringLiteral("MIN")) }, 1));
    QCOMPARE(crosstab.keywordCount(), qint64(3));
    QCOMPARE(crosstab.engineCount(), qint64(3));
    QCOMPARE(crosstab.estimatedRecordCount(), qint64(1 * 3 * 3 * 8));
}

// A columnar report printed into a file as its rows are read keeps no tree
// and writes the bytes of the report printed from its tree, in every form
// and shape: the definitions above, a grouped report showing one column, a
// sub-grouped one showing two, hidden columns, rows of NULL keys, XML with
// and without headings.
void tst_vxReportRun::printedAsRead()
{
    QFETCH(QString, backend);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    QList<Definition> shapes = ::definitions();
    shapes.removeLast(); // the cross-tab builds its tree whole
    crColumn hidden
        = tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_t"));
    hidden._Hidden = 1;
    crColumn url = tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_u"));
    crColumn date = tResultField(QStringLiteral("Date"), QStringLiteral("item_date"), QStringLiteral("ri_d"));
    shapes << Definition { "grouped, one column shown", layout({ sorted(tKeyword()), hidden }, 0, 1),
        ownDomain, {} }
           << Definition { "sub-grouped, two columns shown",
                  layout({ tEngine(), sorted(tKeyword()), hidden }, 0, 2), ownDomain, {} }
           << Definition { "hidden columns between and after",
                  layout({ sorted(tEngine()), hidden, url, sorted(tRank()), hidden }), ownDomain, {} }
           << Definition { "NULL keys", layout({ date, sorted(url), tRank() }, 0, 2), ownDomain, {} };
    // A rule that reads a category: printed while the statement holds the
    // connection, it must not need the database then.
    crColumn marked = sorted(tKeyword());
    crEmphasis2 inCategory;
    inCategory._Value = QStringLiteral("in(keywords) Widgets");
    inCategory._Prepend = QStringLiteral("*");
    marked.crEmphasize2.push_back(inCategory);
    shapes << Definition { "emphasis reading a category", layout({ sorted(tEngine()), marked, sorted(tRank()) }), ownDomain, {} };
    for (const Definition &definition : std::as_const(shapes)) {
        // Output type, and XML headings.
        for (const auto &[type, headings] : { std::pair { 1, 1 }, { 2, 1 }, { 3, 1 }, { 3, 0 }, { 4, 1 } }) {
            tStandardReport report;
            report.initialize();
            definition.filters(report.filtersRef());
            report.settingsRef().crExporting.crXml._UseHeaders = headings;
            report.use(definition.rc);
            const QString name = QStringLiteral("%1, type %2/%3")
                                     .arg(QLatin1String(definition.name))
                                     .arg(type)
                                     .arg(headings);
            // The page shows the time of its run: the printed run is in the
            // same second as the one before it or the one after it.
            const QByteArray before = report.run(type).toUtf8();
            QBuffer file;
            file.open(QIODevice::WriteOnly);
            report.setStale(true);
            QCOMPARE(report.run(type, nullptr, &file), QString());
            QVERIFY2(!report.runFailed(), qPrintable(name));
            QVERIFY2(!report.report(), qPrintable(name));
            report.setStale(true);
            const QByteArray after = report.run(type).toUtf8();
            QVERIFY2(file.data() == before || file.data() == after,
                qPrintable(name + QStringLiteral("\n") + QString::fromUtf8(file.data().left(600))
                    + QStringLiteral("\n---\n") + QString::fromUtf8(after.left(600))));
        }
    }
}

// A report printed into its file as it is read, its rows printed on the
// statement thread: Cancel pressed meanwhile (a window is there), or the
// run's time limit passed (unattended, no window), stops the printing.
void tst_vxReportRun::stoppedWhilePrinted_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("Cancel") << true;
    QTest::newRow("time limit") << false;
}

void tst_vxReportRun::stoppedWhilePrinted()
{
    QFETCH(bool, cancel);
    tRkProject project;
    T_OPEN_PROJECT(project, QStringLiteral("sqlite"));
    // Long titles: the first rows fill the stream's buffer, which goes to the
    // file while the others are still to come.
    QVERIFY(project.exec(
        QStringLiteral("UPDATE result_items SET item_title = replace(hex(zeroblob(2000)), '00', 'title ')")));
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(layout({ sorted(tEngine()), sorted(tKeyword()), sorted(tRank()),
        tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_t")) }));
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    report.run(2, nullptr, &whole);
    QVERIFY(!report.runFailed());

    QProgressDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (cancel)
        vxReportBuilder::progressDialog = &dialog;
    const auto noDialog = qScopeGuard([] { vxReportBuilder::progressDialog = nullptr; });
    tStallingFile file([&report] { return report.canceled(); });
    file.open(QIODevice::WriteOnly);
    // Cancel, pressed once the rows are being printed.
    QTimer press;
    press.setInterval(5);
    QObject::connect(&press, &QTimer::timeout, &press, [&] {
        if (auto *button = dialog.findChild<QPushButton *>();
            button && button->isVisible() && file.written()) {
            press.stop();
            button->click();
        }
    });
    if (cancel)
        press.start();
    else
        report.setTimeLimit(3000);
    report.setStale(true);
    report.run(2, nullptr, &file);
    report.setTimeLimit(0);

    QVERIFY(file.written());
    QVERIFY2(file.size() < whole.size(),
        qPrintable(QStringLiteral("%1 of %2 bytes").arg(file.size()).arg(whole.size())));
    QVERIFY(report.canceled());
    QCOMPARE(report.timedOut(), !cancel);
    if (cancel) {
        QVERIFY(!press.isActive());
        QCOMPARE(report.canceledOutput(), QStringLiteral("<p><font size=+3><b>Report Canceled</b></font>"));
    } else {
        QVERIFY(report.runFailed());
        QVERIFY2(report.failureText().contains(QStringLiteral("time limit of 3 seconds")),
            qPrintable(report.failureText()));
    }
}

// A value the server cannot compute at the 30th of the added rows (a rank
// out of range, JSON that does not parse) ends the statement's read in an
// error: the report fails with the server's message, shown in a window or
// printed into a file as read, and shows none of the rows before it. Where
// no row fails, every back-end gives all of them.
void tst_vxReportRun::readFailsAtLaterRow_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("printed");
    for (const char *backend : { "postgresql", "mariadb", "sqlite" })
        for (const bool fails : { true, false })
            for (const bool printed : { false, true })
                QTest::addRow("%s, %s, %s", backend, fails ? "fails at row 30" : "no row fails",
                    printed ? "printed as read" : "shown")
                    << QString::fromLatin1(backend) << fails << printed;
}

void tst_vxReportRun::readFailsAtLaterRow()
{
    QFETCH(QString, backend);
    QFETCH(bool, fails);
    QFETCH(bool, printed);
    tRkProject project;
    T_OPEN_PROJECT(project, backend);
    const tFailingRank failing = tFailingRankAt(backend, fails ? 130 : 999);
    const QString &message = failing.message;
    QVERIFY2(tAddLaterItems(project) && tItemsThroughView(project, failing.expression), qPrintable(project.error()));

    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(unsortedRanks());
    QString page;
    QBuffer file;
    if (fails)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SQLError\\(")));
    if (printed) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(report.run(2, nullptr, &file), QString());
    } else {
        page = report.run(2);
    }
    if (!fails) {
        QVERIFY2(!report.runFailed(), qPrintable(report.failureText()));
        const QString csv = printed ? QString::fromUtf8(file.data()) : page;
        QStringList added;
        for (int r = 101; r <= 145; ++r)
            added << QStringLiteral("\"widgets\",\"Alpha Search\",\"%1\"").arg(r);
        QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).filter(
            QRegularExpression(QStringLiteral(",\"1[0-4][0-9]\"$")));
        lines.sort();
        QCOMPARE(lines, added);
        return;
    }
    QVERIFY2(report.runFailed(),
        qPrintable(QStringLiteral("the report was taken as whole: %1 rows")
                       .arg((printed ? QString::fromUtf8(file.data()) : page).count(QStringLiteral("\r\n")))));
    QVERIFY2(report.failureText().contains(message, Qt::CaseInsensitive), qPrintable(report.failureText()));
    if (!printed) {
        // The window's page is the error page, with the server's message.
        report.setStale(false);
        const QString shown = report.run(1);
        QVERIFY2(shown.contains(QStringLiteral("<b>Unable to Generate Custom Report!</b>")), qPrintable(shown));
        QVERIFY2(shown.contains(message, Qt::CaseInsensitive), qPrintable(shown));
    }
}

// The report's connection is ended by the server while its statement is
// read, on PostgreSQL, which sends the rows as the report reads them, once
// the server waits to send more (pg_terminate_backend): of 200,000 rows
// read whole, or of 30,000 printed into a file as read that stalls. The
// report fails saying why rather than taking the rows it had for all of
// them. (MariaDB hands its rows over whole: tst_autoreports ends its
// connection while it makes them.)
void tst_vxReportRun::connectionKilledWhileRead_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("shown") << false;
    QTest::newRow("printed as read") << true;
}

void tst_vxReportRun::connectionKilledWhileRead()
{
    QFETCH(bool, printed);
    tRkProject project;
    T_OPEN_PROJECT(project, QStringLiteral("postgresql"));
    QVERIFY2(project.exec(QStringLiteral(
                 "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, item_rank, "
                 "item_page, item_position, item_url, item_title, item_host) SELECT 2, 10, 3, 0, g, 1, g, "
                 "'http://example.com/p' || g, 'P' || g || repeat(' padding', 120), 'example.com' "
                 "FROM generate_series(1000, %1) g")
                                  .arg(printed ? 30999 : 200999)),
        qPrintable(project.error()));
    crPositionSummary rc = unsortedRanks();
    rc.crColumns.push_back(tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_t")));
    const tBackendEnder ender(currentProject);
    tStandardReport report;
    report.initialize();
    ownDomain(report.filtersRef());
    report.use(rc);
    // Printing stalls at its first write until the connection was ended.
    tStallingFile file([&ender] { return ender.ended(); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SQLError\\(")));
    if (printed) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        report.run(2, nullptr, &file);
    } else {
        report.run(2);
    }
    QVERIFY2(ender.ended(), qPrintable(QStringLiteral("not ended; the report: ") + report.failureText()));
    QVERIFY2(report.runFailed(),
        qPrintable(QStringLiteral("the report was taken as whole: %1 lines").arg(file.data().count('\n'))));
    QVERIFY2(!report.failureText().isEmpty(), "no reason given");
}

QTEST_MAIN(tst_vxReportRun)
#include "tst_vxreportrun.moc"
