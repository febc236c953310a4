#include "vxreportdesignerhook.h"

#include "crcustomreport.h"
#include "vxcustomreporttabs.h"
#include "vxmainwidget.h"
#include "vxrankingreport.h"
#include "vxrankingstandardreport.h"
#include "vxreportbuilder.h"

namespace {

vxCustomReportTabs::Pages pagesOf(const vxReportBuilder *report)
{
    if (dynamic_cast<const vxRankingStandardReport *>(report))
        return vxCustomReportTabs::StandardRankingPages;
    if (dynamic_cast<const vxRankingReport *>(report))
        return vxCustomReportTabs::RankingPages;
    return vxCustomReportTabs::ReportPage;
}

// The report's three documents as the dialog's pages take them; a part the
// report does not have stays at its defaults.
crCustomReport documentOf(const vxReportBuilder *report)
{
    crCustomReport document;
    document._StandardReportID = report->id();
    document._GroupID = report->kind();
    document.crReportSettings = report->settings();
    const QString filters = report->reportFiltersXml();
    if (!filters.isEmpty())
        document.crReportFilters.fromString(filters);
    const QString columns = report->reportColumnsXml();
    if (!columns.isEmpty())
        document.crPositionSummary.fromString(columns);
    return document;
}

// What Restore Defaults brings back on an edit: the report's defaults, which
// are the stock report it derives from (the definition an imported report
// came with), or the built-in defaults of a report made from nothing.
crCustomReport defaultsOf(const vxReportBuilder *report)
{
    crCustomReport defaults;
    defaults.crReportSettings = report->defaultSettings();
    if (const auto *ranking = dynamic_cast<const vxRankingReport *>(report))
        defaults.crReportFilters = ranking->defaultFilters();
    if (const auto *standard = dynamic_cast<const vxRankingStandardReport *>(report))
        defaults.crPositionSummary = standard->defaultColumns();
    return defaults;
}

// The pages read back into the report: the settings whole, and the filters
// and columns of a report that has them.
void writeBack(const crCustomReport &document, vxReportBuilder *target, vxCustomReportTabs::Pages pages)
{
    target->setSettings(document.crReportSettings);
    if (pages != vxCustomReportTabs::ReportPage)
        target->setReportFiltersXml(document.crReportFilters.toString());
    if (pages == vxCustomReportTabs::StandardRankingPages)
        target->setReportColumnsXml(document.crPositionSummary.toString());
}

bool runDesigner(vxReportBuilder *source, vxReportBuilder *target, const QString &objectName, const QString &caption)
{
    const vxCustomReportTabs::Pages pages = pagesOf(source);
    const crCustomReport shown = documentOf(source);
    crCustomReport result;
    bool accepted = false;
    if (objectName == QLatin1String("add_custom_report")) {
        // A copy restores the report it is copied from.
        accepted = vxCustomReportTabs::copyCustomReport(mainWidget(), shown, shown, result, pages, caption);
    } else {
        result = shown;
        accepted = vxCustomReportTabs::editCustomReport(mainWidget(), result, defaultsOf(source), pages, caption);
    }
    if (accepted)
        writeBack(result, target, pages);
    return accepted;
}

} // namespace

void installReportDesigner()
{
    vxReportBuilder::setCustomReportDialog(runDesigner);
}
