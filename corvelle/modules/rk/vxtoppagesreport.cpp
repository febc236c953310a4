/*
 * Defines a stock report that counts, by engine and keyword, how many result items fall on each of
 * the first three result pages. The small overrides supply its id, titles and notes, while
 * defineColumns rebuilds the column set from scratch through the base class helpers.
 */
#include "vxtoppagesreport.h"

vxTopPagesReport::vxTopPagesReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxTopPagesReport::~vxTopPagesReport() = default;

int vxTopPagesReport::id() const
{
    return 5;
}

QString vxTopPagesReport::name() const
{
    return tr("Top Pages");
}

vxReportBuilder *vxTopPagesReport::clone() const
{
    // The new object is built with the constructor's defaults, so this report's custom id and
    // parent are not carried over.
    return new vxTopPagesReport;
}

QString vxTopPagesReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxTopPagesReport::notesText() const
{
    return tr("<b>Top Pages Reports</b><hr><p>Use the Top Pages reports when you want to know what your "
              "rankings are broken out by the Top 1, 2, and 3 pages in the search engine results. Various "
              "grouping options are available.</p><p>Click on any of the reports listed below this group to "
              "see a sample and a brief description.</p>");
}

void vxTopPagesReport::defineColumns()
{
    clearColumns();
    // The aliases written out below end in 0 to 5, so 7 lies beyond them.
    _rc._NextAlias = 7;
    _rc._Style = 2;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    setOlderEmphasis(addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1"),
        QStringLiteral("<b>"), QStringLiteral("</b>"));
    // Each counts the group's result items on its result page.
    const struct
    {
        const char *heading;
        const char *fieldAlias;
        const char *page;
    } pages[] = {
        { "1st Page", "ri_item_page2", "1" },
        { "2nd Page", "ri_item_page3", "2" },
        { "3rd Page", "ri_item_page4", "3" },
    };
    for (const auto &page : pages) {
        crColumn &column
            = addColumn(page.heading, "result_items", "ri", "item_page", "TINYINT", page.fieldAlias, 1, 2);
        // Each item yields 1 when its page matches and 0 otherwise, and the sum is the count.
        // Items on pages 1, 1, 2 and 4 give 2, 1 and 0; the one on page 4 is counted in none of
        // the three columns.
        column.crAggregate._FunctionName = QStringLiteral("SUM");
        column.crCaseFunction._ElseValue = QStringLiteral("0");
        addWhenThen(column, QLatin1String(page.page), QStringLiteral("1"));
    }
    addColumn("URL", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url5");
    addStandardColumns({ "Engine", "Keyword", "Rank", "Page", "Position", "URL", "Title", "Domain",
        "Result Set", "Listing Type", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    finishColumns();
}
