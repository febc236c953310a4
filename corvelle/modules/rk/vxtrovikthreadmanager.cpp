#include "vxtrovikthreadmanager.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "vxqueryrun.h"
#include "vxtrovikevents.h"
#include "vxtrovikthread.h"

namespace {

// Milliseconds on a monotonic clock (a CPU-time clock would pace wrongly).
qint64 clockMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

void assertAborted(int line)
{
    qWarning("ASSERT: \"%s\" in %s (%d)", "!vxTrovikThread::isAborted()", "modules/rk/vxtrovikthreadmanager.cpp",
        line);
}

} // namespace

vxTrovikThreadManager::vxTrovikThreadManager(QObject *parent, int workers, const vxTrovikJobs &jobs)
    : _parent(parent), _jobs(jobs.begin(), jobs.end())
{
    if (!_parent)
        qWarning("ASSERT: \"%s\" in %s (%d)", "_parent", "modules/rk/vxtrovikthreadmanager.cpp", __LINE__);
    vxTrovikThread::setAbort(false);
    clockMs();
    // Seconds a job needs beyond its child's budget: starting the child,
    // reading and storing its results.
    constexpr qint64 kJobMargin = 10;
    const int killTrovik = vxQueryRun::killTrovikSeconds();
    qint64 seconds = kJobMargin;
    for (const eoSearchEngine &job : jobs)
        seconds += vxTrovikThread::timeBudget(job, killTrovik) + std::clamp(job._KeywordDelay, 0, 999)
            + kJobMargin;
    _timeLimitMs = seconds * 1000;
    // Without a worker the run would wait for one for ever.
    workers = std::clamp(workers, vxQueryRun::kThreadsMin, vxQueryRun::kThreadsMax);
    for (int i = 0; i < workers; ++i) {
        auto *worker = new vxTrovikThread(parent);
        _trovikList.push_back(worker);
        _threadEngines[worker] = 0;
        // Runs in the worker's thread as it ends, so an idle worker is seen
        // at once rather than at the next 250 ms look.
        connect(worker, &QThread::finished, this, [this] {
            QMutexLocker locker(&_finishedMutex);
            ++_finished;
            _finishedCondition.wakeAll();
        }, Qt::DirectConnection);
    }
    if (_trovikList.size() != _threadEngines.size())
        qWarning("ASSERT: \"%s\" in %s (%d)", "_trovikList.size() == _threadEngines.size()",
            "modules/rk/vxtrovikthreadmanager.cpp", __LINE__);
}

vxTrovikThreadManager::~vxTrovikThreadManager()
{
    if (isRunning()) {
        vxTrovikThread::setAbort(true);
        wait();
    }
    for (auto worker = _trovikList.rbegin(); worker != _trovikList.rend(); ++worker)
        delete *worker;
    _trovikList.clear();
    _jobs.clear();
    _threadEngines.clear();
    _engineClocks.clear();
}

void vxTrovikThreadManager::run()
{
    const auto post = [this](QEvent *event) {
        if (_parent)
            QCoreApplication::postEvent(_parent, event);
        else
            delete event;
    };
    post(new vxTrovikManagerStartEvent(int(_jobs.size())));

    while (!vxTrovikThread::isAborted()) {
        if (_jobs.empty())
            break;
        const int finished = finishedCount();
        vxTrovikThread *worker = waitForIdleThread();
        if (vxTrovikThread::isAborted() || !worker)
            break;
        // The first job whose engine may go; the ones before it keep their places.
        bool handedOut = false;
        for (auto job = _jobs.begin(); job != _jobs.end(); ++job) {
            if (!engineReady(*job))
                continue;
            worker->_options = *job;
            _threadEngines[worker] = job->_EngineID;
            _jobs.erase(job);
            worker->start();
            handedOut = true;
            break;
        }
        if (vxTrovikThread::isAborted())
            break;
        // Every job is held back: rest until the first delay passes or a
        // worker ends, instead of testing again at once.
        if (!handedOut)
            waitForWorkers(pacingPause(), finished);
    }

    for (;;) {
        const int finished = finishedCount();
        if (!threadsRunning())
            break;
        waitForWorkers(250, finished);
    }
    post(new vxTrovikManagerEndEvent);
}

vxTrovikThread *vxTrovikThreadManager::waitForIdleThread()
{
    if (vxTrovikThread::isAborted()) {
        assertAborted(__LINE__);
        return nullptr;
    }
    for (;;) {
        const int finished = finishedCount();
        vxTrovikThread *idle = nullptr;
        for (vxTrovikThread *worker : _trovikList) {
            if (!worker->isRunning()) {
                _threadEngines[worker] = 0;
                idle = worker;
            }
        }
        if (idle)
            return idle;
        waitForWorkers(250, finished);
        if (vxTrovikThread::isAborted()) {
            assertAborted(__LINE__);
            return nullptr;
        }
    }
}

bool vxTrovikThreadManager::engineReady(const eoSearchEngine &job)
{
    const qint64 now = clockMs();
    const auto last = _engineClocks.find(job._EngineID);
    if (last == _engineClocks.end()) {
        _engineClocks[job._EngineID] = now;
        return true;
    }
    const qint64 seconds = qint64(double(now - last->second) / 1000.0);
    if (seconds <= job._KeywordDelay)
        return false;
    if (engineBusy(job._EngineID))
        return false;
    last->second = now;
    return true;
}

bool vxTrovikThreadManager::engineBusy(int engineId) const
{
    return std::any_of(_threadEngines.begin(), _threadEngines.end(),
        [engineId](const auto &entry) { return entry.second == engineId; });
}

bool vxTrovikThreadManager::threadsRunning() const
{
    return std::any_of(
        _trovikList.begin(), _trovikList.end(), [](const vxTrovikThread *worker) { return worker->isRunning(); });
}

void vxTrovikThreadManager::waitForWorkers(int msecs, int finishedBefore)
{
    QMutexLocker locker(&_finishedMutex);
    if (_finished == finishedBefore)
        _finishedCondition.wait(&_finishedMutex, QDeadlineTimer(msecs));
}

int vxTrovikThreadManager::finishedCount()
{
    QMutexLocker locker(&_finishedMutex);
    return _finished;
}

int vxTrovikThreadManager::pacingPause() const
{
    // A job held back by a running job of its engine is woken by that job's end.
    const qint64 now = clockMs();
    qint64 pause = 250;
    for (const eoSearchEngine &job : _jobs) {
        const auto last = _engineClocks.find(job._EngineID);
        if (last == _engineClocks.end() || engineBusy(job._EngineID))
            continue;
        // Whole seconds must exceed the delay: (delay + 1) s after the start.
        pause = std::min(pause, last->second + (qint64(job._KeywordDelay) + 1) * 1000 - now);
    }
    return int(std::clamp<qint64>(pause, 1, 250));
}
