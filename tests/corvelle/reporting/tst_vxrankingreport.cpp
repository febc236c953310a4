// The ranking report base: its default filters, the SQL conditions of the
// filters and the date presets.

#include <QtTest>

#include "vxproject.h"
#include "vxrankingreport.h"

namespace {

// The smallest concrete ranking report. Its overrides return constants and do no work, so what the
// tests below see comes from the base class: initialize(), the filters and the conditions built
// from them. clone() gives a fresh object that carries none of this one's filters.
class tRanking : public vxRankingReport
{
public:
    int type() const override { return 0; }
    int style() const override { return 0; }
    int id() const override { return 0; }
    vxReportBuilder *clone() const override { return new tRanking; }

protected:
    bool doReport() override { return true; }
};

// Builds one filter condition. The type decides which operand field takes the value, and the other
// operand fields stay as constructed. A type outside 0 to 5 stores no operand, which the "unknown
// type" row relies on. With negate 1 the comparison is turned round, and with ored 1 the condition
// joins the one before it by OR instead of AND.
crCondition condition(int type, const QString &value, int negate = 0, int ored = 0)
{
    crCondition c;
    c._Type = type;
    c._Not = negate;
    c._Ored = ored;
    switch (type) {
    case 0:
        c._EqualTo = value;
        break;
    case 1:
        c._LessThan = value;
        break;
    case 2:
        c._GreaterThan = value;
        break;
    case 3:
        c._InSet = value;
        break;
    case 4:
        // Both bounds travel in one string, so that every row can use the same parameter: "11|20"
        // gives "11" for the lower and "20" for the upper bound. Without a bar the upper bound
        // would be empty.
        c._BetweenX = value.section(QLatin1Char('|'), 0, 0);
        c._BetweenY = value.section(QLatin1Char('|'), 1, 1);
        break;
    case 5:
        c._Like = value;
        break;
    default:
        break;
    }
    return c;
}

// The field that the filter rows are written against. Its SMALLINT type matters: values for it
// must be numbers and are written without quotes. The field alias is what a condition names
// instead of ri.item_rank when it applies to an aggregate.
crField rankField()
{
    crField field;
    field._TableAlias = QStringLiteral("ri");
    field._Table = QStringLiteral("result_items");
    field._Name = QStringLiteral("item_rank");
    field._FieldAlias = QStringLiteral("ri_item_rank2");
    field._Type = QStringLiteral("SMALLINT");
    return field;
}

} // namespace

class tst_vxRankingReport : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and before each data row, so a driver set by one
    // row, such as QPSQL7, never carries over into the next. Tests that set no driver of their own
    // expect the SQLite texts.
    void init() { currentProject.setFileDriver(); }
    void defaultsAfterInitialize();
    void rankingCondition_data();
    void rankingCondition();
    void categoryConditions();
    void filterCondition_data();
    void filterCondition();
    void usesTable();
    void presets_data();
    void presets();
    void customRange();
    void filtersXml();
};

void tst_vxRankingReport::defaultsAfterInitialize()
{
    tRanking report;
    report.initialize();
    // The stored values are checked first and the SQL they lead to afterwards, so a failure tells
    // whether a default or its translation changed.
    const crReportFilters &f = report.filters();
    QCOMPARE(f.crRankings.crByList._Use, 0);
    QCOMPARE(f.crRankings.crByList.crField._TableAlias, QStringLiteral("r"));
    QCOMPARE(f.crRankings.crByList.crField._Name, QStringLiteral("name"));
    QCOMPARE(f.crRankings.crByList.crField._Type, QStringLiteral("VARCHAR(255)"));
    // isNull() is stricter than a comparison with an empty text: the alias must never have been
    // set at all.
    QVERIFY(f.crRankings.crByList.crField._FieldAlias.isNull());
    QCOMPARE(f.crDomains.crCategories, (std::set<int> { 1 }));
    QCOMPARE(f.crKeywords._UseSelection, 1);
    QCOMPARE(f.crEngines._UseSelection, 1);
    QCOMPARE(f.crResultSet.crCategories, (std::set<int> { 0 }));
    QCOMPARE(report.kind(), 1);
    QCOMPARE(report.tablePrefix(), QStringLiteral("rk_"));
    QCOMPARE(report.name(), QStringLiteral("Ranking Report"));
    // The defaults give only the latest ranking, the domains of category 1
    // and natural results.
    QCOMPARE(report.rankingCondition(QStringLiteral("ri")),
        QStringLiteral("ri.ranking_id=(SELECT MAX(ranking_id) FROM rankings) "));
    QVERIFY(report.keywordCondition(QStringLiteral("ri")).isEmpty());
    QVERIFY(report.engineCondition(QStringLiteral("ri")).isEmpty());
    QCOMPARE(report.resultSetCondition(), QStringLiteral("ri.set_type IN (0) "));
}

void tst_vxRankingReport::rankingCondition_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("use");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("latest") << "QSQLITE" << 0 << QList<int>() << 0
                            << "r.ranking_id=(SELECT MAX(ranking_id) FROM rankings) ";
    // A mode the report does not know falls back to the latest ranking. An empty text here would
    // lift the restriction and read every ranking.
    QTest::newRow("unknown mode is latest")
        << "QSQLITE" << 9 << QList<int>() << 0 << "r.ranking_id=(SELECT MAX(ranking_id) FROM rankings) ";
    // With nothing chosen the condition is left out altogether, since an empty list "IN ()" is not
    // valid on every server.
    QTest::newRow("specific, none chosen") << "QSQLITE" << 3 << QList<int>() << 0 << "";
    // The ids go in as 7, 3 and come out as 3,7: the set keeps them ascending, so the text does
    // not depend on the order of selection.
    QTest::newRow("specific") << "QSQLITE" << 3 << QList<int> { 7, 3 } << 0 << "r.ranking_id IN (3,7) ";
    QTest::newRow("latest n")
        << "QSQLITE" << 4 << QList<int>() << 2
        << "r.ranking_id IN (SELECT ranking_id FROM rankings ORDER BY started DESC LIMIT 2) ";
    // A count of 0 is taken literally. The condition stays and matches no ranking, unlike mode 3
    // with nothing chosen, where the condition disappears.
    QTest::newRow("latest 0 selects none")
        << "QPSQL7" << 4 << QList<int>() << 0
        << "r.ranking_id IN (SELECT ranking_id FROM rankings ORDER BY started "
           "DESC LIMIT 0) ";
    // SQLite reads a negative LIMIT as no limit at all, so -5 written as it stands would select
    // every ranking. It is raised to 0 instead.
    QTest::newRow("latest n, negative")
        << "QSQLITE" << 4 << QList<int>() << -5
        << "r.ranking_id IN (SELECT ranking_id FROM rankings ORDER BY started DESC "
           "LIMIT 0) ";
    // MySQL refuses LIMIT directly inside an IN sub-select. The extra derived table gets round
    // that, and it needs an alias of its own.
    QTest::newRow("latest n on mysql")
        << "QMYSQL3" << 4 << QList<int>() << 3
        << "r.ranking_id IN (SELECT ranking_id FROM (SELECT ranking_id FROM rankings "
           "ORDER BY started DESC LIMIT 3) AS latest_rankings) ";
}

void tst_vxRankingReport::rankingCondition()
{
    QFETCH(QString, driver);
    QFETCH(int, use);
    QFETCH(QList<int>, selected);
    QFETCH(int, count);
    QFETCH(QString, expected);
    currentProject.setDriver(driver);
    tRanking report;
    report.initialize();
    // A copy to edit. Nothing reaches the report until setFilters() hands it back.
    crReportFilters filters = report.filters();
    filters.crRankings.crByList._Use = use;
    filters.crRankings.crByList._RankingsToUse = count;
    for (int id : selected)
        filters.crRankings.crByList.crSelected.insert(id);
    report.setFilters(filters);
    QCOMPARE(report.rankingCondition(QStringLiteral("r")), expected);
}

void tst_vxRankingReport::categoryConditions()
{
    tRanking report;
    report.initialize();
    crReportFilters filters = report.filters();
    // The default set already holds 1, so inserting 4 and 1 leaves {1, 4}, and the condition reads
    // IN (1,4) with no duplicate.
    filters.crDomains.crCategories.insert({ 4, 1 });
    filters.crDomains._NotIn = 1;
    filters.crKeywords.crCategories.insert(2);
    filters.crEngines.crCategories.insert({ 5, 3 });
    // Without this the default 0 would stay in the set and the condition below would begin with 0.
    filters.crResultSet.crCategories.clear();
    filters.crResultSet.crCategories.insert({ 5, 2, 3, 4 });
    report.setFilters(filters);
    QCOMPARE(report.domainCondition(),
        QStringLiteral("ri.item_host  NOT IN  (SELECT DISTINCT u.name FROM urls_link l, urls u WHERE "
                       "l.url_id = u.url_id "
                       "AND l.category_id IN (1,4) ) "));
    // Keywords and engines of the selected rankings: no category condition.
    QVERIFY(report.keywordCondition(QStringLiteral("ri")).isEmpty());
    QVERIFY(report.engineCondition(QStringLiteral("ri")).isEmpty());
    // The categories were already set above and had no effect while _UseSelection was 1; clearing
    // the flag alone brings them into the SQL. Keywords are matched by their text, because the
    // category links point to ids of the keywords table while the rows carry a ranking_keyword_id.
    filters.crKeywords._UseSelection = 0;
    filters.crEngines._UseSelection = 0;
    filters.crEngines._NotIn = 1;
    report.setFilters(filters);
    QCOMPARE(report.keywordCondition(QStringLiteral("rk")),
        QStringLiteral(
            "rk.ranking_keyword_id  IN  (select ranking_keyword_id from ranking_keywords where keyword in "
            "( select distinct k.name from keywords_link l, keywords k where l.keyword_id = k.keyword_id "
            "and l.category_id IN (2) ) ) "));
    QCOMPARE(report.engineCondition(QStringLiteral("se")),
        QStringLiteral(
            "se.engine_id  NOT IN  (select se_link.engine_id from se_link where category_id IN (3,5) ) "));
    QCOMPARE(report.resultSetCondition(), QStringLiteral("ri.set_type IN (2,3,4,5) "));
    // An empty category set means no restriction. That holds for the domains even though their
    // _NotIn is still 1: no "NOT IN ()" is written.
    filters.crDomains.crCategories.clear();
    filters.crKeywords.crCategories.clear();
    filters.crResultSet.crCategories.clear();
    report.setFilters(filters);
    QVERIFY(report.domainCondition().isEmpty());
    QVERIFY(report.keywordCondition(QStringLiteral("rk")).isEmpty());
    QVERIFY(report.resultSetCondition().isEmpty());
}

// The blanks in the expected texts count. Each condition ends in a blank and the joining word
// brings its own, which gives two blanks before AND or OR. The closing blank lets a caller append
// the next clause directly.
void tst_vxRankingReport::filterCondition_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QList<crCondition>>("conditions");
    QTest::addColumn<bool>("aggregated");
    QTest::addColumn<QString>("expected");
    // The field is numeric and the text holds no number, so NULL takes its place. A comparison
    // with NULL is never true, so the condition matches no row.
    QTest::newRow("apostrophe doubled")
        << "QSQLITE" << QList<crCondition> { condition(0, QStringLiteral("O'Brien")) } << false
        << " (ri.item_rank = NULL ) ";
    QTest::newRow("not equal") << "QSQLITE" << QList<crCondition> { condition(0, QStringLiteral("3"), 1) }
                               << false << " (ri.item_rank != 3 ) ";
    QTest::newRow("less / not less") << "QSQLITE"
                                     << QList<crCondition> { condition(1, QStringLiteral("3")),
                                            condition(1, QStringLiteral("9"), 1) }
                                     << false << " (ri.item_rank < 3  AND ri.item_rank >= 9 ) ";
    // The joining word comes from the later condition: the first has _Ored 0, the second 1, and OR
    // stands between them. The second is negated as well, which turns > 10 into <= 10.
    QTest::newRow("greater, ored") << "QSQLITE"
                                   << QList<crCondition> { condition(2, QStringLiteral("3")),
                                          condition(2, QStringLiteral("10"), 1, 1) }
                                   << false << " (ri.item_rank > 3  OR ri.item_rank <= 10 ) ";
    QTest::newRow("numeric set bare")
        << "QSQLITE" << QList<crCondition> { condition(3, QStringLiteral("1,2,3")) } << false
        << " (ri.item_rank IN (1,2,3) ) ";
    // A text that holds no number stands as NULL there: the report refuses
    // it before anything runs.
    QTest::newRow("text set quoted") << "QSQLITE"
                                     << QList<crCondition> { condition(3, QStringLiteral("a,b"), 1) } << false
                                     << " (ri.item_rank NOT IN (NULL,NULL) ) ";
    // The text has no comma, so it counts as one element of the set. As it is no number it becomes
    // a single NULL, and none of its characters reach the statement.
    QTest::newRow("hostile set") << "QPSQL7"
                                 << QList<crCondition> { condition(
                                        3, QStringLiteral("'; DROP TABLE urls; --")) }
                                 << false << " (ri.item_rank IN (NULL) ) ";
    QTest::newRow("between") << "QSQLITE" << QList<crCondition> { condition(4, QStringLiteral("11|20")) }
                             << false << " (ri.item_rank between 11 and 20 ) ";
    QTest::newRow("not between") << "QSQLITE" << QList<crCondition> { condition(4, QStringLiteral("1|5"), 1) }
                                 << false << " (ri.item_rank NOT between 1 and 5 ) ";
    // A pattern is no number even on a numeric field, so LIKE keeps its text in quotes instead of
    // turning it into NULL.
    QTest::newRow("like") << "QSQLITE" << QList<crCondition> { condition(5, QStringLiteral("%blue%")) }
                          << false << " (ri.item_rank like '%blue%' ) ";
    // An unknown type still has to leave something between AND and OR, so it writes a condition
    // that is true for every row.
    QTest::newRow("unknown type") << "QSQLITE" << QList<crCondition> { condition(7, QString()) } << false
                                  << " ( 1=1 ) ";
    QTest::newRow("mysql backslash") << "QMYSQL3"
                                     << QList<crCondition> { condition(0, QStringLiteral("x\\")) } << false
                                     << " (ri.item_rank = NULL ) ";
    // SQLite compares an aggregate with a quoted number as text.
    QTest::newRow("aggregate on sqlite")
        << "QSQLITE"
        << QList<crCondition> { condition(2, QStringLiteral("5"), 1), condition(0, QStringLiteral("x")) }
        << true << " (ri_item_rank2 <= 5  AND ri_item_rank2 = 'x' ) ";
    QTest::newRow("aggregate on mysql")
        << "QMYSQL3" << QList<crCondition> { condition(2, QStringLiteral("5"), 1) } << true
        << " (ri_item_rank2 <= '5' ) ";
    QTest::newRow("no conditions") << "QSQLITE" << QList<crCondition>() << false << "";
}

void tst_vxRankingReport::filterCondition()
{
    QFETCH(QString, driver);
    QFETCH(QList<crCondition>, conditions);
    QFETCH(bool, aggregated);
    QFETCH(QString, expected);
    currentProject.setDriver(driver);
    // No initialize() is needed: field, filter and flag come in as arguments, and the driver comes
    // from currentProject.
    tRanking report;
    crFilter filter;
    for (const crCondition &c : conditions)
        filter.push_back(c);
    QCOMPARE(report.filterCondition(rankField(), filter, aggregated), expected);
}

void tst_vxRankingReport::usesTable()
{
    tRanking report;
    report.initialize();
    QVERIFY(!report.usesTable(QStringLiteral("rankings")));
    QVERIFY(!report.usesTable(QStringLiteral("result_items")));
    QVERIFY(!report.usesTable(QStringLiteral("se")));
    crReportFilters filters = report.filters();
    filters.crRankings.crByList._Use = 3;
    report.setFilters(filters);
    QVERIFY(!report.usesTable(QStringLiteral("rankings"))); // no ranking chosen
    filters.crRankings.crByList.crSelected.insert(2);
    // Together the three sorts need result_items and ranking_keywords. They do not need se,
    // because the engine sort reads its order from the link table by engine id.
    filters.crDomains._CategorySort = 1;
    filters.crKeywords._CategorySort = 1;
    filters.crEngines._CategorySort = 1;
    report.setFilters(filters);
    QVERIFY(report.usesTable(QStringLiteral("rankings")));
    QVERIFY(report.usesTable(QStringLiteral("result_items")));
    QVERIFY(report.usesTable(QStringLiteral("ranking_keywords")));
    QVERIFY(!report.usesTable(QStringLiteral("se")));
    for (int use : { 1, 2 }) {
        filters.crRankings.crByList._Use = use;
        report.setFilters(filters);
        QVERIFY(report.usesTable(QStringLiteral("rankings")));
    }
}

void tst_vxRankingReport::presets_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // A Monday. Weeks run from Monday to Sunday, so "this week" on this day is one day long, while
    // on Sunday the 14th it goes back to the 8th.
    const QDate july15(2024, 7, 15);
    QTest::newRow("this week, Monday") << 0 << july15 << july15 << july15;
    QTest::newRow("this week, Sunday") << 0 << QDate(2024, 7, 14) << QDate(2024, 7, 8) << QDate(2024, 7, 14);
    QTest::newRow("last week, Sunday") << 1 << QDate(2024, 7, 14) << QDate(2024, 7, 1) << QDate(2024, 7, 7);
    // A current period ends today and not at its calendar end, whereas a past one is given whole.
    QTest::newRow("this month") << 2 << july15 << QDate(2024, 7, 1) << july15;
    QTest::newRow("last month, leap") << 3 << QDate(2024, 3, 1) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("this quarter") << 4 << july15 << QDate(2024, 7, 1) << july15;
    QTest::newRow("last quarter") << 5 << july15 << QDate(2024, 4, 1) << QDate(2024, 6, 30);
    // January lies in the first quarter, so the quarter before it belongs to the year before:
    // October to December 2024.
    QTest::newRow("last quarter in January")
        << 5 << QDate(2025, 1, 5) << QDate(2024, 10, 1) << QDate(2024, 12, 31);
    QTest::newRow("this year") << 6 << july15 << QDate(2024, 1, 1) << july15;
    QTest::newRow("last year") << 7 << july15 << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    // An unknown preset gives today for both ends, so the caller still gets two valid dates.
    QTest::newRow("unknown") << 42 << july15 << july15 << july15;
}

void tst_vxRankingReport::presets()
{
    QFETCH(int, preset);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QDate first;
    QDate last;
    vxRankingReport::presetRange(preset, today, &first, &last);
    QCOMPARE(first, from);
    QCOMPARE(last, to);
}

void tst_vxRankingReport::customRange()
{
    tRanking report;
    report.initialize();
    crReportFilters filters = report.filters();
    filters.crRankings.crByList._Use = 1;
    // A reference into the local copy: changing range changes filters, but the report sees it only
    // after the next setFilters().
    crDateRange &range = filters.crRankings.crByList.crDateRange;
    range._Preset = 8;
    range._DateFrom = QStringLiteral("2024-01-01");
    range._DateTo = QStringLiteral("2024-01-31");
    report.setFilters(filters);
    QCOMPARE(report.dateFrom(), QStringLiteral("2024-01-01"));
    // The last day counts whole: started holds the time of day too.
    QCOMPARE(report.rankingCondition(QStringLiteral("ri")),
        QStringLiteral("ri.ranking_id IN (SELECT ranking_id FROM rankings WHERE started>='2024-01-01' AND "
                       "substr(started,1,10)<='2024-01-31') "));
    // An end that is no ISO date: no date range at all, never SQL.
    for (const char *bad : { "", "2024-01-32", "2024-01-01' OR '1'='1", "01/31/2024" }) {
        // "2024-01-32" has the right shape but is no calendar date, so the shape alone does not
        // decide. One bad end drops the whole condition, even though the start is still valid.
        range._DateTo = QLatin1String(bad);
        report.setFilters(filters);
        QVERIFY2(report.rankingCondition(QStringLiteral("ri")).isEmpty(), bad);
        QCOMPARE(report.dateTo(), QString());
    }
    // A preset computes from today, whatever the stored texts say.
    range._Preset = 6;
    range._DateFrom = QStringLiteral("garbage");
    report.setFilters(filters);
    QCOMPARE(report.dateFrom(), QDate(QDate::currentDate().year(), 1, 1).toString(Qt::ISODate));
    QCOMPARE(report.dateTo(), QDate::currentDate().toString(Qt::ISODate));
}

void tst_vxRankingReport::filtersXml()
{
    tRanking report;
    report.initialize();
    // A copy and not a reference, because the report's own filters change below.
    const crReportFilters defaults = report.filters();
    QVERIFY(report.setReportFiltersXml(QString()));
    QCOMPARE(report.filters(), defaults);
    crReportFilters changed = defaults;
    changed.crRankings.crByList._Use = 3;
    changed.crRankings.crByList.crSelected.insert(4);
    QVERIFY(report.setReportFiltersXml(changed.toString()));
    QCOMPARE(report.filters(), changed);
    QCOMPARE(report.reportFiltersXml(), changed.toString());
    // Text that is no filter document: cleared to the class defaults, and
    // the caller is told not to store it back.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*crReportFilters.*")));
    // The broken text leaves plain crReportFilters() values, not those initialize() had set, so
    // domain category 1 is gone too.
    QVERIFY(!report.setReportFiltersXml(QStringLiteral("<crReportFilters><broken")));
    QCOMPARE(report.filters(), crReportFilters());
    report.storeDefaults();
    QCOMPARE(report.defaultFilters(), crReportFilters());
}

// Runs the tests without creating an application object; none of them needs an event loop.
QTEST_APPLESS_MAIN(tst_vxRankingReport)
#include "tst_vxrankingreport.moc"
