/*
 * Sets up a flat list of result items with engine, keyword, rank, page, position and URL. Apart
 * from fixed texts and the id, the work is in defineColumns, which clears the old set, adds the
 * six columns in alias order, names the standard columns and then finishes the set.
 */
#include "vxpositionsummaryreport.h"

vxPositionSummaryReport::vxPositionSummaryReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxPositionSummaryReport::~vxPositionSummaryReport() = default;

int vxPositionSummaryReport::id() const
{
    return 1;
}

QString vxPositionSummaryReport::name() const
{
    return tr("Position Summary");
}

vxReportBuilder *vxPositionSummaryReport::clone() const
{
    // A fresh report with default arguments and no parent, so the caller owns it.
    return new vxPositionSummaryReport;
}

QString vxPositionSummaryReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxPositionSummaryReport::notesText() const
{
    return tr(
        "<b>Position Summary Reports</b><hr><p>Use the Position Summary reports when you want to know the "
        "rankings for individual pages on your web site. Various grouping options are available.</p><p>Click "
        "on any of the reports listed below this group to see a sample and a brief description.</p>");
}

void vxPositionSummaryReport::defineColumns()
{
    clearColumns();
    // The aliases below use 0 to 5, so numbering goes on beyond all of them.
    _rc._NextAlias = 7;
    _rc._Style = 2;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    setOlderEmphasis(addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1"),
        QStringLiteral("<b>"), QStringLiteral("</b>"));
    addColumn("Rank", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank2", 1, 1);
    addColumn("Page", "result_items", "ri", "item_page", "TINYINT", "ri_item_page3", 1);
    addColumn("Position", "result_items", "ri", "item_position", "SMALLINT", "ri_item_position4", 1);
    addColumn("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url5");
    // Names the six columns added above and nine more, such as Title and Domain.
    addStandardColumns(
        { "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain", "Result Set",
            "Listing Type", "Description", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    finishColumns();
}
