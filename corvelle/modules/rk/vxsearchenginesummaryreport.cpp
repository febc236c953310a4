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
    finishColumns();
}
