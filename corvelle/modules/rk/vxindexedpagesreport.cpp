/*
 * Sets up a report that counts how often each URL was found per engine and keyword. defineColumns
 * holds all that is specific to the query; the other methods return fixed values or a fresh
 * instance.
 */
#include "vxindexedpagesreport.h"

vxIndexedPagesReport::vxIndexedPagesReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxIndexedPagesReport::~vxIndexedPagesReport() = default;

int vxIndexedPagesReport::id() const
{
    return 6;
}

QString vxIndexedPagesReport::name() const
{
    return tr("Indexed Pages");
}

vxReportBuilder *vxIndexedPagesReport::clone() const
{
    // Built from the default arguments: no parent, so the caller must own it, and custom report id
    // 0 whatever this object's id is.
    return new vxIndexedPagesReport;
}

QString vxIndexedPagesReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxIndexedPagesReport::notesText() const
{
    return tr("<b>Indexed Pages Reports</b><hr><p>Use the Indexed Pages reports when you want to know what "
              "pages are ranking on your web site. Various grouping options are available.</p><p>Click on "
              "any of the reports listed below this group to see a sample and a brief description.</p>");
}

void vxIndexedPagesReport::defineColumns()
{
    clearColumns();
    _rc._NextAlias = 5;
    _rc._Style = 2;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    setOlderEmphasis(addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1"),
        QStringLiteral("<b>"), QStringLiteral("</b>"));
    // item_url is counted here and also stands as itself in the URL column, which splits the
    // count. A URL with four items for one engine and keyword gets 4; under another keyword it
    // starts a count of its own.
    addColumn("Tally", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url2", 0, 2)
        .crAggregate._FunctionName
        = QStringLiteral("COUNT");
    addColumn("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url3");
    addStandardColumns({ "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain",
        "Result Set", "Engine Type", "Engine Set", "Listing Type", "Ranking ID", "Ranking Name",
        "Ranking Date", "Imported From" });
    finishColumns();
}
