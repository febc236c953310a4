#include "vxarticlesummaryreport.h"

vxArticleSummaryReport::vxArticleSummaryReport(int customReportId, QObject *parent, const QString &name)
    : vxStockReport(customReportId, parent, name)
{ }

vxArticleSummaryReport::~vxArticleSummaryReport() = default;

int vxArticleSummaryReport::id() const
{
    return 100;
}

QString vxArticleSummaryReport::name() const
{
    return tr("Article Summary");
}

vxReportBuilder *vxArticleSummaryReport::clone() const
{
    return new vxArticleSummaryReport;
}

QString vxArticleSummaryReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

void vxArticleSummaryReport::defineColumns()
{
    clearColumns();
    finishColumns();
}

void vxArticleSummaryReport::initialize()
{
    vxRankingStandardReport::initialize();
    defineColumns();
}

int vxArticleSummaryReport::kind() const
{
    return 2;
}

QString vxArticleSummaryReport::engineTypeCondition() const
{
    return QStringLiteral("se.engine_type=1 ");
}
