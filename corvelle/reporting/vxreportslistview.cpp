#include "vxreportslistview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTreeWidgetItemIterator>

#include "vximages.h"

vxReportsListView::vxReportsListView(QWidget *parent, const QString &name) : QTreeWidget(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setColumnCount(1);
    setHeaderLabels({ QCoreApplication::translate("vxReportsListView", "Reports") });
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setFrameShape(QFrame::NoFrame);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double clicks run reports; they never open or close an item.
    setExpandsOnDoubleClick(false);
}

vxReportsListView::~vxReportsListView() = default;

QIcon vxReportsListView::picture(const QString &image)
{
    auto it = _pictures.find(image);
    if (it == _pictures.end())
        it = _pictures.insert(image, QIcon(loadPixmap(image)));
    return *it;
}

int vxReportsListView::widestRow() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    for (QTreeWidgetItemIterator it(const_cast<vxReportsListView *>(this)); *it; ++it) {
        int depth = rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        const QModelIndex index = indexFromItem(*it);
        widest = std::max(
            widest, depth * indentation() + itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return widest;
}

void vxReportsListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (QTreeWidgetItem *item = itemAt(event->position().toPoint()))
        emit doubleClick(item);
    event->accept();
}

void vxReportsListView::keyPressEvent(QKeyEvent *event)
{
    QTreeWidgetItem *item = currentItem();
    if (item && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit returnPressed(item);
        event->accept();
        return;
    }
    if (item && event->key() == Qt::Key_Space) {
        emit spacePressed(item);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void vxReportsListView::contextMenuEvent(QContextMenuEvent *event)
{
    QPoint viewportPos = viewport()->mapFromGlobal(event->globalPos());
    QTreeWidgetItem *item = itemAt(viewportPos);
    const int column = item ? columnAt(viewportPos.x()) : -1;
    if (item)
        setCurrentItem(item);
    emit contextMenuRequested(item, event->globalPos(), column);
    event->accept();
}
