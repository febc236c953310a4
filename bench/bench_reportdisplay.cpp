// The report window showing a large report: stock Position Change (129k rows
// on tier M) and Position Summary, as a page and as CSV, run through the
// report manager into its text browser as the Run Reports task shows them
// (bench/genproject.h; the project is generated into build/bench/data once
// and reused).
//
// Per report and form, from the moment the run is asked for: when its rows
// had been read (pass 2 began), when the first screen showed, when the view
// had all of it (past vxReportManager::displayCharacters a page's tables go
// in as lines), and
// the longest time the event loop could not run (a timer ticks every 5 ms)
// before the rows were read and after, up to the view's last layout step:
// how long the window froze. Then Cancel pressed while the text goes into the
// view: how long the run took to stop. The baseline shows the same output
// the way the view used to take it, whole (setHtml, setPlainText).
//
// Targets: the first screen within 1 s of the rows being read; no stall over
// 100 ms after they were read; Cancel stops the display at once.
//
// Arguments: [S|M] [--seed N] [--only NAME] (reports whose name starts with
// NAME) [--no-baseline].

#include <algorithm>
#include <climits>
#include <utility>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include "genproject.h"
#include "trkproject.h"
#include "vxchartwidget.h"
#include "vxdatabaselock.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportmanager.h"
#include "vxreportslistview.h"
#include "vxsqlsession.h"
#include "vxstandardreportitem.h"

namespace {

const vxRankingReportFactory kFactory;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The task window's report widgets with a manager over them.
struct Window
{
    Window()
    {
        window.resize(1000, 700);
        auto *layout = new QHBoxLayout(&window);
        auto *placeholder = new QTreeWidget(&window);
        stack = new QStackedWidget(&window);
        browser = new QTextBrowser(stack);
        chart = new vxChartWidget(stack);
        stack->addWidget(browser);
        stack->addWidget(chart);
        layout->addWidget(placeholder);
        layout->addWidget(stack, 1);
        manager = new vxReportManager(placeholder, stack, browser, chart, 2000, &window);
        window.show();
    }

    QWidget window;
    QStackedWidget *stack = nullptr;
    QTextBrowser *browser = nullptr;
    vxChartWidget *chart = nullptr;
    vxReportManager *manager = nullptr; // child of window
};

struct Stamps
{
    double rowsRead = -1; // pass 2 began
    double printing = -1; // pass 3 began
    double displaying = -1; // pass 4 began
    double firstScreen = -1; // the view held text
    double whole = -1; // the manager said the report is displayed
    double stallBefore = 0; // longest gap between ticks before the rows were read
    double stallAfter = 0; // and after
    double laidOut = -1; // the view's last change of the page's size
    double stallLayout = 0; // longest gap while the view laid the page out
    double cancelStopped = -1;
    QString stallWhere; // the passes around the longest stall after the rows were read // after Cancel in the display, until the run ended
    int pressedAtChars = -1;
};

// Runs the report of item and watches it; cancelAfterChars >= 0: presses
// Cancel once the view holds that many characters while the display goes on.
Stamps watch(Window &w, QTreeWidgetItem *item, void (vxReportManager::*run)(), int cancelAfterChars = -1)
{
    Stamps s;
    w.manager->listView()->setCurrentItem(item);
    w.browser->clear();
    QCoreApplication::processEvents();
    bool ended = false;
    QElapsedTimer clock;
    QElapsedTimer lastTick;
    QElapsedTimer pressed;
    QString previousLabel;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double gap = msSince(lastTick);
        lastTick.start();
        const double now = msSince(clock);
        QProgressDialog *dialog = vxReportBuilder::progressDialog;
        const QString label = dialog && dialog->isVisible() ? dialog->labelText() : QString();
        // A pass too short to be seen counts from the next one.
        if (s.rowsRead < 0
            && (label == QLatin1String("Processing Data (pass 2 of 4)")
                || label == QLatin1String("Formatting Report (pass 3 of 4)")
                || label == QLatin1String("Displaying Report (pass 4 of 4)")))
            s.rowsRead = now - gap;
        if (s.printing < 0
            && (label == QLatin1String("Formatting Report (pass 3 of 4)")
                || label == QLatin1String("Displaying Report (pass 4 of 4)")))
            s.printing = now - gap;
        if (s.displaying < 0 && label == QLatin1String("Displaying Report (pass 4 of 4)"))
            s.displaying = now - gap;
        if (s.rowsRead >= 0 && gap > s.stallAfter) {
            s.stallAfter = gap;
            s.stallWhere = QStringLiteral("%1 -> %2 (%3 characters shown)")
                               .arg(previousLabel.left(20), label.left(20))
                               .arg(w.browser->document()->characterCount());
        } else if (s.rowsRead < 0) {
            s.stallBefore = std::max(s.stallBefore, gap);
        }
        previousLabel = label;
        const int chars = w.browser->document()->characterCount();
        if (s.firstScreen < 0 && chars > 1 && !ended)
            s.firstScreen = now;
        if (cancelAfterChars >= 0 && !pressed.isValid() && chars > cancelAfterChars && dialog
            && dialog->isVisible()) {
            if (auto *button = dialog->findChild<QPushButton *>(); button && button->isVisible()) {
                s.pressedAtChars = chars;
                pressed.start();
                button->click();
            }
        }
    });
    QEventLoop loop;
    const auto displayed
        = QObject::connect(w.manager, &vxReportManager::reportDisplayed, &loop, [&] {
              ended = true;
              s.whole = msSince(clock);
              if (msSince(lastTick) > s.stallAfter) {
                  s.stallAfter = msSince(lastTick);
                  s.stallWhere = QStringLiteral("before the end of the display");
              }
              if (pressed.isValid())
                  s.cancelStopped = msSince(pressed);
              loop.quit();
          });
    clock.start();
    lastTick.start();
    tick.start();
    QTimer::singleShot(0, w.manager, run);
    loop.exec();
    // The view lays the page out after it was set, in steps from the event
    // loop: those steps must not freeze the window either.
    QElapsedTimer settle;
    settle.start();
    // The scroll range grows as the layout goes on (asking the layout for
    // its size would finish it at once).
    QScrollBar *bar = w.browser->verticalScrollBar();
    int range = bar->maximum();
    QElapsedTimer still;
    still.start();
    while (!settle.hasExpired(120000) && !still.hasExpired(2000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (bar->maximum() != range) {
            range = bar->maximum();
            still.restart();
            s.laidOut = msSince(clock);
        }
        s.stallLayout = std::max(s.stallLayout, msSince(lastTick));
    }
    tick.stop();
    QObject::disconnect(displayed);
    if (s.firstScreen < 0)
        s.firstScreen = s.whole;
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of its own: the size check is switched off below.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    vxSqlSession::setUpProcess();
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    char tierName = 'M';
    quint32 seed = 1;
    QString only;
    bool baseline = true;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == QLatin1String("--seed") && !arguments.isEmpty())
            seed = arguments.takeFirst().toUInt();
        else if (argument == QLatin1String("--only") && !arguments.isEmpty())
            only = arguments.takeFirst();
        else if (argument == QLatin1String("--no-baseline"))
            baseline = false;
        else if (argument == QLatin1String("M") || argument == QLatin1String("S"))
            tierName = argument.at(0).toLatin1();
    }
    if (!tRkProject::prepareFolders()) {
        std::fprintf(stderr, "bench_reportdisplay: the sql folder is missing\n");
        return 1;
    }
    const tGenTier tier = genTier(tierName);
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    QDir().mkpath(data);
    const QString file = data + QStringLiteral("/tier-%1-seed-%2.cvl").arg(QLatin1Char(tier.name)).arg(seed);
    if (!QFile::exists(file)) {
        QString error;
        if (!genProject(tier, seed, file, &error)) {
            std::fprintf(stderr, "bench_reportdisplay: %s\n", qUtf8Printable(error));
            return 1;
        }
    }
    vxProject project;
    project.setFileDriver();
    project.setDatabase(file);
    currentProject = project;
    databaseLock.addProject(project);
    // No size question in the way.
    vxReportKeys::crosstabThreshold.setValue(0);
    vxReportKeys::columnarThreshold.setValue(0);

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    loadavg.open(QIODevice::ReadOnly);
    std::printf("tier %c (%lld result items), load average %s\n", tier.name, tier.resultItems(),
        loadavg.readAll().trimmed().constData());

    Window w;
    w.manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    const QList<QPair<const char *, void (vxReportManager::*)()>> forms
        = { { "page", &vxReportManager::runAsHTML }, { "CSV", &vxReportManager::runAsCSV } };
    for (const int id : { 12, 1 }) {
        vxStandardReportItem *item = w.manager->findStandardItem(id, 1);
        if (!item || (!only.isEmpty() && !item->text(0).startsWith(only)))
            continue;
        for (const auto &[form, run] : forms) {
            const Stamps s = watch(w, item, run);
            const int length = w.browser->document()->characterCount();
            std::printf("%s (%s): rows read %.0f ms, first screen %.0f ms after them, whole %.0f ms after them "
                        "(%d characters in the view; printing began %.0f ms, display %.0f ms after them); longest "
                        "stall %.0f ms before the rows were read, %.0f ms after\n",
                qUtf8Printable(item->text(0)), form, s.rowsRead, s.firstScreen - s.rowsRead, s.whole - s.rowsRead,
                length, s.printing - s.rowsRead, s.displaying - s.rowsRead, s.stallBefore, s.stallAfter);
            std::printf("  longest stall after the rows were read: %s\n", qUtf8Printable(s.stallWhere));
            std::printf("  after the display: longest stall %.0f ms while the view laid its text out\n", s.stallLayout);
            std::fflush(stdout);
            if (baseline) {
                const int pieceBytes = std::exchange(vxReportManager::displayPieceBytes, INT_MAX);
                const Stamps b = watch(w, item, run);
                vxReportManager::displayPieceBytes = pieceBytes;
                std::printf("  baseline, set whole: first screen %.0f ms after the rows were read (%d characters in "
                            "the view); longest stall %.0f ms after them, %.0f ms while the view laid its text out\n",
                    b.firstScreen - b.rowsRead, w.browser->document()->characterCount(), b.stallAfter, b.stallLayout);
                std::fflush(stdout);
            }
            const Stamps c = watch(w, item, run, length / 10);
            if (c.pressedAtChars < 0)
                std::printf("  cancel: the display gave no chance to press Cancel\n");
            else
                std::printf("  cancel: pressed with %d characters in the view, the run ended %.0f ms later\n",
                    c.pressedAtChars, c.cancelStopped);
            std::fflush(stdout);
        }
    }
    delete w.manager;
    databaseLock.removeProject();
    return 0;
}
