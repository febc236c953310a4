/*
 * Writes a readable trace line to qDebug for the events of chosen objects and lets the events pass
 * on unchanged. installEventFilters() is the way in: it makes one filter per call and attaches it
 * to the window and to those direct children whose class names occur in the command line's filter
 * value. For an event, eventFilter() calls describe(), which looks the type up in a static table.
 * A miss gives the User line at once; a hit adds the class part that eventFields() builds. The
 * small helpers above them turn Qt 6 enums into the state bits and words used in the trace.
 */
#include "vxeventfilter.h"

#include <unordered_map>

#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>

#include "vxcommandline.h"

namespace {

// Both pointers refer to string literals, so nothing is freed, and the texts are read as Latin-1.
struct EventRow
{
    const char *name;
    const char *description;
};

// The traced event types under the names the first release used; Qt 6 types
// renamed since then carry their old name. Types without a row give the User line.
const std::unordered_map<int, EventRow> &eventRows()
{
    // Built once, on the first call. A row here is also the gate to eventFields(): describe()
    // returns early for a type without one, so a new case there stays unreached until its type has
    // a row here. The reverse is fine: a row without a case, such as Clipboard, gives a line
    // without a class part.
    static const std::unordered_map<int, EventRow> rows {
        { QEvent::None, { "None", "Not an event." } },
        { QEvent::Timer, { "Timer", "Regular timer events." } },
        { QEvent::MouseButtonPress, { "MouseButtonPress", "Mouse press." } },
        { QEvent::MouseButtonRelease, { "MouseButtonRelease", "Mouse release." } },
        { QEvent::MouseButtonDblClick, { "MouseButtonDblClick", "Mouse press again (double-click)." } },
        { QEvent::MouseMove, { "MouseMove", "Mouse move." } },
        { QEvent::KeyPress, { "KeyPress", "Key press (including Shift, for example)." } },
        { QEvent::KeyRelease, { "KeyRelease", "Key release." } },
        { QEvent::FocusIn, { "FocusIn", "Widget gains keyboard focus." } },
        { QEvent::FocusOut, { "FocusOut", "Widget loses keyboard focus." } },
        { QEvent::Enter, { "Enter", "Mouse enters widget's boundaries." } },
        { QEvent::Leave, { "Leave", "Mouse leaves widget's boundaries." } },
        { QEvent::Paint, { "Paint", "Screen update necessary." } },
        { QEvent::Move, { "Move", "Widget's position changed." } },
        { QEvent::Resize, { "Resize", "Widget's size changed." } },
        { QEvent::Create, { "Create", "Reserved." } },
        { QEvent::Destroy, { "Destroy", "Reserved." } },
        { QEvent::Show, { "Show", "Widget was shown on screen." } },
        { QEvent::Hide, { "Hide", "Widget was hidden." } },
        { QEvent::Close, { "Close", "Widget was closed (permanently)." } },
        { QEvent::Quit, { "Quit", "Reserved." } },
        { QEvent::ParentChange, { "Reparent", "Reserved." } },
        { QEvent::WindowActivate, { "WindowActivate", "Window was activated." } },
        { QEvent::WindowDeactivate, { "WindowDeactivate", "Window was deactivated." } },
        { QEvent::ShowToParent, { "ShowToParent", "A child widget has been shown." } },
        { QEvent::HideToParent, { "HideToParent", "A child widget has been hidden." } },
        { QEvent::Shortcut, { "Accel", "Key press in child for shortcut key handling." } },
        { QEvent::Wheel, { "Wheel", "Mouse wheel rolled." } },
        { QEvent::WindowTitleChange, { "CaptionChange", "Widget's caption changed." } },
        { QEvent::WindowIconChange, { "IconChange", "Widget's icon changed." } },
        { QEvent::FontChange, { "ParentFontChange", "Font of the parent widget changed." } },
        { QEvent::ApplicationFontChange, { "ApplicationFontChange", "Default application font changed." } },
        { QEvent::ApplicationPaletteChange,
            { "ApplicationPaletteChange", "Default application palette changed." } },
        { QEvent::PaletteChange, { "PaletteChange", "Widget's palette changed." } },
        { QEvent::Clipboard, { "Clipboard", "Clipboard contents have changed." } },
        { QEvent::Speech, { "Speech", "Reserved for speech input." } },
        { QEvent::SockAct, { "SockAct", "Socket activated, used to implement QSocketNotifier." } },
        { QEvent::ShortcutOverride,
            { "AccelOverride", "Key press in child, for overriding shortcut key handling." } },
        { QEvent::DeferredDelete,
            { "DeferredDelete", "The object will be deleted after it has cleaned up," } },
        { QEvent::DragEnter, { "DragEnter", "A drag-and-drop enters widget." } },
        { QEvent::DragMove, { "DragMove", "A drag-and-drop is in progress." } },
        { QEvent::DragLeave, { "DragLeave", "A drag-and-drop leaves widget." } },
        { QEvent::Drop, { "Drop", "A drag-and-drop is completed." } },
        { QEvent::DragResponse, { "DragResponse", "Internal event used by Qt on some platforms." } },
        { QEvent::ChildAdded, { "ChildInserted", "Object gets a child." } },
        { QEvent::ChildRemoved, { "ChildRemoved", "Object loses a child." } },
        { QEvent::LayoutRequest, { "LayoutHint", "Widget child has changed layout properties." } },
        { QEvent::ShowWindowRequest,
            { "ShowWindowRequest", "Widget's window should be mapped (internal)." } },
        { QEvent::WindowBlocked, { "WindowBlocked", "The window is modally blocked." } },
        { QEvent::WindowUnblocked, { "WindowUnblocked", "The window leaves modal blocking." } },
        { QEvent::ActivateControl, { "ActivateControl", "Internal event used by Qt on some platforms." } },
        { QEvent::DeactivateControl,
            { "DeactivateControl", "Internal event used by Qt on some platforms." } },
        { QEvent::ContextMenu, { "ContextMenu", "Context popup menu." } },
        { QEvent::InputMethod, { "IMCompose", "Input method composition is taking place." } },
        { QEvent::TabletMove, { "TabletMove", "A Wacom Tablet Move Event." } },
        { QEvent::LocaleChange, { "LocaleChange", "The system locale has changed." } },
        { QEvent::LanguageChange, { "LanguageChange", "The application translation changed," } },
        { QEvent::LayoutDirectionChange, { "LayoutDirectionChange", "The direction of layouts changed." } },
        { QEvent::Style, { "Style", "Internal use only." } },
        { QEvent::TabletPress, { "TabletPress", "A Wacom Tablet Press Event." } },
        { QEvent::TabletRelease, { "TabletRelease", "A Wacom Tablet Release Event." } },
        { QEvent::OkRequest, { "OkRequest", "Ok button in decoration pressed." } },
        { QEvent::HelpRequest, { "HelpRequest", "Help button in decoration pressed." } },
        { QEvent::WindowStateChange,
            { "WindowStateChange",
                "The window's state, i.e. minimized, maximized or full-screen, has changed. See "
                "QWidget::windowState()." } },
        { QEvent::IconDrag, { "IconDrag", "The proxy icon of the main window was dragged." } },
    };
    return rows;
}

// The state bits of the first release: buttons 1, 2, 4, modifiers 0x100 up.
enum : int
{
    LeftButton = 0x1,
    RightButton = 0x2,
    MidButton = 0x4,
    ShiftButton = 0x100,
    ControlButton = 0x200,
    AltButton = 0x400,
    MetaButton = 0x800,
    Keypad = 0x4000,
};

// Qt's flags are mapped one by one, so the trace does not depend on their values. Buttons other
// than these three, such as back and forward, add no bit; pressing one shows an empty button text.
int buttonBits(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= LeftButton;
    if (buttons & Qt::RightButton)
        bits |= RightButton;
    if (buttons & Qt::MiddleButton)
        bits |= MidButton;
    return bits;
}

// Qt keeps its modifiers in much higher bits than the trace does, so they cannot be passed
// through. A modifier not tested here, such as the group switch, is dropped.
int modifierBits(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ShiftButton;
    if (modifiers & Qt::ControlModifier)
        bits |= ControlButton;
    if (modifiers & Qt::AltModifier)
        bits |= AltButton;
    if (modifiers & Qt::MetaModifier)
        bits |= MetaButton;
    if (modifiers & Qt::KeypadModifier)
        bits |= Keypad;
    return bits;
}

// Names the set bits in table order, then the groups they belong to. For 0x101 the result is
// "LeftButton|ShiftButton|KeyButtonMask|MouseButtonMask"; for 0 it is an empty string.
QString stateText(int state)
{
    static const std::pair<int, const char *> flags[]
        = { { LeftButton, "LeftButton" }, { RightButton, "RightButton" }, { MidButton, "MidButton" },
              { ShiftButton, "ShiftButton" }, { ControlButton, "ControlButton" }, { AltButton, "AltButton" },
              { MetaButton, "MetaButton" }, { Keypad, "Keypad" } };
    QStringList names;
    for (const auto &flag : flags) {
        if (state & flag.first)
            names << QLatin1String(flag.second);
    }
    // 0xF00 covers Shift, Control, Alt and Meta (0x100 to 0x800) but not Keypad at 0x4000, so a
    // keypad key alone gives just "Keypad".
    if (state & 0xF00)
        names << QStringLiteral("KeyButtonMask");
    if (state & 0x7)
        names << QStringLiteral("MouseButtonMask");
    return names.join(QLatin1Char('|'));
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString pointText(const QPoint &point)
{
    return QStringLiteral("x:%1,y:%2").arg(point.x()).arg(point.y());
}

// A default QSize, which is invalid, prints as "W:-1,H:-1".
QString sizeText(const QSize &size)
{
    return QStringLiteral("W:%1,H:%2").arg(size.width()).arg(size.height());
}

// QRect's right and bottom are the last pixels inside, not left plus width: a rectangle at 0,0 of
// 100 by 50 prints right:99 and bottom:49. A null rectangle prints -1 for both.
QString rectText(const QRect &rect)
{
    return QStringLiteral("left:%1,top:%2,right:%3,bottom:%4")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.right())
        .arg(rect.bottom());
}

QString focusReason(Qt::FocusReason reason)
{
    static const char *const names[] = { "Mouse", "Tab", "Backtab", "ActiveWindow", "Popup", "Shortcut" };
    // The enum values index the array, so the names have to stay in Qt's order, from Mouse at 0 to
    // Shortcut at 5. The range test keeps other values from reading past the end.
    if (reason >= Qt::MouseFocusReason && reason <= Qt::ShortcutFocusReason)
        return QLatin1String(names[reason]);
    // Focus by the menu bar came later and is one of the other reasons.
    if (reason == Qt::OtherFocusReason || reason == Qt::MenuBarFocusReason)
        return QStringLiteral("Other");
    return QStringLiteral("Unknown");
}

// The index follows QContextMenuEvent::Reason: 0 mouse, 1 keyboard, 2 other.
QString contextReason(int reason)
{
    static const char *const names[] = { "Mouse", "Keyboard", "Other" };
    return reason >= 0 && reason < 3 ? QLatin1String(names[reason]) : QStringLiteral("Unknown");
}

// The index follows QSocketNotifier::Type: 0 read, 1 write, 2 exception.
QString socketType(int type)
{
    static const char *const names[] = { "Read", "Write", "Exception" };
    return type >= 0 && type < 3 ? QLatin1String(names[type]) : QStringLiteral("Unknown");
}

QString dropAction(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return QStringLiteral("Copy");
    case Qt::LinkAction:
        return QStringLiteral("Link");
    case Qt::MoveAction:
        return QStringLiteral("Move");
    case Qt::TargetMoveAction:
        return QStringLiteral("Private");
    // IgnoreAction ends here too, so a drop that nobody took shows "Unknown".
    default:
        return QStringLiteral("Unknown");
    }
}

// The modifier a modifier key adds while it is down.
int keyModifierBit(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return ShiftButton;
    case Qt::Key_Control:
        return ControlButton;
    case Qt::Key_Alt:
        return AltButton;
    case Qt::Key_Meta:
        return MetaButton;
    // For other keys, AltGr and Caps Lock among them, keyFields() shows the same state before and
    // after.
    default:
        return 0;
    }
}

// Qt 6 reports the buttons as they are after the event, so the state before it has to be worked
// out from the button that caused it. Modifiers are taken as equal on both sides, since a mouse
// event does not change them.
QString mouseFields(const QMouseEvent *event)
{
    const int modifiers = modifierBits(event->modifiers());
    const int after = buttonBits(event->buttons()) | modifiers;
    int before = after;
    // With the right button held, pressing left arrives as buttons 0x3 and button 0x1: before is
    // 0x2, after 0x3. Releasing left arrives as buttons 0x2, and adding the button back gives 0x3
    // before. A move keeps before equal to after.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        before = (buttonBits(event->buttons()) & ~buttonBits(event->button())) | modifiers;
    else if (event->type() == QEvent::MouseButtonRelease)
        before = buttonBits(event->buttons() | event->button()) | modifiers;
    // The positions are floating point in Qt 6; toPoint() rounds to the nearest pixel, so 12.6
    // becomes 13.
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    return QStringLiteral("x=%1, y=%2, globalX=%3, globalY=%4, button='%5', state='%6', stateAfter='%7', "
                          "isAccepted=%8")
        .arg(pos.x())
        .arg(pos.y())
        .arg(global.x())
        .arg(global.y())
        .arg(stateText(buttonBits(event->button())), stateText(before), stateText(after),
            flag(event->isAccepted()));
}

QString keyFields(const QKeyEvent *event)
{
    const int after = modifierBits(event->modifiers());
    int before = after;
    // Only a modifier key changes the state by itself. Pressing Shift gives before 0 and after
    // 0x100, as its own bit is taken out of before; releasing it puts the bit into before. The
    // letter A leaves both sides equal.
    if (const int own = keyModifierBit(event->key()))
        before = event->type() == QEvent::KeyRelease ? (after | own) : (after & ~own);
    const QString text = event->text();
    // The code of the first character when it is below 128, otherwise 0: "a" gives 97, "é" gives
    // 0, and so does a key without text, such as an arrow. The empty test has to come first
    // because at(0) needs a character to read.
    const int ascii = !text.isEmpty() && text.at(0).unicode() < 128 ? text.at(0).unicode() : 0;
    // toString() uses the portable form by default, so the key names are not translated with the
    // user interface.
    return QStringLiteral(
        "key=%1, ascii=%2, state=%3, stateAfter=%4, isAccepted=%5, text='%6', isAutoRepeat=%7, count=%8")
        // All at once: the typed text may hold "%1" itself.
        .arg(QKeySequence(event->key()).toString(), QString::number(ascii), stateText(before), stateText(after),
            flag(event->isAccepted()), text, flag(event->isAutoRepeat()), QString::number(event->count()));
}

QString wheelFields(const QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // The trace has room for one delta and one orientation, so the axis that turned further wins.
    // An angle of 120,-30 gives delta 120, Horizontal; 0,-120 gives -120, Vertical. A tie,
    // including 0,0, counts as vertical.
    const bool horizontal = qAbs(angle.x()) > qAbs(angle.y());
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    return QStringLiteral(
        "delta=%1, x=%2, y=%3, globalX=%4, globalY=%5, state='%6', orientation='%7', isAccepted=%8")
        .arg(horizontal ? angle.x() : angle.y())
        .arg(pos.x())
        .arg(pos.y())
        .arg(global.x())
        .arg(global.y())
        .arg(stateText(buttonBits(event->buttons()) | modifierBits(event->modifiers())),
            horizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"),
            flag(event->isAccepted()));
}

QString inputMethodFields(const QInputMethodEvent *event)
{
    // Both stay 0 when the event has no such attribute; if a type occurs twice, the later one
    // counts.
    int cursor = 0;
    int selection = 0;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            cursor = attribute.start;
        else if (attribute.type == QInputMethodEvent::Selection)
            selection = attribute.length;
    }
    // Text still being composed goes before committed text. An event that commits one piece and
    // starts the next therefore shows just the new composition.
    const QString text = event->preeditString().isEmpty() ? event->commitString() : event->preeditString();
    // The texts go in with one arg() call, as in keyFields(), because composed text may hold a
    // percent sign and a digit.
    return QStringLiteral("text='%1', cursorPos=%2, isAccepted=%3, selectionLength=%4")
        .arg(text, QString::number(cursor), flag(event->isAccepted()), QString::number(selection));
}

// The class part and its fields text of the row; an empty class for a plain row.
void eventFields(QObject *watched, QEvent *event, QString *className, QString *fields)
{
    // The static casts rely on the event class Qt sends with a type. A type put under the wrong
    // case would be read as a class it is not, which is undefined behaviour. Types that reach
    // default leave both strings untouched, so the caller has to pass them in empty.
    switch (event->type()) {
    case QEvent::Timer:
        *className = QStringLiteral("QTimerEvent");
        *fields = QStringLiteral("id=%1").arg(static_cast<QTimerEvent *>(event)->timerId());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        *className = QStringLiteral("QMouseEvent");
        *fields = mouseFields(static_cast<QMouseEvent *>(event));
        break;
    // ShortcutOverride is sent as a QKeyEvent before the key press itself, so it shares the key
    // fields; keyFields() treats it like a press.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        *className = QStringLiteral("QKeyEvent");
        *fields = keyFields(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::Shortcut:
        // A shortcut carries its key sequence, not a key event.
        *className = QStringLiteral("QKeyEvent");
        *fields = QStringLiteral(
            "key=%1, ascii=0, state=, stateAfter=, isAccepted=%2, text='', isAutoRepeat=0, count=1")
                      .arg(static_cast<QShortcutEvent *>(event)->key().toString(), flag(event->isAccepted()));
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        *className = QStringLiteral("QFocusEvent");
        *fields = QStringLiteral("reason=%1").arg(focusReason(static_cast<QFocusEvent *>(event)->reason()));
        break;
    case QEvent::Paint: {
        // A region of several rectangles is shown as the one rectangle around them. For a watched
        // object that is no widget the cast below gives null and erased is 0.
        auto *paint = static_cast<QPaintEvent *>(event);
        // The background is erased before painting when the widget fills it.
        auto *widget = qobject_cast<QWidget *>(watched);
        *className = QStringLiteral("QPaintEvent");
        *fields = QStringLiteral("rect='%1', region='%2', erased=%3")
                      .arg(rectText(paint->rect()), rectText(paint->region().boundingRect()),
                          flag(widget && widget->autoFillBackground()));
        break;
    }
    case QEvent::Move: {
        auto *move = static_cast<QMoveEvent *>(event);
        *className = QStringLiteral("QMoveEvent");
        *fields
            = QStringLiteral("pos='%1', oldPos='%2'").arg(pointText(move->pos()), pointText(move->oldPos()));
        break;
    }
    case QEvent::Resize: {
        auto *resize = static_cast<QResizeEvent *>(event);
        *className = QStringLiteral("QResizeEvent");
        *fields = QStringLiteral("size='%1', oldSize='%2'")
                      .arg(sizeText(resize->size()), sizeText(resize->oldSize()));
        break;
    }
    case QEvent::Close:
        *className = QStringLiteral("QCloseEvent");
        *fields = QStringLiteral("isAccepted=%1").arg(flag(event->isAccepted()));
        break;
    // The class name is set without fields here, so describe() prints empty parentheses:
    // "QShowEvent(), ". The drag enter and leave cases work the same way.
    case QEvent::Show:
        *className = QStringLiteral("QShowEvent");
        break;
    case QEvent::Hide:
        *className = QStringLiteral("QHideEvent");
        break;
    case QEvent::DragEnter:
        *className = QStringLiteral("QDragEnterEvent");
        break;
    case QEvent::DragLeave:
        *className = QStringLiteral("QDragLeaveEvent");
        break;
    case QEvent::Wheel:
        *className = QStringLiteral("QWheelEvent");
        *fields = wheelFields(static_cast<QWheelEvent *>(event));
        break;
    case QEvent::SockAct:
        *className = QStringLiteral("QSocketNotifier");
        // The values come from the notifier, which is the watched object, and not from the event.
        // If something else is watched, the parentheses stay empty.
        if (auto *notifier = qobject_cast<QSocketNotifier *>(watched)) {
            *fields = QStringLiteral("socket=%1, type=%2, isEnabled=%3")
                          .arg(notifier->socket())
                          .arg(socketType(int(notifier->type())), flag(notifier->isEnabled()));
        }
        break;
    case QEvent::DragMove:
        *className = QStringLiteral("QDragMoveEvent");
        *fields = QStringLiteral("answerRect='%1'")
                      .arg(rectText(static_cast<QDragMoveEvent *>(event)->answerRect()));
        break;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Accepting the event is not enough: a drop accepted with IgnoreAction shows isAccepted=1
        // but isActionAccepted=0.
        const bool actionAccepted = drop->isAccepted() && drop->dropAction() != Qt::IgnoreAction;
        // Null when the drag began in another application; the source is then shown empty.
        QObject *source = drop->source();
        const QString formats
            = drop->mimeData() ? drop->mimeData()->formats().join(QStringLiteral(", ")) : QString();
        *className = QStringLiteral("QDropEvent");
        *fields = QStringLiteral(
            "pos='%1', isAccepted=%2, isActionAccepted=%3, action='%4', source='%5', format='%6'")
                      .arg(pointText(drop->position().toPoint()), flag(drop->isAccepted() || actionAccepted),
                          flag(actionAccepted), dropAction(drop->dropAction()),
                          source ? source->objectName() : QString(), formats);
        break;
    }
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved: {
        // The child may still be under construction or partly destroyed at this point, so nothing
        // beyond QObject's own objectName() is read. A child that was given its parent in its
        // constructor normally has no name yet when ChildAdded arrives.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        *className = QStringLiteral("QChildEvent");
        *fields = QStringLiteral("child='%1'").arg(child ? child->objectName() : QString());
        break;
    }
    case QEvent::ContextMenu: {
        // The state holds modifiers alone, as this event carries no mouse buttons. The accepted
        // flag fills both isAccepted and isConsumed.
        auto *menu = static_cast<QContextMenuEvent *>(event);
        *className = QStringLiteral("QContextMenuEvent");
        *fields = QStringLiteral(
            "x=%1, y=%2, globalX=%3, globalY=%4, state='%5', isAccepted=%6, isConsumed=%7, reason=%8")
                      .arg(menu->x())
                      .arg(menu->y())
                      .arg(menu->globalX())
                      .arg(menu->globalY())
                      .arg(stateText(modifierBits(menu->modifiers())), flag(menu->isAccepted()),
                          flag(menu->isAccepted()), contextReason(int(menu->reason())));
        break;
    }
    case QEvent::InputMethod:
        *className = QStringLiteral("QIMEvent");
        *fields = inputMethodFields(static_cast<QInputMethodEvent *>(event));
        break;
    case QEvent::LanguageChange:
        // A widget receives it, not a translator: there are no translator fields to show.
        *className = QStringLiteral("QTranslator");
        break;
    default:
        break;
    }
}

} // namespace

vxEventFilter::vxEventFilter(QObject *parent, const QString &name)
    : QObject(parent)
{
    setObjectName(name);
}

// Runs before the watched object handles the event, so isAccepted in the line is the flag as it
// stands at that moment, not the handler's answer. Returning true would stop the event from
// reaching the object. noquote() keeps qDebug from putting the line in quotes and escaping those
// inside it.
bool vxEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    qDebug().noquote() << describe(watched, event);
    return false;
}

// A timer with id 5 on an object named clock gives: QEvent(Timer), QTimerEvent(id=5), "clock",
// Regular timer events. A null object is allowed and shows an empty name.
QString vxEventFilter::describe(QObject *watched, QEvent *event)
{
    const QString objectName = watched ? watched->objectName() : QString();
    const auto &rows = eventRows();
    const auto row = rows.find(int(event->type()));
    // This takes in more than application events: Qt's own types without a row, such as Polish or
    // HoverMove, are shown as User with their number too.
    if (row == rows.end()) {
        return QStringLiteral("QEvent(User), type(%1), '%2', User defined event.")
            .arg(QString::number(int(event->type())), objectName);
    }

    QString className;
    QString fields;
    eventFields(watched, event, &className, &fields);
    QString line = QStringLiteral("QEvent(%1), ").arg(QLatin1String(row->second.name));
    // Class and fields are filled in together, so a percent sign inside the fields is not taken
    // for a placeholder. The same holds for the object name below.
    if (!className.isEmpty())
        line += QStringLiteral("%1(%2), ").arg(className, fields);
    line += QStringLiteral("\"%1\", %2").arg(objectName, QLatin1String(row->second.description));
    return line;
}

// Looks at the objects as they are at the time of the call: children added later are not watched,
// so the window should be fully built first. A second call for the same window adds a second
// filter, and matching objects are then traced twice.
void installEventFilters(QObject *window)
{
    // Without a filter option on the command line nothing is created, so a normal run has no
    // tracing cost.
    if (!window || !cmdLine || !cmdLine->hasFilter())
        return;
    const QString value = cmdLine->filter();
    // The run-time class, not the static type. During a base class constructor this is still the
    // base class's name.
    const QString windowClass = QLatin1String(window->metaObject()->className());
    // The window owns the filter, which therefore lives as long as the window, even when no class
    // name matches.
    auto *filter = new vxEventFilter(window, windowClass + QStringLiteral("_event_filter"));
    // A case-sensitive search for the class name anywhere in the value, with no splitting into
    // names: a value of "QMenuBar" also matches a QMenu.
    if (value.contains(windowClass))
        window->installEventFilter(filter);
    // Direct children only. In a vxEmailBase, okButton could match, but fromEdit could not, since
    // its parent is backgroundFrame. The filter is itself a child of the window by now and is left
    // out so that it does not trace itself.
    for (QObject *child : window->children()) {
        if (child != filter && value.contains(QLatin1String(child->metaObject()->className())))
            child->installEventFilter(filter);
    }
}
