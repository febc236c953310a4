#include "vxpropertylistview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

#include "vxpropertylistviewitem.h"

namespace {

bool verify(bool condition, const char *text, int line)
{
    if (!condition)
        qWarning("ASSERT: \"%s\" in %s (%d)", text, "property/vxpropertylistview.cpp", line);
    return condition;
}

// The keys that would move the current row away from the row being edited.
bool movesCurrentRow(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// An INI value written by hand as 1,2,3 reads back as a list.
QString settingText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

vxPropertyListView::vxPropertyListView(QWidget *parent, const QString &name)
    : QTreeWidget(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    // The rows make their own editors; the view's editing stays off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(2);
    setHeaderLabels({ tr("Property"), tr("Value") });
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    resizeColumnToContents(0);
    resizeColumnToContents(1);

    connect(header(), &QHeaderView::sectionResized, this, &vxPropertyListView::updateItem);
    connect(header(), &QHeaderView::sectionMoved, this, &vxPropertyListView::updateItem);
    viewport()->installEventFilter(this);

    readColors();
}

vxPropertyListView::~vxPropertyListView()
{
    // The editor goes with the viewport; the rows must not look for the list.
    if (_editingItem)
        _editingItem->_list = nullptr;
    _editingItem = nullptr;
}

void vxPropertyListView::editItem(QTreeWidgetItem *item)
{
    if (!verify(!_editingItem, "!_editingItem", __LINE__))
        return;
    auto *row = dynamic_cast<vxPropertyListViewItem *>(item);
    if (!row || row->treeWidget() != this)
        return;
    _editingItem = row;
    if (!row->startEdit())
        _editingItem = nullptr;
}

void vxPropertyListView::readColors()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Bexmoor"), QStringLiteral("qd"));
    settings.beginGroup(QStringLiteral("/colors"));
    const QString text
        = settingText(settings.value(QStringLiteral("/property/rule_highlight/"), QStringLiteral("237,243,254")));
    settings.endGroup();
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() == 3)
        _ruleHighlight = QColor(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
    else
        _ruleHighlight = QColor(237, 243, 254);
}

vxPropertyListViewItem *vxPropertyListView::commitEditing()
{
    vxPropertyListViewItem *row = _editingItem;
    if (!row)
        return nullptr;
    // Cleared first: a slot of itemEdited may start the next edit.
    _editingItem = nullptr;
    row->commitEdit();
    return row;
}

void vxPropertyListView::sourceChanged(QTreeWidgetItem *)
{
    // The signal names the row whose edit was committed, whichever row the
    // caller holds current.
    if (vxPropertyListViewItem *row = commitEditing())
        emit itemEdited(row);
}

void vxPropertyListView::mouseClick(QTreeWidgetItem *item, const QPoint &, int column)
{
    if (vxPropertyListViewItem *row = commitEditing())
        emit itemEdited(row);
    if (column == 1)
        editItem(item);
}

void vxPropertyListView::returnPressed(QTreeWidgetItem *item)
{
    if (vxPropertyListViewItem *row = commitEditing()) {
        emit itemEdited(row);
        return;
    }
    editItem(item);
}

void vxPropertyListView::updateItem()
{
    if (_editingItem)
        _editingItem->placeEditor();
}

void vxPropertyListView::cancelEdit()
{
    vxPropertyListViewItem *row = _editingItem;
    if (!row)
        return;
    _editingItem = nullptr;
    row->discardEdit();
}

bool vxPropertyListView::eventFilter(QObject *watched, QEvent *event)
{
    // Editors keep their key releases; the list handles them as if they had
    // come on to it. A release used here ends with the editor gone.
    if (event->type() == QEvent::KeyRelease && _editingItem && watched == _editingItem->editor()) {
        auto *key = static_cast<QKeyEvent *>(event);
        keyReleaseEvent(key);
        return key->isAccepted();
    }
    // The viewport sees the key presses that the editor did not use.
    if (_editingItem && watched == viewport() && event->type() == QEvent::KeyPress
        && movesCurrentRow(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QTreeWidget::eventFilter(watched, event);
}

void vxPropertyListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        returnPressed(currentItem());
        return;
    }
    if (_editingItem && movesCurrentRow(event->key())) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void vxPropertyListView::keyReleaseEvent(QKeyEvent *event)
{
    // Releases never reach the view's own handling: what is not used here
    // goes on to the parent.
    if (!_editingItem) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        cancelEdit();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        break;
    default:
        event->ignore();
        break;
    }
}

void vxPropertyListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // Every click counts, on empty space too (then without a row).
    const QPoint position = event->position().toPoint();
    mouseClick(itemAt(position), event->globalPosition().toPoint(), columnAt(position.x()));
}

void vxPropertyListView::resizeEvent(QResizeEvent *event)
{
    if (_editingItem)
        _editingItem->placeEditor();
    QTreeWidget::resizeEvent(event);
}

void vxPropertyListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const vxPropertyListViewItem *>(itemFromIndex(index));
    if (!row || !_ruleHighlight.isValid() || !row->ruleHighlighted()) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem highlighted(option);
    highlighted.palette.setColor(QPalette::Base, _ruleHighlight);
    painter->fillRect(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()), _ruleHighlight);
    QTreeWidget::drawRow(painter, highlighted, index);
}
