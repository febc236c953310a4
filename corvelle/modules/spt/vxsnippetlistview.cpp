/*
 * Sets up a one-column sorted list that accepts dropped text without adding an item itself.
 * Entering, moving and dropping all pass through acceptText, and a drop then emits insertSnippet,
 * leaving the new entry to whoever is connected.
 */
#include "vxsnippetlistview.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

vxSnippetListView::vxSnippetListView(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QTreeWidget(parent)
{
    if (flags)
        setWindowFlags(flags);
    if (!name.isEmpty())
        setObjectName(name);
    setColumnCount(1);
    setHeaderLabels({ tr("Snippets") });
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    // Items cannot be dragged out of the list.
    setDragDropMode(QAbstractItemView::DropOnly);
    // A right click only emits customContextMenuRequested; the menu is up to the receiver.
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsClickable(false);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    // Always by text, ascending: nothing for the header to show.
    header()->setSortIndicatorShown(false);
}

namespace {

// A copy where the source allows one: text dragged out of the editor stays there.
void acceptText(QDropEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // If the source offers no copy, its proposed action stands.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace

void vxSnippetListView::dragEnterEvent(QDragEnterEvent *event)
{
    acceptText(event);
}

void vxSnippetListView::dragMoveEvent(QDragMoveEvent *event)
{
    acceptText(event);
}

void vxSnippetListView::dropEvent(QDropEvent *event)
{
    // Tested here as well because acceptText returns no result, and a drop without text must not
    // emit the signal.
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    acceptText(event);
    emit insertSnippet(event->mimeData()->text());
}
