#include "vxwindowplace.h"

#include <cmath>

#include <QEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Far beyond any screen, and far from the integer limits: a damaged stored
// value can then be moved and summed without overflow.
constexpr double kFar = 1 << 28;

int toInt(double value)
{
    return int(std::lround(qBound(-kFar, value, kFar)));
}

qreal validScale(qreal scale)
{
    return scale > 0 ? scale : 1;
}

const char kFrameCheck[] = "vxWindowPlaceFrameCheck";

// frameAt: where the frame's corner was to go before the window system
// framed the window; null: where it is.
void keepFrameOnScreen(QWidget *window, const QPoint *frameAt);

// A window manager frames a window only once it is shown: before that
// nobody knows how far its title bar reaches, and the window system may put
// the client area where the frame was to go (X11 does). Once the window is
// exposed and its frame known, the frame is put where it was to go, kept on
// the screen. The frame's extents come a little after the exposure, later
// still on a busy machine; a window that gets no frame (no window manager)
// is looked at once they would have come.
class FrameCheck : public QObject
{
public:
    FrameCheck(QWidget *window, const QPoint &frameAt)
        : QObject(window)
        , _window(window)
        , _frameAt(frameAt)
    {
        setObjectName(QLatin1String(kFrameCheck));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            _waited.start();
            check();
        }
        return false;
    }

private:
    static constexpr int kFrameWaitMs = 10000;
    static constexpr int kLookEveryMs = 50;

    void check()
    {
        const QWindow *handle = _window->windowHandle();
        if (handle && handle->frameGeometry() == handle->geometry() && _waited.elapsed() < kFrameWaitMs) {
            QTimer::singleShot(kLookEveryMs, this, [this] { check(); });
            return;
        }
        deleteLater();
        keepFrameOnScreen(_window, &_frameAt);
    }

    QWidget *_window;
    QPoint _frameAt;
    QElapsedTimer _waited;
};

void keepFrameOnScreen(QWidget *window, const QPoint *frameAt)
{
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    // The widget's idea of its frame is brought up to date only when the
    // window moves (a window framed where it stands never is); the window
    // system's is current.
    QWindow *handle = window->windowHandle();
    const QRect frame = handle ? handle->frameGeometry() : window->frameGeometry();
    const QRect client = handle ? handle->geometry() : window->geometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame a window system draws around the window is part of what must fit.
    const QSize border = frame.size() - client.size();
    const QSize size = client.size().boundedTo(area.size() - border).expandedTo(window->minimumSize());
    const QRect place = vxWindowPlace::fitted(frameAt ? *frameAt : frame.topLeft(), size + border, area);
    if (size != client.size())
        window->resize(size);
    if (handle && !handle->isExposed()) {
        // Not framed yet: the window system is told where the frame's corner
        // goes. One that places a window by its client area before it knows
        // the frame (X11) puts the client area there; once framed, the
        // frame is put where it was to go.
        handle->setFramePosition(place.topLeft());
        if (!window->findChild<QObject *>(QLatin1String(kFrameCheck), Qt::FindDirectChildrenOnly))
            handle->installEventFilter(new FrameCheck(window, place.topLeft()));
    } else if (place.topLeft() != frame.topLeft()) {
        // The client area goes where the frame's corner then leaves it.
        if (handle)
            handle->setPosition(place.topLeft() + (client.topLeft() - frame.topLeft()));
        else
            window->move(place.topLeft());
    }
}

} // namespace

vxWindowPlace::Screen vxWindowPlace::screen(const QScreen *screen)
{
    if (!screen)
        return Screen { QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), 1 };
    return Screen { screen->geometry(), screen->availableGeometry(), validScale(screen->devicePixelRatio()) };
}

QList<vxWindowPlace::Screen> vxWindowPlace::screens()
{
    QList<Screen> result;
    const QScreen *primary = QGuiApplication::primaryScreen();
    result << screen(primary);
    for (const QScreen *other : QGuiApplication::screens()) {
        if (other != primary)
            result << screen(other);
    }
    return result;
}

vxWindowPlace::Screen vxWindowPlace::screenAt(const QList<Screen> &screens, const QPoint &stored)
{
    for (const Screen &candidate : screens) {
        const QPoint origin = candidate.geometry.topLeft();
        const QSize size = toStored(candidate.geometry.size(), candidate);
        if (QRect(origin, size).contains(stored))
            return candidate;
    }
    return screens.isEmpty() ? screen(nullptr) : screens.first();
}

int vxWindowPlace::fromStoredX(int stored, const Screen &screen)
{
    const double origin = screen.geometry.left();
    return toInt(origin + (double(stored) - origin) / validScale(screen.scale));
}

int vxWindowPlace::fromStoredY(int stored, const Screen &screen)
{
    const double origin = screen.geometry.top();
    return toInt(origin + (double(stored) - origin) / validScale(screen.scale));
}

int vxWindowPlace::fromStoredLength(int stored, const Screen &screen)
{
    return toInt(double(stored) / validScale(screen.scale));
}

QPoint vxWindowPlace::toStored(const QPoint &point, const Screen &screen)
{
    const QPoint origin = screen.geometry.topLeft();
    const qreal scale = validScale(screen.scale);
    return QPoint(toInt(origin.x() + (double(point.x()) - origin.x()) * scale),
        toInt(origin.y() + (double(point.y()) - origin.y()) * scale));
}

QSize vxWindowPlace::toStored(const QSize &size, const Screen &screen)
{
    const qreal scale = validScale(screen.scale);
    return QSize(toInt(size.width() * scale), toInt(size.height() * scale));
}

QRect vxWindowPlace::fitted(const QPoint &position, const QSize &size, const QRect &area)
{
    const int areaWidth = qMax(area.width(), 0);
    const int areaHeight = qMax(area.height(), 0);
    const int width = qBound(0, size.width(), areaWidth);
    const int height = qBound(0, size.height(), areaHeight);
    const int x = qBound(area.left(), position.x(), area.left() + areaWidth - width);
    const int y = qBound(area.top(), position.y(), area.top() + areaHeight - height);
    return QRect(x, y, width, height);
}

void vxWindowPlace::keepOnScreen(QWidget *window)
{
    keepFrameOnScreen(window, nullptr);
}
