/*
 * Turns the keyword form into a working task window. The constructor links the category list and
 * the keyword list to each other, then connects their signals, the context menus and the tool bar
 * buttons to them. Two kinds of state follow the selection: this window's own buttons, and the
 * shared Edit actions, which are touched only while the window is visible. Opening or adding
 * project tables fills the lists and closing the project empties them. Quick reports all pass
 * through runReport, which also remembers the last choice by reconnecting the report button.
 */
#include "vxtaskkeywords.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "qrkeywords.h"
#include "vxeventfilter.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "vxquickreportrun.h"
#include "vxwebsitetasksupport.h"

using namespace vxWebsiteTask;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The titles are only marked for translation here, in the context of the form.
const vxTaskInfo &vxTaskKeywords::taskInfo()
{
    // Translated in the context of the window's form.
    static const vxTaskInfo info { 200, 1, "vxKeywordsTask",
        QT_TRANSLATE_NOOP("vxKeywordsTask", "  Enter Keywords"),
        QT_TRANSLATE_NOOP("vxKeywordsTask", "Enter Keywords"), nullptr, "ws_keywords.html", "keywords" };
    return info;
}

vxTaskKeywords::vxTaskKeywords(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : vxKeywordsTask(parent, name, flags)
{
    setTaskInfo(taskInfo());
    statusBar()->hide();

    // The form's constructor has already created both lists. Each must know the other before
    // signals are connected, since the slots below consult the two together.
    lvSource->setDetailList(lvDetail);
    lvDetail->setSourceListView(lvSource);
    lvDetail->enableEditing();
    connect(lvDetail, &QTreeWidget::itemSelectionChanged, this, &vxTaskKeywords::detailSelectionChanged);
    connect(lvSource, &QTreeWidget::itemSelectionChanged, this, &vxTaskKeywords::sourceSelectionChanged);
    connect(lvDetail, &vxDetailListView::contextMenuRequested, this, &vxTaskKeywords::slotDetailRMB);
    connect(lvSource, &vxSourceListView::contextMenuRequested, this, &vxTaskKeywords::slotCategoryRMB);
    connect(lvDetail, &QTreeWidget::itemSelectionChanged, this, &vxTaskKeywords::updateActions);
    connect(lvSource, &QTreeWidget::itemSelectionChanged, this, &vxTaskKeywords::updateActions);
    // The clipboard is shared by the whole program, so this fires for hidden task windows too;
    // updateActions returns at once for those.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &vxTaskKeywords::updateActions);
    connect(lvDetail, &vxDetailListView::message, this, &vxTaskKeywords::message);
    connect(lvSource, &vxSourceListView::message, this, &vxTaskKeywords::message);
    // A click that keeps the selection still refreshes the Edit actions.
    connect(lvDetail, &QTreeWidget::itemClicked, this, &vxTaskKeywords::updateActions);
    connect(lvSource, &QTreeWidget::itemClicked, this, &vxTaskKeywords::updateActions);
    // Rows that come or go change what the buttons may do.
    const auto rowsChanged = [this] {
        detailSelectionChanged();
        sourceSelectionChanged();
    };
    connect(lvDetail, &vxDetailListView::detailsUpdated, this, rowsChanged);
    // Queued: the list emits these before it shows the row.
    connect(lvDetail, &vxDetailListView::detailAdded, this, rowsChanged, Qt::QueuedConnection);
    // A queued call runs only when control returns to the event loop, after the list has finished
    // its own work. Passing this as context drops the call if the window is gone by then.
    connect(lvDetail, &vxDetailListView::detailDeleted, this, rowsChanged, Qt::QueuedConnection);

    add_keyword_action
        = newAction(this, "add_keyword_action", tr("&Add Keyword..."), tr("Add a new keyword"), "plus.png");
    edit_keyword_action
        = newAction(this, "edit_keyword_action", tr("&Edit Keyword..."), tr("Edit the selected keyword"));
    delete_keyword_action
        = newAction(this, "delete_keyword_action", tr("&Delete"), tr("Deletes the selected keyword"));
    selection_detail_action = newAction(this, "selection_detail_action",
        tr("&New Category From Selection..."), tr("Add a new Detail from the current selection"));
    // addDetail, editDetail and deleteDetail are overloaded, so qOverload<>() picks the version
    // without arguments; the signal's checked flag is dropped.
    connect(add_keyword_action, &QAction::triggered, lvDetail, qOverload<>(&vxDetailListView::addDetail));
    connect(edit_keyword_action, &QAction::triggered, lvDetail, qOverload<>(&vxDetailListView::editDetail));
    connect(
        delete_keyword_action, &QAction::triggered, lvDetail, qOverload<>(&vxDetailListView::deleteDetail));
    connect(selection_detail_action, &QAction::triggered, lvDetail, &vxDetailListView::selectionDetail);
    keyword_menu = new QMenu(this);
    keyword_menu->setObjectName(QStringLiteral("keyword_menu"));
    keyword_sub_menu = new QMenu(tr("&Keyword Categories"), this);
    keyword_sub_menu->setObjectName(QStringLiteral("keyword_sub_menu"));
    // The submenu is filled each time it opens, so it can follow categories added or removed
    // since. Its entries carry the category id as data, and one connection on the menu serves them
    // all.
    connect(keyword_sub_menu, &QMenu::aboutToShow, this, &vxTaskKeywords::setupCategoryMenu);
    connect(keyword_sub_menu, &QMenu::triggered, this,
        [this](QAction *action) { categoryItemActivated(action->data().toInt()); });

    add_category_action = newAction(
        this, "add_category_action", tr("&Add Category..."), tr("Add a new category"), "plus.png");
    duplicate_category_action = newAction(this, "duplicate_category_action", tr("D&uplicate Category..."),
        tr("Duplicate the selected category"));
    clear_category_action = newAction(this, "clear_category_action", tr("&Clear Category Keywords"),
        tr("Clear keywords from the selected category"));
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

    importButton = newButton(toolBar, "importButton", "import.png", tr("Import"),
        tr("Click to import keywords from a text file or a Web page."));
    importMenu = new QMenu(importButton);
    importMenu->setObjectName(QStringLiteral("importMenu"));
    connect(importMenu->addAction(tr("From File...")), &QAction::triggered, lvDetail,
        &vxDetailListView::importDetails);
    connect(importMenu->addAction(tr("From Web page (page title)...")), &QAction::triggered, lvDetail,
        &vxDetailListView::extractDetailsTitle);
    connect(importMenu->addAction(tr("From Web page (meta keywords)...")), &QAction::triggered, lvDetail,
        &vxDetailListView::extractDetails);
    // The button offers the menu, and a plain click does the same as the menu's first entry,
    // import from a file.
    setDropDown(importButton, importMenu);
    connect(importButton, &QToolButton::clicked, lvDetail, &vxDetailListView::importDetails);
    toolBar->addSeparator();

    addCategoryButton = newButton(toolBar, "addCategoryButton", "addcategorykeyword.png", tr("Add Category"),
        tr("Click to add a keyword category."));
    duplicateButton = newButton(toolBar, "duplicateButton", "duplicatecategorykeyword.png", tr("Duplicate"));
    removeCategoryButton = newButton(toolBar, "removeCategoryButton", "removecategorykeyword.png",
        tr("Remove"), tr("Click to delete the keyword category selected."));
    connect(addCategoryButton, &QToolButton::clicked, lvSource, &vxSourceListView::addCategory);
    connect(
        duplicateButton, &QToolButton::clicked, lvSource, qOverload<>(&vxSourceListView::duplicateCategory));
    connect(removeCategoryButton, &QToolButton::clicked, lvSource,
        qOverload<>(&vxSourceListView::deleteCategory));
    toolBar->addSeparator();

    addKeywordButton = newButton(
        toolBar, "addKeywordButton", "addkeyword.png", tr("Add Keyword"), tr("Click to add a keyword."));
    editButton = newButton(
        toolBar, "editButton", "editkeyword.png", tr("Edit"), tr("Click to edit the selected keyword."));
    removeKeywordButton = newButton(toolBar, "removeKeywordButton", "removekeyword.png", tr("Remove"),
        tr("Click to remove the keywords selected."));
    connect(addKeywordButton, &QToolButton::clicked, lvDetail, qOverload<>(&vxDetailListView::addDetail));
    connect(editButton, &QToolButton::clicked, lvDetail, qOverload<>(&vxDetailListView::editDetail));
    connect(
        removeKeywordButton, &QToolButton::clicked, lvDetail, qOverload<>(&vxDetailListView::deleteDetail));
    toolBar->addSeparator();

    // Before a report has been chosen, a plain click runs the report by category. runReport
    // replaces that connection later.
    quickReportButton = newButton(toolBar, "quickReportButton", "quickreport.png", tr("Quick Report"),
        tr("Click to choose a Quich Report for your project keywords."));
    quickReportMenu = new QMenu(quickReportButton);
    quickReportMenu->setObjectName(QStringLiteral("quickReportMenu"));
    connect(quickReportMenu->addAction(tr("by Category/Keyword")), &QAction::triggered, this,
        &vxTaskKeywords::reportByCategory);
    connect(quickReportMenu->addAction(tr("by Keyword/Category")), &QAction::triggered, this,
        &vxTaskKeywords::reportByKeyword);
    connect(quickReportMenu->addAction(tr("by Keywords Only")), &QAction::triggered, this,
        &vxTaskKeywords::reportByKeywordsOnly);
    connect(quickReportMenu->addAction(tr("by Categories Only")), &QAction::triggered, this,
        &vxTaskKeywords::reportByCategoriesOnly);
    connect(quickReportMenu->addAction(tr("by Orphaned Keywords Only")), &QAction::triggered, this,
        &vxTaskKeywords::reportByOrphanedKeywordsOnly);
    setDropDown(quickReportButton, quickReportMenu);
    connect(quickReportButton, &QToolButton::clicked, this, &vxTaskKeywords::reportByCategory);

    restoreSplitter(splitter, keywordsSplitter, lvSource);
    // The first call of both slots, placed last because they use the edit, remove and duplicate
    // buttons made above. It gives the buttons a correct state before the user selects anything.
    detailSelectionChanged();
    sourceSelectionChanged();
}

// The splitter is a child widget, deleted only later by the base destructors, so its state can
// still be read here. The key must match the one given to restoreSplitter.
vxTaskKeywords::~vxTaskKeywords()
{
    saveSplitter(splitter, keywordsSplitter);
}

// Starting with disconnectActions makes repeated calls harmless: without it, a second call would
// connect twice and one Paste would paste twice. Actions that are null are skipped.
void vxTaskKeywords::connectActions()
{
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

// Disables the actions and removes only the connections stored by connectActions, so those made by
// others to the same actions remain. Clearing the list afterwards lets this be called again
// without effect on old handles.
void vxTaskKeywords::disconnectActions()
{
    for (QAction *action : { editCopyAction, editPasteAction, editSelectAllAction }) {
        if (action)
            action->setEnabled(false);
    }
    for (const QMetaObject::Connection &connection : std::as_const(_editConnections))
        disconnect(connection);
    _editConnections.clear();
}

// Reloads the categories first, then moves the focus, and updates the actions last because Select
// All depends on the focus. It always reports success.
bool vxTaskKeywords::postAddTables()
{
    lvSource->updateSource();
    lvDetail->setFocus();
    updateActions();
    return true;
}

// Opening a project needs the same refresh as adding its tables.
bool vxTaskKeywords::postOpenTables()
{
    return postAddTables();
}

// The lists never show rows of a project that has closed.
void vxTaskKeywords::closeProject()
{
    lvDetail->clearDetails();
    lvSource->clearSource();
    updateActions();
}

void vxTaskKeywords::message(const QString &text, int milliseconds)
{
    showMessage(text, milliseconds);
}

// A null item means the click hit no row; the menu is still shown, and the helper is told so
// through the flag. The entries appear in the order listed, with the category submenu among the
// actions.
void vxTaskKeywords::slotDetailRMB(QTreeWidgetItem *item, const QPoint &point, int)
{
    showDetailMenu(keyword_menu,
        { add_keyword_action, edit_keyword_action, delete_keyword_action, keyword_sub_menu, selection_detail_action, editCopyAction, editPasteAction, editSelectAllAction },
        item != nullptr, lvSource, lvDetail, point);
}

void vxTaskKeywords::slotCategoryRMB(QTreeWidgetItem *item, const QPoint &point, int)
{
    showCategoryMenu(category_menu, add_category_action, duplicate_category_action, clear_category_action,
        delete_category_action, item != nullptr, lvSource, lvDetail, point);
}

// The id comes from the data of the chosen submenu entry, read with toInt(), which gives 0 if the
// entry carries no number.
void vxTaskKeywords::categoryItemActivated(int categoryId)
{
    activateCategory(lvSource, lvDetail, categoryId);
}

void vxTaskKeywords::setupCategoryMenu()
{
    lvDetail->setupCategoryMenu(keyword_sub_menu);
}

// Takes the report as a member pointer, so that the five slots below differ only in their
// arguments. Each slot passes its own address as the last argument, and that is what the button
// will call next time.
void vxTaskKeywords::runReport(
    const QString &(qrKeywords::*method)(), bool withProgress, void (vxTaskKeywords::*slot)())
{
    const QString title = tr("Website Keywords Report");
    runQuickReport(this, title, tr("Displaying report..."), withProgress, [title, method](reProgress *progress) {
        // The report object lives only inside the lambda. The method returns a reference, but the
        // lambda's deduced return type is a plain QString, so the text is copied before the object
        // is destroyed. Do not make the lambda return a reference.
        qrKeywords report(title, progress);
        return (report.*method)();
    });
    // A click on the button repeats the report chosen last.
    disconnect(quickReportButton, &QToolButton::clicked, this, nullptr);
    // The null slot above removes whichever report was connected, without having to know which.
    // After choosing "by Keyword/Category", reportByCategory is gone and only reportByKeyword is
    // connected; without the disconnect, one click would run both. Any other slot of this window
    // on the same signal would be removed too.
    connect(quickReportButton, &QToolButton::clicked, this, slot);
}

void vxTaskKeywords::reportByCategory()
{
    runReport(&qrKeywords::byCategory, true, &vxTaskKeywords::reportByCategory);
}

void vxTaskKeywords::reportByKeyword()
{
    runReport(&qrKeywords::byKeyword, true, &vxTaskKeywords::reportByKeyword);
}

void vxTaskKeywords::reportByKeywordsOnly()
{
    runReport(&qrKeywords::byKeywordsOnly, true, &vxTaskKeywords::reportByKeywordsOnly);
}

// The one report that passes false for withProgress.
void vxTaskKeywords::reportByCategoriesOnly()
{
    runReport(&qrKeywords::byCategoriesOnly, false, &vxTaskKeywords::reportByCategoriesOnly);
}

void vxTaskKeywords::reportByOrphanedKeywordsOnly()
{
    runReport(&qrKeywords::byOrphanedKeywords, true, &vxTaskKeywords::reportByOrphanedKeywordsOnly);
}

void vxTaskKeywords::updateActions()
{
    // Only the shown task drives the shared actions.
    if (!isVisible())
        return;
    // Copy depends on a selected keyword, Paste on the clipboard and the current category, and
    // Select All on the keyword list having the focus. Each action may be null and is checked on
    // its own.
    if (editCopyAction)
        editCopyAction->setEnabled(lvDetail->hasSelection());
    if (editPasteAction)
        editPasteAction->setEnabled(canPasteText(lvSource));
    if (editSelectAllAction)
        editSelectAllAction->setEnabled(lvDetail->hasFocus());
}

// These buttons belong to this window, so unlike updateActions there is no visibility check.
// Editing needs a selection; removing also needs a row that may be deleted from the current
// category.
void vxTaskKeywords::detailSelectionChanged()
{
    editButton->setEnabled(lvDetail->hasSelection());
    removeKeywordButton->setEnabled(lvDetail->hasSelection() && canDeleteCurrentRow(lvSource, lvDetail));
}

// Duplicate and Remove follow different rules: a category protected from deletion may still be one
// that can be duplicated.
void vxTaskKeywords::sourceSelectionChanged()
{
    duplicateButton->setEnabled(canDuplicate(lvSource, lvDetail));
    removeCategoryButton->setEnabled(!lvSource->currentNoDelete());
}

void vxTaskKeywords::showEvent(QShowEvent *event)
{
    // The base connects the shared Edit actions.
    vxKeywordsTask::showEvent(event);
    // The focus is set before updateActions, which reads it for Select All. Qt already counts the
    // widget as visible during its show event, so the visibility check there passes.
    lvDetail->setFocus();
    updateActions();
}
