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
    finishColumns();
}
