#pragma once

#include <QEvent>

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
// (time budget: _timedOut; abort), could not fetch a result page, or its
// results could not be stored. The run's retry chain queries it again.
class vxTrovikFailedEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1003);

    vxTrovikFailedEvent(bool timedOut, int engineID, int rankingKeywordID)
        : QEvent(eventType), _timedOut(timedOut), _engineID(engineID), _rankingKeywordID(rankingKeywordID)
    {
    }

    bool _timedOut;
    int _engineID;
    int _rankingKeywordID;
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
