/*
 * Gives the domain form its behaviour: actions, context menus and tool buttons are created once in
 * the constructor and connected to the category list or the domain list, which do the editing
 * themselves. Selection changes and added, deleted or reloaded rows flow back from the lists and
 * re-evaluate the tool buttons. Copy, Paste and Select All are shared with the main window, so
 * they are connected through stored handles and given a state only while this task is visible. The
 * quick reports pass through runReport, which also decides what the next click on the report
 * button does.
 */
#include "vxtaskurls.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "qrurls.h"
#include "vxbrowser.h"
#include "vxeventfilter.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxurllistview.h"
#include "vxurlsourcelistview.h"
#include "vxquickreportrun.h"
#include "vxwebsitetasksupport.h"

using namespace vxWebsiteTask;

// The object is built on the first call and handed out by reference, so callers share one
// instance. QT_TRANSLATE_NOOP only marks the two titles for extraction; they stay untranslated in
// here.
const vxTaskInfo &vxTaskUrls::taskInfo()
{
    // Translated in the context of the window's form.
    static const vxTaskInfo info { 100, 0, "vxUrlsTask", QT_TRANSLATE_NOOP("vxUrlsTask", "  Enter Domains"),
        QT_TRANSLATE_NOOP("vxUrlsTask", "Enter Domains"), nullptr, "ws_urls.html", "domains" };
    return info;
}

vxTaskUrls::vxTaskUrls(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxUrlsTask(parent, name, flags)
{
    setTaskInfo(taskInfo());
    statusBar()->hide();

    lvSource->setDetailList(lvDetail);
    lvDetail->setSourceListView(lvSource);
    lvDetail->enableEditing();
    // From here on a selection change reaches handlers that dereference the tool buttons, so
    // nothing may change a selection before those buttons are created further down.
    connect(lvDetail, &QTreeWidget::itemSelectionChanged, this, &vxTaskUrls::detailSelectionChanged);
    connect(lvSource, &QTreeWidget::itemSelectionChanged, this, &vxTaskUrls::sourceSelectionChanged);
    connect(lvDetail, &vxDetailListView::contextMenuRequested, this, &vxTaskUrls::slotDetailRMB);
    connect(lvSource, &vxSourceListView::contextMenuRequested, this, &vxTaskUrls::slotCategoryRMB);
    // The same signals also feed updateActions, because the handlers above set only the tool
    // buttons and leave the shared Edit actions alone.
    connect(lvDetail, &QTreeWidget::itemSelectionChanged, this, &vxTaskUrls::updateActions);
    connect(lvSource, &QTreeWidget::itemSelectionChanged, this, &vxTaskUrls::updateActions);
    // Paste may change its state without any selection moving, so a clipboard change triggers a
    // new check as well.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &vxTaskUrls::updateActions);
    connect(lvDetail, &vxDetailListView::message, this, &vxTaskUrls::message);
    connect(lvSource, &vxSourceListView::message, this, &vxTaskUrls::message);
    // Rows that come or go change what the buttons may do.
    const auto rowsChanged = [this] {
        detailSelectionChanged();
        sourceSelectionChanged();
    };
    connect(lvDetail, &vxDetailListView::detailsUpdated, this, rowsChanged);
    // Queued: the list emits these before it shows the row.
    connect(lvDetail, &vxDetailListView::detailAdded, this, rowsChanged, Qt::QueuedConnection);
    connect(lvDetail, &vxDetailListView::detailDeleted, this, rowsChanged, Qt::QueuedConnection);

    add_url_action
        = newAction(this, "add_url_action", tr("&Add Domain..."), tr("Add a new domain"), "plus.png");
    edit_url_action
        = newAction(this, "edit_url_action", tr("&Edit Domain..."), tr("Edit the selected domain"));
    delete_url_action
        = newAction(this, "delete_url_action", tr("&Delete"), tr("Deletes the selected domain"));
    selection_url_action = newAction(this, "selection_url_action", tr("&New Category From Selection..."),
        tr("Add a new category from the current selection"));
    // qOverload<>() picks the overload without parameters, so the checked flag that triggered
    // carries is dropped.
    connect(add_url_action, &QAction::triggered, lvDetail, qOverload<>(&vxDetailListView::addDetail));
    connect(edit_url_action, &QAction::triggered, lvDetail, qOverload<>(&vxDetailListView::editDetail));
    connect(delete_url_action, &QAction::triggered, lvDetail, qOverload<>(&vxDetailListView::deleteDetail));
    connect(selection_url_action, &QAction::triggered, lvDetail, &vxDetailListView::selectionDetail);
    url_menu = new QMenu(this);
    url_menu->setObjectName(QStringLiteral("url_menu"));
    url_sub_menu = new QMenu(tr("&Domain Categories"), this);
    url_sub_menu->setObjectName(QStringLiteral("url_sub_menu"));
    // The submenu is filled just before it opens, so it reflects the categories and the selection
    // of that moment.
    connect(url_sub_menu, &QMenu::aboutToShow, this, &vxTaskUrls::setupCategoryMenu);
    // Connecting to the menu instead of to single actions also covers the entries that are added
    // later. Each entry is expected to carry its category id as data; toInt() yields 0 where there
    // is none.
    connect(url_sub_menu, &QMenu::triggered, this,
        [this](QAction *action) { categoryItemActivated(action->data().toInt()); });

    add_category_action = newAction(
        this, "add_category_action", tr("&Add Category..."), tr("Add a new category"), "plus.png");
    duplicate_category_action = newAction(this, "duplicate_category_action", tr("D&uplicate Category..."),
        tr("Duplicate the selected category"));
    clear_category_action = newAction(this, "clear_category_action", tr("&Clear Category Domains"),
        tr("Clear Domains from the selected category"));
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

    installEventFilters(this);

    importButton = newButton(
        toolBar, "importButton", "import.png", tr("Import"), tr("Click to import domains from a text file."));
    importMenu = new QMenu(importButton);
    importMenu->setObjectName(QStringLiteral("importMenu"));
    connect(importMenu->addAction(tr("From File...")), &QAction::triggered, lvDetail,
        &vxDetailListView::importDetails);
    setDropDown(importButton, importMenu);
    // A plain click does the same as the menu's single entry, so the drop-down need not be opened
    // to import.
    connect(importButton, &QToolButton::clicked, lvDetail, &vxDetailListView::importDetails);
    toolBar->addSeparator();

    addCategoryButton = newButton(toolBar, "addCategoryButton", "addcategorydomain.png", tr("Add Category"),
        tr("Click to add a domain category."));
    duplicateButton = newButton(toolBar, "duplicateButton", "duplicatecategorydomain.png", tr("Duplicate"),
        tr("Click to duplicate the selected domain category."));
    removeCategoryButton = newButton(toolBar, "removeCategoryButton", "removecategorydomain.png",
        tr("Remove"), tr("Click to remove the domain category selected."));
    connect(addCategoryButton, &QToolButton::clicked, lvSource, &vxSourceListView::addCategory);
    connect(
        duplicateButton, &QToolButton::clicked, lvSource, qOverload<>(&vxSourceListView::duplicateCategory));
    connect(removeCategoryButton, &QToolButton::clicked, lvSource,
        qOverload<>(&vxSourceListView::deleteCategory));
    toolBar->addSeparator();

    addDomainButton = newButton(
        toolBar, "addDomainButton", "adddomain.png", tr("Add Domain"), tr("Click to add a domain."));
    editButton = newButton(
        toolBar, "editButton", "editdomain.png", tr("Edit"), tr("Click to edit the selected domain."));
    removeDomainButton = newButton(toolBar, "removeDomainButton", "removedomain.png", tr("Remove"),
        tr("Click to remove the domains selected."));
    connect(addDomainButton, &QToolButton::clicked, lvDetail, qOverload<>(&vxDetailListView::addDetail));
    connect(editButton, &QToolButton::clicked, lvDetail, qOverload<>(&vxDetailListView::editDetail));
    connect(
        removeDomainButton, &QToolButton::clicked, lvDetail, qOverload<>(&vxDetailListView::deleteDetail));
    toolBar->addSeparator();

    visitButton = newButton(toolBar, "visitButton", "visitdomain.png", tr("Visit Domain"));
    connect(visitButton, &QToolButton::clicked, this, &vxTaskUrls::visitClicked);
    quickReportButton = newButton(toolBar, "quickReportButton", "quickreport.png", tr("Quick Report"),
        tr("Click to choose a Quich Report for your project domains."));
    quickReportMenu = new QMenu(quickReportButton);
    quickReportMenu->setObjectName(QStringLiteral("quickReportMenu"));
    connect(quickReportMenu->addAction(tr("by Category/Domain Name")), &QAction::triggered, this,
        &vxTaskUrls::reportByCategory);
    connect(quickReportMenu->addAction(tr("by Domain Name/Category")), &QAction::triggered, this,
        &vxTaskUrls::reportByUrl);
    connect(quickReportMenu->addAction(tr("by Domain Name Only")), &QAction::triggered, this,
        &vxTaskUrls::reportByUrlsOnly);
    connect(quickReportMenu->addAction(tr("by Categories Only")), &QAction::triggered, this,
        &vxTaskUrls::reportByCategoriesOnly);
    connect(quickReportMenu->addAction(tr("by Orphaned Domain Name Only")), &QAction::triggered, this,
        &vxTaskUrls::reportByOrphanedUrlsOnly);
    setDropDown(quickReportButton, quickReportMenu);
    // Until a report has been chosen, a plain click gives the category report; runReport replaces
    // this connection.
    connect(quickReportButton, &QToolButton::clicked, this, &vxTaskUrls::reportByCategory);

    restoreSplitter(splitter, urlsSplitter, lvSource);
    // No selection signal has arrived yet, so the initial button states are set by hand. Both
    // handlers dereference buttons created above and therefore have to run after them.
    detailSelectionChanged();
    sourceSelectionChanged();
}

vxTaskUrls::~vxTaskUrls()
{
    // The splitter still exists here, as child widgets are deleted only later, by the base class
    // destructors. The key is the one the constructor restores from.
    saveSplitter(splitter, urlsSplitter);
}

void vxTaskUrls::connectActions()
{
    // Dropping earlier connections first makes repeated calls harmless; otherwise a second call
    // would make one Paste run twice. It also leaves the three actions disabled, so updateActions
    // has to follow before they can be used.
    disconnectActions();
    if (editCopyAction)
        _editConnections << connect(
            editCopyAction, &QAction::triggered, lvDetail, &vxDetailListView::copyAction);
    if (editPasteAction)
        _editConnections << connect(
            editPasteAction, &QAction::triggered, lvDetail, &vxDetailListView::pasteAction);
    if (editSelectAllAction)
        _editConnections << connect(
            editSelectAllAction, &QAction::triggered, lvDetail, &vxDetailListView::selectAllAction);
}

// Disables the shared actions and cuts only the connections recorded by connectActions, leaving
// those made by others in place. It can be called with nothing connected: the list is then empty
// and null actions are skipped.
void vxTaskUrls::disconnectActions()
{
    for (QAction *action : { editCopyAction, editPasteAction, editSelectAllAction }) {
        if (action)
            action->setEnabled(false);
    }
    for (const QMetaObject::Connection &connection : std::as_const(_editConnections))
        disconnect(connection);
    // Without this the list would grow with dead handles each time the actions are connected
    // again.
    _editConnections.clear();
}

bool vxTaskUrls::postAddTables()
{
    // The categories are reloaded before the actions are evaluated, since Paste is judged from the
    // category list. If the task is hidden, updateActions does nothing and showEvent catches up
    // later.
    lvSource->updateSource();
    lvDetail->setFocus();
    updateActions();
    return true;
}

bool vxTaskUrls::postOpenTables()
{
    return postAddTables();
}

// The lists never show rows of a project that has closed.
void vxTaskUrls::closeProject()
{
    lvDetail->clearDetails();
    lvSource->clearSource();
    // Evaluated once both lists have been cleared, because Copy depends on the domain selection
    // and Paste on the category list.
    updateActions();
}

void vxTaskUrls::message(const QString &text, int milliseconds)
{
    showMessage(text, milliseconds);
}

void vxTaskUrls::slotDetailRMB(QTreeWidgetItem *item, const QPoint &point, int)
{
    // Only whether a row was hit is passed on, not which one; the column plays no part. The braces
    // give the actions that make up the menu, with the category submenu among them.
    showDetailMenu(url_menu,
        { add_url_action, edit_url_action, delete_url_action, url_sub_menu, selection_url_action, editCopyAction, editPasteAction, editSelectAllAction },
        item != nullptr, lvSource, lvDetail, point);
}

void vxTaskUrls::slotCategoryRMB(QTreeWidgetItem *item, const QPoint &point, int)
{
    showCategoryMenu(category_menu, add_category_action, duplicate_category_action, clear_category_action,
        delete_category_action, item != nullptr, lvSource, lvDetail, point);
}

void vxTaskUrls::categoryItemActivated(int categoryId)
{
    activateCategory(lvSource, lvDetail, categoryId);
}

void vxTaskUrls::setupCategoryMenu()
{
    lvDetail->setupCategoryMenu(url_sub_menu);
}

// Runs one report and makes it the button's new default. The method pointer selects which report
// qrUrls builds, while slot is the member to be called by the next click.
void vxTaskUrls::runReport(const QString &(qrUrls::*method)(), bool withProgress, void (vxTaskUrls::*slot)())
{
    const QString title = tr("Website Domains Report");
    // Title and method are captured by value, so the lambda does not depend on the locals of this
    // function.
    runQuickReport(this, title, tr("Displaying report..."), withProgress, [title, method](reProgress *progress) {
        qrUrls report(title, progress);
        // The method returns a reference, but the lambda's deduced return type is a plain QString.
        // The text is thus copied before the local report object is destroyed; a reference return
        // type here could leave the caller with a dangling one.
        return (report.*method)();
    });
    // A click on the button repeats the report chosen last.
    disconnect(quickReportButton, &QToolButton::clicked, this, nullptr);
    // The null method in the disconnect removed every clicked connection to this window, including
    // the constructor's default, so exactly one remains. If a click led here, Qt does not call a
    // connection made during that same emission, so the report is not run a second time.
    connect(quickReportButton, &QToolButton::clicked, this, slot);
}

void vxTaskUrls::visitClicked()
{
    const QTreeWidgetItem *row = lvDetail->currentItem();
    if (!row)
        return;
    // The name as stored is a bare domain name; the browser gets it as a web address.
    QString address = row->text(0).trimmed();
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    openUrlFor(this, tr("Visit Domain"), address);
}

// Each report slot passes itself as the last argument, so the button repeats precisely that
// report. A new report slot has to name itself in the same way, or the next click would run a
// different one.
void vxTaskUrls::reportByCategory()
{
    runReport(&qrUrls::byCategory, true, &vxTaskUrls::reportByCategory);
}

void vxTaskUrls::reportByUrl()
{
    runReport(&qrUrls::byUrl, true, &vxTaskUrls::reportByUrl);
}

void vxTaskUrls::reportByUrlsOnly()
{
    runReport(&qrUrls::byUrlsOnly, true, &vxTaskUrls::reportByUrlsOnly);
}

void vxTaskUrls::reportByCategoriesOnly()
{
    runReport(&qrUrls::byCategoriesOnly, true, &vxTaskUrls::reportByCategoriesOnly);
}

void vxTaskUrls::reportByOrphanedUrlsOnly()
{
    runReport(&qrUrls::byOrphanedUrl, true, &vxTaskUrls::reportByOrphanedUrlsOnly);
}

void vxTaskUrls::updateActions()
{
    // Only the shown task drives the shared actions.
    if (!isVisible())
        return;
    // Copy needs selected domains, Paste depends on the category list, and Select All stays
    // enabled even when the domain list is empty.
    if (editCopyAction)
        editCopyAction->setEnabled(lvDetail->hasSelection());
    if (editPasteAction)
        editPasteAction->setEnabled(canPasteText(lvSource));
    if (editSelectAllAction)
        editSelectAllAction->setEnabled(true);
}

void vxTaskUrls::detailSelectionChanged()
{
    editButton->setEnabled(lvDetail->hasSelection());
    // Removing needs more than a selection: the helper also looks at the category list. The answer
    // can therefore change with the category, which is why a reload of the rows runs this handler
    // too.
    removeDomainButton->setEnabled(lvDetail->hasSelection() && canDeleteCurrentRow(lvSource, lvDetail));
    visitButton->setEnabled(lvDetail->hasSelection());
}

void vxTaskUrls::sourceSelectionChanged()
{
    // Duplicating is judged from both lists, whereas removal depends only on whether the current
    // category is marked as not deletable.
    duplicateButton->setEnabled(canDuplicate(lvSource, lvDetail));
    removeCategoryButton->setEnabled(!lvSource->currentNoDelete());
}

void vxTaskUrls::showEvent(QShowEvent *event)
{
    // The base connects the shared Edit actions.
    vxUrlsTask::showEvent(event);
    lvDetail->setFocus();
    // Has to come after the base call, because connectActions leaves the shared actions disabled.
    // The widget already counts as visible inside its show event, so the check in updateActions
    // passes.
    updateActions();
}
