#pragma once

#include <QEvent>
#include <QString>

// The events a query run posts to the window that follows it (the receiver
// given to the manager). Workers and the manager reach the GUI thread only
// through these; QCoreApplication::postEvent takes ownership.
//
// Per job: one vxTrovikStartEvent, then exactly one vxTrovikEndEvent or
// vxTrovikFailedEvent. Per run: vxTrovikManagerStartEvent first and
// vxTrovikManagerEndEvent last, once no worker runs any more.

// A worker started a job.
class vxTrovikStartEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1001);

    vxTrovikStartEvent(int engineID, int rankingKeywordID)
        : QEvent(eventType), _engineID(engineID), _rankingKeywordID(rankingKeywordID)
    {
    }

    int _engineID;
    int _rankingKeywordID;
};

// The query program ended by itself and its results are stored (or were not
// stored because the run was aborted meanwhile).
class vxTrovikEndEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1002);

    vxTrovikEndEvent(int engineID, int rankingKeywordID)
        : QEvent(eventType), _engineID(engineID), _rankingKeywordID(rankingKeywordID)
    {
    }

    int _engineID;
    int _rankingKeywordID;
};

// The job stored nothing: the query program could not start, was killed
// (time budget: _timedOut; abort), ended with an exit code other than 0, left
// results that could not be read, or its results could not be stored.
// _retry tells whether the run's retry chain may query it again: a failure
// that a second try cannot mend (the engine definition is missing, the
// command line or options are wrong) is not retried.
class vxTrovikFailedEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1003);

    enum Cause
    {
        StartFailed, // the query program could not be started
        TimedOut, // killed at its time budget
        Aborted, // the run was stopped
        Crashed, // ended by a signal
        ExitCode, // ended with _exitCode, not 0
        OptionsNotWritten, // the options file could not be written
        ResultsUnusable, // old results not removable, or the new ones unreadable
        StoreFailed, // the results could not be stored
    };

    vxTrovikFailedEvent(bool timedOut, int engineID, int rankingKeywordID)
        : vxTrovikFailedEvent(timedOut ? TimedOut : StartFailed, engineID, rankingKeywordID)
    { }
    vxTrovikFailedEvent(Cause cause, int engineID, int rankingKeywordID, int exitCode = 0)
        : QEvent(eventType)
        , _timedOut(cause == TimedOut)
        , _engineID(engineID)
        , _rankingKeywordID(rankingKeywordID)
        , _cause(cause)
        , _exitCode(exitCode)
        , _retry(retryable(cause, exitCode))
    { }

    // Failures a later try may get past: no page (6), results not written
    // (7), a time-out, a crash, the worker's own file and store failures. A
    // missing or unloadable engine definition (4, 5, 8, 9), a wrong command
    // line or options file (1, 2, 3) and a program that does not start stay
    // as they are; a stopped job is left to the user.
    static bool retryable(Cause cause, int exitCode)
    {
        switch (cause) {
        case ExitCode:
            return exitCode == 6 || exitCode == 7 || exitCode < 1 || exitCode > 9;
        case StartFailed:
            return false;
        default:
            return true;
        }
    }

    bool _timedOut;
    int _engineID;
    int _rankingKeywordID;
    Cause _cause;
    int _exitCode;
    bool _retry;
    // The update server as messages name it, when the definition could not be
    // downloaded because it gave no answer; empty otherwise.
    QString _updateServer;
};

// The manager started; _jobCount jobs follow.
class vxTrovikManagerStartEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1010);

    explicit vxTrovikManagerStartEvent(int jobCount) : QEvent(eventType), _jobCount(jobCount) {}

    int _jobCount;
};

// The run is over: no worker runs any more, so the manager may be deleted.
class vxTrovikManagerEndEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1011);

    vxTrovikManagerEndEvent() : QEvent(eventType) {}
};
