/*
 * Defines a stock report that lists engines rather than rankings, so defineColumns() clears the
 * filter categories before it adds three visible columns and a set of hidden standard ones. The
 * base class calls it during initialisation, and finishColumns() then stores the result as the
 * report's defaults.
 */
#include "vxsearchenginesummaryreport.h"

vxSearchEngineSummaryReport::vxSearchEngineSummaryReport(
    int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxSearchEngineSummaryReport::~vxSearchEngineSummaryReport() = default;

int vxSearchEngineSummaryReport::id() const
{
    return 10;
}

QString vxSearchEngineSummaryReport::name() const
{
    return tr("Search Engine Summary");
}

vxReportBuilder *vxSearchEngineSummaryReport::clone() const
{
    // The copy starts from the constructor's defaults; this report's custom id, parent and object
    // name are not passed on.
    return new vxSearchEngineSummaryReport;
}

QString vxSearchEngineSummaryReport::subTitle() const
{
    return tr("By Engine");
}

QString vxSearchEngineSummaryReport::notesText() const
{
    return tr("<b>Search Engine Summary Reports</b><hr><p>Use the Search Engine Summary reports when you "
              "want to know what search engines are included in your Engine Packs.</p><p>Click on any of the "
              "reports listed below this group to see a sample and a brief description.</p>");
}

void vxSearchEngineSummaryReport::defineColumns()
{
    clearColumns();
    // Lies just past the suffixes 0 to 2 that end the aliases of the three columns below.
    _rc._NextAlias = 3;
    // Every engine of the project: no ranking, domain, keyword, engine or
    // result type restricts the list.
    _filters.crRankings.crByList._Use = 3;
    _filters.crDomains.crCategories.clear();
    _filters.crKeywords.crCategories.clear();
    _filters.crEngines.crCategories.clear();
    _filters.crResultSet.crCategories.clear();
    _rc._Style = 1;
    setLocaleCase(addColumn("Engine Locale", "se", "se", "locale", "VARCHAR(5)", "se_locale0"));
    addColumn("ID", "se", "se", "engine_id", "INTEGER", "se_engine_id1");
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name2", 0, 1);
    addStandardColumns({ "Engine ID", "Engine", "Short Name", "Type", "Search Options", "Engine Locale",
        "Home URL", "Add URL", "Developer Notes" });
    // Passing true also stores the filters cleared above as defaults, not only the columns.
    finishColumns(true);
}
