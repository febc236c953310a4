// Moving rows in and out of the detail list: drags, drops, files, the clipboard.
#include "vxdetaillistview.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QUrl>

#include "vxboundedfile.h"
#include "vxdetaillinkdrag.h"
#include "vxdetaillistviewitem.h"
#include "vxfolders.h"
#include "vxlistkeys.h"
#include "vxlistsupport.h"
#include "vxsourcelistview.h"

namespace {

bool isDetailDrag(const QMimeData *data)
{
    return data && data->hasFormat(QString::fromLatin1(vxDetailLinkDrag::mimeType));
}

// A dragged web link carries URLs too and passes this test. localFiles() leaves it out later, so
// dropping one imports nothing.
bool isFileDrag(const QMimeData *data)
{
    return data && data->hasUrls();
}

// Paths come back in the order of the URLs. Null data gives an empty list, which dropFiles() takes
// as nothing to import.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// UTF-8 when the bytes are valid UTF-8 (a byte order mark is dropped),
// otherwise Latin-1, which every byte sequence is.
QString decodeText(QByteArray bytes)
{
    // The mark goes before either decoding is tried, or the Latin-1 result would begin with its
    // three bytes as characters.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something
    // held back for a next call. Assigning the result to a QString is what runs the decoder, so
    // hasError() has to be asked after that line. The bytes 43 61 66 E9 fail, since E9 opens a
    // longer sequence, and the Latin-1 branch turns them into "Café".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

// ---- dragging ------------------------------------------------------------------

void vxDetailListView::mousePressEvent(QMouseEvent *event)
{
    // The standard handling runs first because it updates the selection, which mouseMoveEvent()
    // reads when it collects the rows to drag. A press beside the rows does not arm a drag.
    QTreeWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    if (itemAt(position)) {
        _pressPos = position;
        _dragArmed = true;
    }
}

void vxDetailListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    _dragArmed = false;
}

void vxDetailListView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves never reach the standard handling: the list starts its own drags only.
    if (!_dragArmed)
        return;
    const QList<vxDetailListViewItem *> rows = selectedDetails();
    if (rows.isEmpty())
        return;
    // The distance is horizontal plus vertical travel and must exceed the platform's threshold:
    // with a threshold of 10, a move by (6,4) is still a click and one by (6,5) starts the drag.
    if ((_pressPos - event->position().toPoint()).manhattanLength() <= QApplication::startDragDistance())
        return;
    // exec() runs its own event loop, and the release that ends the drag does not reach
    // mouseReleaseEvent(), so the flag is cleared here. Qt deletes the QDrag when the drag is
    // over, and the QDrag owns the mime data.
    _dragArmed = false;
    auto *drag = new QDrag(this);
    drag->setMimeData(new vxDetailLinkDrag(rows, this));
    drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
}

// A detail drag from another list is let in here as well. Its origin is checked in
// dragMoveEvent(), and again in dropEvent().
void vxDetailListView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (isDetailDrag(data) || (isFileDrag(data) && acceptsNewDetails()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void vxDetailListView::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (isDetailDrag(data)) {
        QList<vxDetailLinkDrag::Row> rows;
        vxDetailListView *from = nullptr;
        QTreeWidgetItem *row = itemAt(event->position().toPoint());
        // Rows move only within their own list, onto a row (the insertion mark).
        if (row && vxDetailLinkDrag::decode(data, rows, &from) && from == this) {
            // NoUpdate moves the current row along as the mark without touching the selection, so
            // the dragged rows stay selected.
            setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
        return;
    }
    // Files need no row under the pointer, since they go to the target category and not to a
    // position. Without a source list the smart test is left out.
    if (isFileDrag(data) && acceptsNewDetails() && !(_sourceListView && _sourceListView->currentIsSmart())) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void vxDetailListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void vxDetailListView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (isDetailDrag(data)) {
        QList<vxDetailLinkDrag::Row> dragged;
        vxDetailListView *from = nullptr;
        if (!vxDetailLinkDrag::decode(data, dragged, &from) || from != this) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // The rows are this list's rows with those link and detail ids.
        QHash<int, vxDetailListViewItem *> byLink;
        // The drag carries ids, not row pointers, so they are looked up among the rows present
        // now. A row removed meanwhile gives null and is skipped, the detail id must agree too,
        // and a repeated entry counts once.
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (vxDetailListViewItem *row = detailItem(i))
                byLink.insert(row->_linkId, row);
        QList<vxDetailListViewItem *> rows;
        for (const vxDetailLinkDrag::Row &entry : std::as_const(dragged)) {
            vxDetailListViewItem *row = byLink.value(entry.linkId);
            if (row && row->_detailId == entry.detailId && !rows.contains(row))
                rows.append(row);
        }
        moveDetails(event, itemAt(event->position().toPoint()), rows);
        return;
    }
    if (isFileDrag(data) && acceptsNewDetails()) {
        event->acceptProposedAction();
        dropFiles(event, targetCategoryId());
        return;
    }
    event->ignore();
}

void vxDetailListView::moveDetails(
    QDropEvent *, QTreeWidgetItem *target, const QList<vxDetailListViewItem *> &rows)
{
    // Loading is finished first, because the moves below and doDragReorder() depend on the
    // positions of the rows.
    finishLoading();
    if (rows.isEmpty())
        return;
    QTreeWidgetItem *first = nullptr;
    for (vxDetailListViewItem *row : rows) {
        // The target can be one of the dragged rows. It stays where it is, since taking it out
        // would lose the position the others are inserted at.
        if (row == target || indexOfTopLevelItem(row) < 0)
            continue;
        // The target's index is asked again after the row is taken out, as removing a row above it
        // shifts it. With A B C D and A and C dropped on D, the first pass gives B C A D and the
        // second B A C D.
        takeTopLevelItem(indexOfTopLevelItem(row));
        // Before the target, in the dragged order; without one, each to the top.
        insertTopLevelItem(target ? indexOfTopLevelItem(target) : 0, row);
        if (!first)
            first = row;
    }
    if (first)
        setCurrentItem(first);
    doDragReorder();
}

// ---- files -------------------------------------------------------------------

void vxDetailListView::dropFiles(QDropEvent *event, int categoryId)
{
    // -1 stands for no category to import into.
    if (categoryId == -1 || !event)
        return;
    const QStringList files = localFiles(event->mimeData());
    if (!files.isEmpty())
        importFiles(files, categoryId);
}

int vxDetailListView::importFiles(const QStringList &files, int categoryId)
{
    if (categoryId == -1)
        return 0;
    vxWaitCursor wait;
    QStringList lines;
    for (const QString &name : files) {
        // Never from a FIFO or a device, which could block or never end.
        QByteArray bytes;
        if (!readBoundedFile(name, maxImportFileSize, bytes)) {
            const QFileInfo info(name);
            if (info.isFile() && info.size() > maxImportFileSize)
                emit message(tr("The file %1 is too large to import.").arg(info.fileName()), 5000);
            continue;
        }
        // Each file is split by itself, so a last line without a line break does not run into the
        // next file. Empty lines stay in: "a\nb\n" gives "a", "b" and "". The lines of all files
        // then go to appendDetails() in one call.
        lines += decodeText(bytes).split(QLatin1Char('\n'));
    }
    return appendDetails(categoryId, lines);
}

void vxDetailListView::importDetails()
{
    // The folder of the last import wins, then the documents folder, then the home folder when
    // there is no folders object.
    QString folder = vxListKeys::importFolder.value();
    if (folder.isEmpty())
        folder = folders ? folders->path(QStringLiteral("documents")) : QDir::homePath();
    QFileDialog dialog(this, tr("Import"), folder, tr("All Files (*.*)"));
    dialog.setObjectName(QStringLiteral("import files dialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    importFiles(files, targetCategoryId());
    // Files chosen together share a folder, so the first one stands for them all. A cancelled
    // dialog leaves the setting alone.
    vxListKeys::importFolder.setValue(QFileInfo(files.first()).absolutePath());
}

// ---- clipboard -----------------------------------------------------------------

void vxDetailListView::copyAction()
{
    QStringList names;
    for (const vxDetailListViewItem *row : selectedDetails())
        names << row->text(0);
    // With no row selected this puts an empty text on the clipboard.
    QGuiApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
}

void vxDetailListView::pasteAction()
{
    const int categoryId = targetCategoryId();
    if (categoryId == -1)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // The split that yields more entries wins, and a tie goes to the line feed. "a\rb" gives two
    // entries against one, so the carriage return is used; "a\r\nb" gives two each, and the first
    // entry keeps its carriage return.
    const QStringList byReturn = text.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    const QStringList byNewline = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    appendDetails(categoryId, byReturn.size() > byNewline.size() ? byReturn : byNewline);
}
