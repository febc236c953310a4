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
    finishColumns();
}
