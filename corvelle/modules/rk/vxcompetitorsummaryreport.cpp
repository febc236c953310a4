/*
 * Sets up a report that lists, for each keyword, the hosts outside the chosen domain categories
 * with their result count and best rank. What sets it apart lies in defineColumns, which works in
 * a fixed order: clear, settings, the report's own columns, the standard ones, finishColumns.
 */
#include "vxcompetitorsummaryreport.h"

vxCompetitorSummaryReport::vxCompetitorSummaryReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxCompetitorSummaryReport::~vxCompetitorSummaryReport() = default;

int vxCompetitorSummaryReport::id() const
{
    return 7;
}

QString vxCompetitorSummaryReport::name() const
{
    return tr("Competitor Summary");
}

vxReportBuilder *vxCompetitorSummaryReport::clone() const
{
    // The copy has no parent and custom report id 0, not this object's id, so whoever asks for it
    // must own it.
    return new vxCompetitorSummaryReport;
}

QString vxCompetitorSummaryReport::subTitle() const
{
    return tr("By Keyword/Pages Indexed");
}

QString vxCompetitorSummaryReport::notesText() const
{
    return tr("<b>Competitor Summary Reports</b><hr><p>Use the Competitor Summary reports when you need help "
              "figuring out who your potential competitors might be. Various grouping options are "
              "available.</p><p>Click on any of the reports listed below this group to see a sample and a "
              "brief description.</p>");
}

void vxCompetitorSummaryReport::defineColumns()
{
    clearColumns();
    // The aliases written out below end in 0 to 3, so 4 lies above them.
    _rc._NextAlias = 4;
    // The domains outside the chosen categories: the competitors.
    _filters.crDomains._NotIn = 1;
    _rc._Style = 1;
    addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword0");
    // item_host serves twice: counted here, and as itself in the Domain column. A host with ranks
    // 4, 9 and 15 for one keyword gets a count of 3 and a best rank of 4.
    addColumn("Pages Indexed", "result_items", "ri", "item_host", "VARCHAR(255)", "ri_item_host1", 0, 2)
        .crAggregate._FunctionName
        = QStringLiteral("COUNT");
    // The best rank is the smallest one.
    addColumn("Best Rank", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank2", 1, 1)
        .crAggregate._FunctionName
        = QStringLiteral("MIN");
    addColumn("Domain", "result_items", "ri", "item_host", "VARCHAR(255)", "ri_item_host3");
    addStandardColumns({ "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain",
        "Result Set", "Listing Type", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    finishColumns();
}
