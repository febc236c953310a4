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
    finishColumns();
}
