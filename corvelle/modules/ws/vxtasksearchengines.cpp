/*
 * Drives the window in which a project's search engines are grouped into categories: lvSource
 * lists the categories and lvDetail the engines of the current one. The constructor wires the two
 * lists to the context menus, the toolbar and the quick reports. Changes of selection or rows lead
 * to detailSelectionChanged and sourceSelectionChanged, which set the buttons, and selection
 * changes also reach updateActions, which sets the Copy, Paste and Select All actions shared with
 * the rest of the program. Those actions are hooked up by connectActions and must be let go by
 * disconnectActions. Categories travel between projects as template files: exportClicked writes
 * the engine ids separated by commas, and importClicked links them to a new category.
 */
#include "vxtasksearchengines.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>

#include "qrsearchengines.h"
#include "vxbrowser.h"
#include "vxcachetools.h"
#include "vxconfirmoverwrite.h"
#include "vxdatabaselocker.h"
#include "vxdetaillistviewitem.h"
#include "vxeventfilter.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxlistsupport.h"
#include "vxmainwidget.h"
#include "vxmessagebox.h"
#include "vxquickreportrun.h"
#include "vxsearchenginelistview.h"
#include "vxsearchenginesourcelistview.h"
#include "vxsourcelistviewitem.h"
#include "vxsqlrows.h"
#include "vxsqlsinglerow.h"
#include "vxsqlscript.h"
#include "vxtextutils.h"
#include "vxupdateserver.h"
#include "vxwebsitetasksupport.h"

using namespace vxWebsiteTask;

namespace {

// The first showing of a search engines window in a program run sorts the
// engines shown by name; later showings, of any project, do not.
bool firstShowing = true;

// Start folder for the template dialogs when no earlier folder is remembered or the remembered one
// is gone. Without a folders object it falls back to the user's home, so callers get a path in
// either case.
QString dataFolder()
{
    return folders ? folders->dataPath() : QDir::homePath();
}

// Template dialogs hang on the main window if there is one; the task itself is the parent only
// when mainWidget() gives null.
QWidget *dialogParent(QWidget *fallback)
{
    QWidget *main = mainWidget();
    return main ? main : fallback;
}

} // namespace

// The record is built on the first call and handed out by reference, so it stays valid for the
// whole program run. QT_TRANSLATE_NOOP only marks the texts for the translation tools: info holds
// the source strings, and whoever displays them has to translate them.
const vxTaskInfo &vxTaskSearchEngines::taskInfo()
{
    // Translated in the context of the window's form.
    static const vxTaskInfo info { 300, 2, "vxSearchEnginesTask",
        QT_TRANSLATE_NOOP("vxSearchEnginesTask", "  Select Engines"),
        QT_TRANSLATE_NOOP("vxSearchEnginesTask", "Search Engines"), nullptr, "ws_search_engines.html",
        "selectengines" };
    return info;
}

vxTaskSearchEngines::vxTaskSearchEngines(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxSearchEnginesTask(parent, name, flags)
{
    setTaskInfo(taskInfo());
    statusBar()->hide();

    // Each list is given a pointer to the other, because the engines shown depend on the current
    // category and actions on one list can concern both.
    lvSource->setDetailList(lvDetail);
    lvDetail->setSourceListView(lvSource);
    // The slots for the buttons are connected before updateActions, and Qt calls slots in the
    // order of connection, so the toolbar is set first and the shared Edit actions after it.
    connect(lvDetail, &QTreeWidget::itemSelectionChanged, this, &vxTaskSearchEngines::detailSelectionChanged);
    connect(lvSource, &QTreeWidget::itemSelectionChanged, this, &vxTaskSearchEngines::sourceSelectionChanged);
    connect(lvDetail, &vxDetailListView::contextMenuRequested, this, &vxTaskSearchEngines::slotDetailRMB);
    connect(lvSource, &vxSourceListView::contextMenuRequested, this, &vxTaskSearchEngines::slotCategoryRMB);
    connect(lvDetail, &QTreeWidget::itemSelectionChanged, this, &vxTaskSearchEngines::updateActions);
    connect(lvSource, &QTreeWidget::itemSelectionChanged, this, &vxTaskSearchEngines::updateActions);
    connect(
        QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &vxTaskSearchEngines::updateActions);
    connect(lvDetail, &vxDetailListView::message, this, &vxTaskSearchEngines::message);
    connect(lvSource, &vxSourceListView::message, this, &vxTaskSearchEngines::message);
    // Rows that come or go change what the buttons may do.
    const auto rowsChanged = [this] {
        detailSelectionChanged();
        sourceSelectionChanged();
    };
    // A direct connection, unlike the two below: the buttons are already right when the emitting
    // call returns.
    connect(lvDetail, &vxDetailListView::detailsUpdated, this, rowsChanged);
    // Queued: the list emits these before it shows the row.
    connect(lvDetail, &vxDetailListView::detailAdded, this, rowsChanged, Qt::QueuedConnection);
    connect(lvDetail, &vxDetailListView::detailDeleted, this, rowsChanged, Qt::QueuedConnection);

    // The actions are made once and kept as members. slotDetailRMB puts them into engine_menu anew
    // for each right click and sets the state of those that depend on the selection or the
    // category.
    remove_engine_action
        = newAction(this, "remove_engine_action", tr("&Remove"), tr("Removes the selected search engine"));
    selection_detail_action = newAction(this, "selection_detail_action",
        tr("&New Category From Selection..."), tr("Add a new Category from the current selection"));
    open_homepage_action = newAction(this, "open_homepage_action", tr("&Open Homepage"),
        tr("Opens the selected search engine's homepage in your browser"));
    open_home_page_action = newAction(this, "open_home_page_action", tr("&Open Add URL Page"),
        tr("Opens the selected search engine's add URL page in your browser"));
    // The slots are overloaded, so qOverload<>() picks the form without parameters; the checked
    // flag that triggered carries is dropped.
    connect(
        remove_engine_action, &QAction::triggered, lvDetail, qOverload<>(&vxDetailListView::deleteDetail));
    connect(selection_detail_action, &QAction::triggered, lvDetail, &vxDetailListView::selectionDetail);
    connect(open_homepage_action, &QAction::triggered, this, &vxTaskSearchEngines::openHomePage);
    connect(open_home_page_action, &QAction::triggered, this, &vxTaskSearchEngines::openAddUrlPage);
    engine_menu = new QMenu(this);
    engine_menu->setObjectName(QStringLiteral("engine_menu"));
    engine_sub_menu = new QMenu(tr("&Search Engine Categories"), this);
    engine_sub_menu->setObjectName(QStringLiteral("engine_sub_menu"));
    // The submenu is filled each time it is about to open, so it follows categories added or
    // deleted in the meantime. Its entries must carry the category id as their data, since the
    // handler below reads nothing else; an entry without data would arrive as id 0.
    connect(engine_sub_menu, &QMenu::aboutToShow, this, &vxTaskSearchEngines::setupCategoryMenu);
    connect(engine_sub_menu, &QMenu::triggered, this,
        [this](QAction *action) { categoryItemActivated(action->data().toInt()); });

    add_category_action = newAction(
        this, "add_category_action", tr("&Add Category..."), tr("Add a new category"), "plus.png");
    duplicate_category_action = newAction(this, "duplicate_category_action", tr("D&uplicate Category..."),
        tr("Duplicate the selected category"));
    clear_category_action = newAction(this, "clear_category_action", tr("&Clear Category Search Engines"),
        tr("Clear search engines from the selected category"));
    delete_category_action
        = newAction(this, "delete_category_action", tr("&Delete"), tr("Deletes the selected category"));
    connect(add_category_action, &QAction::triggered, lvSource, &vxSourceListView::addCategory);
    connect(duplicate_category_action, &QAction::triggered, lvSource,
        qOverload<>(&vxSourceListView::duplicateCategory));
    connect(
        clear_category_action, &QAction::triggered, lvSource, qOverload<>(&vxSourceListView::clearCategory));
    connect(delete_category_action, &QAction::triggered, lvSource,
        qOverload<>(&vxSourceListView::deleteCategory));
    category_menu = new QMenu(this);
    category_menu->setObjectName(QStringLiteral("category_menu"));
    // Catches the row of a new category for importClicked, which calls addCategory and gets no row
    // back from it.
    connect(lvSource, &vxSourceListView::addedCategory, this, &vxTaskSearchEngines::categoryAdded);

    installEventFilters(this);

    updateNowButton = newButton(toolBar, "updateNowButton", "updatenow.png", tr("Update Now!"),
        tr("Click to force search engines to update."));
    connect(updateNowButton, &QToolButton::clicked, this, &vxTaskSearchEngines::updateNow);
    toolBar->addSeparator();

    addCategoryButton = newButton(toolBar, "addCategoryButton", "addcategoryengine.png", tr("Add Category"),
        tr("Click to add a engine category."));
    duplicateButton = newButton(toolBar, "duplicateButton", "duplicatecategoryengine.png", tr("Duplicate"),
        tr("Click to duplicate the selected engine category."));
    removeCategoryButton = newButton(toolBar, "removeCategoryButton", "removecategoryengine.png",
        tr("Remove"), tr("Click to delete the engine category selected."));
    // These buttons use the same slots as the category menu's actions, so both ways of adding,
    // duplicating and deleting behave alike.
    connect(addCategoryButton, &QToolButton::clicked, lvSource, &vxSourceListView::addCategory);
    connect(
        duplicateButton, &QToolButton::clicked, lvSource, qOverload<>(&vxSourceListView::duplicateCategory));
    connect(removeCategoryButton, &QToolButton::clicked, lvSource,
        qOverload<>(&vxSourceListView::deleteCategory));
    toolBar->addSeparator();

    importButton = newButton(toolBar, "importButton", "importenginetemplate.png", tr("Import..."),
        tr("Click to import an engine category template."));
    exportButton = newButton(toolBar, "exportButton", "exportenginetemplate.png", tr("Export..."),
        tr("Click to export the engine category selected."));
    connect(importButton, &QToolButton::clicked, this, &vxTaskSearchEngines::importClicked);
    connect(exportButton, &QToolButton::clicked, this, &vxTaskSearchEngines::exportClicked);
    toolBar->addSeparator();

    removeEngineButton = newButton(toolBar, "removeEngineButton", "removeengine.png", tr("Remove"),
        tr("Click to remove the engines selected."));
    connect(
        removeEngineButton, &QToolButton::clicked, lvDetail, qOverload<>(&vxDetailListView::deleteDetail));
    toolBar->addSeparator();

    homePageButton = newButton(toolBar, "homePageButton", "homepage.png", tr("Home Page"),
        tr("Click to launch your web browser to the selected engine's home page."));
    submitPageButton = newButton(toolBar, "submitPageButton", "submitpage.png", tr("Submit Page"),
        tr("Click to launch your web browser to the selected engine's submit page."));
    connect(homePageButton, &QToolButton::clicked, this, &vxTaskSearchEngines::openHomePage);
    connect(submitPageButton, &QToolButton::clicked, this, &vxTaskSearchEngines::openAddUrlPage);
    quickReportButton = newButton(toolBar, "quickReportButton", "quickreport.png", tr("Quick Report"),
        tr("Click to choose a Quich Report for your project search engines."));
    quickReportMenu = new QMenu(quickReportButton);
    quickReportMenu->setObjectName(QStringLiteral("quickReportMenu"));
    connect(quickReportMenu->addAction(tr("by Category")), &QAction::triggered, this,
        &vxTaskSearchEngines::reportByCategory);
    connect(quickReportMenu->addAction(tr("by Search Engines Only")), &QAction::triggered, this,
        &vxTaskSearchEngines::reportBySearchEnginesOnly);
    connect(quickReportMenu->addAction(tr("by Categories Only")), &QAction::triggered, this,
        &vxTaskSearchEngines::reportByCategoriesOnly);
    setDropDown(quickReportButton, quickReportMenu);
    // Only the starting choice: runReport replaces this connection with the report run last.
    connect(quickReportButton, &QToolButton::clicked, this, &vxTaskSearchEngines::reportByCategory);

    // Counterpart of saveSplitter in the destructor; both must use the same enginesSplitter
    // setting.
    restoreSplitter(splitter, enginesSplitter, lvSource);
    // No selection signal has set the buttons yet, so their first state is worked out here. Both
    // slots use the button pointers without a check, which is why these calls must stay below the
    // code that builds the toolbar.
    detailSelectionChanged();
    sourceSelectionChanged();
}

vxTaskSearchEngines::~vxTaskSearchEngines()
{
    // The body of this destructor runs before the base class is torn down, so the splitter still
    // exists and its sizes can be read.
    saveSplitter(splitter, enginesSplitter);
}

bool vxTaskSearchEngines::firstShowingDone()
{
    return !firstShowing;
}

// After this the next showEvent sorts the engines again, as at program start.
void vxTaskSearchEngines::resetFirstShowing()
{
    firstShowing = true;
}

// Starts by dropping earlier connections, so a second call does not double them; otherwise one
// Copy would run copyAction twice. It also leaves the shared actions disabled until updateActions
// sets them. Paste gets no connection, as this task takes nothing from the clipboard. The action
// pointers may be null and are tested one by one.
void vxTaskSearchEngines::connectActions()
{
    disconnectActions();
    if (editCopyAction)
        _editConnections << connect(
            editCopyAction, &QAction::triggered, lvDetail, &vxDetailListView::copyAction);
    if (editSelectAllAction)
        _editConnections << connect(
            editSelectAllAction, &QAction::triggered, lvDetail, &vxDetailListView::selectAllAction);
}

// Leaves the shared actions disabled, so that none stays enabled on behalf of a task that no
// longer answers it.
void vxTaskSearchEngines::disconnectActions()
{
    for (QAction *action : { editCopyAction, editPasteAction, editSelectAllAction }) {
        if (action)
            action->setEnabled(false);
    }
    // The stored handles remove just the connections this task made; other receivers of the same
    // shared actions keep theirs. std::as_const keeps the loop from detaching, and so copying, the
    // Qt list.
    for (const QMetaObject::Connection &connection : std::as_const(_editConnections))
        disconnect(connection);
    _editConnections.clear();
}

// Loads the categories of the project at hand and serves new and opened projects alike. Focus
// moves to the engine list before updateActions runs, because that method enables Select All by
// the focus of this list. The result is true in all cases, so loading cannot turn the project
// down.
bool vxTaskSearchEngines::postAddTables()
{
    lvSource->updateSource();
    lvDetail->setFocus();
    updateActions();
    return true;
}

bool vxTaskSearchEngines::postOpenTables()
{
    return postAddTables();
}

// The lists never show rows of a project that has closed.
void vxTaskSearchEngines::closeProject()
{
    lvDetail->clearDetails();
    lvSource->clearSource();
    updateActions();
}

void vxTaskSearchEngines::message(const QString &text, int milliseconds)
{
    showMessage(text, milliseconds);
}

void vxTaskSearchEngines::slotDetailRMB(QTreeWidgetItem *item, const QPoint &point, int)
{
    // The menu is rebuilt for each right click. QMenu::clear deletes only actions the menu itself
    // owns, such as the separators, so the members can be added again. A click beside the rows
    // ends here with an empty menu and shows nothing.
    engine_menu->clear();
    if (!item)
        return;
    engine_menu->addAction(remove_engine_action);
    engine_menu->addSeparator();
    engine_menu->addMenu(engine_sub_menu);
    engine_menu->addSeparator();
    engine_menu->addAction(selection_detail_action);
    engine_menu->addSeparator();
    if (editCopyAction)
        engine_menu->addAction(editCopyAction);
    engine_menu->addSeparator();
    if (editSelectAllAction)
        engine_menu->addAction(editSelectAllAction);
    engine_menu->addSeparator();
    engine_menu->addAction(open_homepage_action);
    engine_menu->addAction(open_home_page_action);
    // The states are set just before exec, which blocks until the menu closes. Removing depends on
    // the category and not on the selection here: engines cannot be taken out of the library
    // category.
    const bool selected = lvDetail->hasSelection();
    selection_detail_action->setEnabled(selected);
    open_homepage_action->setEnabled(selected);
    open_home_page_action->setEnabled(selected);
    remove_engine_action->setEnabled(!lvSource->currentIsLibrary());
    engine_menu->exec(point);
}

// Only whether a row was hit is passed on, not the row itself; the lists supply the current
// category.
void vxTaskSearchEngines::slotCategoryRMB(QTreeWidgetItem *item, const QPoint &point, int)
{
    showCategoryMenu(category_menu, add_category_action, duplicate_category_action, clear_category_action,
        delete_category_action, item != nullptr, lvSource, lvDetail, point);
}

void vxTaskSearchEngines::categoryItemActivated(int categoryId)
{
    activateCategory(lvSource, lvDetail, categoryId);
}

void vxTaskSearchEngines::setupCategoryMenu()
{
    lvDetail->setupCategoryMenu(engine_sub_menu);
}

// Makes the next Query Engines fetch the definitions again by deleting the local files. The order
// matters: the user agrees first, then the server is tried, and only then are files removed.
void vxTaskSearchEngines::updateNow()
{
    const int answer = vxMessageBox::warning(this, tr("Update Now"),
        tr("Force the search engines to update on the next Query Engines?"), tr("&Yes"), tr("&No"), QString(),
        0, 1);
    // Answer 0 is the first button, Yes; the last argument above makes closing the box count as 1,
    // No. Without a folders object there is no engines folder to empty.
    if (answer != 0 || !folders)
        return;
    // Definitions removed while the update server cannot be reached could
    // not be fetched again: every job of those engines would fail. They stay,
    // and the user is told why nothing was updated.
    bool reachable = false;
    {
        // The block ends the wait cursor before the message box below can open.
        vxWaitCursor wait;
        reachable = vxUpdateServer::reachable();
    }
    if (!reachable) {
        vxMessageBox::warning(this, tr("Update Now"),
            tr("<qt>The update server %1 cannot be reached, so the search engines cannot be updated now; "
               "they keep the definitions they have.<br><br>Try again once the server can be reached.</qt>")
                .arg(vxUpdateServer::name().toHtmlEscaped()),
            tr("OK"));
        return;
    }
    // Deleting is all that happens here; the download itself is left to the next query.
    vxCacheTools::removeFiles(folders->enginesPath());
}

// Shared path of both page commands: it reads one address of the current engine and ends in one of
// three ways, with a warning that the read failed, with the text in missing, or with the page
// opened. The column name is put straight into the SQL, since a bound value cannot stand for a
// column; it must therefore be a fixed name from the code, as the two callers pass, and never come
// from input.
void vxTaskSearchEngines::openEnginePage(const char *column, const QString &title, const QString &missing)
{
    // The cast gives null both for no current row and for a row of another type. When several
    // engines are selected, only the current one has its page opened.
    const auto *row = dynamic_cast<const vxDetailListViewItem *>(lvDetail->currentItem());
    if (!row)
        return;
    QString address;
    QSqlError failed;
    {
        // The lock is held just for the read. The address and the error are copied out of the
        // block, so no message box or browser start keeps the database locked.
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            query.prepare(QStringLiteral("SELECT %1 FROM se WHERE engine_id=?").arg(QLatin1String(column)));
            query.addBindValue(row->_detailId);
            query.exec();
            const vxSqlSingleRow read(query);
            if (read.found())
                address = query.value(0).toString().trimmed();
            failed = read.error();
            if (failed.isValid())
                checkSqlError(query, QStringLiteral("vxTaskSearchEngines::openEnginePage"));
        }
    }
    // An address not read is no engine without one.
    if (failed.isValid()) {
        // The text is cut before it is escaped: cutting afterwards could split an entity such as
        // &lt; and garble the rich text.
        vxMessageBox::warning(this, title,
            tr("<qt>The address could not be read from the project.<br><br>%1</qt>")
                .arg(failed.text().left(4096).toHtmlEscaped()),
            tr("OK"));
        return;
    }
    // The addresses come with downloaded engine packs: only web pages go to the browser.
    if (!address.isEmpty() && !isWebAddress(address)) {
        qWarning().noquote() << QStringLiteral("Not opened: the %1 of engine %2 is no http or https address.")
                                    .arg(QLatin1String(column))
                                    .arg(row->_detailId);
        // A refused address is treated from here on like an absent one, so the user sees the text
        // in missing while the log holds the reason.
        address.clear();
    }
    if (address.isEmpty()) {
        vxMessageBox::information(this, title, missing, tr("OK"), QString(), QString(), 0, -1, true);
        return;
    }
    openUrlFor(this, title, address);
}

void vxTaskSearchEngines::openHomePage()
{
    openEnginePage("home_url", tr("Open Homepage"), tr("No homepage available for this search engine."));
}

void vxTaskSearchEngines::openAddUrlPage()
{
    openEnginePage("add_url", tr("Open Submit Page"), tr("No submit page available for this search engine."));
}

// Runs one report and makes it the button's default. The member pointer method names the report to
// build, and slot must be the method of this class that called, because the button is connected to
// it afterwards.
void vxTaskSearchEngines::runReport(
    const QString &(qrSearchEngines::*method)(), bool withProgress, void (vxTaskSearchEngines::*slot)())
{
    const QString title = tr("Website Search Engines Report");
    runQuickReport(this, title, tr("Displaying report..."), withProgress, [title, method](reProgress *progress) {
        qrSearchEngines report(title, progress);
        return (report.*method)();
    });
    // A click on the button repeats the report chosen last.
    disconnect(quickReportButton, &QToolButton::clicked, this, nullptr);
    // The disconnect above removes all clicked connections to this object, so a click runs one
    // report and not several. After "by Categories Only", for example, the button runs
    // reportByCategoriesOnly, which passes itself in again. Qt does not call a slot connected
    // during an emission within that same emission, so reconnecting from inside a click starts no
    // loop.
    connect(quickReportButton, &QToolButton::clicked, this, slot);
}

void vxTaskSearchEngines::reportByCategory()
{
    // The report method and the slot must name the same report, or the button would repeat a
    // different one from that just shown.
    runReport(&qrSearchEngines::byCategory, true, &vxTaskSearchEngines::reportByCategory);
}

void vxTaskSearchEngines::reportBySearchEnginesOnly()
{
    runReport(&qrSearchEngines::bySearchEnginesOnly, true, &vxTaskSearchEngines::reportBySearchEnginesOnly);
}

void vxTaskSearchEngines::reportByCategoriesOnly()
{
    // The only one of the three reports that asks for no progress display.
    runReport(&qrSearchEngines::byCategoriesOnly, false, &vxTaskSearchEngines::reportByCategoriesOnly);
}

void vxTaskSearchEngines::updateActions()
{
    // Only the shown task drives the shared actions.
    if (!isVisible())
        return;
    // Copy follows the selection, Select All the keyboard focus of the engine list, and Paste
    // stays off here. A hidden task has returned above, so it cannot overwrite the states set by
    // the task on screen.
    if (editCopyAction)
        editCopyAction->setEnabled(lvDetail->hasSelection());
    if (editPasteAction)
        editPasteAction->setEnabled(false);
    if (editSelectAllAction)
        editSelectAllAction->setEnabled(lvDetail->hasFocus());
}

void vxTaskSearchEngines::detailSelectionChanged()
{
    const bool selected = lvDetail->hasSelection();
    homePageButton->setEnabled(selected);
    submitPageButton->setEnabled(selected);
    // Needs a selection and a category other than the library: with two engines selected in the
    // library, the page buttons are on and this one is off.
    removeEngineButton->setEnabled(!lvSource->currentIsLibrary() && selected);
}

// Changing the category can also change the engines listed, so the page buttons are worked out
// again here. Remove for engines is only ever switched off in this method; detailSelectionChanged
// is what switches it on again.
void vxTaskSearchEngines::sourceSelectionChanged()
{
    duplicateButton->setEnabled(canDuplicate(lvSource, lvDetail));
    removeCategoryButton->setEnabled(!lvSource->currentNoDelete());
    if (lvSource->currentIsLibrary())
        removeEngineButton->setEnabled(false);
    const bool selected = lvDetail->hasSelection();
    homePageButton->setEnabled(selected);
    submitPageButton->setEnabled(selected);
}

// Creates a category from a template file. The file is read and checked before any category is
// added, so a file without usable pieces leaves the project as it was.
void vxTaskSearchEngines::importClicked()
{
    QString folder = templateImportFolder.value();
    // A folder that has gone since leaves the dialog nowhere to start.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = dataFolder();
    QFileDialog dialog(dialogParent(this), QStringLiteral("Import Engine Category"),
        QDir(folder).absolutePath(), tr("Engine Category Template (*.ect)"));
    dialog.setObjectName(QStringLiteral("import_engine_selection"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();

    QStringList pieces;
    {
        vxWaitCursor wait;
        // Remembered before the file is read, so the next dialog starts here even if this import
        // fails.
        templateImportFolder.setValue(QFileInfo(fileName).absolutePath());
        // Pieces are read without the white space around them; a file of
        // commas and line breaks has none.
        const QStringList split = readTextFile(fileName, QStringLiteral("\n")).split(QLatin1Char(','));
        // Drops pieces that are empty or only white space: "12,,7" gives the two pieces "12" and
        // "7".
        for (const QString &piece : split) {
            if (!piece.trimmed().isEmpty())
                pieces << piece;
        }
    }
    if (pieces.isEmpty()) {
        vxMessageBox::critical(this, tr("Import Engine Category"),
            tr("Failed importing the engine category template file."), tr("OK"));
        return;
    }

    // addCategory hands back no row; categoryAdded stores it in _addedCategory while the call
    // runs. That pointer alone proves nothing, since a category added earlier from the toolbar
    // sets it too, so the row count must also have grown by exactly one. With 5 rows before, 6
    // goes on and 5 means that none was added.
    const int before = lvSource->topLevelItemCount();
    lvSource->addCategory();
    QTreeWidgetItem *added = _addedCategory;
    // Cleared at once, so a later import cannot pick up this row again, which may have been
    // deleted by then.
    _addedCategory = nullptr;
    if (!added || lvSource->topLevelItemCount() != before + 1)
        return;
    // Only engines of the project are linked, each once.
    lvSource->doDragInsert(added, pieces);
    // Selected only after the engines are linked, so whatever reacts to the selection finds them
    // in place.
    lvSource->setCurrentItem(added);
    added->setSelected(true);
}

// Writes the engine ids of the current category to a template file. The ids are read completely
// before the file is written, so a failed read cannot cost the user an existing template.
void vxTaskSearchEngines::exportClicked()
{
    const vxSourceListViewItem *category = lvSource->currentCategory();
    if (!category)
        return;
    QString folder = templateExportFolder.value();
    // A folder that has gone since leaves the dialog nowhere to start.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = dataFolder();
    QFileDialog dialog(dialogParent(this), QStringLiteral("Export Engine Category"),
        QDir(folder).absolutePath(), tr("Engine Category Template (*.ect)"));
    dialog.setObjectName(QStringLiteral("export_engine_selection"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is asked below, once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString fileName = dialog.selectedFiles().first();

    vxWaitCursor wait;
    // Done before confirmReplace, so the question concerns the final name. "news" becomes
    // "news.ect", while "news.txt" keeps its own suffix.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".ect");
    // The old file stays until the new one is complete.
    if (!confirmReplace(fileName))
        return;
    templateExportFolder.setValue(QFileInfo(fileName).absolutePath());

    QStringList ids;
    // The starting values stand for a project that cannot be locked: in that case nothing below
    // changes them, and the user gets this text.
    bool read = false;
    QString failure = tr("The project is not open.");
    {
        vxDatabaseLocker locker;
        if (locker) {
            QSqlQuery query(*locker.database());
            // The rows are read once from first to last, so the driver need not keep them for
            // going back.
            query.setForwardOnly(true);
            // The join leaves out links whose engine is no longer in se, and display_order keeps
            // the category's own order in the file.
            query.prepare(
                QStringLiteral("SELECT %1 FROM se_link lnk, se dtl WHERE lnk.engine_id=dtl.engine_id AND "
                               "category_id=? ORDER BY lnk.display_order")
                    .arg(lvDetail->detailsColumns()));
            query.addBindValue(category->id());
            query.exec();
            if (checkSqlError(query, QStringLiteral("Export engine category")) && query.isActive()) {
                // The id is taken from the second column, index 1, so detailsColumns() must keep
                // the engine id in that place.
                vxSqlRows rows(query);
                while (rows.next())
                    ids << QString::number(query.value(1).toInt());
                // The loop ends in the same way after the last row and after an error, so only
                // this check tells a full list from one broken off midway.
                read = checkSqlError(rows.error(), QStringLiteral("Export engine category"));
                failure = rows.error().text();
            } else {
                failure = query.lastError().text();
            }
        }
    }
    // A template of some of the engines would pass for the whole category:
    // the old file stays.
    if (!read) {
        vxMessageBox::critical(this, tr("Export Engine Category"),
            tr("<qt>The engines of the category could not be read, so no template file was "
               "written.<br><br>%1</qt>")
                .arg(failure.left(4096).toHtmlEscaped()),
            tr("OK"));
        return;
    }
    // Engines 12, 7 and 31 are written as "12,7,31", the form that importClicked splits at the
    // commas.
    if (!writeTextFile(ids.join(QLatin1Char(',')), fileName))
        vxMessageBox::critical(this, tr("Export Engine Category"),
            tr("Failed saving out the selected category as a template file."), tr("OK"));
}

// Keeps a plain pointer to a row owned by the list; importClicked takes it and sets it back to
// null.
void vxTaskSearchEngines::categoryAdded(QTreeWidgetItem *category)
{
    _addedCategory = category;
}

void vxTaskSearchEngines::showEvent(QShowEvent *event)
{
    // The base connects the shared Edit actions.
    vxSearchEnginesTask::showEvent(event);
    if (firstShowing) {
        // The flag belongs to the program run and not to the window, so it is shared by all
        // windows of this type until resetFirstShowing.
        firstShowing = false;
        lvDetail->headerClicked(0);
    }
    lvSource->setFocus();
}
