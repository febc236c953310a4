#pragma once

#include <QString>

#include "vxsettingkey.h"

class QAbstractItemView;
class QAction;
class QMenu;
class QObject;
class QPoint;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class vxDetailListView;
class vxSourceListView;

// What the keyword, domain and search engine task windows share beyond their
// forms (not for other callers). GUI thread only.
namespace vxWebsiteTask {

// The splitter positions of the three windows ("/geometry").
inline const vxSettingKey<QString> keywordsSplitter { "/geometry", "/ws/keywords/splitter/",
    QStringLiteral("[198,648]") };
inline const vxSettingKey<QString> urlsSplitter { "/geometry", "/ws/urls/splitter/",
    QStringLiteral("[198,648]") };
inline const vxSettingKey<QString> enginesSplitter { "/geometry", "/ws/se/splitter/",
    QStringLiteral("[198,648]") };
// Where the engine category templates were last imported from and exported to ("/mru").
inline const vxSettingKey<QString> templateImportFolder { "/mru", "/ws/engines/import/", QString() };
inline const vxSettingKey<QString> templateExportFolder { "/mru", "/ws/engines/export/", QString() };

// An action of a task window, without an accelerator; icon may be null.
QAction *newAction(QObject *parent, const char *objectName, const QString &text, const QString &statusTip,
    const char *icon = nullptr);
// A tool button with its icon and its label beside it (also its tool tip).
QToolButton *newButton(QToolBar *toolBar, const char *objectName, const char *icon, const QString &label,
    const QString &whatsThis = QString());
// A drop-down button: the arrow opens menu at once, a click on the button
// runs the button's own connection.
void setDropDown(QToolButton *button, QMenu *menu);

// The text on the main window's status bar for that long (0: until
// replaced); nothing without a main window or status bar.
void showMessage(const QString &text, int milliseconds);

// The row context menu of the keyword and domain windows, shown at position
// (global); onRow tells whether a row is under the pointer. The shared Edit
// actions may be null.
struct vxDetailMenuActions
{
    QAction *add = nullptr;
    QAction *edit = nullptr;
    QAction *remove = nullptr;
    QMenu *categories = nullptr;
    QAction *selection = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *selectAll = nullptr;
};
void showDetailMenu(QMenu *menu, const vxDetailMenuActions &actions, bool onRow, const vxSourceListView *source,
    const vxDetailListView *detail, const QPoint &position);
// Paste takes plain text, and never into a smart category.
bool canPasteText(const vxSourceListView *source);

// The category context menu of all three windows, shown at position
// (global); row is the category under the pointer.
void showCategoryMenu(QMenu *menu, QAction *add, QAction *duplicate, QAction *clear, QAction *remove,
    bool onRow, const vxSourceListView *source, const vxDetailListView *detail, const QPoint &position);
// Duplicate is offered for a category that is no library and has rows;
// Clear for one that is neither library nor smart and has rows; Delete for
// one that may be deleted.
bool canDuplicate(const vxSourceListView *source, const vxDetailListView *detail);
bool canClear(const vxSourceListView *source, const vxDetailListView *detail);
// A row may be deleted unless it is a no-delete row shown under a library or
// smart category.
bool canDeleteCurrentRow(const vxSourceListView *source, const vxDetailListView *detail);

// The categories submenu's choice: makes the category current in the
// category list (unless the current row is shown under it already) and
// gives the detail list the focus.
void activateCategory(vxSourceListView *source, vxDetailListView *detail, int categoryId);

// The splitter from its key (the key's default when the stored text does not
// apply, with the category pane then wide enough for the names in
// categories), and back once it has been on screen.
void restoreSplitter(QSplitter *splitter, const vxSettingKey<QString> &key, QAbstractItemView *categories);
void saveSplitter(const QSplitter *splitter, const vxSettingKey<QString> &key);

// True for an http or https address with a host: the only addresses a task
// hands to the browser from a project's engine rows.
bool isWebAddress(const QString &address);

} // namespace vxWebsiteTask
