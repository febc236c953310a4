/*
 * Defines a stock report that condenses result items into a best rank, a count and an average rank
 * for a keyword and URL. Three columns carry an aggregate function, while the keyword and the last
 * URL column carry none. Ranks 3, 8 and 4 give a best position of 3, a tally of 3 and an average
 * of 5.
 */
#include "vxbestpositionsreport.h"

vxBestPositionsReport::vxBestPositionsReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxBestPositionsReport::~vxBestPositionsReport() = default;

int vxBestPositionsReport::id() const
{
    return 2;
}

QString vxBestPositionsReport::name() const
{
    return tr("Best Positions");
}

vxReportBuilder *vxBestPositionsReport::clone() const
{
    // The new report has the default id 0 and no parent; nothing is copied from this one.
    return new vxBestPositionsReport;
}

QString vxBestPositionsReport::subTitle() const
{
    return tr("By Keyword");
}

QString vxBestPositionsReport::notesText() const
{
    return tr("<b>Best Positions Reports</b><hr><p>Use the Best Positions reports when you want to know what "
              "your best rankings are for your web site. Various grouping options are available.</p><p>Click "
              "on any of the reports listed below this group to see a sample and a brief description.</p>");
}

void vxBestPositionsReport::defineColumns()
{
    clearColumns();
    _rc._NextAlias = 6;
    _rc._Style = 1;
    addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword0");
    // The best rank is the smallest one.
    addColumn("Best Position", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank1", 1, 1)
        .crAggregate._FunctionName
        = QStringLiteral("MIN");
    addColumn("Tally", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url2")
        .crAggregate._FunctionName
        = QStringLiteral("COUNT");
    // item_rank and item_url are each used twice, so every use needs an alias of its own:
    // ri_item_rank1 is the minimum, ri_item_rank3 the average.
    addColumn("Avg. Position", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank3", 1)
        .crAggregate._FunctionName
        = QStringLiteral("AVG");
    addColumn("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url4");
    addStandardColumns({ "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain",
        "Result Set", "Listing Type", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    finishColumns();
}
