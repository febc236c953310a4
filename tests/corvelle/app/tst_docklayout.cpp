#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "vxdocklayout.h"
#include "vxmainwindow.h"

namespace {

// A window with the main window's tool bars and docks, nothing else.
class Window : public QMainWindow
{
public:
    // Sets no object names, so the layout text can tell these windows apart only by their titles.
    // Changing a title here means changing the expected texts too.
    Window()
    {
        for (const char *title : { "File", "Edit", "Help" }) {
            auto *bar = new QToolBar(QString::fromLatin1(title), this);
            bar->addAction(QString::fromLatin1(title));
            addToolBar(Qt::TopToolBarArea, bar);
        }
        navigation = new QDockWidget(QStringLiteral("Navigation"), this);
        navigation->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        navigation->setWidget(new QWidget);
        quickStart = new QDockWidget(QStringLiteral("Quick Start"), this);
        quickStart->setWidget(new QWidget);
        // Deliberately somewhere else than the layouts below put them.
        addDockWidget(Qt::RightDockWidgetArea, quickStart);
        // Added second, Navigation starts below Quick Start on the right, the reverse of what
        // builtInLayout() expects on the left.
        addDockWidget(Qt::RightDockWidgetArea, navigation);
        setCentralWidget(new QWidget);
        resize(900, 700);
    }

    // Returns null for an unknown title. The tests use the result unchecked, so they must pass
    // titles the constructor creates.
    QToolBar *bar(const QString &title) const
    {
        for (QToolBar *candidate : findChildren<QToolBar *>()) {
            if (candidate->windowTitle() == title)
                return candidate;
        }
        return nullptr;
    }

    // Both docks are children of the window and are deleted with it.
    QDockWidget *navigation;
    QDockWidget *quickStart;
};

} // namespace

class tst_DockLayout : public QObject
{
    Q_OBJECT

private slots:
    void builtInLayout();
    void roundTrip();
    void storedPlaceKeptOnScreen_data();
    void storedPlaceKeptOnScreen();
    void malformed_data();
    void malformed();
};

void tst_DockLayout::builtInLayout()
{
    Window window;
    QVERIFY(vxDockLayout::fromText(&window, vxMainWindow::defaultDockLayout()));
    window.show();
    // Positions and sizes are settled only once the window is shown, so the geometry checks have
    // to wait for this.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const char *title : { "File", "Edit", "Help" }) {
        QCOMPARE(window.toolBarArea(window.bar(QLatin1String(title))), Qt::TopToolBarArea);
        QVERIFY(window.bar(QLatin1String(title))->isVisible());
    }
    QVERIFY(window.bar(QStringLiteral("File"))->x() < window.bar(QStringLiteral("Edit"))->x());
    QVERIFY(window.bar(QStringLiteral("Edit"))->x() < window.bar(QStringLiteral("Help"))->x());
    QCOMPARE(window.dockWidgetArea(window.navigation), Qt::LeftDockWidgetArea);
    QCOMPARE(window.dockWidgetArea(window.quickStart), Qt::LeftDockWidgetArea);
    QVERIFY(window.navigation->y() < window.quickStart->y());
    QCOMPARE(window.navigation->width(), 180);

    // Written back, the layout names the same windows in the same places.
    const QStringList lines = vxDockLayout::toText(&window).split(QLatin1Char('\n'));
    // A line is present even when its area is empty, which lets the checks below use fixed
    // indexes.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.at(3), QStringLiteral("File,Edit,Help,"));
    // Tool bars store -1 for width and height. The last number is 1 for a shown window and 0 for a
    // hidden one.
    QCOMPARE(lines.at(4), QStringLiteral("[File,0,0,-1,-1,1][Edit,0,0,-1,-1,1][Help,0,0,-1,-1,1]"));
    QCOMPARE(lines.at(9), QStringLiteral("Navigation,Quick Start,"));
    // Only the width of 180 is compared, since the height depends on how the two docks share the
    // side.
    QVERIFY(lines.at(10).startsWith(QLatin1String("[Navigation,0,0,180,")));
    QVERIFY(lines.at(10).contains(QLatin1String("][Quick Start,0,0,180,")));
}

void tst_DockLayout::roundTrip()
{
    // Lives outside the block below, so the first window is gone before its layout is applied to a
    // second one.
    QString text;
    {
        Window window;
        QVERIFY(vxDockLayout::fromText(&window, vxMainWindow::defaultDockLayout()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.addDockWidget(Qt::RightDockWidgetArea, window.navigation);
        window.bar(QStringLiteral("Edit"))->hide();
        // The break goes in at the end of the area and Help is added again after it, which puts
        // Help on a second row. In the other order it would stay on the first.
        window.addToolBarBreak(Qt::TopToolBarArea);
        window.addToolBar(Qt::TopToolBarArea, window.bar(QStringLiteral("Help")));
        // Floating comes first, because the main window's layout decides the geometry of a docked
        // widget.
        window.quickStart->setFloating(true);
        window.quickStart->setGeometry(300, 200, 250, 150);
        text = vxDockLayout::toText(&window);
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(1), QStringLiteral("Quick Start,"));
    QVERIFY(lines.at(2).startsWith(QLatin1String("[Quick Start,")));
    // The hidden Edit keeps its place in the list with a final 0, and the second number of Help is
    // 1 for the second row.
    QCOMPARE(lines.at(4), QStringLiteral("[File,0,0,-1,-1,1][Edit,0,0,-1,-1,0][Help,0,1,-1,-1,1]"));
    QCOMPARE(lines.at(7), QStringLiteral("Navigation,"));

    Window restored;
    QVERIFY(vxDockLayout::fromText(&restored, text));
    restored.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restored));
    QCOMPARE(restored.dockWidgetArea(restored.navigation), Qt::RightDockWidgetArea);
    QVERIFY(restored.bar(QStringLiteral("Edit"))->isHidden());
    QVERIFY(restored.toolBarBreak(restored.bar(QStringLiteral("Help"))));
    QVERIFY(restored.quickStart->isFloating());
    QCOMPARE(restored.quickStart->size(), QSize(250, 150));
    // Docked sizes follow the room the window gives; names, places and flags stay.
    const QStringList again = vxDockLayout::toText(&restored).split(QLatin1Char('\n'));
    QCOMPARE(again.mid(3, 5), lines.mid(3, 5));
    QVERIFY(again.at(8).startsWith(QLatin1String("[Navigation,0,0,")));
    // The left side is empty, as Navigation moved to the right and Quick Start floats.
    QCOMPARE(again.at(9), QString());
}

void tst_DockLayout::storedPlaceKeptOnScreen_data()
{
    QTest::addColumn<QString>("entry"); // the floating Quick Start's numbers
    QTest::addColumn<QRect>("expected"); // on the offscreen platform's 800x800 screen

    // A place that fits is kept. In the next row 700 + 250 = 950 passes the screen's 800, so x
    // becomes 800 - 250 = 550, while 650 + 150 = 800 just fits and y stays.
    QTest::newRow("inside") << "300,200,250,150,1" << QRect(300, 200, 250, 150);
    // The whole window stays inside, not only a corner of it.
    QTest::newRow("partly beyond the right edge") << "700,650,250,150,1" << QRect(550, 650, 250, 150);
    // The size is cut to the screen's 800x800 first, which leaves 0,0 as the only place where the
    // window fits.
    QTest::newRow("far off and huge") << "90000,-90000,90000,90000,1" << QRect(0, 0, 800, 800);
    // Adding x and width as int would overflow here, so the limits must hold without relying on
    // that sum.
    QTest::newRow("integer limits") << "2147483647,2147483647,2147483647,2147483647,1" << QRect(0, 0, 800, 800);
    // A width of 0 and a height of -5 are both replaced by 100, and the position is kept.
    QTest::newRow("no size") << "10,10,0,-5,1" << QRect(10, 10, 100, 100);
}

void tst_DockLayout::storedPlaceKeptOnScreen()
{
    // A layout stored on a larger screen, or damaged, puts no window out of reach.
    QFETCH(QString, entry);
    QFETCH(QRect, expected);
    // The expected rectangles hold only for this screen size, so on another one the test stops
    // here.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));

    Window window;
    const QString text = QStringLiteral("\nQuick Start,\n[Quick Start,%1]\nFile,Edit,Help,\n"
                                        "[File,0,0,-1,-1,1][Edit,0,0,-1,-1,1][Help,0,0,-1,-1,1]\n\n\n"
                                        "Navigation,\n[Navigation,0,0,2147483647,2147483647,1]\n\n\n")
                             .arg(entry);
    // Numbers out of range do not make the layout malformed: it is still accepted and then
    // corrected.
    QVERIFY(vxDockLayout::fromText(&window, text));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.quickStart->isFloating());
    const QRect place = window.quickStart->geometry();
    QCOMPARE(place.size(), expected.size());
    // The floating frame may nudge a window at the screen's edge by its border.
    QVERIFY2((place.topLeft() - expected.topLeft()).manhattanLength() <= 4,
        qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
    // Navigation was stored with the largest int as its width, and docked it still may not grow
    // wider than the screen.
    QVERIFY(window.navigation->width() <= 800);
}

void tst_DockLayout::malformed_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    // Splits into six lines instead of twelve, though its single entry is well formed.
    QTest::newRow("too few lines") << "\n\n\nFile,\n[File,0,0,-1,-1,1]\n";
    // From here on the rows have the full twelve lines, so only the damaged entry can be the
    // reason for refusing them.
    QTest::newRow("non-numeric field") << "\n\n\nFile,\n[File,0,0,x,-1,1]\n\n\n\n\n\n\n";
    QTest::newRow("too few fields") << "\n\n\nFile,\n[File,0,1]\n\n\n\n\n\n\n";
    QTest::newRow("text between entries") << "\n\n\nFile,\n[File,0,0,-1,-1,1]junk\n\n\n\n\n\n\n";
    QTest::newRow("unclosed entry") << "\n\n\nFile,\n[File,0,0,-1,-1,1\n\n\n\n\n\n\n";
}

void tst_DockLayout::malformed()
{
    QFETCH(QString, text);
    Window window;
    const QString before = vxDockLayout::toText(&window);
    QVERIFY(!vxDockLayout::fromText(&window, text));
    // A refused layout must leave no partial change, so the text written before and after is the
    // same.
    QCOMPARE(vxDockLayout::toText(&window), before);
}

QTEST_MAIN(tst_DockLayout)
#include "tst_docklayout.moc"
