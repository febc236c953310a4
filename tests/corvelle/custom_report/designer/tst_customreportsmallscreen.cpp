// The Custom Report dialog with all its pages at scale factor 2: on a
// 1600x1000 screen (800x500 at that scale, less than the pages need) its
// pages scroll and OK, Cancel and Help stay on screen; on a 3200x2000
// screen it is laid out as ever. Offscreen, the two screens come from
// data/two-screens.json.
//
// CORVELLE_SCREENSHOT_DIR=<folder> also saves pictures of the dialog and of
// the screen; run it under a display of that size, e.g. xvfb-run -a -s
// "-screen 0 1600x1000x24" with QT_QPA_PLATFORM=xcb.

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "trkproject.h"
#include "vxcustomreportdialog.h"
#include "vxcustomreporttabs.h"
#include "vxdesignerlook.h"

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(QString::number(r.x()), QString::number(r.y()), QString::number(r.width()),
            QString::number(r.height()));
}

} // namespace

class tst_CustomReportSmallScreen : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        qputenv("QT_SCALE_FACTOR", "2");
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" CORVELLE_TEST_DATA_DIR "/two-screens.json");
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void buttonsOnScreen_data();
    void buttonsOnScreen();

private:
    QTemporaryDir _dir;
    tRkProject _project;
};

void tst_CustomReportSmallScreen::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    QVERIFY(_project.open(QStringLiteral("sqlite"), _dir.path()));
}

void tst_CustomReportSmallScreen::cleanupTestCase()
{
    _project.close();
}

void tst_CustomReportSmallScreen::buttonsOnScreen_data()
{
    QTest::addColumn<QSize>("screenSize"); // at scale 2
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("smaller than the dialog") << QSize(800, 500) << true;
    QTest::newRow("larger than the dialog") << QSize(1600, 1000) << false;
}

void tst_CustomReportSmallScreen::buttonsOnScreen()
{
    QFETCH(QSize, screenSize);
    QFETCH(bool, scrolls);
    QScreen *screen = nullptr;
    for (QScreen *each : QGuiApplication::screens())
        if (each->geometry().size() == screenSize)
            screen = each;
    if (!screen)
        QSKIP("No screen of that size");
    // The main window the dialog opens over, filling the screen.
    QWidget window;
    window.setScreen(screen);
    window.setGeometry(screen->availableGeometry());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    crCustomReport report;
    report._StandardReportID = 1;
    report._GroupID = 1;
    report.crReportSettings._Name = QStringLiteral("Position Summary");
    vxCustomReportDialog dialog(&window, QStringLiteral("edit_custom_report"), true, designerDialogFlags());
    vxCustomReportTabs::createTabs(dialog.tabs, report, report, vxCustomReportTabs::StandardRankingPages);
    dialog.tabs->setCurrentIndex(dialog.tabs->count() - 1); // Columns, the largest page
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.screen(), screen);

    const QRect room = screen->availableGeometry();
    QVERIFY2(room.contains(dialog.frameGeometry()),
        qPrintable(rectText(dialog.frameGeometry()) + QStringLiteral(" off ") + rectText(room)));
    for (QPushButton *button : { dialog.okButton, dialog.cancelButton, dialog.helpButton }) {
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(button->isVisible() && room.contains(at),
            qPrintable(button->objectName() + QLatin1Char(' ') + rectText(at) + QStringLiteral(" off ")
                + rectText(room)));
    }
    // The pages keep the room they need, scrolled or not.
    QWidget *page = dialog.tabs->currentWidget();
    QVERIFY(page->width() >= page->minimumWidth() && page->height() >= page->minimumHeight());
    auto *scroll = qobject_cast<QScrollArea *>(dialog.tabs->parentWidget()->parentWidget());
    QCOMPARE(scroll != nullptr, scrolls);
    if (!scrolls)
        QCOMPARE(dialog.tabs->parentWidget(), dialog.backgroundFrame);

    const QString folder = qEnvironmentVariable("CORVELLE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString name
            = QStringLiteral("/custom-report-%1x%2")
                  .arg(QString::number(screenSize.width()), QString::number(screenSize.height()));
        QTest::qWait(200);
        QVERIFY(dialog.grab().save(folder + name + QStringLiteral("-dialog.png")));
        QVERIFY(screen->grabWindow(0).save(folder + name + QStringLiteral("-screen.png")));
    }
}

QTEST_MAIN(tst_CustomReportSmallScreen)
#include "tst_customreportsmallscreen.moc"
