// The rows of the Query Engines list: the engine row's marks, the number
// formats of a keyword row, and the spinner on the keyword row and, while
// the engine row is closed, on the engine row.

#include <QBrush>
#include <QFont>
#include <QLocale>
#include <QTreeWidget>
#include <QtTest>

#include "vxenginelistviewitem.h"
#include "vxkeywordlistviewitem.h"

// Every test builds a QTreeWidget with five columns, puts an engine row and a keyword row under
// it, and reads back texts, icon names and public fields. State calls such as startSpinner() and
// spin() go to the keyword row alone, and the tests then check what reached its engine row. The
// _data slots feed the test of the same name, one run per row. The tree owns its rows, so nothing
// is deleted by hand.
class tst_vxQueryListItems : public QObject
{
    Q_OBJECT

private slots:
    // Set before any row is built, so that other regional settings on the machine cannot change
    // texts such as "1,234,567".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void rowsGoToTheTop();
    void engineMarks_data();
    void engineMarks();
    void keywordColumns_data();
    void keywordColumns();
    void spinnerFrames();
    void closedEngineTurnsTheSpinner_data();
    void closedEngineTurnsTheSpinner();
};

// Rows are built in the order A, B and k1, k2; on both levels the later one must stand at index 0.
void tst_vxQueryListItems::rowsGoToTheTop()
{
    QTreeWidget list;
    list.setColumnCount(5);
    auto *a = new vxEngineListViewItem(&list, 1, QStringLiteral("A"), false);
    auto *b = new vxEngineListViewItem(&list, 2, QStringLiteral("B"), false);
    new vxKeywordListViewItem(a, 11, QStringLiteral("k1"), {}, {}, {}, 0);
    auto *k2 = new vxKeywordListViewItem(a, 12, QStringLiteral("k2"), {}, {}, {}, 0);
    QCOMPARE(list.topLevelItem(0), b);
    QCOMPARE(a->child(0), k2);
    // The keyword row was given only its own id, 12; the engine id 1 comes from the parent row.
    QCOMPARE(k2->engineId(), 1);
    QCOMPARE(k2->_engineItem, a);
    QCOMPARE(k2->iconName(), QString()); // the builder gives the state icon
}

void tst_vxQueryListItems::engineMarks_data()
{
    QTest::addColumn<bool>("inactive");
    QTest::addColumn<QString>("text");
    QTest::newRow("in use") << false << QStringLiteral("Engine");
    QTest::newRow("inactive") << true << QStringLiteral("Engine (Inactive)");
}

// Font, background and foreground belong to single columns of a tree row, so all five are checked.
void tst_vxQueryListItems::engineMarks()
{
    QFETCH(bool, inactive);
    QFETCH(QString, text);
    QTreeWidget list;
    list.setColumnCount(5);
    // No image of that engine exists, built in or as a file.
    auto *engine = new vxEngineListViewItem(&list, 987654, QStringLiteral("Engine"), inactive);
    // Gets no inactive flag of its own: a grey keyword row must have taken that from its engine.
    auto *keyword = new vxKeywordListViewItem(engine, 1, QStringLiteral("k"), {}, {}, {}, 0);
    QCOMPARE(engine->text(0), text);
    QCOMPARE(engine->iconName(), QStringLiteral("blank_16x16.png"));
    // The fallback must be a loaded picture, not just a name.
    QVERIFY(!engine->icon(0).isNull());
    const QColor grey(192, 192, 192);
    for (int column = 0; column < 5; ++column) {
        QVERIFY(engine->font(column).bold());
        QCOMPARE(engine->background(column).color(), QColor(237, 243, 254));
        // Comparing with the flag checks both directions: grey when inactive, not grey when in
        // use.
        QCOMPARE(engine->foreground(column).color() == grey, inactive);
        QCOMPARE(keyword->foreground(column).color() == grey, inactive);
        QVERIFY(!keyword->font(column).bold());
    }
}

// Seconds keep six significant digits: 12.3456789 becomes 12.3457, and 1234567 needs seven, so it
// turns into 1.23457e+06.
void tst_vxQueryListItems::keywordColumns_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("totalText");
    QTest::addColumn<QString>("secondsText");
    QTest::newRow("grouped") << "1234567" << 12.3456789 << "1,234,567" << "12.3457";
    QTest::newRow("not a number") << "many" << 1.0 << "0" << "1";
    // The largest unsigned 64-bit number; a signed or floating-point conversion would not keep all
    // its digits.
    QTest::newRow("64-bit") << "18446744073709551615" << 0.5 << "18,446,744,073,709,551,615" << "0.5";
    QTest::newRow("empty, no time") << "" << 0.0 << "" << "";
    // An empty total shows as "--" only when a time was measured; with 0 seconds both cells stay
    // blank.
    QTest::newRow("empty with time") << "" << 2.5 << "--" << "2.5";
    QTest::newRow("exponent") << "0" << 1234567.0 << "0" << "1.23457e+06";
}

void tst_vxQueryListItems::keywordColumns()
{
    QFETCH(QString, total);
    QFETCH(double, seconds);
    QFETCH(QString, totalText);
    QFETCH(QString, secondsText);
    QTreeWidget list;
    list.setColumnCount(5);
    auto *engine = new vxEngineListViewItem(&list, 1, QStringLiteral("E"), false);
    auto *row = new vxKeywordListViewItem(engine, 5, QStringLiteral("k"), QStringLiteral("2"), QStringLiteral("17"),
        total, seconds);
    QCOMPARE(row->text(1), QStringLiteral("2"));
    QCOMPARE(row->text(2), QStringLiteral("17"));
    QCOMPARE(row->text(3), totalText);
    QCOMPARE(row->text(4), secondsText);
    // The same values through the second way in must read alike, and the empty text must replace
    // the earlier "17".
    row->setResults(QString(), QString(), total, seconds);
    QCOMPARE(row->text(2), QString());
    QCOMPARE(row->text(3), totalText);
    QCOMPARE(row->text(4), secondsText);
}

void tst_vxQueryListItems::spinnerFrames()
{
    QTreeWidget list;
    list.setColumnCount(5);
    auto *engine = new vxEngineListViewItem(&list, 1, QStringLiteral("E"), false);
    auto *row = new vxKeywordListViewItem(engine, 5, QStringLiteral("k"), {}, {}, {}, 0);
    row->startSpinner();
    QVERIFY(engine->_busy);
    QCOMPARE(row->iconName(), QStringLiteral("spinner1.png"));
    QStringList frames;
    // Frames run 1, 2, 3 and wrap to 1, so 0 is only the start. The picture's number is the frame
    // plus one: the tenth tick ends on frame 1, spinner2.png.
    for (int tick = 0; tick < 10; ++tick) {
        row->spin();
        frames << QString::number(row->_frame);
    }
    QCOMPARE(frames.join(QLatin1Char(',')), QStringLiteral("1,2,3,1,2,3,1,2,3,1"));
    QCOMPARE(row->iconName(), QStringLiteral("spinner2.png"));
    // An open engine row keeps its own icon meanwhile.
    QCOMPARE(engine->iconName(), QStringLiteral("blank_16x16.png"));
}

void tst_vxQueryListItems::closedEngineTurnsTheSpinner_data()
{
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("icon");
    QTest::newRow("done") << 0 << QStringLiteral("bullet_16.png");
    QTest::newRow("failed") << 1 << QStringLiteral("blank_16x16.png");
    QTest::newRow("timed out") << 2 << QStringLiteral("bullet_red_16.png");
}

// The tree is never shown; the test calls showCollapsed() and showExpanded() itself.
void tst_vxQueryListItems::closedEngineTurnsTheSpinner()
{
    QFETCH(int, end);
    QFETCH(QString, icon);
    QTreeWidget list;
    list.setColumnCount(5);
    auto *engine = new vxEngineListViewItem(&list, 1, QStringLiteral("E"), false);
    auto *row = new vxKeywordListViewItem(engine, 5, QStringLiteral("k"), {}, {}, {}, 0);

    // Closed before the start: the engine row spins from frame 0.
    engine->showCollapsed();
    row->startSpinner();
    QCOMPARE(engine->iconName(), QStringLiteral("spinner1.png"));
    row->spin();
    row->spin();
    QCOMPARE(engine->iconName(), QStringLiteral("spinner3.png"));
    // Opened: the engine shows its icon; closed again: back to frame 0.
    engine->showExpanded();
    QCOMPARE(engine->iconName(), QStringLiteral("blank_16x16.png"));
    row->spin();
    QCOMPARE(engine->iconName(), QStringLiteral("blank_16x16.png"));
    // The keyword row has had three ticks by now, so the engine row does not copy its frame.
    engine->showCollapsed();
    QCOMPARE(engine->iconName(), QStringLiteral("spinner1.png"));

    // The end gives both rows their icons, the engine row still closed.
    if (end == 0)
        row->showDone();
    else if (end == 1)
        row->showFailed();
    else
        row->showTimedOut();
    QCOMPARE(row->iconName(), icon);
    QCOMPARE(engine->iconName(), QStringLiteral("blank_16x16.png"));
    // Its only running keyword has ended, so the engine row must be idle again.
    QVERIFY(!engine->_busy);
    // A closed, idle engine row does not take a spinner over.
    engine->showCollapsed();
    QCOMPARE(engine->iconName(), QStringLiteral("blank_16x16.png"));
}

// Widgets need a full QApplication, which the guiless main does not create.
QTEST_MAIN(tst_vxQueryListItems)
#include "tst_vxquerylistitems.moc"
