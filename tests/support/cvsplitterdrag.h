#pragma once

// A user's drag of a splitter's first handle, through the handle, so that
// the splitter takes it as the user's (it emits splitterMoved, which
// setSizes() does not).

#include <QSplitter>
#include <QSplitterHandle>
#include <QtTest>

// Drags until the first pane is firstPaneSize wide (high); false when the
// handle did not move.
inline bool cvDragSplitter(QSplitter *splitter, int firstPaneSize)
{
    QSplitterHandle *handle = splitter->handle(1);
    if (!handle || !handle->isVisible())
        return false;
    bool moved = false;
    const QMetaObject::Connection watch
        = QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [&moved] { moved = true; });
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    const auto along = [horizontal](int by) { return horizontal ? QPoint(by, 0) : QPoint(0, by); };
    // Points in the splitter's coordinates: the handle moves as it is dragged.
    QPoint at = handle->geometry().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, at));
    // The handle's grip can be wider than the handle: a second step makes up
    // for the offset.
    for (int step = 0; step < 2; ++step) {
        at += along(firstPaneSize - splitter->sizes().value(0));
        QTest::mouseMove(handle, handle->mapFrom(splitter, at));
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, at));
    QObject::disconnect(watch);
    return moved && splitter->sizes().value(0) == firstPaneSize;
}
