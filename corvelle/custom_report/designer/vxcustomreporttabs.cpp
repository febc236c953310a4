/*
 * Builds the pages of a Custom Report dialog from a report, runs the dialog and reads the pages
 * back. Editing and copying both go through runDialog, which calls createTabs, waits for the user
 * and calls saveTabs only after OK. The two differ in what they pass: which report fills the
 * pages, which one supplies the defaults, and which one receives the result. The page widgets hold
 * the user's input while the dialog is open, so they have to be read before the dialog is
 * destroyed.
 */
#include "vxcustomreporttabs.h"

#include <QCoreApplication>
#include <QTabWidget>

#include "vxcustomreportdialog.h"
#include "vxdesignerlook.h"
#include "vxreporttab.h"
#include "vxreporttabdomain.h"
#include "vxreporttabengine.h"
#include "vxreporttabkeyword.h"
#include "vxreporttabpositionsummary.h"
#include "vxreporttabranking.h"
#include "vxreporttabresultset.h"

namespace {

// Looks the text up when called, in the context "vxReportBuilder"; without an installed
// translation the source text itself comes back.
QString text(const char *source)
{
    return QCoreApplication::translate("vxReportBuilder", source);
}

// The tab label is a copy of the window title at this moment, so a page must have its title before
// it gets here; a later title change does not reach the tab.
void addPage(QTabWidget *tabs, QWidget *page)
{
    tabs->addTab(page, page->windowTitle());
}

// pagesFrom fills the pages while report receives them, because a copy shows a name that differs
// from the one in the report it starts from. Returns false, with report untouched, for any result
// other than Accepted.
bool runDialog(QWidget *parent, const QString &name, const QString &caption, crCustomReport &report,
    const crCustomReport &pagesFrom, const crCustomReport &defaults, vxCustomReportTabs::Pages pages)
{
    vxCustomReportDialog dialog(parent, name, true, designerDialogFlags());
    dialog.setWindowTitle(caption);
    vxCustomReportTabs::createTabs(dialog.tabs, pagesFrom, defaults, pages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The pages are children of the dialog, which is destroyed on return, so this is the last
    // point at which they can be read.
    vxCustomReportTabs::saveTabs(dialog.tabs, report);
    return true;
}

} // namespace

// Pages are added in stages, and each kind stops where its set is complete: ReportPage gives 1
// tab, RankingPages 6 and StandardRankingPages 7. A page is given its settings before it is added.
// Nothing clears tabs first, so a second call on the same widget would append a second set.
void vxCustomReportTabs::createTabs(
    QTabWidget *tabs, const crCustomReport &current, const crCustomReport &defaults, Pages pages)
{
    Q_ASSERT(tabs);
    if (!tabs)
        return;
    auto *report = new vxReportTab(tabs, QStringLiteral("report_tab"));
    report->setCustomSettings(current.crReportSettings, defaults.crReportSettings);
    addPage(tabs, report);
    if (pages == ReportPage)
        return;

    // References into current and defaults, not copies; both reports must stay alive until the
    // function returns.
    const crReportFilters &filters = current.crReportFilters;
    const crReportFilters &defaultFilters = defaults.crReportFilters;
    auto *rankings = new vxReportTabRanking(tabs, QStringLiteral("ranking_tab"));
    rankings->setCustomRankings(filters.crRankings, defaultFilters.crRankings);
    addPage(tabs, rankings);
    auto *domains = new vxReportTabDomain(tabs, QStringLiteral("domain_tab"));
    domains->setCustomDomains(filters.crDomains, defaultFilters.crDomains);
    addPage(tabs, domains);
    auto *keywords = new vxReportTabKeyword(tabs, QStringLiteral("keyword_tab"));
    keywords->setCustomKeywords(filters.crKeywords, defaultFilters.crKeywords);
    addPage(tabs, keywords);
    auto *engines = new vxReportTabEngine(tabs, QStringLiteral("engine_tab"));
    engines->setCustomEngines(filters.crEngines, defaultFilters.crEngines);
    addPage(tabs, engines);
    auto *resultSets = new vxReportTabResultSet(tabs, QStringLiteral("result_set_tab"));
    resultSets->setCustomResultSet(filters.crResultSet, defaultFilters.crResultSet);
    addPage(tabs, resultSets);
    if (pages == RankingPages)
        return;

    auto *columns = new vxReportTabPositionSummary(tabs, QStringLiteral("ranking_standard_tab"));
    columns->setCustomColumns(current.crPositionSummary, defaults.crPositionSummary);
    addPage(tabs, columns);
}

// Recognises each page by its class rather than by its index or object name, so the order of the
// tabs and absent pages do not matter. The first matching cast wins, and a page of an unlisted
// class is passed over. With two pages of one class, the later tab would overwrite the earlier. A
// new kind of page needs a branch here as well as in createTabs. tabs must not be null.
void vxCustomReportTabs::saveTabs(QTabWidget *tabs, crCustomReport &report)
{
    crReportFilters &filters = report.crReportFilters;
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        if (auto *settings = qobject_cast<vxReportTab *>(page))
            report.crReportSettings = settings->customSettings();
        else if (auto *rankings = qobject_cast<vxReportTabRanking *>(page))
            filters.crRankings = rankings->customRankings();
        else if (auto *domains = qobject_cast<vxReportTabDomain *>(page))
            filters.crDomains = domains->customDomains();
        else if (auto *keywords = qobject_cast<vxReportTabKeyword *>(page))
            filters.crKeywords = keywords->customKeywords();
        else if (auto *engines = qobject_cast<vxReportTabEngine *>(page))
            filters.crEngines = engines->customEngines();
        else if (auto *resultSets = qobject_cast<vxReportTabResultSet *>(page))
            filters.crResultSet = resultSets->customResultSet();
        else if (auto *columns = qobject_cast<vxReportTabPositionSummary *>(page))
            report.crPositionSummary = columns->customColumns();
    }
}

bool vxCustomReportTabs::editCustomReport(
    QWidget *parent, crCustomReport &report, const crCustomReport &defaults, Pages pages, const QString &caption)
{
    const QString name = report.crReportSettings._Name;
    // A snapshot to fill the pages from; report itself is written only by saveTabs after OK.
    const crCustomReport shown = report;
    // Restored, the report keeps its name: a copy stays a copy.
    crCustomReport restored = defaults;
    restored.crReportSettings._Name = name;
    // arg() replaces the lowest-numbered marker present, so a lone %2 takes the name: "Traffic"
    // gives "Edit Custom Report - Traffic".
    return runDialog(parent, QStringLiteral("edit_custom_report"),
        caption.isEmpty() ? text("Edit Custom Report - %2").arg(name) : caption, report, shown, restored, pages);
}

// Works on result, a private copy, and assigns copy only after OK, so Cancel leaves both report
// and copy as they were. For a report named "Traffic" the Report page starts with "Copy of
// Traffic", while the dialog's own title names the source, "Copy Custom Report - Traffic".
bool vxCustomReportTabs::copyCustomReport(QWidget *parent, const crCustomReport &report,
    const crCustomReport &defaults, crCustomReport &copy, Pages pages, const QString &caption)
{
    const QString name = report.crReportSettings._Name;
    crCustomReport shown = report;
    shown.crReportSettings._Name = text("Copy of %1").arg(name);
    // Restored, the copy is still a copy: it keeps the name proposed for it.
    crCustomReport restored = defaults;
    restored.crReportSettings._Name = shown.crReportSettings._Name;
    // Starts from the whole source report so that parts without a page are carried over; its name
    // is still the source's until saveTabs stores the Report page's settings.
    crCustomReport result = report;
    if (!runDialog(parent, QStringLiteral("add_custom_report"),
            caption.isEmpty() ? text("Copy Custom Report - %2").arg(name) : caption, result, shown, restored, pages))
        return false;
    copy = result;
    return true;
}
