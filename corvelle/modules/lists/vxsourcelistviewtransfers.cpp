// Drag and drop on the category list: categories reordered, detail rows and
// files dropped on a category or below the last one.
#include "vxsourcelistview.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "vxcategorydrag.h"
#include "vxdatabaselocker.h"
#include "vxdetaillinkdrag.h"
#include "vxdetaillistview.h"
#include "vxdetaillistviewitem.h"
#include "vxlistsupport.h"
#include "vxsourcelistviewitem.h"
#include "vxsqlsinglerow.h"
#include "vxsqltransaction.h"

// Enter, move and drop each ask this anew. The first format present decides: data in the category
// format from another list is refused at once, even if it also carries URLs.
vxSourceListView::DragKind vxSourceListView::dragKind(const QMimeData *data) const
{
    if (!data)
        return DragKind::None;
    // Categories only of this list, rows only of the paired detail list: data
    // of another list (another table) or program is refused.
    if (data->hasFormat(QString::fromLatin1(vxCategoryDrag::mimeType))) {
        // The cast succeeds only for the very object a drag of this program was given; data from
        // another process may bear the format name but is not of this class.
        const auto *drag = qobject_cast<const vxCategoryDrag *>(data);
        return drag && drag->dragSource() == this ? DragKind::Category : DragKind::None;
    }
    if (data->hasFormat(QString::fromLatin1(vxDetailLinkDrag::mimeType))) {
        QList<vxDetailLinkDrag::Row> rows;
        vxDetailListView *from = nullptr;
        // The null test matters: with no detail list paired, a decode that names no source would
        // otherwise compare null with null and count as a match.
        return vxDetailLinkDrag::decode(data, rows, &from) && from && from == _detailList ? DragKind::Detail
                                                                                          : DragKind::None;
    }
    if (data->hasUrls())
        return DragKind::Files;
    return DragKind::None;
}

void vxSourceListView::forgetDrag()
{
    _dragStartItem = nullptr;
    _dragTarget = nullptr;
    _detailDragActive = false;
}

// ---- starting a drag ---------------------------------------------------------------

void vxSourceListView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    // The standard handling has by now made the pressed row current, which dragEnterEvent relies
    // on to know the dragged row. A press on empty space sets no flag, so moving on from there
    // starts nothing.
    if (itemAt(position)) {
        _pressPos = position;
        _mousePressed = true;
    }
}

void vxSourceListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    _mousePressed = false;
}

void vxSourceListView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves never reach the standard handling: no drags or selections of its own.
    if (!_mousePressed)
        return;
    // The distance is across plus down and has to be exceeded: with a start distance of 10, 6
    // across and 4 down is still a click, 7 and 4 is a drag.
    if ((_pressPos - event->position().toPoint()).manhattanLength() <= QApplication::startDragDistance())
        return;
    // Cleared before exec(), which runs until the drag ends; the button release belongs to the
    // drag and does not come to mouseReleaseEvent, so a flag left set would start another drag on
    // the next move.
    _mousePressed = false;
    // Looked up where the button went down, not under the pointer, which may already be over a
    // neighbouring row.
    auto *row = dynamic_cast<vxSourceListViewItem *>(itemAt(_pressPos));
    if (!row || row->_info.displayFixed)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(new vxCategoryDrag(row->_info, this));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// ---- a drag over the list ------------------------------------------------------------

void vxSourceListView::dragEnterEvent(QDragEnterEvent *event)
{
    const DragKind kind = dragKind(event->mimeData());
    // Whether the detail list takes new details is tested on entry only: Qt sends no moves and no
    // drop to a widget that ignored the enter.
    if (kind == DragKind::None
        || (kind == DragKind::Files && _detailList && !_detailList->acceptsNewDetails())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    _detailDragActive = kind == DragKind::Detail;
    // Has to be read before setCurrentItem() below moves the current row to the one under the
    // pointer. doDragReorder takes it as the row to move, and dropDetailRows makes it current
    // again after linking.
    _dragStartItem = currentItem();
    if (QTreeWidgetItem *row = itemAt(event->position().toPoint())) {
        _dragTarget = row;
        setCurrentItem(row);
    }
}

void vxSourceListView::dragMoveEvent(QDragMoveEvent *event)
{
    const DragKind kind = dragKind(event->mimeData());
    if (kind == DragKind::None) {
        event->ignore();
        return;
    }
    auto *row = dynamic_cast<vxSourceListViewItem *>(itemAt(event->position().toPoint()));
    if (!row) {
        _dragTarget = nullptr;
        // Below the last row, rows and files make a new category.
        if (kind == DragKind::Category)
            event->ignore();
        else
            event->acceptProposedAction();
        return;
    }
    if (row->_info.displayFixed) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The current row is touched only when the pointer reaches another row, not on each of the
    // many moves within one.
    if (row != _dragTarget) {
        _dragTarget = row;
        setCurrentItem(row);
    }
}

void vxSourceListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    _dragTarget = nullptr;
    QTreeWidgetItem *start = _dragStartItem;
    _detailDragActive = false;
    _dragStartItem = nullptr;
    // A drag that leaves may come back. With the old row current again, the next dragEnterEvent
    // records the same start row, which doDragReorder compares with the dragged category. A row no
    // longer in the list is left alone.
    if (start && indexOfTopLevelItem(start) >= 0)
        setCurrentItem(start);
    event->accept();
}

void vxSourceListView::dropEvent(QDropEvent *event)
{
    const DragKind kind = dragKind(event->mimeData());
    if (kind == DragKind::None) {
        event->ignore();
        return;
    }
    _detailDragActive = false;
    auto *row = dynamic_cast<vxSourceListViewItem *>(itemAt(event->position().toPoint()));
    if (row && row->_info.displayFixed) {
        event->ignore();
    } else if (row) {
        event->acceptProposedAction();
        if (kind == DragKind::Category)
            doDragReorder(event, row);
        else if (kind == DragKind::Detail)
            dropDetailRows(event, row);
        else if (_detailList)
            _detailList->dropFiles(event, row->id());
    } else if (kind == DragKind::Detail) {
        event->acceptProposedAction();
        _detailList->selectionDetail();
    } else if (kind == DragKind::Files) {
        event->acceptProposedAction();
        dropFilesOnNewCategory(event);
    } else {
        // A category dropped on empty space: there is no row to place it above.
        event->ignore();
    }
    // Cleared only now, since doDragReorder and dropDetailRows still read the start row.
    _dragStartItem = nullptr;
    _dragTarget = nullptr;
}

// ---- what a drop does ----------------------------------------------------------------

void vxSourceListView::doDragReorder(QDropEvent *event, QTreeWidgetItem *target)
{
    // Only a category of this very list, the one that was current when the
    // drag came in, is moved.
    const auto *drag = qobject_cast<const vxCategoryDrag *>(event ? event->mimeData() : nullptr);
    auto *dragged = dynamic_cast<vxSourceListViewItem *>(_dragStartItem);
    // The category is identified twice, by the drag's data and by the start row, and both ids must
    // agree. The tests come before the first change to the list, so a refused drop leaves it
    // untouched.
    if (!drag || drag->dragSource() != this || !dragged || !target || dragged == target
        || dragged->id() != drag->info().id || dragged->_info.displayFixed
        || indexOfTopLevelItem(dragged) < 0)
        return;
    takeTopLevelItem(indexOfTopLevelItem(dragged));
    // The target's index is read after the removal, so the row lands directly above the target in
    // either direction. In A, B, C, D, dropping A on C leaves C at index 1 and gives B, A, C, D;
    // dropping D on B gives A, D, B, C.
    insertTopLevelItem(indexOfTopLevelItem(target), dragged);
    setCurrentItem(dragged);
    dragged->setSelected(true);

    bool ok = false;
    QString why; // why the project did not keep the order
    QList<QPair<vxSourceListViewItem *, int>> orders;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        vxSqlTransaction transaction(db);
        QSqlQuery query(db);
        // A transaction that did not start leaves ok false and takes the same way out as a failed
        // update.
        if (transaction.isActive()) {
            ok = true;
            query.prepare(
                QStringLiteral("UPDATE %1 SET display_order=? WHERE category_id=?").arg(categoryTable()));
            int counter = 0;
            for (int i = 0; ok && i < topLevelItemCount(); ++i) {
                vxSourceListViewItem *row = categoryItem(i);
                if (!row)
                    continue;
                if (row->_info.displayFixed) {
                    // Fixed rows are not rewritten; the numbering goes on from the order they
                    // have. A fixed row with order 0 followed by two others gives those 1 and 2.
                    counter = row->_info.displayOrder + 1;
                    continue;
                }
                query.addBindValue(counter);
                query.addBindValue(row->id());
                transaction.exec(query);
                ok = checkSqlError(&query, QStringLiteral("doDragReorder"));
                // Only collected here: the rows take their new numbers after the commit, so a
                // failed update does not leave them with orders the table lacks.
                orders.append({ row, counter });
                ++counter;
            }
            if (ok)
                ok = transaction.commit();
        }
        if (!ok) {
            // Put together before rollback(), while the transaction and the query still stand as
            // the failure left them.
            why = vxListSql::whyNotStored(transaction, query.lastError());
            transaction.rollback();
        }
    }
    if (!ok) {
        // The project kept its order: show it, and say so.
        updateSource();
        vxListSql::tellNotStored(this, why);
        return;
    }
    for (const auto &order : std::as_const(orders))
        order.first->_info.displayOrder = order.second;
}

void vxSourceListView::dropDetailRows(QDropEvent *event, QTreeWidgetItem *target)
{
    QList<vxDetailLinkDrag::Row> rows;
    vxDetailListView *from = nullptr;
    // Rows of another kind of list would name ids of another table.
    if (!event || !vxDetailLinkDrag::decode(event->mimeData(), rows, &from) || !from || from != _detailList)
        return;
    QList<int> ids;
    for (const vxDetailLinkDrag::Row &row : std::as_const(rows))
        ids.append(row.detailId);
    linkMembers(target, ids);
    // dragMoveEvent made the target current; this gives the place back to the row that had it
    // before the drag. The index test only compares pointers, so it does not touch a row removed
    // in the meantime.
    if (_dragStartItem && indexOfTopLevelItem(_dragStartItem) >= 0)
        setCurrentItem(_dragStartItem);
}

void vxSourceListView::doDragInsert(QTreeWidgetItem *target, const QList<vxDetailListViewItem *> &rows)
{
    QList<int> ids;
    for (const vxDetailListViewItem *row : rows)
        ids.append(row->_detailId);
    linkMembers(target, ids);
    if (_dragStartItem && indexOfTopLevelItem(_dragStartItem) >= 0)
        setCurrentItem(_dragStartItem);
}

void vxSourceListView::doDragInsert(QTreeWidgetItem *target, const QStringList &ids)
{
    QList<int> numbers;
    for (const QString &text : ids) {
        bool ok = false;
        // Text that is not a whole number is passed over silently: 12 with blanks around it gives
        // 12, while 12a adds nothing.
        const int id = text.trimmed().toInt(&ok);
        if (ok)
            numbers.append(id);
    }
    linkMembers(target, numbers);
    emit selectionChangedEx(target);
}

void vxSourceListView::linkMembers(QTreeWidgetItem *item, const QList<int> &ids)
{
    auto *target = dynamic_cast<vxSourceListViewItem *>(item);
    if (!target || !_detailList) {
        setFocus();
        return;
    }
    vxWaitCursor wait;
    QSqlError failed;
    // Each id gets lookups of its own, so an id listed twice is found linked the second time, once
    // its first link has been stored.
    for (int id : ids) {
        bool link = false;
        {
            vxDatabaseLocker locker;
            if (!locker)
                break;
            vxListStatements statements(*locker.database());
            // Only details that exist, and only once per category.
            QSqlQuery &exists = statements.prepared(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(detailTable(), detailIdColumn()));
            exists.addBindValue(id);
            exists.exec();
            const vxSqlSingleRow existing(exists);
            // Copied before finish() resets the query. A valid error leaves the loop at once, so
            // afterwards failed can only hold the error that stopped it; a lock that was not
            // obtained leaves it empty.
            failed = existing.error();
            if (!existing.found() || exists.value(0).toInt() == 0) {
                exists.finish();
                if (failed.isValid()) {
                    checkSqlError(&exists, QStringLiteral("doDragInsert"));
                    break;
                }
                continue;
            }
            exists.finish();
            QSqlQuery &linked
                = statements.prepared(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=? AND category_id=?")
                                          .arg(detailLinkTable(), detailIdColumn()));
            linked.addBindValue(id);
            linked.addBindValue(target->id());
            linked.exec();
            const vxSqlSingleRow links(linked);
            failed = links.error();
            if (failed.isValid()) {
                checkSqlError(&linked, QStringLiteral("doDragInsert"));
                break;
            }
            link = links.found() && linked.value(0).toInt() == 0;
            linked.finish();
        }
        // The detail list stores the link (taking the lock itself) and
        // reports it, which raises the count.
        if (link)
            emit insertDetailLink(id, target->id());
    }
    // The rest are not linked: a detail not looked up is not one that is
    // gone or linked already.
    if (failed.isValid())
        vxListSql::tellNotRead(this, failed);
    setFocus();
}

void vxSourceListView::dropFilesOnNewCategory(QDropEvent *event)
{
    if (!event || !_detailList)
        return;
    // Taken before the name dialog runs its own event loop.
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    const int before = topLevelItemCount();
    addCategory();
    // Taken and cleared at once, so that this row cannot be mistaken for the result of a later
    // call.
    vxSourceListViewItem *added = _addedCategory;
    _addedCategory = nullptr;
    // Both must hold, exactly one more row and a row noted as added. If the dialog ends without a
    // new category, the dropped files are not imported.
    if (topLevelItemCount() != before + 1 || !added)
        return;
    // When only remote URLs were dropped the list is empty: the new category stays and nothing is
    // imported.
    if (!files.isEmpty())
        _detailList->importFiles(files, added->id());
    setCurrentItem(added);
    added->setSelected(true);
}
