/*
 * Defines a stock report that lists result items by engine and keyword, limited to engines of type
 * 1. initialize() runs the standard initialisation and then defineColumns(), which clears the
 * columns before adding its own, so running it again does not double them.
 */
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
    // Carries over nothing from this report: the new one has the default id 0 and no parent that
    // would delete it.
    return new vxArticleSummaryReport;
}

QString vxArticleSummaryReport::subTitle() const
{
    return tr("By Engine/Keyword");
}

void vxArticleSummaryReport::defineColumns()
{
    clearColumns();
    _rc._NextAlias = 6;
    _rc._Style = 2;
    addColumn("Engine", "se", "se", "name", "VARCHAR(255)", "se_name0");
    setOlderEmphasis(addColumn("Keyword", "ranking_keywords", "rk", "keyword", "VARCHAR(255)", "rk_keyword1"),
        QStringLiteral("<b>"), QStringLiteral("</b>"));
    addColumn("Rank", "result_items", "ri", "item_rank", "SMALLINT", "ri_item_rank", 1, 1);
    setOlderEmphasis(addColumn("Released", "result_items", "ri", "item_date", "VARCHAR(96)", "ri_item_date2"),
        QStringLiteral("<nobr>"), QStringLiteral("</nobr>"));
    setOlderEmphasis(
        addColumn("Author", "result_items", "ri", "item_source", "VARCHAR(128)", "ri_item_source3"),
        QStringLiteral("<nobr>"), QStringLiteral("</nobr>"));
    // addColumn() gives back the column just added, so its settings can be changed in place.
    addColumn("File Name", "result_items", "ri", "item_url", "VARCHAR(255)", "ri_item_url4")
        .crEmphasize._ShowFileName
        = 1;
    addStandardColumns({ "Engine", "Keyword", "Rank", "Page", "Position", "Date", "Author", "URL", "Title",
        "Domain", "Listing Type", "Ranking ID", "Ranking Name", "Ranking Date", "Imported From" });
    finishColumns();
}

void vxArticleSummaryReport::initialize()
{
    // The qualified call goes straight to the standard report and passes over any initialize() of
    // vxStockReport, the direct base.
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
