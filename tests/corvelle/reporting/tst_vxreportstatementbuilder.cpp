// The standard report's statements built from a definition and a shape: the
// shapes a run uses over one cross-tab definition, and the definition left
// as it was. No database is touched.

#include <QtTest>

#include "treportcolumns.h"
#include "vxreportstatementbuilder.h"

Q_DECLARE_METATYPE(vxStatementShape)

namespace {

// Keyword rows, the ranking's day as the pivot (a case value), MIN of the
// rank in the cells; keywords sorted, engines sorted by category.
crPositionSummary dayCrosstab()
{
    crColumn day = tColumn(QStringLiteral("Date"), QStringLiteral("rankings"), QStringLiteral("r"),
        QStringLiteral("started"), QStringLiteral("DATETIME"), QStringLiteral("r_started1"));
    day.crCaseFunction._ElseValue = QStringLiteral("substr(started, 1, 10)");
    crPositionSummary rc;
    rc._Type = crPositionSummary::Crosstab;
    crColumn keyword = tKeyword(QStringLiteral("rk_keyword0"));
    keyword._Sort = 1;
    rc.crColumns.push_back(keyword);
    rc.crColumns.push_back(day);
    rc.crColumns.push_back(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")));
    return rc;
}

} // namespace

class tst_vxReportStatementBuilder : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
};

void tst_vxReportStatementBuilder::shapes_data()
{
    QTest::addColumn<vxStatementShape>("shape");
    QTest::addColumn<QString>("expected");

    const QString where = QStringLiteral(
        "WHERE ri.engine_id = se_link.engine_id AND se_link.category_id in (3) AND ri.engine_id = "
        "se.engine_id AND ri.ranking_keyword_id = "
        "rk.ranking_keyword_id AND ri.ranking_id = r.ranking_id AND ri.ranking_id=(SELECT MAX(ranking_id) "
        "FROM rankings) AND se.engine_type IN (0,3,5,99) ");
    // The plain statement selects the display order its ORDER BY may read
    // and groups by the stored day.
    QTest::newRow("plain") << vxStatementShape::plain()
                           << QStringLiteral(
                                  "SELECT rk.keyword AS rk_keyword0, CASE r.started WHEN '' THEN '' "
                                  "ELSE substr(started, 1, 10) END AS r_started1, MIN(ri.item_rank) "
                                  "AS ri_item_rank2, se_link.display_order  FROM result_items ri, se, "
                                  "ranking_keywords rk, rankings r, se_link  ")
            + where + QStringLiteral("GROUP BY rk.keyword, r.started ORDER BY lower(rk.keyword) asc ");
    // The work table has no room for the display order, and two rankings of
    // one day are one row.
    QTest::newRow("work table rows")
        << vxStatementShape::workTableRows()
        << QStringLiteral("INSERT INTO xtab SELECT rk.keyword AS rk_keyword0, CASE r.started WHEN '' THEN '' "
                          "ELSE substr(started, 1, 10) END AS r_started1, MIN(ri.item_rank) AS ri_item_rank2 "
                          "FROM result_items ri, se, ranking_keywords rk, rankings r, se_link  ")
            + where
            + QStringLiteral(
                "GROUP BY rk.keyword, CASE r.started WHEN '' THEN '' ELSE substr(started, 1, 10) "
                "END ORDER BY lower(rk.keyword) asc ");
    // The value column is the constant 0 under its work-table name; every
    // keyword and day of the rankings, restricted to the table's row keys.
    const QString zeroHead = QStringLiteral(
        "INSERT INTO xtab SELECT rk.keyword AS rk_keyword0, CASE r.started WHEN '' THEN '' ELSE "
        "substr(started, 1, 10) END AS r_started1, 0 AS item_rank FROM ");
    const QString zeroWhere = QStringLiteral(
        "WHERE rk.ranking_id=(SELECT MAX(ranking_id) FROM rankings) AND re.ranking_id=(SELECT "
        "MAX(ranking_id) FROM rankings) AND re.engine_id = se.engine_id AND r.ranking_id=(SELECT "
        "MAX(ranking_id) FROM rankings) AND re.ranking_id = r.ranking_id AND rk.ranking_id = r.ranking_id "
        "AND ");
    const QString zeroTail = QStringLiteral(
        "AND se.engine_type IN (0,3,5,99) GROUP BY rk.keyword, CASE r.started WHEN '' THEN '' ELSE "
        "substr(started, 1, 10) END ORDER BY lower(rk.keyword) asc ");
    QTest::newRow("zero rows") << vxStatementShape::zeroRowsOf(2, false)
                               << zeroHead
            + QStringLiteral("se, ranking_engines re, ranking_keywords rk, rankings r ") + zeroWhere
            + QStringLiteral("(rk_keyword0) IN (SELECT DISTINCT(keyword) FROM xtab) ") + zeroTail;
    // Only the days the table lacks: the rankings lead.
    QTest::newRow("zero rows of new days")
        << vxStatementShape::zeroRowsOf(2, true)
        << zeroHead + QStringLiteral("rankings r, se, ranking_engines re, ranking_keywords rk ") + zeroWhere
            + QStringLiteral(
                "((CASE r.started WHEN '' THEN '' ELSE substr(started, 1, 10) END) IS NULL AND NOT EXISTS "
                "(SELECT 1 FROM xtab WHERE started IS NULL) OR (CASE r.started WHEN '' THEN '' ELSE "
                "substr(started, 1, 10) END) NOT IN (SELECT started FROM xtab WHERE started IS NOT NULL)) ")
            + zeroTail;
}

void tst_vxReportStatementBuilder::shapes()
{
    QFETCH(vxStatementShape, shape);
    QFETCH(QString, expected);
    tStandardReport report;
    report.initialize();
    report.latestRankingOnly();
    report.filtersRef().crEngines._CategorySort = 1;
    report.filtersRef().crEngines.crCategories.insert(3);
    report.use(dayCrosstab());

    const vxReportStatementBuilder builder(report, shape);
    const QString text = shape.zeroRows || !shape.displayOrders
        ? builder.insertStatement(QStringLiteral("xtab"))
        : builder.statement();
    QCOMPARE(text, expected);
    // The definition is read, never changed to build a statement.
    QCOMPARE(report.columns(), dayCrosstab());
    QCOMPARE(builder.workColumnName(2), QStringLiteral("item_rank"));
}

QTEST_APPLESS_MAIN(tst_vxReportStatementBuilder)
#include "tst_vxreportstatementbuilder.moc"
