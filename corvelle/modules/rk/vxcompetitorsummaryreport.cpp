#include "vxcompetitorsummaryreport.h"

vxCompetitorSummaryReport::vxCompetitorSummaryReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxCompetitorSummaryReport::~vxCompetitorSummaryReport() = default;

int vxCompetitorSummaryReport::id() const
{
    return 7;
}

QString vxCompetitorSummaryReport::name() const
{
    return tr("Competitor Summary");
}

vxReportBuilder *vxCompetitorSummaryReport::clone() const
{
    return new vxCompetitorSummaryReport;
}

QString vxCompetitorSummaryReport::subTitle() const
{
    return tr("By Keyword/Pages Indexed");
}

QString vxCompetitorSummaryReport::notesText() const
{
    return tr("<b>Competitor Summary Reports</b><hr><p>Use the Competitor Summary reports when you need help "
              "figuring out who your potential competitors might be. Various grouping options are "
              "available.</p><p>Click on any of the reports listed below this group to see a sample and a "
              "brief description.</p>");
}

void vxCompetitorSummaryReport::defineColumns()
{
    clearColumns();
    finishColumns();
}
