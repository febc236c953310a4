// Query runs, measured without the window:
//  1. store throughput: result items per second for jobs of 10 pages x 100
//     items, on SQLite and (when the test servers run) PostgreSQL, with the
//     mean and longest store (the time one store holds the database lock);
//     "sqlite-wal" is the same with a write-ahead log and normal syncing;
//  2. the longest store of a heavy job: 10 pages x 100 items plus 200 KB of
//     page text per page;
//  3. pool throughput: jobs per second with 10 workers and a stand-in trovik
//     that ends at once, first without a project, then storing a small
//     result into a SQLite project while the GUI thread takes the lock every
//     10 ms, with the longest wait of the GUI thread for the lock.
// Start the servers first for PostgreSQL: source scripts/test-servers.sh; start_test_servers
// Arguments: "store" or "pool" runs only that part.

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "trkfixtures.h"
#include "trkproject.h"
#include "vxdatabaselock.h"
#include "vxglobals.h"
#include "vxtld.h"
#include "vxtrovikthread.h"
#include "vxtrovikthreadmanager.h"

namespace {

constexpr int kPages = 10;
constexpr int kItems = 100;

reSearchEngine resultsOf(int pages, int items, int pageTextBytes)
{
    reSearchEngine results;
    results._EngineID = 1;
    results._Locale = QStringLiteral("en-US,en;q=0.9");
    results._UserAgent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) bench");
    results._TotalSeconds = 3.25;
    for (int number = 1; number <= pages; ++number) {
        rePageResults &page = results.rePages[number];
        page._DownloadSeconds = 0.5;
        page._ProcessSeconds = 0.01;
        page._PageData = QString(pageTextBytes, QLatin1Char('p'));
        page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("About 1,230,000 results"));
        reResults natural = naturalResults((number - 1) * items + 1, items);
        for (reResultItems &item : natural)
            item.emplace(QStringLiteral("date"), QStringLiteral("2 days ago"));
        page.reResultSets[QStringLiteral("natural")] = natural;
    }
    return results;
}

struct StoreFigures
{
    double itemsPerSecond = 0;
    double meanMs = 0;
    double maxMs = 0;
};

// Stores jobs one after another as workers do, each under the lock.
StoreFigures storeJobs(const reSearchEngine &results, int jobs, bool keepPages)
{
    QObject receiver;
    vxTrovikThread worker(&receiver);
    worker._results = results;
    worker._startTime = QDateTime::currentDateTime();
    std::vector<double> held;
    qint64 items = 0;
    for (const auto &[number, page] : results.rePages)
        items += qint64(page.reResultSets.at(QStringLiteral("natural")).size());
    QElapsedTimer total;
    total.start();
    for (int job = 0; job < jobs; ++job) {
        worker._options._EngineID = 1;
        worker._options._RankingID = 1;
        worker._options._RankingKeywordID = job + 1;
        worker._options._SendPages = keepPages ? 1 : 0;
        QElapsedTimer timer;
        timer.start();
        worker.db = databaseLock.database();
        if (!worker.db || worker.storeResults() <= 0)
            std::fprintf(stderr, "store failed\n");
        worker.db = nullptr;
        databaseLock.unlock();
        held.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    StoreFigures figures;
    figures.itemsPerSecond = double(items) * jobs / (double(total.nsecsElapsed()) / 1e9);
    figures.meanMs = std::accumulate(held.begin(), held.end(), 0.0) / double(held.size());
    figures.maxMs = *std::max_element(held.begin(), held.end());
    return figures;
}

struct PoolFigures
{
    int jobs = 0;
    double seconds = 0;
    int ended = 0;
    double guiWaitMaxMs = 0;
    int guiSections = 0;
};

// One run of jobs over engines x keywords to its end event.
PoolFigures runPool(int engines, int keywords, int workers, bool guiTakesTheLock)
{
    vxTrovikJobs jobs;
    for (int k = 1; k <= keywords; ++k)
        for (int e = 1; e <= engines; ++e) {
            eoSearchEngine job;
            job._EngineID = e;
            job._RankingID = 1;
            job._RankingKeywordID = (e - 1) * keywords + k;
            job._PageLimit = 1;
            jobs << job;
        }
    tRunReceiver receiver;
    PoolFigures figures;
    figures.jobs = int(jobs.size());

    // The GUI thread's statements wait behind the stores.
    QTimer gui;
    gui.setInterval(10);
    QObject::connect(&gui, &QTimer::timeout, &gui, [&figures] {
        QElapsedTimer wait;
        wait.start();
        databaseLock.database();
        figures.guiWaitMaxMs = std::max(figures.guiWaitMaxMs, double(wait.nsecsElapsed()) / 1e6);
        databaseLock.unlock();
        ++figures.guiSections;
    });
    if (guiTakesTheLock)
        gui.start();

    QElapsedTimer timer;
    timer.start();
    vxTrovikThreadManager manager(&receiver, workers, jobs);
    manager.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (receiver.ended())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    manager.wait();
    figures.ended = receiver.count(1002) + receiver.count(1003);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    tCaptureLog log;
    mainLog = &log;
    vxTLD::setListFile(QStringLiteral(CORVELLE_BIN_DIR "/tld-subs.txt"));
    if (!tRkProject::prepareFolders()) {
        std::fprintf(stderr, "no sql folder\n");
        return 1;
    }

    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const reSearchEngine job = resultsOf(kPages, kItems, 0);
    // "sqlite-wal": the same file with a write-ahead log and normal syncing,
    // which shows the store's own cost without the commit's file syncs.
    for (const char *backend : { "sqlite", "sqlite-wal", "postgresql" }) {
        if (only == QLatin1String("pool"))
            break;
        const bool wal = QLatin1String(backend) == QLatin1String("sqlite-wal");
        tRkProject project;
        if (!project.open(wal ? QStringLiteral("sqlite") : QString::fromLatin1(backend), dir.path())
            || (wal
                && (!project.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
                    || !project.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))))) {
            std::printf("store %-10s skipped: %s\n", backend,
                qPrintable(project.skipReason().isEmpty() ? project.error() : project.skipReason()));
            continue;
        }
        storeJobs(job, 3, false); // warm-up
        const StoreFigures figures = storeJobs(job, 50, false);
        std::printf("store %-10s 10 pages x 100 items: %8.0f items/s, store (lock held) mean %6.1f ms, max %6.1f ms\n",
            backend, figures.itemsPerSecond, figures.meanMs, figures.maxMs);
        const StoreFigures heavy = storeJobs(resultsOf(kPages, kItems, 200 * 1024), 10, true);
        std::printf("store %-10s + 200 KB page text per page: store (lock held) mean %6.1f ms, max %6.1f ms\n",
            backend, heavy.meanMs, heavy.maxMs);
    }

    if (only == QLatin1String("store"))
        return 0;

    // The stand-in trovik beside this program.
    const QString trovik = vxTrovikThread::programPath();
    QFile::remove(trovik);
    if (!QFile::link(QStringLiteral(CV_FAKE_TROVIK), trovik)) {
        std::fprintf(stderr, "cannot link the stand-in trovik\n");
        return 1;
    }
    qunsetenv("CV_FAKE_TROVIK_SLEEP_MS");
    qunsetenv("CV_FAKE_TROVIK_LOG");

    PoolFigures pool = runPool(1000, 1, 10, false);
    std::printf("pool  no project   %d jobs (1000 engines x 1), 10 workers: %6.1f jobs/s (%d ended)\n", pool.jobs,
        pool.jobs / pool.seconds, pool.ended);

    {
        tRkProject project;
        if (!project.open(QStringLiteral("sqlite"), dir.path())) {
            std::fprintf(stderr, "%s\n", qPrintable(project.error()));
            return 1;
        }
        const QString results = dir.filePath(QStringLiteral("results.xml"));
        QFile file(results);
        if (!file.open(QIODevice::WriteOnly) || !resultsOf(1, 10, 0).save(&file))
            return 1;
        file.close();
        qputenv("CV_FAKE_TROVIK_RESULTS", results.toUtf8());
        pool = runPool(1000, 1, 10, true);
        std::printf("pool  sqlite store %d jobs (1 page x 10 items each), 10 workers: %6.1f jobs/s (%d ended); "
                    "GUI lock wait max %5.1f ms over %d sections\n",
            pool.jobs, pool.jobs / pool.seconds, pool.ended, pool.guiWaitMaxMs, pool.guiSections);

        const QString big = dir.filePath(QStringLiteral("big.xml"));
        QFile bigFile(big);
        if (!bigFile.open(QIODevice::WriteOnly) || !resultsOf(kPages, kItems, 0).save(&bigFile))
            return 1;
        bigFile.close();
        qputenv("CV_FAKE_TROVIK_RESULTS", big.toUtf8());
        pool = runPool(200, 1, 10, true);
        std::printf("pool  sqlite store %d jobs (10 pages x 100 items each), 10 workers: %6.1f jobs/s (%d ended); "
                    "GUI lock wait max %5.1f ms over %d sections\n",
            pool.jobs, pool.jobs / pool.seconds, pool.ended, pool.guiWaitMaxMs, pool.guiSections);
    }
    return 0;
}
