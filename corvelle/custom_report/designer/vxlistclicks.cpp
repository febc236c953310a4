/*
 * Joins two sources into one pair of signals: the list's own item signals report rows, and an
 * event filter reports left clicks where itemAt() finds no row.
 */
#include "vxlistclicks.h"

#include <QMouseEvent>
#include <QTreeWidget>

vxListClicks::vxListClicks(QTreeWidget *list)
    : QObject(list)
    , _list(list)
{
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the list itself
    // would miss them.
    list->viewport()->installEventFilter(this);
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { emit clicked(item); });
    connect(list, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *item) { emit doubleClicked(item); });
}

bool vxListClicks::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Clicks on a row are left out here, as the item signals already report them.
        if (mouse->button() == Qt::LeftButton && !_list->itemAt(mouse->position().toPoint())) {
            if (type == QEvent::MouseButtonRelease)
                emit clicked(nullptr);
            else
                emit doubleClicked(nullptr);
        }
    }
    return QObject::eventFilter(watched, event);
}
