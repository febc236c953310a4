// The query-run manager with a stand-in trovik (fake_trovik, linked as
// "trovik" beside this test) whose results a SQLite project stores: the
// events of a run in order, the pacing of each engine, jobs of other engines
// overtaking held-back ones, the abort, and a worker count out of range.

#include <climits>
#include <ctime>
#include <map>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "trkfixtures.h"
#include "trkproject.h"
#include "vxglobals.h"
#include "vxtrovikthread.h"
#include "vxtrovikthreadmanager.h"

namespace {

eoSearchEngine job(int engineId, int keywordId, int keywordDelay = 0)
{
    eoSearchEngine options;
    options._EngineID = engineId;
    options._RankingID = 1;
    options._RankingKeywordID = keywordId;
    options._KeywordDelay = keywordDelay;
    options._PageLimit = 1;
    return options;
}

// One child as the fake logged it.
struct tChild
{
    int keywordId = 0;
    qint64 startMs = 0;
    qint64 endMs = -1;
};

} // namespace

class tst_vxTrovikThreadManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyRun();
    void eventsOfARun();
    void workerCountIsClamped_data();
    void workerCountIsClamped();
    void enginesArePaced_data();
    void enginesArePaced();
    void oneEngineNeverOverlaps();
    void heldBackJobsCostNoProcessor();
    void abortDropsQueuedJobs();
    void newManagerClearsTheAbort();
    void deletingARunningManagerEndsTheRun();

private:
    // Runs the jobs to the end event.
    bool run(const vxTrovikJobs &jobs, int workers);
    // The children in the order they started.
    QList<tChild> children() const;

    QTemporaryDir _dir;
    tCaptureLog _log;
    tRunReceiver _receiver;
    tRkProject _project;
};

void tst_vxTrovikThreadManager::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    const QString trovik = vxTrovikThread::programPath();
    QFile::remove(trovik);
    QVERIFY(QFile::link(QStringLiteral(CV_FAKE_TROVIK), trovik));
    mainLog = &_log;
    qputenv("CV_FAKE_TROVIK_LOG", _dir.filePath(QStringLiteral("fake.log")).toUtf8());
    // A job ends as done only when its results were stored.
    reSearchEngine results;
    results.rePages[1].reResultSets[QStringLiteral("natural")] = naturalResults(1, 2);
    const QString resultsFile = _dir.filePath(QStringLiteral("results.xml"));
    QFile file(resultsFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && results.save(&file));
    file.close();
    qputenv("CV_FAKE_TROVIK_RESULTS", resultsFile.toUtf8());
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
}

void tst_vxTrovikThreadManager::init()
{
    _receiver.events.clear();
    _log.clear();
    QFile::remove(_dir.filePath(QStringLiteral("fake.log")));
    qunsetenv("CV_FAKE_TROVIK_SLEEP_MS");
}

void tst_vxTrovikThreadManager::cleanup()
{
    vxTrovikThread::setAbort(false);
}

bool tst_vxTrovikThreadManager::run(const vxTrovikJobs &jobs, int workers)
{
    vxTrovikThreadManager manager(&_receiver, workers, jobs);
    manager.start();
    const bool ended = QTest::qWaitFor([this] { return _receiver.ended(); }, 60000);
    manager.wait();
    return ended;
}

QList<tChild> tst_vxTrovikThreadManager::children() const
{
    QFile file(_dir.filePath(QStringLiteral("fake.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<tChild> list;
    std::map<qint64, int> byPid;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '));
        const qint64 pid = words.value(1).toLongLong();
        if (words.first() == QLatin1String("start")) {
            tChild child;
            child.startMs = words.value(2).toLongLong();
            child.keywordId = words.value(words.indexOf(QStringLiteral("-id")) + 1).toInt();
            byPid[pid] = int(list.size());
            list << child;
        } else if (byPid.count(pid)) {
            list[byPid[pid]].endMs = words.value(2).toLongLong();
        }
    }
    return list;
}

void tst_vxTrovikThreadManager::emptyRun()
{
    QVERIFY(run({}, 3));
    QCOMPARE(_receiver.texts(), (QStringList { "1010(0)", "1011" }));
}

void tst_vxTrovikThreadManager::eventsOfARun()
{
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "100");
    const vxTrovikJobs jobs { job(1, 11), job(2, 21), job(3, 31), job(1, 12), job(2, 22) };
    QVERIFY(run(jobs, 3));
    const QList<tRunEvent> &events = _receiver.events;
    QCOMPARE(events.size(), 12);
    QCOMPARE(events.first().text(), QStringLiteral("1010(5)"));
    QCOMPARE(events.last().text(), QStringLiteral("1011"));
    // Each job: its start, then its end, once.
    for (const eoSearchEngine &options : jobs) {
        const QString start = QStringLiteral("1001(%1,%2)").arg(options._EngineID).arg(options._RankingKeywordID);
        const QString end = QStringLiteral("1002(%1,%2)").arg(options._EngineID).arg(options._RankingKeywordID);
        QCOMPARE(_receiver.texts().count(start), 1);
        QCOMPARE(_receiver.texts().count(end), 1);
        QVERIFY(_receiver.texts().indexOf(start) < _receiver.texts().indexOf(end));
    }
}

void tst_vxTrovikThreadManager::workerCountIsClamped_data()
{
    QTest::addColumn<int>("workers");
    // None would leave the jobs waiting for a worker for ever; a huge count
    // would try to make that many threads.
    QTest::newRow("none") << 0;
    QTest::newRow("negative") << -3;
    QTest::newRow("int minimum") << INT_MIN;
    QTest::newRow("int maximum") << INT_MAX;
}

void tst_vxTrovikThreadManager::workerCountIsClamped()
{
    QFETCH(int, workers);
    QVERIFY(run({ job(1, 11), job(2, 21) }, workers));
    QCOMPARE(_receiver.count(1002), 2);
}

void tst_vxTrovikThreadManager::enginesArePaced_data()
{
    QTest::addColumn<int>("keywordDelay");
    QTest::addColumn<int>("workers");
    QTest::newRow("no delay, two workers") << 0 << 2;
    QTest::newRow("one second, four workers") << 1 << 4;
}

void tst_vxTrovikThreadManager::enginesArePaced()
{
    QFETCH(int, keywordDelay);
    QFETCH(int, workers);
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "300");
    // Engine 1's jobs first in the list, engine 2's after them.
    const vxTrovikJobs jobs { job(1, 11, keywordDelay), job(1, 12, keywordDelay), job(1, 13, keywordDelay),
        job(2, 21, keywordDelay), job(2, 22, keywordDelay), job(2, 23, keywordDelay) };
    QVERIFY(run(jobs, workers));
    QCOMPARE(_receiver.count(1002), 6);

    const QList<tChild> started = children();
    QCOMPARE(started.size(), 6);
    std::map<int, QList<tChild>> byEngine;
    for (const tChild &child : started)
        byEngine[child.keywordId / 10] << child;
    for (const auto &[engine, list] : byEngine) {
        QCOMPARE(list.size(), 3);
        for (int i = 1; i < list.size(); ++i) {
            // Keywords keep their order within the engine ...
            QCOMPARE(list[i].keywordId, list[i - 1].keywordId + 1);
            // ... never overlap ...
            QVERIFY(list[i - 1].endMs > 0);
            QVERIFY2(list[i].startMs >= list[i - 1].endMs, qPrintable(QStringLiteral("engine %1").arg(engine)));
            // ... and start more than the delay apart (whole seconds). The
            // children note their own start, which a loaded machine delays
            // by up to a few hundred ms; unpaced they would start about
            // 300 ms apart, so that much slack still tells the two apart.
            const qint64 gap = list[i].startMs - list[i - 1].startMs;
            QVERIFY2(gap >= (keywordDelay + 1) * 1000 - 300,
                qPrintable(QStringLiteral("engine %1: %2 ms").arg(engine).arg(gap)));
        }
    }
    // Engine 2 did not wait for engine 1's held-back keywords: its first
    // job ran beside engine 1's first.
    QVERIFY(byEngine[2].at(0).startMs < byEngine[1].at(0).endMs);
    QVERIFY(byEngine[2].at(0).startMs < byEngine[1].at(1).startMs);
}

void tst_vxTrovikThreadManager::oneEngineNeverOverlaps()
{
    // Jobs longer than the pacing second: the engine's previous job must end first.
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "1300");
    vxTrovikJobs jobs;
    for (int k = 1; k <= 3; ++k)
        jobs << job(5, 50 + k);
    QVERIFY(run(jobs, 10));
    const QList<tChild> started = children();
    QCOMPARE(started.size(), 3);
    for (int i = 1; i < started.size(); ++i)
        QVERIFY(started[i].startMs >= started[i - 1].endMs);
}

void tst_vxTrovikThreadManager::heldBackJobsCostNoProcessor()
{
    // Two seconds in which the only queued job waits for its engine's delay.
    const std::clock_t processor = std::clock();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(run({ job(5, 51, 1), job(5, 52, 1) }, 4));
    QVERIFY(timer.elapsed() >= 2000);
    const double seconds = double(std::clock() - processor) / CLOCKS_PER_SEC;
    QVERIFY2(seconds < 0.5, qPrintable(QStringLiteral("%1 s of processor time").arg(seconds)));
}

void tst_vxTrovikThreadManager::abortDropsQueuedJobs()
{
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "30000");
    const vxTrovikJobs jobs { job(1, 11), job(1, 12), job(1, 13) };
    vxTrovikThreadManager manager(&_receiver, 2, jobs);
    manager.start();
    QTRY_VERIFY_WITH_TIMEOUT(children().size() == 1, 10000);
    vxTrovikThread::setAbort(true);
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(_receiver.ended(), 10000);
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(manager.wait(5000));
    // The queued jobs end without an event.
    QCOMPARE(_receiver.texts(), (QStringList { "1010(3)", "1001(1,11)", "1003(failed,1,11)", "1011" }));
    QCOMPARE(children().size(), 1);
}

void tst_vxTrovikThreadManager::newManagerClearsTheAbort()
{
    vxTrovikThread::setAbort(true);
    QVERIFY(run({ job(1, 11) }, 1));
    QCOMPARE(_receiver.texts(), (QStringList { "1010(1)", "1001(1,11)", "1002(1,11)", "1011" }));
}

void tst_vxTrovikThreadManager::deletingARunningManagerEndsTheRun()
{
    qputenv("CV_FAKE_TROVIK_SLEEP_MS", "30000");
    auto *manager = new vxTrovikThreadManager(&_receiver, 2, { job(1, 11), job(2, 21), job(1, 12) });
    manager->start();
    QTRY_VERIFY_WITH_TIMEOUT(children().size() == 2, 10000);
    QElapsedTimer timer;
    timer.start();
    delete manager;
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(vxTrovikThread::isAborted());
    QTRY_VERIFY(_receiver.ended());
    QCOMPARE(_receiver.count(1003), 2);
}

QTEST_GUILESS_MAIN(tst_vxTrovikThreadManager)
#include "tst_vxtrovikthreadmanager.moc"
