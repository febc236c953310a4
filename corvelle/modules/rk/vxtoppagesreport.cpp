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
    finishColumns();
}
