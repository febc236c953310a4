#include "vxreportstatements.h"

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
    // Statement thread: the server id of the connection that thread uses.
    QString idConnection;
    qint64 serverId = 0;
};

State &state()
{
    static State instance;
    return instance;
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
    s.control.arm(currentProject);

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
                    if (s.idConnection != db->connectionName()) {
                        s.idConnection = db->connectionName();
                        s.serverId = vxQueryControl::serverId(*db);
                    }
                    s.control.attach(*db, s.serverId);
                }
                if (!s.control.isCancelled())
                    work(locker);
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
    return !stopped && !s.control.isCancelled();
}

bool vxReportStatements::stopRequested()
{
    return state().control.isCancelled();
}
