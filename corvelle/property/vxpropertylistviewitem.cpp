/*
 * Keeps a row's own value apart from the inherited text shown in its place, and runs the in-place
 * edit of the Value cell. startEdit() has the row make an editor on the list's viewport and lays
 * it over the cell. commitEdit() and discardEdit() pass that editor to takeEditorValue() or
 * restoreValue(), then both finish in endEdit(). A set _editor marks a running edit: startEdit()
 * refuses a second one, and the two ending calls refuse to run without it.
 */
#include "vxpropertylistviewitem.h"

#include <QHeaderView>
#include <QPalette>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include "vxpropertylistview.h"

namespace {

bool verify(bool condition, const char *text, int line)
{
    if (!condition)
        qWarning("ASSERT: \"%s\" in %s (%d)", text, "property/vxpropertylistviewitem.cpp", line);
    return condition;
}

} // namespace

vxPropertyListViewItem::vxPropertyListViewItem(QTreeWidget *parent)
    : QTreeWidgetItem(parent)
{ }

vxPropertyListViewItem::vxPropertyListViewItem(QTreeWidgetItem *parent)
    : QTreeWidgetItem(parent)
{ }

vxPropertyListViewItem::~vxPropertyListViewItem()
{
    // A row deleted while it is edited (its list cleared or reloaded) ends
    // the edit without a signal, so the list never reaches it afterwards.
    if (_list && _list->_editingItem == this)
        _list->_editingItem = nullptr;
    delete _editor.data();
}

vxPropertyListView *vxPropertyListViewItem::listView() const
{
    return qobject_cast<vxPropertyListView *>(treeWidget());
}

QString vxPropertyListViewItem::value() const
{
    return ownText();
}

// The qualified call bypasses the override of data(), which itself asks showsInherited() and so
// comes back here; reading text(1) instead would recurse without end.
QString vxPropertyListViewItem::ownText() const
{
    // Edit and display share one stored value; only the display is
    // replaced by the inherited text.
    return QTreeWidgetItem::data(1, Qt::EditRole).toString();
}

void vxPropertyListViewItem::setInheritedText(const QString &text, const QString &toolTip)
{
    _inheritedText = text;
    _inheritedToolTip = toolTip;
    // The inherited text lives outside the item's stored data, so the view learns of the change
    // only through this call.
    emitDataChanged();
}

bool vxPropertyListViewItem::showsInherited() const
{
    return !_inheritedText.isEmpty() && ownText().isEmpty();
}

// Only display, colour and tool tip are replaced. Qt::EditRole falls through to the stored value,
// so it stays empty while the cell shows inherited text.
QVariant vxPropertyListViewItem::data(int column, int role) const
{
    if (column == 1 && showsInherited()) {
        switch (role) {
        case Qt::DisplayRole:
            return _inheritedText;
        case Qt::ForegroundRole: {
            const QTreeWidget *list = treeWidget();
            const QPalette palette = list ? list->palette() : QPalette();
            return palette.brush(QPalette::Disabled, QPalette::Text);
        }
        case Qt::ToolTipRole:
            if (!_inheritedToolTip.isEmpty())
                return _inheritedToolTip;
            break;
        default:
            break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

QString vxPropertyListViewItem::keyName() const
{
    return QString();
}

void vxPropertyListViewItem::setValue(const QString &value)
{
    setText(1, value);
}

void vxPropertyListViewItem::takeEditorValue(QWidget *) { }

void vxPropertyListViewItem::restoreValue(QWidget *) { }

QWidget *vxPropertyListViewItem::createEditor(QWidget *)
{
    return nullptr;
}

bool vxPropertyListViewItem::startEdit()
{
    if (!verify(!_editor, "!_editor", __LINE__))
        return false;
    vxPropertyListView *list = listView();
    if (!list)
        return false;
    _editor = createEditor(list->viewport());
    if (!_editor)
        return false;
    _list = list;
    // Key releases stop at the editor; the list takes Escape from there.
    _editor->installEventFilter(list);
    placeEditor();
    _editor->show();
    return true;
}

void vxPropertyListViewItem::commitEdit()
{
    if (!verify(_editor, "_editor", __LINE__))
        return;
    // The value must be taken first, as endEdit() deletes the editor.
    takeEditorValue(_editor);
    endEdit();
}

void vxPropertyListViewItem::discardEdit()
{
    if (!verify(_editor, "_editor", __LINE__))
        return;
    restoreValue(_editor);
    endEdit();
}

// Both members are cleared before the editor is deleted and the focus moves, so whatever those two
// steps set off finds the row no longer editing.
void vxPropertyListViewItem::endEdit()
{
    QWidget *editor = _editor;
    vxPropertyListView *list = _list;
    _editor = nullptr;
    _list = nullptr;
    delete editor;
    if (list)
        list->setFocus();
}

void vxPropertyListViewItem::placeEditor()
{
    if (!_editor)
        return;
    vxPropertyListView *list = listView();
    QHeaderView *header = list ? list->header() : nullptr;
    if (!verify(header, "header", __LINE__))
        return;
    QRect cell = list->visualItemRect(this);
    // Section positions ignore horizontal scrolling, hence the offset: a section at 200, scrolled
    // by 50, starts at 150 in the viewport. setLeft() keeps the right edge and so changes the
    // width, which is why setWidth() comes after it.
    cell.setLeft(header->sectionPosition(1) - header->offset());
    cell.setWidth(header->sectionSize(1));
    _editor->setGeometry(cell);
}

// Counts from the top on each call. A first row with two children has place 0, its children 1 and
// 2, and the next top-level row 3. A row outside a list also gives 0.
int vxPropertyListViewItem::treePosition() const
{
    QTreeWidget *list = treeWidget();
    if (!list)
        return 0;
    int position = 0;
    for (QTreeWidgetItemIterator it(list); *it; ++it, ++position) {
        if (*it == this)
            break;
    }
    return position;
}
