/*
 * Sets up a report of the total number of results each engine states per keyword. The total is
 * stored as text among other page items, which shapes the code: defineColumns filters for the one
 * item that holds it, and orderDirection makes the text sort by size.
 */
#include "vxkeywordcompetitionreport.h"

vxKeywordCompetitionReport::vxKeywordCompetitionReport(
    int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxKeywordCompetitionReport::~vxKeywordCompetitionReport() = default;

int vxKeywordCompetitionReport::id() const
{
    return 8;
}

QString vxKeywordCompetitionReport::name() const
{
    return tr("Keyword Competition");
}

vxReportBuilder *vxKeywordCompetitionReport::clone() const
{
    return new vxKeywordCompetitionReport;
}

QString vxKeywordCompetitionReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxKeywordCompetitionReport::notesText() const
{
    return tr("<b>Keyword Competition Reports</b><hr><p>Use the Keyword Competition reports when you want to "
              "know the total number of results the search engines have for your keywords. Various grouping "
              "options are available.</p><p>Click on any of the reports listed below this group to see a "
              "sample and a brief description.</p>");
}

void vxKeywordCompetitionReport::defineColumns()
{
    clearColumns();
    _rc._NextAlias = 5;
    _rc._Style = 1;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    addColumn("Total Natural", "page_items", "pi", "item_text", "TEXT", "pi_item_text2", 1, 2);
    // The alias numbers do not follow the order of the columns: this one ends in 1 but is added
    // after the one ending in 2.
    addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1", 0, 1);
    // Only the engine's total of natural results (page attribute 0).
    crColumn &pageItem = addColumn("Page Item", "page_items", "pi", "item_name", "TINYINT", "pi_item_name3");
    // The column is there to carry the filter, so it is kept out of view.
    pageItem._Hidden = 1;
    crCondition total;
    total._Type = 0;
    total._EqualTo = QStringLiteral("0");
    pageItem.crField.crFilter.push_back(total);
    addStandardColumns({ "Page Item", "Total Natural", "Engine", "Keyword", "Ranking ID", "Ranking Name",
        "Ranking Date", "Listing Type" });
    finishColumns();
}

QString vxKeywordCompetitionReport::orderDirection(const QString &expression, const crColumn &column) const
{
    // Tests the database field, not the column title; columns on other fields keep the base
    // class's order.
    if (column.crField._Name != QLatin1String("item_text"))
        return vxStockReport::orderDirection(expression, column);
    // Plain text order puts "950" above "1200". Comparing the length first, 4 against 3, puts 1200
    // on top in descending order; the text itself then decides between equal lengths. This matches
    // numeric order for plain digits without leading zeros. Any _Sort other than 2 sorts
    // ascending.
    return (column._Sort == 2 ? QStringLiteral("LENGTH(item_text) desc, %1 desc")
                              : QStringLiteral("LENGTH(item_text) asc, %1 asc"))
        .arg(expression);
}
