#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Where a window with a stored place opens: the main window and the floating
// docks alike. A stored place is counted in the screen's own pixels (device
// pixels), so a place stored at one scale factor stands for the same spot and
// size on the screen at another; and a window always opens wholly inside the
// available area of the screen it opens on.
class vxWindowPlace
{
public:
    // A screen in logical pixels. Its top-left corner is the same in the
    // screen's own pixels.
    struct Screen
    {
        QRect geometry;
        QRect available;
        qreal scale = 1; // the screen's pixels per logical pixel
    };

    static Screen screen(const QScreen *screen);
    // Every screen, the primary one first; one 1024x768 screen when there is none.
    static QList<Screen> screens();
    // The screen whose area, counted in its own pixels, holds the stored
    // point; else the first.
    static Screen screenAt(const QList<Screen> &screens, const QPoint &stored);

    // A stored coordinate or length in logical pixels, and back.
    static int fromStoredX(int stored, const Screen &screen);
    static int fromStoredY(int stored, const Screen &screen);
    static int fromStoredLength(int stored, const Screen &screen);
    static QPoint toStored(const QPoint &point, const Screen &screen);
    static QSize toStored(const QSize &size, const Screen &screen);

    // The rectangle at position with size, moved, and shrunk where it is
    // larger, so that it lies wholly inside area.
    static QRect fitted(const QPoint &position, const QSize &size, const QRect &area);
    // Moves a shown or about to be shown top-level window, and shrinks it
    // where it must, so that its frame lies inside the available area of
    // its screen. A window whose minimum size is larger than that keeps its
    // minimum and shows its top-left corner. A window not shown yet is placed
    // by its frame's corner; once the window system has framed it, its frame
    // is put there (a window system that placed the client area there, not
    // knowing the frame yet, has left the frame higher and further left).
    static void keepOnScreen(QWidget *window);
};
