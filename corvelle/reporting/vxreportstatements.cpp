#include "vxreportstatements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QThread>
#include <QWaitCondition>

#include "vxdatabaselocker.h"
#include "vxproject.h"
#include "vxquerycontrol.h"
#include "vxreportbuilder.h"

namespace {

// A statement that was nearly done when it was told to stop, or that had not
// begun, does not notice; the request is repeated this often until it ends.
constexpr qint64 kInterruptRepeatMs = 500;
// The longest the waiting thread sleeps before it looks at events again.
constexpr unsigned long kWaitSliceMs = 20;

struct State
{
    // GUI thread
    QThread *thread = nullptr;
    QObject *context = nullptr; // lives in thread
    int runs = 0;
    vxQueryControl control;
    std::function<void(vxReportStatements::Step)> observer; // set while no run is under way
    // Statement thread: the connection that thread uses, its server id, and
    // whether its server takes a time limit.
    QString idConnection;
    qint64 serverId = 0;
    bool serverLimits = true;
};

State &state()
{
    static State instance;
    return instance;
}

// Inside the work of run(), on the statement thread.
thread_local bool insideWork = false;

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
// on PostgreSQL, once the program is gone.
void prepareSession(State &s, QSqlDatabase &db, qint64 timeLeft)
{
    if (s.idConnection != db.connectionName()) {
        s.idConnection = db.connectionName();
        s.serverId = vxQueryControl::serverId(db);
        s.serverLimits = true;
        vxQueryControl::watchClient(db);
    }
    if (timeLeft >= 0 && s.serverLimits)
        s.serverLimits = vxQueryControl::limitServerTime(db, timeLeft);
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

bool vxReportStatements::run(const std::function<void(vxDatabaseLocker &locker)> &work)
{
    if (vxReportBuilder::processPendingEvents())
        return false;
    const Run scope;
    State &s = state();
    if (!s.thread)
        startThread(s);
    s.control.arm();
    const qint64 timeLeft = vxReportBuilder::timeLeft();

    QMutex mutex;
    QWaitCondition ended;
    bool done = false; // guarded by mutex
    QMetaObject::invokeMethod(
        s.context,
        [&] {
            {
                vxDatabaseLocker locker;
                QSqlDatabase *db = locker.database();
                if (db && db->isOpen()) {
                    prepareSession(s, *db, timeLeft);
                    s.control.attach(*db, s.serverId);
                }
                if (!s.control.isCancelled()) {
                    insideWork = true;
                    work(locker);
                    insideWork = false;
                }
                s.control.detach();
            }
            s.control.finish();
            const QMutexLocker guard(&mutex);
            done = true;
            ended.wakeAll();
        },
        Qt::QueuedConnection);

    bool stopped = false;
    QElapsedTimer sinceInterrupt;
    QMutexLocker guard(&mutex);
    while (!done) {
        ended.wait(&mutex, kWaitSliceMs);
        if (done)
            break;
        guard.unlock();
        // Cancel of the progress dialog, or the run's time is up.
        if (vxReportBuilder::processPendingEvents()
            && (!stopped || sinceInterrupt.hasExpired(kInterruptRepeatMs))) {
            stopped = true;
            sinceInterrupt.start();
            s.control.cancel();
        }
        guard.relock();
    }
    guard.unlock();
    // The server may have ended the statement at the time limit before the
    // wait above saw the time was up: that run was stopped too.
    if (!stopped && timeLeft >= 0 && vxReportBuilder::processPendingEvents())
        stopped = true;
    return !stopped && !s.control.isCancelled();
}

bool vxReportStatements::stopRequested()
{
    return insideWork && state().control.isCancelled();
}

vxReportStatements::Statement::~Statement()
{
    if (_started)
        observe(Step::Ended);
}

bool vxReportStatements::Statement::start(QString *error)
{
    if (!insideWork)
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
