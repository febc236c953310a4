#pragma once

#include "crcustomreport.h"

class QTabWidget;
class QWidget;

// The pages of a report's Custom Report dialog, and the dialog as the report
// manager's Add, Copy and Edit commands run it.
namespace vxCustomReportTabs {

// Which pages a report has: every report the Report page; the ranking
// reports also Rankings, Domains, Keywords, Engines and Result Sets; the
// standard ranking reports also Columns, last.
enum Pages
{
    ReportPage,
    RankingPages,
    StandardRankingPages
};

// The page factory: creates the pages in order as children of tabs, hands
// each its part of current and defaults, and adds it under its caption.
void createTabs(QTabWidget *tabs, const crCustomReport &current, const crCustomReport &defaults, Pages pages);
// Reads every page of tabs back into its part of report (the Report page
// first, then the filter pages, then Columns); parts without a page keep
// their values.
void saveTabs(QTabWidget *tabs, crCustomReport &report);

// Runs the dialog ("edit_custom_report", "Edit Custom Report - <name>", or
// caption when given) on report; on OK the pages are read back into report
// and true is returned. Cancel leaves report as it was. defaults are what
// Restore Defaults brings back (the report builder's default settings,
// filters and columns), under the report's own name.
bool editCustomReport(QWidget *parent, crCustomReport &report, const crCustomReport &defaults,
    Pages pages = StandardRankingPages, const QString &caption = QString());

// Runs the dialog ("add_custom_report", "Copy Custom Report - <name>") on a
// copy of report whose Report page starts with the name "Copy of <name>"; on
// OK copy receives report with the pages read back and true is returned. The
// caller stores the copy as a new custom report. defaults: as for the edit
// (a copy restores the report it is copied from), but the name restored is
// the one proposed for the copy. caption, when given, replaces the dialog's own.
bool copyCustomReport(QWidget *parent, const crCustomReport &report, const crCustomReport &defaults,
    crCustomReport &copy, Pages pages = StandardRankingPages, const QString &caption = QString());

} // namespace vxCustomReportTabs
