// The Query Engines task window, measured with real widgets (offscreen unless
// a display is given):
//  1. responsiveness during a run of 1,000 keywords x 3 engines with the
//     stand-in trovik (which ends at once): the time the click spends storing
//     the query and building its list, then the longest event-loop stall
//     while the run's events arrive (the gap between two ticks of a 1 ms
//     timer, minus the tick), with the 99th percentile of the gaps;
//  2. the stored-queries view of a query of 10,000 rows (10 engines x 1,000
//     keywords, half of them with stored totals): the time to show it
//     (list, search status and clock, as choosing it in the box does), on
//     SQLite and, when the test servers run, PostgreSQL and MariaDB.
// Start the servers first for those: source scripts/test-servers.sh; start_test_servers
// Arguments: "run" or "view" runs only that part.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "trkfixtures.h"
#include "trkproject.h"
#include "vxglobals.h"
#include "vxpreferenceskeys.h"
#include "vxtaskcheckpositions.h"
#include "vxtrovikthread.h"

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Numbers 1..n as a common table expression "n(i)", for INSERT ... SELECT.
QString numbers(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
        .arg(n);
}

QString keywordText(const tRkProject &project)
{
    return project.isMySql() ? QStringLiteral("CONCAT('keyword ', i)") : QStringLiteral("'keyword ' || i");
}

// Times the handling of every event the loop delivers (outermost only), kept
// per kind: the run events, and all others (paint, timers, layout).
class tTimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring || _depth > 0)
            return QApplication::notify(receiver, event);
        const int type = int(event->type());
        ++_depth;
        QElapsedTimer timer;
        timer.start();
        const bool done = QApplication::notify(receiver, event);
        const double ms = msSince(timer);
        --_depth;
        double &longest = type >= 1001 && type <= 1011 ? runEventMaxMs : otherMaxMs;
        if (ms > longest) {
            longest = ms;
            (type >= 1001 && type <= 1011 ? runEventType : otherType) = type;
        }
        return done;
    }

    bool measuring = false;
    double runEventMaxMs = 0;
    int runEventType = 0;
    double otherMaxMs = 0;
    int otherType = 0;

private:
    int _depth = 0;
};

struct RunFigures
{
    int jobs = 0;
    int ended = 0;
    double clickMs = 0;
    double runSeconds = 0;
    double stallMaxMs = 0;
    double stallP99Ms = 0;
    int ticks = 0;
};

bool runOnce(const QString &folder, RunFigures *figures)
{
    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), folder)) {
        std::fprintf(stderr, "%s\n", qPrintable(project.error()));
        return false;
    }
    const int keywords = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Words"), 2);
    const int engines = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Three"), 3);
    if (keywords < 1 || engines < 1)
        return false;
    for (int e = 1; e <= 3; ++e) {
        if (!project.addEngine(e * 10, QStringLiteral("Engine %1").arg(e), engines, e))
            return false;
    }
    // The keywords and their links in two statements: a commit per row takes long on SQLite.
    if (!project.exec(QStringLiteral("INSERT INTO keywords (name, date_created) ") + numbers(1000)
            + QStringLiteral("SELECT ") + keywordText(project) + QStringLiteral(", '2024-01-01' FROM n"))
        || !project.exec(
            QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, "
                           "date_created) SELECT keyword_id, ?, keyword_id, '2024-01-01' FROM keywords"),
            { keywords }))
        return false;
    // No pause between the jobs of an engine.
    if (!project.setOption(0, QStringLiteral("keyword_delay"), QStringLiteral("-1")))
        return false;

    vxTaskCheckPositions task(nullptr, QStringLiteral("vxTaskCheckPositions"), Qt::Window);
    if (!task.postOpenTables())
        return false;
    task.resize(1000, 700);
    task.show();
    QApplication::processEvents();

    std::vector<double> gaps;
    gaps.reserve(200000);
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &task, [&] {
        gaps.push_back(msSince(sinceTick));
        sinceTick.restart();
    });

    QElapsedTimer run;
    run.start();
    task.resetRetries();
    if (!task.createRanking(QStringLiteral("Bench"), engines, keywords))
        return false;
    figures->clickMs = msSince(run);
    sinceTick.start();
    ticker.start();
    auto *app = static_cast<tTimedApplication *>(QCoreApplication::instance());
    app->measuring = true;
    const bool ended = task.waitForRunEnd(600000);
    app->measuring = false;
    ticker.stop();
    figures->runSeconds = msSince(run) / 1000.0;
    if (!ended)
        return false;
    figures->jobs = task.lvRanking->topLevelItemCount() > 0
        ? task.lvRanking->topLevelItemCount() * task.lvRanking->topLevelItem(0)->childCount()
        : 0;
    figures->ended = project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt();
    figures->ticks = int(gaps.size());
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        figures->stallMaxMs = std::max(0.0, gaps.back() - 1.0);
        figures->stallP99Ms = std::max(0.0, gaps[gaps.size() * 99 / 100] - 1.0);
    }
    return true;
}

// A stored query of engines x keywords, every second keyword with totals; returns its id (0 on failure).
int storeQuery(tRkProject &project, int engines, int keywords)
{
    if (!project.exec(
            QStringLiteral("INSERT INTO rankings (name, started, keywords_category_id, se_category_id) "
                           "VALUES ('Big', '2024-03-03T10:30:00', 1, 1)")))
        return 0;
    const int id = project.scalar(QStringLiteral("SELECT MAX(ranking_id) FROM rankings")).toInt();
    const int category = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Many"), 3);
    for (int e = 1; e <= engines; ++e) {
        if (!project.addEngine(e, QStringLiteral("Engine %1").arg(e), category, e)
            || !project.exec(
                QStringLiteral(
                    "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (?, ?, ?)"),
                { id, e, e }))
            return 0;
    }
    if (!project.exec(QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) ")
            + numbers(keywords) + QStringLiteral("SELECT %1, ").arg(id) + keywordText(project)
            + QStringLiteral(", i FROM n"))
        || !project.exec(
            QStringLiteral(
                "INSERT INTO engine_rankings (ranking_id, ranking_keyword_id, engine_id, total_time, "
                "total_pages, total_natural, total_engine) SELECT e.ranking_id, k.ranking_keyword_id, "
                "e.engine_id, 2.5, 1, 10, '1234567' FROM ranking_engines e, ranking_keywords k WHERE "
                "e.ranking_id = ? AND k.ranking_id = ? AND k.display_order % 2 = 1"),
            { id, id }))
        return 0;
    return id;
}

void measureView(const QString &backend, const QString &folder)
{
    tRkProject project;
    if (!project.open(backend, folder)) {
        std::printf("view %-10s skipped: %s\n", qPrintable(backend),
            qPrintable(project.skipReason().isEmpty() ? project.error() : project.skipReason()));
        return;
    }
    if (storeQuery(project, 10, 1000) == 0) {
        std::fprintf(stderr, "view %s: storing the query failed\n", qPrintable(backend));
        return;
    }
    vxTaskCheckPositions task(nullptr, QStringLiteral("vxTaskCheckPositions"), Qt::Window);
    task.resize(1000, 700);
    task.show();
    QApplication::processEvents();
    task.initializeRankingCombo(-1);
    std::vector<double> times;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer timer;
        timer.start();
        task.rankingChanged(0);
        QApplication::processEvents(); // the repaint
        times.push_back(msSince(timer));
    }
    int rows = 0;
    for (int i = 0; i < task.lvRanking->topLevelItemCount(); ++i)
        rows += task.lvRanking->topLevelItem(i)->childCount();
    const double first = times.front();
    std::sort(times.begin() + 1, times.end());
    std::printf("view %-10s %d rows (10 engines x 1000 keywords, half stored): first %6.1f ms, median of 5 "
                "more %6.1f ms, worst %6.1f ms\n",
        qPrintable(backend), rows, first, times[3], times.back());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and caches of this run stay in its own folder.
    QTemporaryDir dir;
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(name, dir.filePath(QString::fromLatin1(name)).toUtf8());
    tTimedApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    tCaptureLog log;
    mainLog = &log;
    if (!tRkProject::prepareFolders()) {
        std::fprintf(stderr, "no sql folder\n");
        return 1;
    }
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    if (only != QLatin1String("view")) {
        // The stand-in trovik beside this program, with a small result (1 page x 10 items).
        const QString trovik = vxTrovikThread::programPath();
        QFile::remove(trovik);
        if (!QFile::link(QStringLiteral(CV_FAKE_TROVIK), trovik)) {
            std::fprintf(stderr, "cannot link the stand-in trovik\n");
            return 1;
        }
        qunsetenv("CV_FAKE_TROVIK_SLEEP_MS");
        qunsetenv("CV_FAKE_TROVIK_LOG");
        reSearchEngine results;
        results._Locale = QStringLiteral("en-US");
        results._TotalSeconds = 1.5;
        rePageResults &page = results.rePages[1];
        page._PageData = QStringLiteral("<html>page</html>");
        page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("1,234,567"));
        page.reResultSets[QStringLiteral("natural")] = naturalResults(1, 10);
        const QString resultsFile = dir.filePath(QStringLiteral("results.xml"));
        QFile file(resultsFile);
        if (!file.open(QIODevice::WriteOnly) || !results.save(&file))
            return 1;
        file.close();
        qputenv("CV_FAKE_TROVIK_RESULTS", resultsFile.toUtf8());
        vxPrefKeys::threads.setValue(10);
        vxPrefKeys::retry.setValue(0);

        RunFigures figures;
        if (!runOnce(dir.path(), &figures)) {
            std::fprintf(stderr, "the run failed\n");
            for (const QString &line : log.lines())
                std::fprintf(stderr, "  %s\n", qPrintable(line));
            return 1;
        }
        std::printf(
            "run  sqlite     %d jobs (1000 keywords x 3 engines), %d stored in %.1f s (%.0f jobs/s)\n",
            figures.jobs, figures.ended, figures.runSeconds, figures.ended / figures.runSeconds);
        std::printf("run  click (store the query, build its list of %d rows): %6.1f ms\n", figures.jobs,
            figures.clickMs);
        std::printf(
            "run  event-loop stall during the run: longest %6.1f ms, 99th percentile %6.1f ms (%d ticks)\n",
            figures.stallMaxMs, figures.stallP99Ms, figures.ticks);
        std::printf(
            "run  longest handling of one event: run event %6.1f ms (type %d), other %6.1f ms (type %d)\n",
            app.runEventMaxMs, app.runEventType, app.otherMaxMs, app.otherType);
    }
    if (only != QLatin1String("run")) {
        for (const char *backend : { "sqlite", "postgresql", "mariadb" })
            measureView(QString::fromLatin1(backend), dir.path());
    }
    return 0;
}
