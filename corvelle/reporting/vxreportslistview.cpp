#include "vxreportslistview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

#include "vxcustomreportitem.h"
#include "vxcustomreportrows.h"
#include "vximages.h"
#include "vxstandardreportitem.h"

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
    // However it opens (a click, a key, a command), a stock report's item
    // has its custom reports' items by the time they show.
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
        if (auto *stock = dynamic_cast<vxStandardReportItem *>(item))
            stock->makeCustomItems();
    });
    // Reports added, copied, renamed or filled in after the pane was fitted.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &vxReportsListView::rowsChanged);
    connect(model(), &QAbstractItemModel::dataChanged, this, &vxReportsListView::rowsChanged);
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
    auto *self = const_cast<vxReportsListView *>(this);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    // A pending custom report is measured as its item would show, through
    // a stand-in with the same text and picture: making thousands of items
    // to measure them is what leaving them pending saves.
    QStandardItemModel standIns(1, 1);
    QStandardItem *standIn = nullptr;
    for (QTreeWidgetItemIterator it(self); *it; ++it) {
        int depth = rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        const QModelIndex index = indexFromItem(*it);
        QAbstractItemDelegate *delegate = itemDelegateForIndex(index);
        widest = std::max(widest, depth * indentation() + delegate->sizeHint(option, index).width());
        auto *stock = dynamic_cast<const vxStandardReportItem *>(*it);
        if (!stock || stock->pendingBegin() == stock->pendingEnd())
            continue;
        if (!standIn) {
            standIn = new QStandardItem;
            standIns.setItem(0, 0, standIn);
        }
        for (const vxCustomReportRow *row = stock->pendingBegin(); row != stock->pendingEnd(); ++row) {
            const bool damaged = !row->outline.damage.isEmpty();
            const QString image = vxCustomReportItem::pictureOf(damaged, row->outline.type);
            standIn->setData(
                image.isEmpty() ? QVariant() : QVariant(self->picture(image)), Qt::DecorationRole);
            standIn->setText(vxCustomReportItem::itemText(row->name, damaged));
            widest = std::max(widest,
                (depth + 1) * indentation() + delegate->sizeHint(option, standIns.index(0, 0)).width());
        }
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

bool vxReportsListView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid())
        return QTreeWidget::viewportEvent(event);
    // Cut short where the item needs more than the part of it in view.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect shown = visualRect(index).intersected(viewport()->rect());
    if (itemDelegateForIndex(index)->sizeHint(option, index).width() <= shown.width())
        return QTreeWidget::viewportEvent(event);
    QString tip = index.data(Qt::DisplayRole).toString();
    const QString own = index.data(Qt::ToolTipRole).toString();
    if (!own.isEmpty())
        tip += QLatin1Char('\n') + own;
    // A name is the user's text: one that reads like markup shows as typed.
    if (Qt::mightBeRichText(tip))
        tip = Qt::convertFromPlainText(tip);
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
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
