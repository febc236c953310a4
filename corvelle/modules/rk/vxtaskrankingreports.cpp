/*
 * Connects an embedded report manager to the window's tool bar, notes pane and the application's
 * shared actions. Signals from the manager drive the state: a selection in its tree sets the
 * buttons and the notes, and a displayed report refreshes the shared actions as well. The project
 * hooks record which kind of tree fill is due, and fillPendingTree carries it out once the report
 * tables can be seen; it is tried again from showEvent and runBatch. A batch run goes straight to
 * the manager and writes its progress to the log.
 */
#include "vxtaskrankingreports.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "aautooptions.h"
#include "vxchartwidget.h"
#include "vxdatabaselocker.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vximages.h"
#include "vxlog.h"
#include "vxnotify.h"
#include "vxquickhelpfinddialog.h"
#include "vxrankingreportskeys.h"
#include "vxreportbuilder.h"
#include "vxreportdesignerhook.h"
#include "vxreportslistview.h"
#include "vxrunprogram.h"
#include "vxsettings.h"
#include "vxsplittertext.h"

namespace {

// Handed to both kinds of tree fill and to batch reports. The table names in reportTablesExist are
// written out in full with the same beginning, so a change here has to be made there too.
const QString kPrefix = QStringLiteral("rk_");

} // namespace

// The structure is built on the first call and lives until the program ends, so the reference
// stays valid. QT_TRANSLATE_NOOP only marks the captions for translation; what is stored is the
// source text.
const vxTaskInfo &vxTaskRankingReports::taskInfo()
{
    // Translated in the context of the window's form.
    static const vxTaskInfo info { 1200, 2, "vxRankingReportsTask",
        QT_TRANSLATE_NOOP("vxRankingReportsTask", "  Run Reports"),
        QT_TRANSLATE_NOOP("vxRankingReportsTask", "Run Reports"), nullptr, "rk_reports.html", "runreports" };
    return info;
}

// The base constructor runs first and has to supply the form widgets that _manager receives.
// _factory is declared after _manager and so does not exist yet while the manager is built; it is
// handed over later, in fill().
vxTaskRankingReports::vxTaskRankingReports(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxRankingReportsTask(parent, name, flags)
    , _manager(reportListPlaceholder, reportStack, reportBrowser, chartBrowser, 2000, this,
          QStringLiteral("wq_ranking"))
{
    // The manager put its own report tree in the placeholder's place.
    reportListPlaceholder = nullptr;
    reportListView = _manager.listView();
    languageChange();
    installReportDesigner();

    setTaskInfo(taskInfo());

    // With its own navigation off, the notes pane still emits anchorClicked but stays on the
    // notes; the linked page opens in the report browser instead.
    reportNotes->setOpenLinks(false);
    connect(reportNotes, &QTextBrowser::anchorClicked, this,
        [this](const QUrl &link) { reportNotesLinkClicked(link.toString()); });
    connect(&_manager, &vxReportManager::standardReportSelected, this, &vxTaskRankingReports::standardReportSelected);
    connect(&_manager, &vxReportManager::noReportSelected, this, &vxTaskRankingReports::noReportSelected);
    connect(&_manager, &vxReportManager::reportDisplayed, this, &vxTaskRankingReports::reportDisplayed);
    connect(&_manager, &vxReportManager::customReportSelected, this, &vxTaskRankingReports::customReportSelected);
    connect(reportBrowser, &QTextBrowser::selectionChanged, this, &vxTaskRankingReports::updateActions);
    connect(reportBrowser, &QTextBrowser::copyAvailable, this, [this](bool) { updateActions(); });
    // Find and Select All follow the browser's focus.
    reportBrowser->installEventFilter(this);
    // The handlers connected above use the button pointers unchecked, and these have no value
    // until this call, so nothing before it may cause the manager to emit a selection.
    setupToolBar();

    // Unless the user chose otherwise, the list opens wide enough for the
    // reports' names, those of custom reports not yet shown included, and
    // widens as reports are added or renamed or the tree is filled again.
    restoreSplitterSizes(splitter, vxRankingReportsKeys::splitter, [this] {
        return firstPaneWidthFor(splitter, _manager.listView(), _manager.listView()->widestRow());
    });
    // The splitter is the context object, so Qt drops this connection when the splitter is
    // destroyed and the lambda cannot run on a dead one.
    connect(
        _manager.listView(), &vxReportsListView::rowsChanged, splitter, [this] { refitFirstPane(splitter); });
    restoreSplitterSizes(leftFrameSplitter, vxRankingReportsKeys::noteSplitter);
}

vxTaskRankingReports::~vxTaskRankingReports()
{
    // An unattended run's window is nobody's: the layout the user left stays.
    if (isAutoMode() || isServiceRun())
        return;
    // The splitters can still be read here because child widgets are deleted by the QWidget
    // destructor, which runs after this body.
    vxSettings settings;
    storeSplitterSizes(splitter, vxRankingReportsKeys::splitter, settings);
    storeSplitterSizes(leftFrameSplitter, vxRankingReportsKeys::noteSplitter, settings);
}

void vxTaskRankingReports::setupToolBar()
{
    // Makes one button, owned by the tool bar, whose label also serves as its tool tip. It starts
    // disabled and waits for a selection or display handler to enable it. The slot is a manager
    // method without arguments, so the checked flag of clicked is dropped.
    const auto button = [this](const char *objectName, const char *image, const QString &label,
                            const QString &whatsThis, void (vxReportManager::*slot)()) {
        auto *made = new QToolButton(toolBar);
        made->setObjectName(QLatin1String(objectName));
        made->setIcon(loadIconSet(QLatin1String(image)));
        made->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        made->setText(label);
        made->setToolTip(label);
        made->setWhatsThis(whatsThis);
        made->setAutoRaise(true);
        made->setEnabled(false);
        connect(made, &QToolButton::clicked, &_manager, slot);
        toolBar->addWidget(made);
        return made;
    };
    runReportButton = button("runReportButton", "runreport.png", tr("Run Report"),
        tr("Click to run or refresh the selected report."), &vxReportManager::runAsHTML);
    toolBar->addSeparator();
    copyReportButton = button("copyReportButton", "copyreport.png", tr("Copy Report..."),
        tr("Click to copy the selected report to create your own custom report."), &vxReportManager::addCustomReport);
    editReportButton = button("editReportButton", "editreport.png", tr("Edit..."),
        tr("Click to edit the selected report's properties."), &vxReportManager::editCustomReport);
    removeReportButton = button("removeReportButton", "removereport.png", tr("Remove"),
        tr("Click to remove the selected report. Stock reports will be readded the next time this project is "
           "opened."),
        &vxReportManager::deleteCustomReport);
    toolBar->addSeparator();
    importReportButton = button("importReportButton", "importreport.png", tr("Import..."),
        tr("Click to import a custom report from a file."), &vxReportManager::importCustomReport);
    exportReportButton = button("exportReportButton", "exportreport.png", tr("Export..."),
        tr("Click to export a custom report to a file."), &vxReportManager::exportCustomReport);
    toolBar->addSeparator();
    saveReportButton = button("saveReportButton", "savereport.png", tr("Save Report..."),
        tr("Click to save the displayed report in the chosen format."), &vxReportManager::save);
    emailReportButton = button("emailReportButton", "emailreport.png", tr("Email Report..."),
        tr("Click to email the dislayed report in the chosen format as an attachement."), &vxReportManager::email);

    // The arrow opens the menu of the other outputs; a click runs the page.
    _runReportMenu = new QMenu(runReportButton);
    _runReportMenu->setObjectName(QStringLiteral("runReportMenu"));
    runReportButton->setMenu(_runReportMenu);
    runReportButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu is left empty until it opens, because its entries depend on whether the report is a
    // chart.
    connect(_runReportMenu, &QMenu::aboutToShow, this, &vxTaskRankingReports::aboutToShowRunReport);
}

// The tree's fill

bool vxTaskRankingReports::reportTablesExist() const
{
    // Failing to get the lock counts as tables not there: a waiting fill then stays waiting and is
    // tried again later.
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    // The table list asks the catalogue: no failing statement in the
    // project's transaction.
    const QStringList tables = locker.database()->tables();
    // One missing table is enough to answer no. Case is ignored because database drivers may
    // report table names in a different case.
    for (const char *table : { "rk_report_groups", "rk_standard_reports", "rk_custom_reports" }) {
        if (!tables.contains(QLatin1String(table), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void vxTaskRankingReports::fill(Fill kind)
{
    // Cleared before the manager is called, so a nested call of fillPendingTree finds nothing to
    // do. The kind was passed by value and is not affected.
    _pendingFill = Fill::None;
    if (kind == Fill::New)
        _manager.fillReportTree(kPrefix, &_factory);
    else
        _manager.fillReportTreeWithCustomReports(kPrefix, &_factory);
}

void vxTaskRankingReports::fillPendingTree()
{
    // The flag is tested first, which spares a lock and a table listing on each show. For a new
    // project without tables yet, the flag stays New; a later show finds the tables, fills the
    // tree once and resets it to None, so further shows do nothing.
    if (_pendingFill != Fill::None && reportTablesExist())
        fill(_pendingFill);
}

bool vxTaskRankingReports::postAddTables()
{
    // This task belongs to the Website module, whose pass comes before the
    // Project Tools module makes the report tables of a new project.
    _pendingFill = Fill::New;
    fillPendingTree();
    // A fill that still waits is not a failure, so the hook reports success either way.
    return true;
}

bool vxTaskRankingReports::postOpenTables()
{
    // An opened project passes the same table check as a new one, so its fill can also be left
    // waiting for the next show or batch.
    _pendingFill = Fill::Opened;
    fillPendingTree();
    return true;
}

void vxTaskRankingReports::closeProject()
{
    // A fill left waiting would otherwise be carried out by the next show, after its project has
    // gone.
    _pendingFill = Fill::None;
}

bool vxTaskRankingReports::eventFilter(QObject *watched, QEvent *event)
{
    // Qt changes the focus widget before it sends these events, so hasFocus() in updateActions
    // already gives the new state.
    if (watched == reportBrowser && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateActions();
    // The event is passed on, since swallowing it would keep the browser from handling its own
    // focus change.
    return vxRankingReportsTask::eventFilter(watched, event);
}

void vxTaskRankingReports::showEvent(QShowEvent *event)
{
    vxRankingReportsTask::showEvent(event);
    fillPendingTree();
}

// Buttons, notes and the shared actions

void vxTaskRankingReports::setButtons(bool run, bool copy, bool edit, bool remove, bool import, bool exportReport)
{
    // These six follow the selected row. Save and Email depend on what is on display and are set
    // apart, in setShownButtons.
    runReportButton->setEnabled(run);
    copyReportButton->setEnabled(copy);
    editReportButton->setEnabled(edit);
    removeReportButton->setEnabled(remove);
    importReportButton->setEnabled(import);
    exportReportButton->setEnabled(exportReport);
}

void vxTaskRankingReports::setShownButtons()
{
    // Type 0 stands for nothing on display.
    const bool shown = _manager.displayedType() != 0;
    saveReportButton->setEnabled(shown);
    emailReportButton->setEnabled(shown);
}

void vxTaskRankingReports::showNotes()
{
    // Relative links and pictures of the notes live in the samples folder.
    if (folders)
        reportNotes->setSearchPaths({ folders->path(QStringLiteral("samples")) });
    reportNotes->setHtml(_manager.currentNotes());
}

void vxTaskRankingReports::noReportSelected()
{
    setButtons(false, false, false, false, false, false);
    // Switched off directly instead of through setShownButtons, so a report still on display
    // cannot keep them enabled.
    saveReportButton->setEnabled(false);
    emailReportButton->setEnabled(false);
    reportNotes->clear();
}

void vxTaskRankingReports::standardReportSelected(QTreeWidgetItem *)
{
    // The flags are run, copy, edit, remove, import and export. A standard report allows running,
    // copying and importing; the other three need a custom report.
    setButtons(true, true, false, false, true, false);
    setShownButtons();
    showNotes();
}

void vxTaskRankingReports::customReportSelected(QTreeWidgetItem *)
{
    setButtons(true, true, true, true, true, true);
    setShownButtons();
    showNotes();
}

void vxTaskRankingReports::reportDisplayed(QTreeWidgetItem *)
{
    // The six selection buttons are left alone here, because displaying a report does not change
    // which row is selected.
    updateActions();
    setShownButtons();
    showNotes();
}

void vxTaskRankingReports::updateActions()
{
    // Null while the manager has no displayed report, so it is tested before use. Type 2 is the
    // chart.
    const vxReportBuilder *shown = _manager.displayedReport();
    // A chart that failed shows its error page, not the chart.
    const bool chartShown = shown && shown->type() == 2 && !shown->runFailed();
    if (filePrintAction)
        filePrintAction->setEnabled(
            !reportBrowser->document()->isEmpty() || chartBrowser->data().rows() > 0);
    if (editCopyAction)
        editCopyAction->setEnabled(reportBrowser->textCursor().hasSelection() || chartShown);
    if (editPasteAction)
        editPasteAction->setEnabled(false);
    // Find needs text as well as focus, while Select All needs focus alone; both act on the report
    // browser and not on the notes.
    if (editFindAction)
        editFindAction->setEnabled(reportBrowser->hasFocus() && !reportBrowser->document()->isEmpty());
    if (editSelectAllAction)
        editSelectAllAction->setEnabled(reportBrowser->hasFocus());
}

void vxTaskRankingReports::connectActions()
{
    // Each shared action may be null. UniqueConnection keeps a repeated call from connecting
    // twice, which would open the Find dialog twice for one trigger.
    if (filePrintAction)
        connect(filePrintAction, &QAction::triggered, &_manager, &vxReportManager::print, Qt::UniqueConnection);
    if (editCopyAction)
        connect(editCopyAction, &QAction::triggered, this, &vxTaskRankingReports::copy, Qt::UniqueConnection);
    if (editFindAction)
        connect(editFindAction, &QAction::triggered, this, &vxTaskRankingReports::find, Qt::UniqueConnection);
    if (editSelectAllAction)
        connect(editSelectAllAction, &QAction::triggered, reportBrowser, &QTextBrowser::selectAll,
            Qt::UniqueConnection);
    // The actions may still carry the state another window gave them, so they are set afresh.
    updateActions();
}

void vxTaskRankingReports::disconnectActions()
{
    // Paste is disabled along with the rest although this window never connects it.
    for (QAction *action : { filePrintAction, editCopyAction, editPasteAction, editFindAction, editSelectAllAction }) {
        if (action)
            action->setEnabled(false);
    }
    // Each call names the same receiver and method as in connectActions, so connections made by
    // others to the shared actions survive. A connection added there needs its counterpart here.
    if (filePrintAction)
        disconnect(filePrintAction, &QAction::triggered, &_manager, &vxReportManager::print);
    if (editCopyAction)
        disconnect(editCopyAction, &QAction::triggered, this, &vxTaskRankingReports::copy);
    if (editFindAction)
        disconnect(editFindAction, &QAction::triggered, this, &vxTaskRankingReports::find);
    if (editSelectAllAction)
        disconnect(editSelectAllAction, &QAction::triggered, reportBrowser, &QTextBrowser::selectAll);
}

void vxTaskRankingReports::aboutToShowRunReport()
{
    if (!_runReportMenu)
        return;
    // Clearing also deletes the old entries, which the menu owns, so they do not pile up. A chart
    // then gets SQL Query alone; another report gets five entries in three groups.
    _runReportMenu->clear();
    if (!_manager.isChartReport()) {
        _runReportMenu->addAction(tr("CSV File"), &_manager, &vxReportManager::runAsCSV);
        _runReportMenu->addAction(tr("XML File"), &_manager, &vxReportManager::runAsXML);
        _runReportMenu->addAction(tr("SQL File"), &_manager, &vxReportManager::runAsSQL);
        _runReportMenu->addSeparator();
        _runReportMenu->addAction(tr("Raw HTML"), &_manager, &vxReportManager::runRawHTML);
        _runReportMenu->addSeparator();
    }
    _runReportMenu->addAction(tr("SQL Query"), &_manager, &vxReportManager::showQueryHTML);
}

void vxTaskRankingReports::copy()
{
    const vxReportBuilder *shown = _manager.displayedReport();
    // This test has to match chartShown in updateActions. A chart is copied as a picture of the
    // widget at its present size; a failed one falls through to the text of its error page.
    if (shown && shown->type() == 2 && !shown->runFailed())
        QApplication::clipboard()->setPixmap(chartBrowser->grab());
    else
        reportBrowser->copy();
    updateActions();
}

void vxTaskRankingReports::find()
{
    vxQuickHelpFindDialog dialog(
        reportBrowser, QStringLiteral("find_text"), true, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(tr("Find Text"));
    dialog.exec();
}

void vxTaskRankingReports::reportNotesLinkClicked(const QString &link)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Painting is held back so that the cleared page and the font change do not flicker before the
    // linked page is loaded.
    reportBrowser->setUpdatesEnabled(false);
    reportBrowser->clear();
    QFont font;
    font.fromString(QStringLiteral("Verdana,8,-1,5,50,0,0,0,0,0"));
    reportBrowser->setFont(font);
    if (folders)
        reportBrowser->setSearchPaths({ folders->path(QStringLiteral("samples")) });
    reportBrowser->setSource(QUrl(link));
    showNotes();
    reportBrowser->setUpdatesEnabled(true);
    // A chart may have been in front, so the page with the text browser is raised.
    reportStack->setCurrentIndex(0);
    // Override cursors are stacked, so each set needs its restore; an early return added above
    // would leave the wait cursor on.
    QGuiApplication::restoreOverrideCursor();
}

// The unattended entry

void vxTaskRankingReports::runBatch(const aOptions &options)
{
    // An unattended window may never be shown, so the fill cannot be left to showEvent.
    fillPendingTree();
    if (options.empty()) {
        autoLog->write(tr("No option to run on batch!"));
        return;
    }
    // Options run in the order given, so a notify placed after a report is handled once that
    // report has run. A failed report is noted and the loop goes on; an unknown name is logged and
    // otherwise skipped.
    for (const aOption &option : options) {
        autoLog->write(tr("Running Batch: %1").arg(option._Name));
        if (option._Name == QLatin1String("report")) {
            if (_manager.runBatchReport(option, kPrefix) != vxReportManager::BatchOk)
                noteBatchFailure();
        } else if (option._Name == QLatin1String("notify")) {
            (void)notifyByEmail(option);
        } else if (option._Name == QLatin1String("exec")) {
            (void)runProgram(option);
        }
    }
}
