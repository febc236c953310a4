#include "vxtoppositionsreport.h"

vxTopPositionsReport::vxTopPositionsReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxTopPositionsReport::~vxTopPositionsReport() = default;

int vxTopPositionsReport::id() const
{
    return 4;
}

QString vxTopPositionsReport::name() const
{
    return tr("Top Positions");
}

vxReportBuilder *vxTopPositionsReport::clone() const
{
    return new vxTopPositionsReport;
}

QString vxTopPositionsReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

QString vxTopPositionsReport::notesText() const
{
    return tr("<b>Top Positions Reports</b><hr><p>Use the Top Positions reports when you want to know what "
              "your rankings are broken out by Top 10, 20, and 30 positions in the search engine results. "
              "Various grouping options are available.</p><p>Click on any of the reports listed below this "
              "group to see a sample and a brief description.</p>");
}

void vxTopPositionsReport::defineColumns()
{
    clearColumns();
    finishColumns();
}
