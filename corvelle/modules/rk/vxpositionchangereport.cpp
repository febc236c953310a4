#include "vxpositionchangereport.h"

vxPositionChangeReport::vxPositionChangeReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxPositionChangeReport::~vxPositionChangeReport() = default;

int vxPositionChangeReport::id() const
{
    return 12;
}

QString vxPositionChangeReport::name() const
{
    return tr("Position Change");
}

vxReportBuilder *vxPositionChangeReport::clone() const
{
    return new vxPositionChangeReport;
}

QString vxPositionChangeReport::subTitle() const
{
    return tr("By Keyword/Engine/Title");
}

QString vxPositionChangeReport::notesText() const
{
    return tr("<b>Position Change Reports</b><hr><p>Use the Position Change reports when you want to know "
              "how your rankings have changed over time. These reports can generate large data sets and "
              "usually take longer to run. Various grouping options are available.</p><p>Click on any of the "
              "reports listed below this group to see a sample and a brief description.</p>");
}

void vxPositionChangeReport::defineColumns()
{
    clearColumns();
    finishColumns();
}
