// The standard report's statements, built from column definitions: the
// exact SQLite texts of worked examples and edge cases, the forms MySQL and
// PostgreSQL need, the size estimate's statements, cell formatting
// and reading a definition from XML. No database is touched.

#include <cmath>
#include <limits>

#include <QtTest>

#include "re_report.h"
#include "treportcolumns.h"
#include "treportfixture.h"
#include "vxproject.h"
#include "vxreportrows.h"

namespace {

// Feeds rows straight to the tree builders and chart fillers.
class tRowsReport : public tStandardReport
{
public:
    // Rows of texts; a null QString stands for NULL.
    static Rows rows(int columns, const QList<QStringList> &values)
    {
        // The cells go into one flat list, row after row, and columns tells where a row ends. Each
        // inner list must therefore hold exactly that many texts; a shorter one would shift all
        // rows after it.
        Rows result;
        result.columns = columns;
        for (const QStringList &row : values)
            for (const QString &value : row)
                result.values.push_back(value.isNull() ? QVariant() : QVariant(value));
        return result;
    }
    QStringList tree(int style, const Rows &rows)
    {
        // The object is used for several trees in turn, so the tree of the call before is deleted
        // here. Without a fresh root the new groups would be added to the old ones.
        delete _report;
        _report = new reReport(QStringLiteral("T"));
        if (style == 0)
            buildFlatTree(rows);
        else if (style == 1)
            buildGroupedTree(rows);
        else
            buildSubgroupedTree(rows);
        return tDump(_report);
    }
    void chart(const Rows &rows)
    {
        // Set again on every call, because one report draws several charts in turn and the count
        // of the former rows would otherwise remain. The filler is then chosen by the chart style
        // of the definition last given to use().
        _chartRecordCount = rows.count();
        if (_rc._ChartStyle == 0)
            fillFlatSeriesChart(rows);
        else
            fillGroupedSeriesChart(rows);
    }
};

// Writes chart data as text: a data set per part between slashes, a position per value. A cell
// without a value shows as "-", which keeps it apart from a stored 0. "5 -/6 -" is two data sets
// whose second position is empty.
QString cells(const vxChartData &data)
{
    QStringList lines;
    for (int r = 0; r < data.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < data.cols(); ++c)
            row << (data.cell(r, c) ? QString::number(*data.cell(r, c)) : QStringLiteral("-"));
        lines << row.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('/'));
}

// Builds a definition from columns in the order given; that order decides their roles. Type 0 is a
// plain list, 1 a cross-tab and 2 a chart. Style 0 is flat, 1 grouped by the first column and 2
// sub-grouped by the first two.
crPositionSummary layout(std::initializer_list<crColumn> columns, int type = 0, int style = 0)
{
    crPositionSummary rc;
    rc._Type = type;
    rc._Style = style;
    for (const crColumn &column : columns)
        rc.crColumns.push_back(column);
    return rc;
}

// The definition of the worked example: Engine, Keyword, MIN of the rank sorted ascending.
crPositionSummary example()
{
    crColumn best = tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN"));
    best._Name = QStringLiteral("Best Position");
    // 1 sorts ascending, 2 descending, and 0 gives no direction.
    best._Sort = 1;
    return layout({ tEngine(), tKeyword(), best });
}

// The cross-tab example: Keyword rows, Engine columns, MIN rank in the cells.
crPositionSummary crosstabExample()
{
    // The engine stands second here, as the column whose values spread across the table, so it
    // gets an alias ending in 1 in place of the default se_name0. The value column has to come
    // last.
    crColumn name = tEngine(QStringLiteral("se_name1"));
    return layout({ tKeyword(QStringLiteral("rk_keyword0")), name,
                      tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")) },
        1);
}

// Builds a case function from When/Then pairs, kept in the order given, and an Else. Once
// conditions are passed, the CASE tests their truth, 1 or 0, instead of the field's own value.
crCaseFunction caseOf(std::initializer_list<crWhenThen> pairs, const QString &elseValue,
    std::initializer_list<crCondition> conditions = {})
{
    crCaseFunction function;
    for (const crWhenThen &pair : pairs)
        function.crWhenThens.push_back(pair);
    function._ElseValue = elseValue;
    for (const crCondition &c : conditions)
        function.crFilter.push_back(c);
    return function;
}

} // namespace

class tst_vxRankingStandardReport : public QObject
{
    Q_OBJECT

private slots:
    // The expected numbers, such as "1,234,567", follow US English grouping. Without a fixed
    // default locale the result would depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { currentProject.setFileDriver(); }

    void workedExample();
    void selectItems();
    void caseExpressions_data();
    void caseExpressions();
    void orderBy();
    void categorySort();
    void tablesAndJoins();
    void havingAndLimit();
    void crosstabStatements();
    void crosstabRestrictionForms();
    void crosstabColumnNames();
    void zeroRowsReadItemsOnce();
    void serverForms();
    void estimateStatements();
    void treeShapes();
    void flatSeriesCharts();
    void groupedSeriesCharts();
    void formatValue_data();
    void formatValue();
    void rowTexts_data();
    void rowTexts();
    void displayFormat_data();
    void displayFormat();
    void columnsXml();
};

void tst_vxRankingStandardReport::workedExample()
{
    tStandardReport report;
    report.initialize();
    // Leaves the latest ranking as the only filter. Without this call the default conditions on
    // domain category and result set would also appear in the WHERE clause, as they do in
    // crosstabStatements().
    report.latestRankingOnly();
    report.use(example());
    // Only the two columns without an aggregate are grouped. Only the third has a sort direction,
    // and ORDER BY repeats its whole expression instead of the alias.
    QCOMPARE(report.statement(),
        QStringLiteral(
            "SELECT se.name AS se_name0, rk.keyword AS rk_keyword1, MIN(ri.item_rank) AS ri_item_rank2 "
            "FROM result_items ri, se, ranking_keywords rk "
            "WHERE ri.engine_id = se.engine_id AND ri.ranking_keyword_id = rk.ranking_keyword_id AND "
            "ri.ranking_id=(SELECT MAX(ranking_id) FROM rankings) AND se.engine_type IN (0,3,5,99) "
            "GROUP BY se.name, rk.keyword "
            "ORDER BY MIN(ri.item_rank) asc "));
    QCOMPARE(report.name(), QStringLiteral("Standard Ranking Report"));
    QCOMPARE(report.headings().visible_count(), 3);
}

void tst_vxRankingStandardReport::selectItems()
{
    tStandardReport report;
    crColumn average = tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("AVG"));
    average.crAggregate._RoundValue = 1;
    average.crAggregate._DecimalPlaces = 2;
    report.use(layout({ average }));
    QCOMPARE(report.selectClause(false), QStringLiteral("ROUND(AVG(ri.item_rank), 2 ) AS ri_item_rank2 "));
    crColumn sum = average;
    // The copy still asks for rounding to 2 places, yet a SUM is written without ROUND, while the
    // AVG above has it.
    sum.crAggregate._FunctionName = QStringLiteral("SUM");
    report.use(layout({ sum }));
    QCOMPARE(report.selectClause(false), QStringLiteral("SUM(ri.item_rank) AS ri_item_rank2 "));
    // The constant 0 is never aggregated and has no table alias.
    crColumn zero = tRank(QStringLiteral("item_rank"), QStringLiteral("MIN"));
    // This is the form in which zeroRowsStatement() writes the value column of a cross-tab.
    zero.crField._Name = QStringLiteral("0");
    zero.crField._TableAlias.clear();
    report.use(layout({ zero }));
    QCOMPARE(report.selectClause(false), QStringLiteral("0 AS item_rank "));
    // A hidden column writes nothing, its filter still restricts the rows.
    crColumn hidden
        = tResultField(QStringLiteral("Host"), QStringLiteral("item_host"), QStringLiteral("ri_item_host3"));
    hidden._Hidden = 1;
    hidden.crField.crFilter.push_back(tCondition(0, QStringLiteral("example.com")));
    report.use(layout({ tEngine(), hidden }));
    // The same hidden column is followed through the clauses: absent from SELECT and GROUP BY,
    // present in WHERE. The visible engine is grouped although nothing is aggregated, so each name
    // comes out once.
    QCOMPARE(report.selectClause(false), QStringLiteral("se.name AS se_name0 "));
    QVERIFY(report.whereClause(false).contains(QStringLiteral(" (ri.item_host = 'example.com' ) ")));
    QCOMPARE(report.groupByClause(false), QStringLiteral("GROUP BY se.name "));
    QCOMPARE(report.orderByClause(false), QString());
}

void tst_vxRankingStandardReport::caseExpressions_data()
{
    QTest::addColumn<crCaseFunction>("function");
    QTest::addColumn<QString>("expected");
    QTest::newRow("when then else") << caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("Top")) },
        QStringLiteral("Other")) << "CASE ri.item_rank WHEN '1' THEN 'Top' ELSE 'Other' END";
    // An Else that repeats the field's own name means the field, and it is written with its table
    // alias.
    QTest::newRow("else is the field") << caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("Top")) },
        QStringLiteral("item_rank")) << "CASE ri.item_rank WHEN '1' THEN 'Top' ELSE ri.item_rank END";
    // Without pairs a dummy WHEN '' keeps the CASE valid. item_page is a column other than the one
    // tested, so it is written as a name without an alias and not as a text.
    QTest::newRow("no pairs") << caseOf({}, QStringLiteral("item_page"))
                              << "CASE ri.item_rank WHEN '' THEN '' ELSE item_page END";
    // SQL has no CASE without a WHEN: the field its ELSE gives on every row.
    QTest::newRow("no pairs, the field") << caseOf({}, QStringLiteral("item_rank")) << "ri.item_rank";
    QTest::newRow("no pairs, a condition, the field")
        << caseOf({}, QStringLiteral("item_rank"), { tCondition(2, QStringLiteral("10"), QString(), 1) })
        << "ri.item_rank";
    // A name that is no column is no expression a report may use: a text
    // here, and the run refuses the definition.
    QTest::newRow("no pairs, no column")
        << caseOf({}, QStringLiteral("x")) << "CASE ri.item_rank WHEN '' THEN '' ELSE 'x' END";
    // An empty Else is left out, which leaves two blanks before END. SQL then gives NULL for each
    // value that no WHEN matches.
    QTest::newRow("empty else") << caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("Top")) },
        QString()) << "CASE ri.item_rank WHEN '1' THEN 'Top'  END";
    // The function name is recognized whatever its case and is written as typed. Length gives a
    // number, so it may be compared with the numeric rank.
    QTest::newRow("when expression, any case") << caseOf(
        { tWhenThen(QStringLiteral("Length(rk.keyword)"), QStringLiteral("a")) },
        QStringLiteral("b")) << "CASE ri.item_rank WHEN Length(rk.keyword) THEN 'a' ELSE 'b' END";
    // A When is compared with what the case tests: a text expression is no
    // value to compare with a number (a text here, and the run refuses it).
    QTest::newRow("when expression of text over a number") << caseOf(
        { tWhenThen(QStringLiteral("upper(rk.keyword)"), QStringLiteral("a")) },
        QStringLiteral("b")) << "CASE ri.item_rank WHEN 'upper(rk.keyword)' THEN 'a' ELSE 'b' END";
    QTest::newRow("else keeps its case") << caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("a")) },
        QStringLiteral("Upper(x)")) << "CASE ri.item_rank WHEN '1' THEN 'a' ELSE 'Upper(x)' END";
    // The word alone decides nothing: a Then of "select" is an ordinary text in quotes.
    QTest::newRow("then with select is quoted")
        << caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("select")) }, QStringLiteral("b"))
        << "CASE ri.item_rank WHEN '1' THEN 'select' ELSE 'b' END";
    // A query is no expression a report may write: it stays a text (and the
    // run refuses the definition).
    QTest::newRow("when with select is a text")
        << caseOf({ tWhenThen(QStringLiteral("select 1"), QStringLiteral("a")) }, QStringLiteral("b"))
        << "CASE ri.item_rank WHEN 'select 1' THEN 'a' ELSE 'b' END";
    // SQLite compares the condition's integer with '1' as text: as an integer it matches.
    QTest::newRow("condition") << caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("1")) },
        QStringLiteral("0"),
        { tCondition(2, QStringLiteral("10"), QString(),
            1) }) << "CASE CAST( (ri.item_rank <= 10 ) AS INTEGER) WHEN '1' THEN '1' ELSE '0' END";
}

void tst_vxRankingStandardReport::caseExpressions()
{
    QFETCH(crCaseFunction, function);
    QFETCH(QString, expected);
    tStandardReport report;
    QCOMPARE(report.caseExpression(function, tRank().crField), expected);
}

void tst_vxRankingStandardReport::orderBy()
{
    tStandardReport report;
    crColumn keyword = tKeyword();
    keyword._Sort = 1;
    report.use(layout({ keyword }));
    // A plain text column sorts through lower(), so upper and lower case mix. With an aggregate,
    // as below, the expression is used bare.
    QCOMPARE(report.orderByClause(false), QStringLiteral("ORDER BY lower(rk.keyword) asc "));
    keyword.crAggregate._FunctionName = QStringLiteral("MAX");
    report.use(layout({ keyword }));
    QCOMPARE(report.orderByClause(false), QStringLiteral("ORDER BY MAX(rk.keyword) asc "));
    // Sub-grouped: the two leading columns always, later ones only with a direction.
    crColumn rank = tRank();
    report.use(layout({ tEngine(), tKeyword(), rank }, 0, 2));
    QCOMPARE(
        report.orderByClause(false), QStringLiteral("ORDER BY lower(se.name) asc, lower(rk.keyword) asc "));
    rank._Sort = 2;
    report.use(layout({ tEngine(), tKeyword(), rank }, 0, 1));
    // Grouped by one column: the engine is sorted although it has no direction, because equal keys
    // must follow each other to form one group. The keyword has no direction and is skipped. The
    // rank keeps its descending order.
    QCOMPARE(report.orderByClause(false), QStringLiteral("ORDER BY lower(se.name) asc, ri.item_rank desc "));
    // A case column sorts by what it shows.
    crColumn top = tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("SUM"));
    top.crCaseFunction = caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("1")) }, QStringLiteral("0"),
        { tCondition(2, QStringLiteral("10"), QString(), 1) });
    top._Sort = 2;
    report.use(layout({ top }));
    QCOMPARE(report.orderByClause(false),
        QStringLiteral(
            "ORDER BY SUM(CASE CAST( (ri.item_rank <= 10 ) AS INTEGER) WHEN '1' THEN '1' ELSE '0' END) "
            "desc "));
}

void tst_vxRankingStandardReport::categorySort()
{
    tStandardReport report;
    report.initialize();
    report.filtersRef().crEngines._CategorySort = 1;
    report.filtersRef().crEngines.crCategories.insert(3);
    crColumn engine = tEngine();
    engine._Sort = 1;
    crColumn ranking = tColumn(QStringLiteral("Ranking"), QStringLiteral("rankings"), QStringLiteral("r"),
        QStringLiteral("name"), QStringLiteral("VARCHAR(255)"), QStringLiteral("r_name1"));
    ranking._Sort = 2;
    report.use(layout({ engine, ranking, tRank() }));
    QCOMPARE(report.orderByClause(false),
        QStringLiteral("ORDER BY se_link.display_order asc, se_link.display_order desc "));
    // The sort touches several clauses at once: the order column joins the SELECT list, se_link
    // the FROM list, and WHERE links it by engine id and category. If one of them were missing,
    // ORDER BY would name a table the statement does not read.
    QVERIFY(report.selectClause(false).endsWith(QStringLiteral(", se_link.display_order  ")));
    QVERIFY(report.fromClause(false).endsWith(QStringLiteral(", se_link  ")));
    QVERIFY(report.whereClause(false).contains(
        QStringLiteral("ri.engine_id = se_link.engine_id AND se_link.category_id in (3) ")));

    tStandardReport domains;
    domains.initialize();
    domains.filtersRef().crDomains._CategorySort = 1;
    domains.use(layout({ tEngine() }));
    // No column here has a sort direction, and still the order column of the domain links is
    // selected.
    QCOMPARE(domains.selectClause(false), QStringLiteral("se.name AS se_name0, urls_link.display_order  "));
    // The zero rows of a cross-tab never sort by category.
    QCOMPARE(domains.selectClause(true), QStringLiteral("se.name AS se_name0 "));
    QVERIFY(!domains.fromClause(true).contains(QStringLiteral("urls_link")));
}

void tst_vxRankingStandardReport::tablesAndJoins()
{
    tStandardReport report;
    report.initialize();
    report.latestRankingOnly();
    crColumn engine = tEngine();
    engine.crField.crFilter.push_back(tCondition(5, QStringLiteral("A%")));
    report.use(layout({ engine }));
    // With only an engine column the statement reads se alone. No table in it holds a ranking id,
    // so the ranking condition is left out even though the filter asks for the latest ranking.
    QCOMPARE(report.fromClause(false), QStringLiteral("FROM se "));
    QCOMPARE(report.whereClause(false),
        QStringLiteral("WHERE  (se.name  like 'A%' ) AND se.engine_type IN (0,3,5,99) "));

    // Page-level columns join around the engine rankings.
    crColumn pageItem = tColumn(QStringLiteral("Text"), QStringLiteral("page_items"), QStringLiteral("pi"),
        QStringLiteral("item_text"), QStringLiteral("TEXT"), QStringLiteral("pi_item_text2"));
    report.use(layout({ tEngine(), tKeyword(), pageItem }));
    QCOMPARE(report.fromClause(false),
        QStringLiteral("FROM page_items pi, pages p, engine_rankings er, se, ranking_keywords rk "));
    // engine_rankings takes the place of result_items here: page items lead to pages, pages to the
    // engine ranking, and from there to engine and keyword. The ranking condition therefore stands
    // on er and not on ri.
    QCOMPARE(report.whereClause(false),
        QStringLiteral(
            "WHERE pi.page_id = p.page_id and p.engine_ranking_id = er.engine_ranking_id AND er.engine_id = "
            "se.engine_id AND er.ranking_keyword_id = rk.ranking_keyword_id AND "
            "er.ranking_id=(SELECT MAX(ranking_id) FROM rankings) AND se.engine_type IN (0,3,5,99) "));

    // A hidden template column counts only for the zero rows.
    crColumn url
        = tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("ri_item_url9"));
    url._Hidden = 1;
    url._Standard = 1;
    // usesTable() ignores the hidden column, hiddenColumnUsesTable() finds it, and the FROM clause
    // of the zero rows, asked for with true, includes its table.
    report.use(layout({ tEngine(), url }));
    QVERIFY(!report.usesTable(QStringLiteral("result_items")));
    QVERIFY(report.hiddenColumnUsesTable(QStringLiteral("result_items")));
    QVERIFY(
        report.fromClause(true).startsWith(QStringLiteral("FROM result_items ri, se, ranking_engines re")));

    // The worked WHERE clause with the keyword category sort.
    tStandardReport sorted;
    sorted.initialize();
    sorted.latestRankingOnly();
    crReportFilters &f = sorted.filtersRef();
    f.crKeywords._CategorySort = 1;
    f.crKeywords.crCategories.insert(2);
    // A chosen list of rankings brings the rankings table into the statement, along with its join
    // to result_items.
    f.crRankings.crByList._Use = 3;
    f.crRankings.crByList.crSelected.insert(5);
    sorted.use(layout({ tEngine(), tKeyword(), tRank() }));
    // The category links know keywords by the ids of the keywords table, so the join goes by the
    // keyword's text first and then by that id. The condition on the category keeps links of other
    // categories from repeating a row.
    QCOMPARE(sorted.whereClause(false),
        QStringLiteral(
            "WHERE ri.ranking_keyword_id = rk.ranking_keyword_id AND rk.keyword = keywords.name AND "
            "keywords.keyword_id = keywords_link.keyword_id AND keywords_link.category_id in (2) AND "
            "ri.engine_id = se.engine_id AND ri.ranking_keyword_id = rk.ranking_keyword_id AND "
            "ri.ranking_id = r.ranking_id AND ri.ranking_id IN (5) AND se.engine_type IN (0,3,5,99) "));
    QCOMPARE(sorted.fromClause(false),
        QStringLiteral(
            "FROM result_items ri, se, ranking_keywords rk, rankings r, keywords_link, keywords  "));
}

void tst_vxRankingStandardReport::havingAndLimit()
{
    tStandardReport report;
    crColumn best = tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN"));
    best.crAggregate.crFilter.push_back(tCondition(2, QStringLiteral("5"), QString(), 1));
    crColumn count = tRank(QStringLiteral("ri_item_rank3"), QStringLiteral("COUNT"));
    count.crAggregate.crFilter.push_back(tCondition(2, QStringLiteral("1")));
    report.use(layout({ tKeyword(), best, count }));
    // Each aggregate with a filter gives one bracketed group, and the groups are joined by AND. On
    // SQLite they name the aggregates by their aliases.
    QCOMPARE(report.havingClause(false),
        QStringLiteral("HAVING  (ri_item_rank2 <= 5 ) AND  (ri_item_rank3 > 1 )  "));
    QVERIFY(report.statement().endsWith(QStringLiteral("ORDER BY lower(rk.keyword) asc ")) == false);
    report.settingsRef()._LimitResults = 25;
    QVERIFY(report.statement().endsWith(QStringLiteral(" LIMIT 25")));
    // A negative limit counts as none. SQLite alone would also read it that way, but here the word
    // is not written at all.
    report.settingsRef()._LimitResults = -3;
    QVERIFY(!report.statement().contains(QStringLiteral("LIMIT")));
}

void tst_vxRankingStandardReport::crosstabStatements()
{
    tStandardReport report;
    report.initialize();
    report.use(crosstabExample());
    // The temporary table takes its column names from the fields and not from the SELECT aliases.
    // INSERT fills it by position, so both lists must keep the same order.
    QCOMPARE(report.createTableStatement(QStringLiteral("xtab")),
        QStringLiteral(
            "CREATE TEMP TABLE xtab ( keyword VARCHAR(255), name VARCHAR(255), item_rank SMALLINT )"));
    // A cell may hold a counted row and a zero row. MAX keeps the real one: a stored rank of 4 and
    // a 0 give 4, whereas MIN, the column's own aggregate, would show 0.
    QCOMPARE(report.crosstabSelectStatement(QStringLiteral("xtab")),
        QStringLiteral(
            "SELECT keyword, name, MAX(item_rank) AS item_rank FROM xtab GROUP BY keyword, name ORDER BY "
            "lower(keyword) asc, lower(name) asc "));
    // The outer side names the SELECT alias, which SQLite accepts in WHERE, and the inner side
    // names the table's column. The data rows must already be in the table, since their keys
    // decide which rows get zeros.
    QCOMPARE(report.crosstabRestriction(),
        QStringLiteral("(rk_keyword0) IN (SELECT DISTINCT(keyword) FROM xtab) "));
    // Only the connection's own table: never a project table of that name.
    QCOMPARE(
        report.dropTableStatement(QStringLiteral("xtab")), QStringLiteral("DROP TABLE IF EXISTS temp.xtab"));
    QCOMPARE(report.distinctValuesStatement(QStringLiteral("xtab")),
        QStringLiteral("SELECT DISTINCT(name) FROM xtab ORDER BY lower(name) asc"));
    QCOMPARE(report.insertSelectStatement(QStringLiteral("xtab")),
        QStringLiteral(
            "INSERT INTO xtab SELECT rk.keyword AS rk_keyword0, se.name AS se_name1, MIN(ri.item_rank) AS "
            "ri_item_rank2 FROM result_items ri, se, ranking_keywords rk WHERE ri.item_host  IN  (SELECT "
            "DISTINCT u.name FROM urls_link l, urls u WHERE l.url_id = u.url_id AND l.category_id IN (1) ) "
            "AND ri.set_type IN (0) AND ri.engine_id = se.engine_id AND ri.ranking_keyword_id = "
            "rk.ranking_keyword_id AND ri.ranking_id=(SELECT MAX(ranking_id) FROM rankings) AND "
            "se.engine_type IN (0,3,5,99) GROUP BY rk.keyword, se.name "));
    // The zero rows: the value column is the constant 0 under its table name.
    QCOMPARE(report.zeroRowsStatement(QStringLiteral("xtab")),
        QStringLiteral(
            "INSERT INTO xtab SELECT rk.keyword AS rk_keyword0, se.name AS se_name1, 0 AS item_rank FROM se, "
            "ranking_engines re, ranking_keywords rk WHERE rk.ranking_id=(SELECT MAX(ranking_id) FROM "
            "rankings) AND re.ranking_id=(SELECT MAX(ranking_id) FROM rankings) AND re.engine_id = "
            "se.engine_id AND (rk_keyword0) IN (SELECT DISTINCT(keyword) FROM xtab) AND se.engine_type IN "
            "(0,3,5,99) GROUP BY rk.keyword, se.name "));
    QCOMPARE(report.columns(), crosstabExample()); // the value column is back
    // Now rows without any data are wanted too, so the restriction to keys already in the
    // temporary table falls away.
    report.rc()._ShowAllZeroRows = 1;
    QVERIFY(!report.zeroRowsStatement(QStringLiteral("xtab")).contains(QStringLiteral("FROM xtab")));

    // Without an aggregate the final read has no GROUP BY and ends on the bare value.
    crPositionSummary plain = crosstabExample();
    plain.crColumns[2].crAggregate._FunctionName.clear();
    // The direction of the second column has to reach both the final read and the list of column
    // heads, or heads and cells would run in different orders.
    plain.crColumns[1]._Sort = 2;
    report.use(plain);
    QCOMPARE(report.crosstabSelectStatement(QStringLiteral("xtab")),
        QStringLiteral(
            "SELECT keyword, name, item_rank FROM xtab ORDER BY lower(keyword) asc, lower(name) desc, "
            "item_rank "));
    QCOMPARE(report.distinctValuesStatement(QStringLiteral("xtab")),
        QStringLiteral("SELECT DISTINCT(name) FROM xtab ORDER BY lower(name) desc"));

    // Roles: template columns end the report's own columns.
    crPositionSummary templated = crosstabExample();
    crColumn tail = tResultField(QStringLiteral("URL"), QStringLiteral("item_url"), QStringLiteral("x"));
    // The first column marked _Standard ends the report's own columns. Three stand before it, so
    // the value is at index 2 and the one spread across at 1. Marking the first column as well,
    // further down, leaves no own column and gives -1.
    tail._Standard = 1;
    tail._Hidden = 1;
    templated.crColumns.push_back(tail);
    report.use(templated);
    QCOMPARE(report.valueColumnIndex(), 2);
    QCOMPARE(report.crosstabPivotColumn(), 1);
    QCOMPARE(report.crosstabRestriction(),
        QStringLiteral("(rk_keyword0) IN (SELECT DISTINCT(keyword) FROM xtab) "));
    templated.crColumns[0]._Standard = 1;
    report.use(templated);
    QCOMPARE(report.valueColumnIndex(), -1);
}

void tst_vxRankingStandardReport::crosstabRestrictionForms()
{
    tStandardReport report;
    report.initialize();
    crPositionSummary two
        = layout({ tEngine(QStringLiteral("a")), tKeyword(QStringLiteral("b")),
                     tColumn(QStringLiteral("Ranking"), QStringLiteral("rankings"), QStringLiteral("r"),
                         QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("c")),
                     tRank(QStringLiteral("d"), QStringLiteral("MIN")) },
            1);
    report.use(two);
    // Two row columns are joined into one key with "~" between them. The third column is spread
    // across the table and the fourth is the value, so neither belongs to the key.
    QCOMPARE(report.crosstabRestriction(),
        QStringLiteral("(a || '~' || b) IN (SELECT DISTINCT(name || '~' || keyword) FROM xtab) "));
    currentProject.setDriver(QStringLiteral("QMYSQL3"));
    // MySQL does not allow SELECT aliases in WHERE, so the key repeats the column expressions. It
    // is looked up in xtab_keys, which has to be filled by the statement below before this
    // restriction runs.
    QCOMPARE(report.crosstabRestriction(),
        QStringLiteral(
            "CONCAT((se.name COLLATE utf8mb4_nopad_bin),'~',(rk.keyword COLLATE utf8mb4_nopad_bin)) IN (SELECT "
            "row_key FROM xtab_keys) "));
    // MySQL reads a temporary table once per statement: the keys come from a
    // copy, which holds each stored row key, indexed.
    QCOMPARE(report.rowKeysStatement(QStringLiteral("xtab")),
        QStringLiteral("CREATE TEMPORARY TABLE xtab_keys ( row_key LONGTEXT, INDEX (row_key(191)) ) DEFAULT "
                       "CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin AS SELECT DISTINCT name, keyword, "
                       "CONCAT(name,'~',keyword) AS row_key FROM xtab"));
    currentProject.setDriver(QStringLiteral("QPSQL7"));
    // PostgreSQL may read a temporary table more than once in a statement, so no copy of the keys
    // is made. An empty text tells the caller that there is nothing to run.
    QVERIFY(report.rowKeysStatement(QStringLiteral("xtab")).isEmpty());
    // PostgreSQL allows no alias in WHERE either, hence the full column names on the outer side.
    QCOMPARE(report.crosstabRestriction(),
        QStringLiteral(
            "(se.name || '~' || rk.keyword) IN (SELECT DISTINCT(name || '~' || keyword) FROM xtab) "));
    currentProject.setFileDriver();
    // A stored definition of two columns: nothing to restrict on.
    report.use(layout({ tKeyword(), tRank(QStringLiteral("r"), QStringLiteral("MIN")) }, 1));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ASSERT: .*size\\(\\)>=3.*")));
    // The failed assertion only prints a warning. The call goes on, finds no column before the
    // last two and returns a text with empty lists.
    QCOMPARE(report.crosstabRestriction(), QStringLiteral("() IN (SELECT DISTINCT() FROM xtab) "));
}

void tst_vxRankingStandardReport::crosstabColumnNames()
{
    // Engine name and ranking name are both "name": the table keeps them apart.
    tStandardReport report;
    report.initialize();
    report.use(
        layout({ tColumn(QStringLiteral("Ranking"), QStringLiteral("rankings"), QStringLiteral("r"),
                     QStringLiteral("name"), QStringLiteral("VARCHAR(255)"), QStringLiteral("r_name0")),
                   tEngine(QStringLiteral("se_name1")),
                   tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")) },
            1));
    // Only the clashing names get a suffix, which is the position of the column: name_0 and
    // name_1, while item_rank stays as it is.
    QCOMPARE(report.createTableStatement(QStringLiteral("xtab")),
        QStringLiteral(
            "CREATE TEMP TABLE xtab ( name_0 VARCHAR(255), name_1 VARCHAR(255), item_rank SMALLINT )"));
    // The suffixed name belongs to the temporary table alone. The outer side still uses the alias
    // from the SELECT list.
    QCOMPARE(
        report.crosstabRestriction(), QStringLiteral("(r_name0) IN (SELECT DISTINCT(name_0) FROM xtab) "));
    QCOMPARE(report.distinctValuesStatement(QStringLiteral("xtab")),
        QStringLiteral("SELECT DISTINCT(name_1) FROM xtab ORDER BY lower(name_1) asc"));
}

// Keyword x engine x title rows over the ranking dates: the zero rows read
// the result items once, as the distinct titles of each ranking, with the
// conditions on the items alone inside; a row column that aggregates needs
// every item row and reads the table whole.
void tst_vxRankingStandardReport::zeroRowsReadItemsOnce()
{
    tStandardReport report;
    report.initialize();
    crColumn date = tColumn(QStringLiteral("Date"), QStringLiteral("rankings"), QStringLiteral("r"),
        QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("r_started3"));
    // With no When pairs the column shows its Else, here the first ten characters of the date and
    // time: the day.
    date.crCaseFunction._ElseValue = QStringLiteral("substr(started, 1, 10)");
    crPositionSummary rc
        = layout({ tKeyword(QStringLiteral("rk_keyword0")), tEngine(QStringLiteral("se_name1")),
                     tResultField(QStringLiteral("Title"), QStringLiteral("item_title"),
                         QStringLiteral("ri_item_title2")),
                     date, tRank(QStringLiteral("ri_item_rank4"), QStringLiteral("MIN")) },
            1, 2);
    report.use(rc);
    const QString zero = report.zeroRowsStatement(QStringLiteral("xtab"));
    // DISTINCT reduces the items to one row per ranking and title before they are multiplied with
    // keywords and engines. SQLite does not reorder the tables of a CROSS JOIN, so the order
    // written is the order in which they are read.
    QVERIFY2(zero.contains(QStringLiteral(
                 "CROSS JOIN (SELECT DISTINCT ri.ranking_id, ri.item_title FROM result_items ri WHERE "
                 "ri.ranking_id=(SELECT MAX(ranking_id) FROM rankings) AND ri.item_host  IN  (SELECT "
                 "DISTINCT u.name FROM urls_link l, urls u WHERE l.url_id = u.url_id "
                 "AND l.category_id IN (1) ) AND ri.set_type IN (0) ) ri CROSS JOIN se ")),
        qPrintable(zero));
    // The condition on the items stands inside the sub-select only. A second one outside would
    // find no set_type column, because the sub-select returns just the ranking id and the title.
    QCOMPARE(zero.count(QStringLiteral("ri.set_type")), 1);
    QVERIFY(zero.contains(QStringLiteral("ri.ranking_id = r.ranking_id AND ")));

    rc.crColumns[2].crAggregate._FunctionName = QStringLiteral("MAX");
    report.use(rc);
    QVERIFY(report.zeroRowsStatement(QStringLiteral("xtab"))
                .contains(QStringLiteral("CROSS JOIN result_items ri ")));
}

void tst_vxRankingStandardReport::serverForms()
{
    tStandardReport report;
    report.initialize();
    report.latestRankingOnly();
    crColumn type = tResultField(QStringLiteral("Set"), QStringLiteral("set_type"),
        QStringLiteral("ri_set_type1"), QStringLiteral("TINYINT"));
    // One branch gives a text and the Else a number column. That mix decides which casts a server
    // with strict types needs.
    type.crCaseFunction
        = caseOf({ tWhenThen(QStringLiteral("0"), QStringLiteral("Natural")) }, QStringLiteral("set_type"));
    crColumn top = tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("SUM"));
    top.crCaseFunction = caseOf({ tWhenThen(QStringLiteral("1"), QStringLiteral("1")) }, QStringLiteral("0"),
        { tCondition(2, QStringLiteral("10"), QString(), 1) });
    top.crAggregate.crFilter.push_back(tCondition(2, QStringLiteral("0")));
    report.filtersRef().crEngines._CategorySort = 1;
    report.filtersRef().crEngines.crCategories.insert(1);
    report.use(layout({ tEngine(), type, top }, 0, 1));

    // The definition stays the same for all three servers. The statements follow the driver set at
    // the time of the call, so no new use() is needed.
    currentProject.setDriver(QStringLiteral("QPSQL7"));
    const QString pg = report.statement();
    // The Then and Else values are texts, and PostgreSQL has no SUM of texts, hence the outer cast
    // to NUMERIC. The condition is cast to an integer, so it is compared with a bare 1.
    QVERIFY2(pg.contains(QStringLiteral(
                 "SUM(CAST(CASE CAST( (ri.item_rank <= 10 ) AS INTEGER) WHEN 1 THEN '1' ELSE "
                 "'0' END AS NUMERIC)) AS ri_item_rank2")),
        qPrintable(pg));
    // All branches of a CASE must share one type in PostgreSQL. The Then is a text, so the number
    // column in the Else is cast to match it.
    QVERIFY2(
        pg.contains(QStringLiteral("ELSE CAST(ri.set_type AS TEXT) END AS ri_set_type1")), qPrintable(pg));
    // PostgreSQL knows no SELECT aliases in HAVING, so the whole aggregate is repeated there.
    // MySQL and SQLite, checked below, use the alias.
    QVERIFY2(pg.contains(QStringLiteral("HAVING  (SUM(CAST(CASE")), qPrintable(pg));
    // The order column is selected beside aggregates, and PostgreSQL demands that it be grouped.
    // The other two servers accept it without.
    QVERIFY2(
        pg.contains(QStringLiteral("GROUP BY se.name, ri.set_type, se_link.display_order ")), qPrintable(pg));
    QCOMPARE(report.countStatement(QStringLiteral("SELECT 1")),
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1) AS PassTwoCount"));
    // PostgreSQL has no TINYINT, so set_type becomes SMALLINT, and the VARCHAR becomes TEXT.
    QCOMPARE(report.createTableStatement(QStringLiteral("xtab")),
        QStringLiteral("CREATE TEMP TABLE xtab ( name TEXT, set_type SMALLINT, item_rank SMALLINT )"));
    QCOMPARE(report.dropTableStatement(QStringLiteral("xtab")),
        QStringLiteral("DROP TABLE IF EXISTS pg_temp.xtab"));

    currentProject.setDriver(QStringLiteral("QMYSQL3"));
    const QString my = report.statement();
    // A comparison in MySQL already yields 1 or 0, so the condition needs no cast, and SUM
    // converts the texts by itself.
    QVERIFY2(
        my.contains(QStringLiteral("SUM(CASE  (ri.item_rank <= 10 ) WHEN 1 THEN '1' ELSE '0' END) AS")),
        qPrintable(my));
    QVERIFY2(my.contains(QStringLiteral("HAVING  (ri_item_rank2 > '0' ) ")), qPrintable(my));
    // The connection's own table: never a project table of that name.
    QCOMPARE(report.dropTableStatement(QStringLiteral("xtab")),
        QStringLiteral("DROP TEMPORARY TABLE IF EXISTS xtab"));
    // Text compares as stored, whatever the collation the project's tables
    // or database were made with.
    QVERIFY2(
        my.contains(QStringLiteral("GROUP BY (se.name COLLATE utf8mb4_nopad_bin), ri.set_type ")), qPrintable(my));
    QCOMPARE(report.createTableStatement(QStringLiteral("xtab")),
        QStringLiteral("CREATE TEMPORARY TABLE xtab ( name LONGTEXT, set_type TINYINT, item_rank SMALLINT ) "
                       "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin"));

    currentProject.setFileDriver();
    const QString lite = report.statement();
    // The 0 is bare here and quoted on MySQL above: SQLite would compare the aggregate with '0' as
    // a number against a text, and the filter would not work by value.
    QVERIFY2(lite.contains(QStringLiteral("HAVING  (ri_item_rank2 > 0 ) ")), qPrintable(lite));
    QVERIFY2(lite.contains(QStringLiteral("GROUP BY se.name, ri.set_type HAVING")), qPrintable(lite));
    QCOMPARE(
        report.countStatement(QStringLiteral("SELECT 1")), QStringLiteral("SELECT COUNT(*) FROM (SELECT 1)"));
}

void tst_vxRankingStandardReport::estimateStatements()
{
    tStandardReport report;
    report.initialize();
    QCOMPARE(report.rankingCountStatement(),
        QStringLiteral(
            "SELECT COUNT(*) FROM rankings r WHERE r.ranking_id=(SELECT MAX(ranking_id) FROM rankings) "));
    // With _UseSelection at its default of 1 the keywords are those of the chosen rankings, found
    // through the join with rankings instead of through categories.
    QCOMPARE(report.keywordsStatement(),
        QStringLiteral(
            "SELECT DISTINCT rk.keyword FROM ranking_keywords rk, rankings r WHERE "
            "rk.ranking_id=r.ranking_id AND r.ranking_id=(SELECT MAX(ranking_id) FROM rankings) "));
    // The engine and keyword lists go in as sub-selects, so a change to either of those statements
    // shows up here too.
    QCOMPARE(report.resultItemCountStatement(),
        QStringLiteral(
            "SELECT COUNT(*) FROM result_items ri, rankings r, ranking_keywords rk WHERE "
            "ri.ranking_id=r.ranking_id AND ri.item_host  IN  (SELECT DISTINCT u.name FROM urls_link l, "
            "urls u WHERE l.url_id = u.url_id AND l.category_id IN (1) )  AND r.ranking_id=(SELECT "
            "MAX(ranking_id) FROM rankings) AND ri.engine_id IN (SELECT DISTINCT re.engine_id FROM "
            "ranking_engines re, rankings r WHERE re.ranking_id=r.ranking_id AND r.ranking_id=(SELECT "
            "MAX(ranking_id) FROM rankings) ) AND ri.ranking_keyword_id=rk.ranking_keyword_id AND "
            "rk.keyword IN (SELECT DISTINCT rk.keyword FROM ranking_keywords rk, rankings r WHERE "
            "rk.ranking_id=r.ranking_id AND r.ranking_id=(SELECT MAX(ranking_id) FROM rankings) ) "));
    crReportFilters &f = report.filtersRef();
    f.crRankings.crByList._Use = 3; // none chosen: no ranking condition
    f.crKeywords._UseSelection = 0;
    f.crKeywords.crCategories.insert(2);
    f.crEngines._UseSelection = 0;
    f.crEngines.crCategories.insert(1);
    QCOMPARE(report.rankingCountStatement(), QStringLiteral("SELECT COUNT(*) FROM rankings r "));
    // The categories now choose the keywords. Without a ranking condition there is nothing to ask
    // of the rankings table, so it is neither read nor joined.
    QCOMPARE(report.keywordsStatement(),
        QStringLiteral(
            "SELECT DISTINCT rk.keyword FROM ranking_keywords rk WHERE rk.ranking_keyword_id  IN  (select "
            "ranking_keyword_id from ranking_keywords where keyword in ( select distinct k.name from "
            "keywords_link l, keywords k where l.keyword_id = k.keyword_id and l.category_id IN (2) ) ) "
            " "));
    QCOMPARE(report.enginesStatement(),
        QStringLiteral("SELECT DISTINCT re.engine_id FROM ranking_engines re WHERE re.engine_id  IN  (select "
                       "se_link.engine_id from se_link where category_id IN (1) )  "));
    // Back to the latest ranking: category condition and ranking condition now stand side by side,
    // and the rankings table returns with its join.
    f.crRankings.crByList._Use = 0;
    QCOMPARE(report.enginesStatement(),
        QStringLiteral(
            "SELECT DISTINCT re.engine_id FROM ranking_engines re, rankings r WHERE re.engine_id  IN  "
            "(select se_link.engine_id from se_link where category_id IN (1) )  AND "
            "re.ranking_id=r.ranking_id AND r.ranking_id=(SELECT MAX(ranking_id) FROM rankings) "));
}

void tst_vxRankingStandardReport::treeShapes()
{
    tRowsReport report;
    // The three columns differ in nothing but their visibility later on. The builders receive
    // finished rows, so table and field name play no part in the result.
    const crColumn a = tColumn(QStringLiteral("A"), QStringLiteral("se"), QStringLiteral("se"),
        QStringLiteral("a"), QStringLiteral("VARCHAR(255)"), QStringLiteral("a"));
    crColumn b = a;
    crColumn c = a;
    report.use(layout({ a, b, c }));
    // Only consecutive equal keys share a group.
    QCOMPARE(report.tree(1,
                 tRowsReport::rows(
                     3, { { "a", "1", "x" }, { "a", "2", "y" }, { "b", "3", "z" }, { "a", "4", "w" } })),
        (QStringList { "[a]", "  1|x", "  2|y", "[b]", "  3|z", "[a]", "  4|w" }));
    // NULL keys open a group each; empty keys share one.
    QCOMPARE(
        report.tree(1,
            tRowsReport::rows(
                3, { { QString(), "1", "x" }, { QString(), "2", "y" }, { "", "3", "z" }, { "", "4", "w" } })),
        (QStringList { "[]", "  1|x", "[]", "  2|y", "[]", "  3|z", "  4|w" }));
    // A new group opens a new sub-group even when the second key repeats.
    QCOMPARE(
        report.tree(2, tRowsReport::rows(3, { { "a", "s", "1" }, { "a", "s", "2" }, { "b", "s", "3" } })),
        (QStringList { "[a]", "  [s]", "    1", "    2", "[b]", "  [s]", "    3" }));
    // A hidden column between visible ones is empty; the later ones keep their values.
    b._Hidden = 1;
    report.use(layout({ a, b, c }));
    // The rows have two columns and the definition three, because a hidden column is not selected.
    // The builder has to step over it without using up a value: "y" belongs to the third column
    // and not to the second.
    QCOMPARE(report.tree(0, tRowsReport::rows(2, { { "x", "y" } })), (QStringList { "x||y" }));
    // Grouped with one visible column: a row per run of equal values.
    c._Hidden = 1;
    report.use(layout({ a, b, c }));
    QCOMPARE(report.tree(1, tRowsReport::rows(1, { { "a" }, { "a" }, { "b" } })), (QStringList { "a", "b" }));
    // Sub-grouped with two visible columns: groups of rows per run of the second value.
    b._Hidden = 0;
    report.use(layout({ a, b, c }));
    // The repeated "s" collapses into a single line. Without a third visible column there is
    // nothing left to list below it.
    QCOMPARE(report.tree(2, tRowsReport::rows(2, { { "a", "s" }, { "a", "s" }, { "a", "t" } })),
        (QStringList { "[a]", "  s", "  t" }));
}

void tst_vxRankingStandardReport::flatSeriesCharts()
{
    tRowsReport report;
    const crColumn label = tColumn(QStringLiteral("Label"), QStringLiteral("se"), QStringLiteral("se"),
        QStringLiteral("name"), QStringLiteral("VARCHAR(255)"), QStringLiteral("l"));
    crColumn a = tRank(QStringLiteral("a"));
    a._Name = QStringLiteral("A");
    crColumn b = tRank(QStringLiteral("b"));
    b._Name = QStringLiteral("B");
    b._Format = 2;
    crPositionSummary bars = layout({ label, a, b }, 2);
    report.use(bars);
    report.chart(tRowsReport::rows(3, { { "x1", "1", "2" }, { "x2", "3", "4.5" } }));
    // A data set is a value column and a position is a label: A has 1 and 3, B has 2 and 4.5. Each
    // cell keeps the plain number, whatever the column's format.
    QCOMPARE(cells(report.chartData()), QStringLiteral("1 3/2 4.5"));
    QCOMPARE(report.chartParams().legendText(0), QStringLiteral("A"));
    QCOMPARE(report.chartParams().legendText(1), QStringLiteral("B"));
    QCOMPARE(report.chartParams().axisLabels(0), (QStringList { "x1", "x2" }));
    QCOMPARE(report.chartParams().headerFooterText(vxChartParams::Header0),
        QStringLiteral("<qt><nobr>Label</nobr></qt>"));
    QCOMPARE(report.chartParams().legendPosition(), int(vxChartParams::LegendTop));
    // Two rows with the same label share one position; the later values win.
    report.chart(tRowsReport::rows(3, { { "x", "1", "2" }, { "x", "5", "6" } }));
    // There are as many positions as rows, two, but both rows land on the first. The second
    // position stays without a value, which differs from a 0.
    QCOMPARE(cells(report.chartData()), QStringLiteral("5 -/6 -"));
    // A pie of one row: a slice per value column, the row's label on top.
    bars._ChartType = 3;
    report.use(bars);
    report.chart(tRowsReport::rows(3, { { "<only>", "7", "8" } }));
    // With a single row the value columns become the slices, so their names fill the legend. The
    // label moves to the heading, where its angle brackets are escaped because the text is rich
    // text.
    QCOMPARE(cells(report.chartData()), QStringLiteral("7 8"));
    QCOMPARE(report.chartParams().legendText(1), QStringLiteral("B"));
    QCOMPARE(report.chartParams().headerFooterText(vxChartParams::Header0),
        QStringLiteral("<qt><nobr>&lt;only&gt;</nobr></qt>"));
    // A pie of several rows: a slice per label.
    report.chart(tRowsReport::rows(3, { { "p", "1", "9" }, { "q", "2", "9" } }));
    // Only one value per slice fits, and it is taken from the last value column: 9 and 9, not 1
    // and 2.
    QCOMPARE(cells(report.chartData()), QStringLiteral("9 9"));
    QCOMPARE(report.chartParams().legendText(0), QStringLiteral("p"));
    QCOMPARE(report.chartParams().legendPosition(), int(vxChartParams::LegendRight));
    // A hidden second column: labels only, no data set.
    a._Hidden = 1;
    report.use(layout({ label, a, b }, 2));
    // The rows carry just the label and B, because the hidden A is not selected.
    report.chart(tRowsReport::rows(2, { { "x1", "2" } }));
    QCOMPARE(report.chartData().rows(), 0);
    QCOMPARE(report.chartParams().axisLabels(0), QStringList { "x1" });
}

void tst_vxRankingStandardReport::groupedSeriesCharts()
{
    tRowsReport report;
    crColumn x = tColumn(QStringLiteral("X"), QStringLiteral("se"), QStringLiteral("se"),
        QStringLiteral("name"), QStringLiteral("VARCHAR(255)"), QStringLiteral("x"));
    crColumn series = x;
    series._Name = QStringLiteral("Series");
    crPositionSummary grouped = layout({ x, series, tRank() }, 2);
    grouped._ChartStyle = 1;
    report.use(grouped);
    report.chart(tRowsReport::rows(3, { { "a", "s2", "5" }, { "b", "s1", "7" } }));
    QCOMPARE(report.chartParams().axisLabels(0), (QStringList { "a", "b" }));
    QCOMPARE(report.chartParams().legendText(0), QStringLiteral("s1"));
    QCOMPARE(report.chartParams().legendText(1), QStringLiteral("s2"));
    // Labels and series are both sorted, so s1 comes first although its row came second. A pair
    // without a row is 0: s1 has 0 at "a" and 7 at "b", s2 has 5 and 0.
    QCOMPARE(cells(report.chartData()), QStringLiteral("0 7/5 0"));
    QCOMPARE(report.chartParams().legendTitleText(), QStringLiteral("Series"));
    // Labels sort by character code: "B" before "b".
    report.chart(tRowsReport::rows(3, { { "b", "s", "1" }, { "B", "s", "2" } }));
    QCOMPARE(report.chartParams().axisLabels(0), (QStringList { "B", "b" }));
    // Texts with "~" keep their own cells.
    report.chart(tRowsReport::rows(3, { { "p~q", "r", "1" }, { "p", "q~r", "2" } }));
    // Joined with "~" both rows would have the same key "p~q~r" and share a cell. Kept apart, "p"
    // sorts before "p~q" and "q~r" before "r", so the 2 stands in the first cell and the 1 in the
    // last.
    QCOMPARE(cells(report.chartData()), QStringLiteral("2 0/0 1"));
}

void tst_vxRankingStandardReport::formatValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as stored") << "12345678.9" << 0 << "12345678.9";
    // Whole numbers keep all their digits under format 1 and get group separators.
    QTest::newRow("number") << "1234567" << 1 << "1,234,567";
    QTest::newRow("negative number") << "-3" << 1 << "-3";
    QTest::newRow("number with a point") << "2.5" << 1 << "2.5";
    // Under the number formats a text that is no number shows as "0". The date formats behave
    // differently and return such a text unchanged.
    QTest::newRow("not a number") << "abc" << 1 << "0";
    // Decimals keep six significant digits. 12345678.9 needs eight before the point, so it changes
    // to the exponent form.
    QTest::newRow("decimal") << "12345678.9" << 2 << "1.23457E+07";
    QTest::newRow("decimal, not a number") << "x" << 2 << "0";
    // The expected text is built with the same default locale that initTestCase() has set by then,
    // so it does not hang on the exact short date form of the Qt in use.
    QTest::newRow("date") << "2007-03-05" << 3 << QLocale().toString(QDate(2007, 3, 5), QLocale::ShortFormat);
    QTest::newRow("no date") << "March 5" << 3 << "March 5";
    QTest::newRow("time") << "13:45:00" << 4 << QLocale().toString(QTime(13, 45), QLocale::ShortFormat);
    QTest::newRow("date and time") << "2024-02-10T09:30:00" << 5
                                   << QLocale().toString(
                                          QDateTime(QDate(2024, 2, 10), QTime(9, 30)), QLocale::ShortFormat);
    QTest::newRow("date and time, blank")
        << "2024-02-10 09:30:00.000" << 5
        << QLocale().toString(QDateTime(QDate(2024, 2, 10), QTime(9, 30)), QLocale::ShortFormat);
    QTest::newRow("unknown code") << "x<y" << 9 << "x<y";
    // Decimals as averages come, and texts only the general parser reads.
    QTest::newRow("average") << "3.14159265358979" << 1 << "3.14159";
    QTest::newRow("negative average") << "-0.25" << 1 << "-0.25";
    // Six significant digits leave no room for the fraction: 123456.75 is rounded to 123457 and
    // then grouped.
    QTest::newRow("large average") << "123456.75" << 2 << "123,457";
    QTest::newRow("zero before the point") << "0.5" << 2 << "0.5";
    QTest::newRow("leading zeros") << "007.5" << 1 << "7.5";
    QTest::newRow("blanks around") << " 2.5 " << 1 << "2.5";
    // The exponent sign comes out in upper case, as the locale writes it, even when the stored
    // text has a small "e".
    QTest::newRow("exponent") << "1.5e-07" << 1 << "1.5E-07";
    QTest::newRow("exponent, no point") << "1e-07" << 2 << "1E-07";
    QTest::newRow("no digit after the point") << "5." << 2 << "5";
    QTest::newRow("no digit before the point") << ".5" << 2 << "0.5";
    // Digits and points alone do not make a number: the text has to parse as a whole, or the
    // result is "0".
    QTest::newRow("two points") << "1.2.3" << 1 << "0";
    QTest::newRow("sign inside") << "1.-5" << 2 << "0";
    QTest::newRow("minus alone with a point") << "-." << 1 << "0";
    // A real cell's text (as the rows give it) has no point where its
    // shortest form needs none: still a number under format 1.
    const auto realText = [](double real) { return QVariant(real).toString(); };
    QTest::newRow("real beyond 64 bits") << realText(1e20) << 1 << "1E+20";
    QTest::newRow("small real, no point") << realText(-5e-7) << 1 << "-5E-07";
    QTest::newRow("infinite real") << realText(std::numeric_limits<double>::infinity()) << 1 << "inf";
    QTest::newRow("negative infinite real")
        << realText(-std::numeric_limits<double>::infinity()) << 1 << "-inf";
    QTest::newRow("real that is no number")
        << realText(std::numeric_limits<double>::quiet_NaN()) << 1 << "nan";
    // Too large for a 64-bit integer, so it is handled as a real number with six significant
    // digits instead of falling to "0".
    QTest::newRow("whole number beyond 64 bits") << "123456789012345678901234" << 1 << "1.23457E+23";
    // The largest value of an unsigned 64-bit integer. It keeps all its digits, which a signed
    // integer or a double could not hold.
    QTest::newRow("largest unsigned whole") << "18446744073709551615" << 1 << "18,446,744,073,709,551,615";
    // Texts stay "0".
    QTest::newRow("text after digits") << "12abc" << 1 << "0";
    QTest::newRow("exponent without digits") << "e5" << 1 << "0";
    QTest::newRow("empty") << "" << 1 << "0";
}

void tst_vxRankingStandardReport::formatValue()
{
    QFETCH(QString, value);
    QFETCH(int, format);
    QFETCH(QString, expected);
    tStandardReport report;
    QCOMPARE(report.formatValue(value, format), expected);
}

void tst_vxRankingStandardReport::rowTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("small whole") << QVariant(qlonglong(7));
    // 1023 and 1024 lie on the two sides of a limit, for whole numbers here and for whole reals
    // below. The text must be the same kind on both sides.
    QTest::newRow("largest shared whole") << QVariant(qlonglong(1023));
    QTest::newRow("large whole") << QVariant(qlonglong(1024));
    QTest::newRow("negative whole") << QVariant(qlonglong(-1));
    QTest::newRow("whole real") << QVariant(3.0);
    QTest::newRow("zero real") << QVariant(0.0);
    // Compares equal to 0.0, so a test for equality alone cannot tell the two apart. What counts
    // is the text QVariant gives for it.
    QTest::newRow("negative zero real") << QVariant(-0.0);
    QTest::newRow("largest shared whole real") << QVariant(1023.0);
    QTest::newRow("large whole real") << QVariant(1024.0);
    QTest::newRow("huge whole real") << QVariant(1e20);
    QTest::newRow("negative whole real") << QVariant(-2.0);
    QTest::newRow("real") << QVariant(2.5);
    // The next double above 5. It must not be taken for the whole number 5 by rounding or by a
    // tolerant comparison.
    QTest::newRow("real near a whole") << QVariant(std::nextafter(5.0, 6.0));
    QTest::newRow("infinite real") << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("text") << QVariant(QStringLiteral("keyword 0001"));
    QTest::newRow("empty text") << QVariant(QString());
    // The bytes are the UTF-8 form of a "b" and an accented letter, so a byte-wise reading would
    // give a different text.
    QTest::newRow("blob") << QVariant(QByteArray("b\xc3\xa9"));
    QTest::newRow("null") << QVariant();
}

// A cell's text is the one QVariant gives, however it is made.
void tst_vxRankingStandardReport::rowTexts()
{
    QFETCH(QVariant, value);
    vxReportRows rows;
    // The value is the second of two columns, so that a mistake in finding a cell by row and
    // column would return the key.
    rows.columns = 2;
    rows.values = { QVariant(QStringLiteral("key")), value };
    QCOMPARE(rows.text(0, 1), value.toString());
    QCOMPARE(rows.text(0, 0), QStringLiteral("key"));
}

void tst_vxRankingStandardReport::displayFormat_data()
{
    // Each row gives a case and an aggregate for a column whose own format is 1. The format must
    // drop to 0 where the column shows texts, because formatValue() would turn "Top" into "0".
    QTest::addColumn<crCaseFunction>("function");
    QTest::addColumn<QString>("aggregate");
    QTest::addColumn<int>("format");
    const auto pair = [](const char *then) { return tWhenThen(QStringLiteral("1"), QLatin1String(then)); };
    QTest::newRow("no case") << crCaseFunction() << QString() << 1;
    QTest::newRow("text then") << caseOf({ pair("Top") }, QStringLiteral("item_rank")) << QString() << 0;
    // One text among the possible values is enough, even when the Then is a number.
    QTest::newRow("text else") << caseOf({ pair("1") }, QStringLiteral("Other")) << QString() << 0;
    QTest::newRow("number values") << caseOf({ pair("1") }, QStringLiteral("0")) << QString() << 1;
    QTest::newRow("else is the field")
        << caseOf({ pair("-2.5") }, QStringLiteral("item_rank")) << QString() << 1;
    // What an SQL expression returns cannot be told from its wording, so the column keeps its
    // format.
    QTest::newRow("SQL values") << caseOf({ pair("substr(x, 1, 2)") }, QStringLiteral("upper(y)"))
                                << QString() << 1;
    QTest::newRow("no pairs: the else is SQL") << caseOf({}, QStringLiteral("x")) << QString() << 1;
    // A count is a number whatever it counts, and the function name is recognized in lower case.
    // MIN in the next row returns one of the texts, so the format falls away there.
    QTest::newRow("counted texts") << caseOf({ pair("Top") }, QStringLiteral("Other")) << "count" << 1;
    QTest::newRow("least text") << caseOf({ pair("Top") }, QStringLiteral("Other")) << "MIN" << 0;
}

void tst_vxRankingStandardReport::displayFormat()
{
    QFETCH(crCaseFunction, function);
    QFETCH(QString, aggregate);
    QFETCH(int, format);
    crColumn column = tRank();
    column._Format = 1;
    column.crCaseFunction = function;
    column.crAggregate._FunctionName = aggregate;
    QCOMPARE(vxRankingStandardReport::displayFormat(column), format);
}

void tst_vxRankingStandardReport::columnsXml()
{
    // Older value rules "b" and "A", not yet converted.
    crPositionSummary stored = layout({ tKeyword() });
    // A reference into the stored definition, so the rules added below become part of the XML
    // text.
    crEmphasize &older = stored.crColumns[0].crEmphasize;
    older._Prepend = QStringLiteral("<b>");
    older._Append = QStringLiteral("</b>");
    older._ShowHost = 1;
    for (const char *value : { "b", "A" }) {
        crEmphasis rule;
        rule._Value = QLatin1String(value);
        rule._ReplaceWith = QStringLiteral("R") + QLatin1String(value);
        rule._RowColor = QStringLiteral("red");
        // The set is keyed by the rule's value. "b" goes in before "A", but the conversion below
        // delivers "A" first.
        older[QLatin1String(value)] = rule;
    }
    crEmphasis2 current;
    current._Value = QStringLiteral("> 3");
    stored.crColumns[0].crEmphasize2.push_back(current);

    tStandardReport report;
    report.initialize();
    // Reading the text also converts the older rules: they are appended after the rules of the
    // newer kind, and _EmphasizeImported records that this has been done.
    QVERIFY(report.setReportColumnsXml(stored.toString()));
    // Refers into the report's current definition. The next setReportColumnsXml() replaces that
    // definition, so the checks after it fetch the column again.
    const crColumn &column = report.columns().crColumns.at(0);
    QCOMPARE(report.columns().crColumns._EmphasizeImported, 1);
    QCOMPARE(column.crEmphasize2._Prepend, QStringLiteral("<b>"));
    QCOMPARE(column.crEmphasize2._ShowHost, 1);
    QCOMPARE(int(column.crEmphasize2.size()), 3);
    QCOMPARE(column.crEmphasize2.at(0)._Value, QStringLiteral("> 3"));
    QCOMPARE(column.crEmphasize2.at(1)._Value, QStringLiteral("A"));
    QCOMPARE(column.crEmphasize2.at(1)._ReplaceWith, QStringLiteral("RA"));
    // The row colour "red" of the older rule is not carried over; value and replacement are.
    QVERIFY(column.crEmphasize2.at(1)._RowColor.isNull());
    QCOMPARE(column.crEmphasize2.at(2)._Value, QStringLiteral("b"));
    QCOMPARE(int(column.crEmphasize.size()), 2); // the older set stays
    // Read back once more: converted already, nothing added.
    const QString again = report.reportColumnsXml();
    QVERIFY(report.setReportColumnsXml(again));
    // Still three rules. The flag was written to the XML too; without it each reading would append
    // "A" and "b" once more.
    QCOMPARE(int(report.columns().crColumns.at(0).crEmphasize2.size()), 3);
    // An empty text keeps the definition; a broken one is reported.
    QVERIFY(report.setReportColumnsXml(QString()));
    QCOMPARE(int(report.columns().crColumns.size()), 1);
    // Has to be announced before the call that prints it. QtTest also fails the test if the
    // message never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*crPositionSummary.*")));
    QVERIFY(!report.setReportColumnsXml(QStringLiteral("<crPositionSummary><crColumns>")));
}

QTEST_APPLESS_MAIN(tst_vxRankingStandardReport)
#include "tst_vxrankingstandardreport.moc"
