#pragma once

#include <list>
#include <map>
#include <vector>

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include "eosearchengine.h"

class vxTrovikThread;

// The jobs of a query run, one per engine and keyword, in the order they are
// offered to the workers.
using vxTrovikJobs = QList<eoSearchEngine>;

// Runs one query run on a thread of its own: hands the jobs to a pool of
// workers (vxTrovikThread), one at a time, and paces each engine: a later job
// of an engine starts only after the engine's previous job has ended and more
// than the job's keyword delay (whole seconds) has passed since that job was
// handed out; jobs of other engines overtake held-back ones. Posts
// vxTrovikManagerStartEvent first and vxTrovikManagerEndEvent last
// (vxtrovikevents.h) to the receiver, which also gets every worker's events.
//
// Made and started (start()) by the run's window in the GUI thread; deleted
// by it after the end event. Construction clears the abort flag of query
// runs; setting it (vxTrovikThread::setAbort) stops the run: queued jobs are
// dropped, running children are killed, and the end event follows. Deleting
// a manager that still runs aborts the run and waits for its end.
class vxTrovikThreadManager : public QThread
{
    Q_OBJECT

public:
    // workers is clamped to 1 to vxQueryRun::kThreadsMax.
    vxTrovikThreadManager(QObject *parent, int workers, const vxTrovikJobs &jobs);
    ~vxTrovikThreadManager() override;

    // How long the run may take at most: every job one after another, each
    // within its child's time budget, its keyword delay and a margin for
    // starting and storing. Only a hang goes past it (the unattended modes
    // then stop the run).
    qint64 timeLimitMs() const { return _timeLimitMs; }

protected:
    void run() override;

private:
    // An idle worker (the last one in creation order), waiting up to 250 ms
    // at a time; null once the abort flag is set.
    vxTrovikThread *waitForIdleThread();
    bool engineReady(const eoSearchEngine &job);
    bool engineBusy(int engineId) const;
    bool threadsRunning() const;
    // Sleeps up to msecs, ended early when a worker finishes its job.
    void waitForWorkers(int msecs, int finishedBefore);
    int finishedCount();
    // How long until the first held-back job may pass its engine's delay,
    // at most 250 ms.
    int pacingPause() const;

    QObject *_parent;
    std::vector<vxTrovikThread *> _trovikList; // owned
    std::map<int, qint64> _engineClocks;        // engine id -> when its last job was handed out
    std::map<vxTrovikThread *, int> _threadEngines; // engine of a worker's job; 0 when idle
    std::list<eoSearchEngine> _jobs;

    qint64 _timeLimitMs = 0;

    QMutex _finishedMutex;
    QWaitCondition _finishedCondition;
    int _finished = 0; // guarded by _finishedMutex: jobs ended so far
};
