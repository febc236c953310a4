#include "vxreportstatements.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

#include "vxdatabaselocker.h"
#include "vxproject.h"
#include "vxquerycontrol.h"
#include "vxreportbuilder.h"
#include "vxsqldeadline.h"
#include "vxsqlerror.h"
#include "vxsqlsession.h"

namespace {

// A statement that was nearly done when it was told to stop, or that had not
// begun, does not notice; the request is repeated this often until it ends.
constexpr qint64 kInterruptRepeatMs = 500;
// The longest the waiting thread sleeps before it looks at events again.
constexpr int kWaitSliceMs = 20;

// One run() handed to the statement thread.
struct Job
{
    vxReportRunControl *run;
    const std::function<void(vxDatabaseLocker &locker)> *work;
    qint64 timeLeft; // ms of the run's time limit, -1: none
    bool done = false; // guarded by State::jobMutex
    QString givenUp {}; // guarded by State::jobMutex: what the job gave up on its server
};

struct State
{
    // Window thread
    QThread *thread = nullptr;
    QObject *context = nullptr; // lives in thread
    int runs = 0;
    vxQueryControl control;
    std::function<void(vxReportStatements::Step)> observer; // set while no run is under way
    // The jobs handed over, oldest first, and their ends. Both go under
    // jobMutex, so what either thread wrote before is seen by the other
    // after. (Standard primitives: a thread checker follows them through the
    // wait, where QWaitCondition lets go of a QMutex out of its sight.)
    std::mutex jobMutex;
    std::condition_variable jobEnded;
    std::deque<Job *> jobs; // guarded by jobMutex
    // Statement thread: the connection that thread uses, its server id, and
    // whether its server takes a time limit.
    QString idConnection;
    qint64 serverId = 0;
    bool serverLimits = true;
    // Window thread: what runs gave up on their server since takeGivenUp().
    QString givenUp;
};

State &state()
{
    static State instance;
    return instance;
}

// The control of the run whose work the statement thread is inside; null
// outside run()'s work and on every other thread.
thread_local vxReportRunControl *insideRun = nullptr;

void observe(vxReportStatements::Step step)
{
    if (const auto &observer = state().observer)
        observer(step);
}

void startThread(State &s)
{
    s.thread = new QThread;
    s.thread->setObjectName(QStringLiteral("report_statements"));
    s.context = new QObject;
    s.context->moveToThread(s.thread);
    s.thread->start();
}

// The thread's connection goes with the thread (vxDatabaseLock drops a
// thread's clone when the thread ends).
void stopThread(State &s)
{
    if (!s.thread)
        return;
    s.thread->quit();
    s.thread->wait();
    delete s.context;
    delete s.thread;
    s.context = nullptr;
    s.thread = nullptr;
}

// Statement thread, holding the lock, before a section's statements: the
// server ends them at the run's time limit (timeLeft ms, -1: no limit) and,
// on PostgreSQL, once the program is gone; they hold up no writer of the
// project (a report may read it for minutes).
void prepareSession(State &s, QSqlDatabase &db, qint64 timeLeft)
{
    if (s.idConnection != db.connectionName()) {
        s.idConnection = db.connectionName();
        s.serverId = vxQueryControl::serverId(db);
        s.serverLimits = true;
        vxQueryControl::watchClient(db);
        checkSqlError(vxSqlSession::readWithoutLocks(db), QStringLiteral("vxReportStatements"));
    }
    if (timeLeft >= 0 && s.serverLimits)
        s.serverLimits = vxQueryControl::limitServerTime(db, timeLeft);
}

// Statement thread: the oldest job handed over, run inside one critical
// section of the database lock.
void runNextJob()
{
    State &s = state();
    Job *job = nullptr;
    {
        const std::lock_guard<std::mutex> guard(s.jobMutex);
        job = s.jobs.front();
        s.jobs.pop_front();
    }
    QString givenUp;
    {
        vxDatabaseLocker locker;
        QSqlDatabase *db = locker.database();
        // The stop at the time limit reaches no server that answers a byte
        // now and then, nor does the server's own limit: the read is given
        // up once the server has had its margin beyond the limit.
        std::optional<vxSqlDeadline> deadline;
        if (db && db->isOpen()) {
            if (job->timeLeft >= 0)
                deadline.emplace(vxSqlDeadline::Kind::Statements, *db,
                    job->timeLeft + qint64(vxSqlSession::silenceMarginSeconds) * 1000,
                    QStringLiteral("the report's statements"));
            prepareSession(s, *db, job->timeLeft);
            s.control.attach(*db, s.serverId);
        }
        if (!s.control.isCancelled()) {
            insideRun = job->run;
            (*job->work)(locker);
            insideRun = nullptr;
        }
        s.control.detach();
        if (deadline)
            givenUp = deadline->givenUp();
    }
    s.control.finish();
    const std::lock_guard<std::mutex> guard(s.jobMutex);
    job->givenUp = givenUp;
    job->done = true;
    s.jobEnded.notify_all();
}

} // namespace

vxReportStatements::Run::Run()
{
    ++state().runs;
}

vxReportStatements::Run::~Run()
{
    State &s = state();
    if (--s.runs == 0)
        stopThread(s);
}

bool vxReportStatements::run(
    const vxReportBuilder &report, const std::function<void(vxDatabaseLocker &locker)> &work)
{
    if (report.processPendingEvents())
        return false;
    const Run scope;
    State &s = state();
    if (!s.thread)
        startThread(s);
    s.control.arm();
    Job job { &report.runControl(), &work, report.runControl().timeLeft() };

    std::unique_lock<std::mutex> guard(s.jobMutex);
    s.jobs.push_back(&job);
    // The call carries nothing: the job is taken from the queue, under the lock.
    QMetaObject::invokeMethod(
        s.context, [] { runNextJob(); }, Qt::QueuedConnection);

    bool stopped = false;
    QElapsedTimer sinceInterrupt;
    while (!job.done) {
        s.jobEnded.wait_for(guard, std::chrono::milliseconds(kWaitSliceMs));
        if (job.done)
            break;
        guard.unlock();
        // Cancel of the progress dialog, or the run's time is up. The
        // interrupt itself never waits for a server (vxQueryControl).
        if (report.processPendingEvents() && (!stopped || sinceInterrupt.hasExpired(kInterruptRepeatMs))) {
            stopped = true;
            sinceInterrupt.start();
            s.control.cancel();
        }
        guard.lock();
    }
    if (!job.givenUp.isEmpty())
        s.givenUp = job.givenUp;
    guard.unlock();
    // The server may have ended the statement at the time limit before the
    // wait above saw the time was up: that run was stopped too.
    if (!stopped && job.timeLeft >= 0 && report.processPendingEvents())
        stopped = true;
    return !stopped && !s.control.isCancelled();
}

QString vxReportStatements::takeGivenUp()
{
    return std::exchange(state().givenUp, QString());
}

bool vxReportStatements::stopRequested()
{
    return insideRun && (state().control.isCancelled() || insideRun->isCancelled());
}

vxReportStatements::Statement::~Statement()
{
    if (_started)
        observe(Step::Ended);
}

bool vxReportStatements::Statement::start(QString *error)
{
    if (!insideRun)
        return true;
    observe(Step::Begin);
    if (stopRequested()) {
        *error = QCoreApplication::translate("vxRankingStandardReport", "The report was stopped.");
        return false;
    }
    _started = true;
    observe(Step::Sent);
    return true;
}

void vxReportStatements::setObserver(std::function<void(Step)> observer)
{
    state().observer = std::move(observer);
}
