/*
 * Gives the task windows their common actions, buttons, context menus, category switching and
 * splitter storage as free functions that keep no state of their own. The menu functions refill a
 * menu owned by the caller, set the enabled states from the current category and rows, and then
 * show it. The can... functions hold those rules, so a window can apply the same ones outside the
 * menus.
 */
#include "vxwebsitetasksupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "vxdetaillistview.h"
#include "vxdetaillistviewitem.h"
#include "vxglobals.h"
#include "vximages.h"
#include "vxmainwidget.h"
#include "vxsettings.h"
#include "vxsourcelistview.h"
#include "vxsourcelistviewitem.h"
#include "vxsplittertext.h"

namespace vxWebsiteTask {

QAction *newAction(
    QObject *parent, const char *objectName, const QString &text, const QString &statusTip, const char *icon)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(objectName));
    action->setStatusTip(statusTip);
    if (icon)
        action->setIcon(loadIconSet(QLatin1String(icon)));
    return action;
}

QToolButton *newButton(QToolBar *toolBar, const char *objectName, const char *icon, const QString &label,
    const QString &whatsThis)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(loadIconSet(QLatin1String(icon)));
    button->setText(label);
    button->setToolTip(label);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    if (!whatsThis.isEmpty())
        button->setWhatsThis(whatsThis);
    // The tool bar wraps the button in an action, and showing or hiding the button later has to go
    // through that action; the button's own show and hide do not work inside a QToolBar.
    toolBar->addWidget(button);
    return button;
}

void setDropDown(QToolButton *button, QMenu *menu)
{
    // The button does not take ownership of the menu, so the caller must keep the menu alive as
    // long as the button uses it.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void showMessage(const QString &text, int milliseconds)
{
    // The cast yields null both for a missing main widget and for one that is not a QMainWindow.
    // The status bar is looked up as a child because QMainWindow::statusBar() would create one
    // where none exists.
    auto *window = qobject_cast<QMainWindow *>(mainWidget());
    QStatusBar *bar
        = window ? window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (bar)
        bar->showMessage(text, milliseconds);
}

bool canDuplicate(const vxSourceListView *source, const vxDetailListView *detail)
{
    return !source->currentIsLibrary() && detail->topLevelItemCount() > 0;
}

bool canClear(const vxSourceListView *source, const vxDetailListView *detail)
{
    return !source->currentIsLibrary() && !source->currentIsSmart() && detail->topLevelItemCount() > 0;
}

bool canDeleteCurrentRow(const vxSourceListView *source, const vxDetailListView *detail)
{
    // The two halves are separate permissions, and a row is refused only when both fail: an
    // ordinary row passes on the first under a library too, a no-delete row passes on the second
    // under a plain category.
    return !detail->noDeleteCurrent() || !(source->currentIsLibrary() || source->currentIsSmart());
}

void showDetailMenu(QMenu *menu, const vxDetailMenuActions &actions, bool onRow, const vxSourceListView *source,
    const vxDetailListView *detail, const QPoint &position)
{
    // QMenu::clear deletes actions that the menu owns and that no other widget shows. The
    // separators go this way; the actions passed in need another owner to survive the next call.
    menu->clear();
    menu->addAction(actions.add);
    if (onRow) {
        menu->addAction(actions.edit);
        menu->addAction(actions.remove);
        menu->addSeparator();
        menu->addMenu(actions.categories);
        menu->addSeparator();
        menu->addAction(actions.selection);
        menu->addSeparator();
        if (actions.copy)
            menu->addAction(actions.copy);
    } else {
        menu->addSeparator();
    }
    if (actions.paste)
        menu->addAction(actions.paste);
    // QMenu collapses neighbouring and trailing separators by default, so absent copy, paste or
    // select-all actions leave no double lines.
    menu->addSeparator();
    if (actions.selectAll)
        menu->addAction(actions.selectAll);
    // Both states are set even when the click was off the rows and the actions are not in the
    // menu, so selection and remove must not be null. An action's state holds wherever else it is
    // shown.
    actions.selection->setEnabled(detail->hasSelection());
    actions.remove->setEnabled(canDeleteCurrentRow(source, detail));
    // Blocks until the menu closes. The chosen action emits its own triggered signal, so the
    // result is not needed.
    menu->exec(position);
}

bool canPasteText(const vxSourceListView *source)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // The clipboard may have no data object, hence the null test before the format is asked for.
    return data && data->hasFormat(QStringLiteral("text/plain")) && !source->currentIsSmart();
}

void showCategoryMenu(QMenu *menu, QAction *add, QAction *duplicate, QAction *clear, QAction *remove,
    bool onRow, const vxSourceListView *source, const vxDetailListView *detail, const QPoint &position)
{
    menu->clear();
    menu->addAction(add);
    if (onRow) {
        menu->addAction(duplicate);
        menu->addSeparator();
        menu->addAction(clear);
        menu->addSeparator();
        menu->addAction(remove);
    }
    // The states describe the current category of source, not the position passed in, so they fit
    // the clicked category when that one is current. The three actions are dereferenced even if
    // they were not added to the menu.
    duplicate->setEnabled(canDuplicate(source, detail));
    clear->setEnabled(canClear(source, detail));
    remove->setEnabled(!source->currentNoDelete());
    menu->exec(position);
}

void activateCategory(vxSourceListView *source, vxDetailListView *detail, int categoryId)
{
    const auto *row = dynamic_cast<const vxDetailListViewItem *>(detail->currentItem());
    // A null current item also ends here, as the cast gives null for it. A row with category -1 or
    // one already shown under the wanted category leaves selection and focus alone.
    if (!row || row->_categoryId == -1 || row->_categoryId == categoryId)
        return;
    // Looks at top-level categories and stops at the first match; when none has the id, nothing
    // changes.
    for (int i = 0; i < source->topLevelItemCount(); ++i) {
        vxSourceListViewItem *category = source->categoryItem(i);
        if (category && category->id() == categoryId) {
            // Slots connected directly to the list's current-item signals run inside this call,
            // before the focus moves to the detail list.
            source->setCurrentItem(category);
            category->setSelected(true);
            detail->setFocus();
            return;
        }
    }
}

void restoreSplitter(QSplitter *splitter, const vxSettingKey<QString> &key, QAbstractItemView *categories)
{
    // The width is passed as a callable, so the category column is measured only if
    // restoreSplitterSizes asks for it.
    restoreSplitterSizes(splitter, key, [splitter, categories] {
        return firstPaneWidthFor(splitter, categories, categories->sizeHintForColumn(0));
    });
}

void saveSplitter(const QSplitter *splitter, const vxSettingKey<QString> &key)
{
    // An unattended run's window is nobody's: the layout the user left stays.
    if (isAutoMode() || isServiceRun())
        return;
    vxSettings settings;
    // The settings are synced only when storeSplitterSizes reports true.
    if (storeSplitterSizes(splitter, key, settings))
        settings.sync();
}

bool isWebAddress(const QString &address)
{
    // Surrounding blanks are dropped first. A bare host name has no scheme and parses as a path,
    // so it is refused, as are other schemes such as file or mailto; http with no host fails the
    // last test.
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace vxWebsiteTask
