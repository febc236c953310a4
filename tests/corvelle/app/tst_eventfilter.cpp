/*
 * Checks an event filter that writes one message per event received by a window or its direct
 * children. The command line is parsed first, then a window is built, which asks for filters on
 * itself and its children, and finally events are sent while a message handler collects what is
 * written. The table-driven part skips the window and compares the text for single events with the
 * output of the filter itself. The command line is reached through the global cmdLine, so a test
 * must create it before the window.
 */
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTest>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QWheelEvent>

#include "vxcommandline.h"
#include "vxeventfilter.h"

using EventMaker = std::function<std::shared_ptr<QEvent>()>;
// addColumn() and QFETCH() move values through QVariant-style storage, which needs the type
// registered under its alias.
Q_DECLARE_METATYPE(EventMaker)

namespace {

// A task window as the modules make them: a main window with direct children.
class vxTestTask : public QMainWindow
{
    Q_OBJECT

public:
    // The children are created before the installation call, because a call that walks the
    // window's children can reach only those that exist by then. The second tree hangs under the
    // frame, so it has the same class as the first but is not a direct child.
    vxTestTask()
    {
        setObjectName(QStringLiteral("keywords_task"));
        tree = new QTreeWidget(this);
        tree->setObjectName(QStringLiteral("detail_list"));
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("caption"));
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("frame"));
        grandchild = new QTreeWidget(frame);
        grandchild->setObjectName(QStringLiteral("nested_list"));
        installEventFilters(this);
    }

    QTreeWidget *tree;
    QLabel *label;
    QTreeWidget *grandchild;
};

// The handler is a plain function pointer without an object, so it finds the list through a static
// pointer. There is one such pointer and one saved handler, so two captures must not overlap: the
// inner one would overwrite both.
class MessageCapture
{
public:
    MessageCapture()
    {
        current = &messages;
        previous = qInstallMessageHandler(handler);
    }
    ~MessageCapture()
    {
        // The former handler goes back before the pointer is cleared, so messages written
        // afterwards no longer come here.
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList messages;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current)
            current->append(message);
    }
    static inline QStringList *current = nullptr;
    static inline QtMessageHandler previous = nullptr;
};

// The program's command line for one test.
std::unique_ptr<vxCommandLine> commandLine(const QStringList &arguments)
{
    // The argument pointers lead into these byte arrays, so they are static to outlive the call.
    // The next call clears them, which means a command line from an earlier call must not read its
    // arguments any more.
    static std::vector<QByteArray> storage;
    storage.clear();
    storage.push_back("corvelle");
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    // The count includes the program name: { "-filter", value } gives 3.
    return std::make_unique<vxCommandLine>(int(argv.size()), argv.data(), vxCommandLine::Program::Corvelle);
}

// sendEvent() delivers at once, so the event can live on the stack and its message is captured by
// the time this returns.
void sendUserEvent(QObject *receiver, int type)
{
    QEvent event { QEvent::Type(type) };
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

class tst_EventFilter : public QObject
{
    Q_OBJECT

private slots:
    void withoutOption();
    void installation_data();
    void installation();
    void lines_data();
    void lines();
};

// An unrelated option is passed, so the command line is not empty but has no filter. The window
// then has no filter object among its descendants and a sent event writes nothing.
void tst_EventFilter::withoutOption()
{
    auto line = commandLine({ "-debug" });
    QVERIFY(!cmdLine->hasFilter());
    QVERIFY(cmdLine->filter().isNull());
    vxTestTask window;
    QVERIFY(!window.findChild<vxEventFilter *>());
    MessageCapture capture;
    sendUserEvent(&window, 1001);
    QVERIFY(capture.messages.isEmpty());
}

void tst_EventFilter::installation_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("windowTraced");
    QTest::addColumn<bool>("treeTraced");

    QTest::newRow("window and tree class") << "vxTestTask QTreeWidget" << true << true;
    QTest::newRow("window only") << "vxTestTask" << true << false;
    // The class names here are separated by a comma, in the first row by a blank; both forms must
    // be understood. The window's own class is missing, so the tree is traced while the window is
    // not.
    QTest::newRow("children only") << "QTreeWidget,QLabel" << false << true;
    QTest::newRow("no class of the window") << "vxTaskDomains" << false << false;
    QTest::newRow("case matters") << "vxtesttask" << false << false;
}

// Sends one event each to the window, a direct child and a grandchild, with types 1001 to 1003 to
// tell the lines apart. The expected list is built in sending order, so the comparison also
// catches a line too many, such as one of type 1003.
void tst_EventFilter::installation()
{
    QFETCH(QString, value);
    QFETCH(bool, windowTraced);
    QFETCH(bool, treeTraced);

    auto line = commandLine({ "-filter", value });
    QVERIFY(cmdLine->hasFilter());
    QCOMPARE(cmdLine->filter(), value);
    vxTestTask window;
    // Made whenever the option is given, installed or not.
    const auto filters = window.findChildren<vxEventFilter *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(filters.size(), 1);
    QCOMPARE(filters.first()->objectName(), QStringLiteral("vxTestTask_event_filter"));

    // Capturing starts after the window is built, so that events and messages of its construction
    // do not count.
    MessageCapture capture;
    sendUserEvent(&window, 1001);
    sendUserEvent(window.tree, 1002);
    sendUserEvent(window.grandchild, 1003);
    QStringList expected;
    if (windowTraced)
        expected << "QEvent(User), type(1001), 'keywords_task', User defined event.";
    if (treeTraced)
        expected << "QEvent(User), type(1002), 'detail_list', User defined event.";
    // Grandchildren are never traced.
    QCOMPARE(capture.messages, expected);

    // A traced event still reaches its receiver.
    if (treeTraced) {
        window.tree->setEnabled(true);
        // The hide event is sent by hand and leaves the widget's visibility alone. Its line puts
        // the object name in double quotes, while the lines for user events use single quotes.
        QEvent hide(QEvent::Hide);
        QCoreApplication::sendEvent(window.tree, &hide);
        QVERIFY(
            capture.messages.last().startsWith(QLatin1String("QEvent(Hide), QHideEvent(), \"detail_list\"")));
    }
}

void tst_EventFilter::lines_data()
{
    QTest::addColumn<EventMaker>("makeEvent");
    QTest::addColumn<QString>("expected");

    // Made when the row runs: pointer events of one device share their point while they live.
#define add(row, event, expected)                                                                            \
    QTest::newRow(row) << EventMaker([] { return std::shared_ptr<QEvent>(event); }) << QString(expected)
    // The row macro wraps the event expression in a lambda without captures, so the expression may
    // use constants but no local variables. Commas are fine inside the constructor's parentheses.
    add("None", new QEvent(QEvent::None), "QEvent(None), \"probe\", Not an event.");
    add("Enter", new QEnterEvent(QPointF(1, 2), QPointF(1, 2), QPointF(1, 2)),
        "QEvent(Enter), \"probe\", Mouse enters widget's boundaries.");
    add("Timer", new QTimerEvent(7), "QEvent(Timer), QTimerEvent(id=7), \"probe\", Regular timer events.");
    // A press reports the state before the event and the state after it separately. Qt's buttons
    // already include the pressed one, so the left button must be taken out of "state", which
    // leaves Shift, and appears in "stateAfter" beside it.
    add("MouseButtonPress",
        new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), QPointF(13, 14),
            Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier),
        "QEvent(MouseButtonPress), QMouseEvent(x=3, y=4, globalX=13, globalY=14, "
        "button='LeftButton|MouseButtonMask', "
        "state='ShiftButton|KeyButtonMask', "
        "stateAfter='LeftButton|ShiftButton|KeyButtonMask|MouseButtonMask', "
        "isAccepted=1), \"probe\", Mouse press.");
    // The reverse of a press: Qt no longer lists the released button, yet "state" must show it as
    // held before the event. "stateAfter" is empty, since no button or modifier remains.
    add("MouseButtonRelease",
        new QMouseEvent(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), QPointF(0, 0),
            Qt::RightButton, Qt::NoButton, Qt::NoModifier),
        "QEvent(MouseButtonRelease), QMouseEvent(x=0, y=0, globalX=0, globalY=0, "
        "button='RightButton|MouseButtonMask', "
        "state='RightButton|MouseButtonMask', stateAfter='', isAccepted=1), \"probe\", Mouse release.");
    // The ascii value comes from the text and not from the key code: "a" gives 97, whereas Key_A
    // is 65. Control was held before and after, so both states are alike.
    add("KeyPress", new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a")),
        "QEvent(KeyPress), QKeyEvent(key=A, ascii=97, state=ControlButton|KeyButtonMask, "
        "stateAfter=ControlButton|KeyButtonMask, isAccepted=1, text='a', isAutoRepeat=0, count=1), "
        "\"probe\", "
        "Key press (including Shift, for example).");
    // Typed text goes in with the other values at once: its "%1" stays as typed.
    add("KeyPress of text holding %1",
        new QKeyEvent(QEvent::KeyPress, Qt::Key_Percent, Qt::NoModifier, QStringLiteral("%1%8"), false, 2),
        "QEvent(KeyPress), QKeyEvent(key=%, ascii=37, state=, stateAfter=, isAccepted=1, text='%1%8', "
        "isAutoRepeat=0, count=2), \"probe\", Key press (including Shift, for example).");
    // Qt gives a modifier key's own modifier as it is after the event.
    add("KeyPress Shift", new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier),
        "QEvent(KeyPress), QKeyEvent(key=Shift, ascii=0, state=, stateAfter=ShiftButton|KeyButtonMask, "
        "isAccepted=1, text='', isAutoRepeat=0, count=1), \"probe\", Key press (including Shift, for "
        "example).");
    // Qt creates a shortcut override event as ignored, hence isAccepted=0 where the other key rows
    // have 1. F1 carries no text, so ascii is 0.
    add("AccelOverride", new QKeyEvent(QEvent::ShortcutOverride, Qt::Key_F1, Qt::NoModifier),
        "QEvent(AccelOverride), QKeyEvent(key=F1, ascii=0, state=, stateAfter=, isAccepted=0, text='', "
        "isAutoRepeat=0, count=1), \"probe\", Key press in child, for overriding shortcut key handling.");
    add("FocusIn", new QFocusEvent(QEvent::FocusIn, Qt::TabFocusReason),
        "QEvent(FocusIn), QFocusEvent(reason=Tab), \"probe\", Widget gains keyboard focus.");
    add("FocusOut other", new QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason),
        "QEvent(FocusOut), QFocusEvent(reason=Other), \"probe\", Widget loses keyboard focus.");
    // The right and bottom edges are inclusive as in QRect: a width of 10 from 0 ends at 9, a
    // height of 20 at 19.
    add("Paint", new QPaintEvent(QRect(0, 0, 10, 20)),
        "QEvent(Paint), QPaintEvent(rect='left:0,top:0,right:9,bottom:19', "
        "region='left:0,top:0,right:9,bottom:19', "
        "erased=0), \"probe\", Screen update necessary.");
    add("Move", new QMoveEvent(QPoint(5, 6), QPoint(1, 2)),
        "QEvent(Move), QMoveEvent(pos='x:5,y:6', oldPos='x:1,y:2'), \"probe\", Widget's position changed.");
    add("Resize", new QResizeEvent(QSize(30, 40), QSize(-1, -1)),
        "QEvent(Resize), QResizeEvent(size='W:30,H:40', oldSize='W:-1,H:-1'), \"probe\", Widget's size "
        "changed.");
    add("Show", new QShowEvent, "QEvent(Show), QShowEvent(), \"probe\", Widget was shown on screen.");
    add("Close", new QCloseEvent,
        "QEvent(Close), QCloseEvent(isAccepted=1), \"probe\", Widget was closed (permanently).");
    // The delta is the vertical part of the angle, -120, which also makes the orientation
    // "Vertical". Local and global positions differ so that a mix-up would show.
    add("Wheel",
        new QWheelEvent(QPointF(1, 1), QPointF(2, 2), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::AltModifier, Qt::NoScrollPhase, false),
        "QEvent(Wheel), QWheelEvent(delta=-120, x=1, y=1, globalX=2, globalY=2, "
        "state='AltButton|KeyButtonMask', "
        "orientation='Vertical', isAccepted=1), \"probe\", Mouse wheel rolled.");
    add("ContextMenu", new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(4, 5), QPoint(6, 7)),
        "QEvent(ContextMenu), QContextMenuEvent(x=4, y=5, globalX=6, globalY=7, state='', isAccepted=1, "
        "isConsumed=1, reason=Keyboard), \"probe\", Context popup menu.");
    add("WindowStateChange", new QEvent(QEvent::WindowStateChange),
        "QEvent(WindowStateChange), \"probe\", The window's state, i.e. minimized, maximized or full-screen, "
        "has "
        "changed. See QWidget::windowState().");
    add("WindowBlocked", new QEvent(QEvent::WindowBlocked),
        "QEvent(WindowBlocked), \"probe\", The window is modally blocked.");
    add("Reparent", new QEvent(QEvent::ParentChange), "QEvent(Reparent), \"probe\", Reserved.");
    add("CaptionChange", new QEvent(QEvent::WindowTitleChange),
        "QEvent(CaptionChange), \"probe\", Widget's caption changed.");
    add("DeferredDelete", new QEvent(QEvent::DeferredDelete),
        "QEvent(DeferredDelete), \"probe\", The object will be deleted after it has cleaned up,");
    add("Style", new QEvent(QEvent::Style), "QEvent(Style), \"probe\", Internal use only.");
    add("TabletMove", new QEvent(QEvent::TabletMove),
        "QEvent(TabletMove), \"probe\", A Wacom Tablet Move Event.");
    add("LanguageChange", new QEvent(QEvent::LanguageChange),
        "QEvent(LanguageChange), QTranslator(), \"probe\", The application translation changed,");
    // Types of the user range share one description and are told apart by their number.
    add("query-run event", new QEvent(QEvent::Type(1005)),
        "QEvent(User), type(1005), 'probe', User defined event.");
    // 75 is the number of QEvent::Polish. A type the filter has no text for falls back to the user
    // event line.
    add("type without a row", new QEvent(QEvent::Polish),
        "QEvent(User), type(75), 'probe', User defined event.");
#undef add
}

// Checks the text twice, once from describe() directly and once as the message the filter writes.
// A plain QObject named "probe" is the receiver, so no widget adds events of its own.
void tst_EventFilter::lines()
{
    QFETCH(EventMaker, makeEvent);
    QFETCH(QString, expected);
    // The shared pointer keeps the event alive for both uses and deletes it at the end of the row.
    const std::shared_ptr<QEvent> event = makeEvent();

    QObject probe;
    probe.setObjectName(QStringLiteral("probe"));
    QCOMPARE(vxEventFilter::describe(&probe, event.get()), expected);

    // The filter writes exactly that line and never consumes the event.
    vxEventFilter filter;
    MessageCapture capture;
    QVERIFY(!filter.eventFilter(&probe, event.get()));
    QCOMPARE(capture.messages, QStringList { expected });
}

// Creates the application object that the widgets need and runs the slots. The moc output is
// included below because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(tst_EventFilter)
#include "tst_eventfilter.moc"
