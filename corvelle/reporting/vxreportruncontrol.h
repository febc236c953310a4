#pragma once

#include <atomic>
#include <limits>

#include <QtGlobal>

// What the threads of one report run share: whether it must stop (Cancel was
// pressed, or its time limit has passed) and how far the rows have come. The
// window thread starts the run and shows its progress; the statement thread
// reads rows, counts them and looks whether to stop. Every member is an
// atomic, so either thread may read or write it at any time and neither
// waits for the other. The report owns it (vxReportBuilder::runControl) and
// hands it to the statement thread with each job.
class vxReportRunControl
{
public:
    // Window thread, as the run starts (no job on the statement thread):
    // no stop, progress 0, and timeLimitMs (0: none) counted from now.
    void start(qint64 timeLimitMs);
    // Window thread, once the run has ended: the time limit no longer
    // applies (a run that ended in time stays so, however long its page
    // then takes to show).
    void end() { _deadlineNs = kNoDeadline; }

    // Any thread: the run must stop (Cancel), or may go on again (false).
    void setCancelled(bool cancelled);
    // Any thread: true once cancelled, or once the time limit has passed
    // (the run is then also timedOut()).
    bool isCancelled();
    bool timedOut() const { return _timedOut.load(); }
    // The limit start() was given; milliseconds left of it, -1 without one
    // (or once the run has ended).
    qint64 timeLimit() const { return _timeLimitMs.load(); }
    qint64 timeLeft() const;

    // Any thread: one more row done; the value the progress shows next.
    void step() { _progress.fetch_add(1, std::memory_order_relaxed); }
    void setProgress(int value) { _progress.store(value, std::memory_order_relaxed); }
    int progress() const { return _progress.load(std::memory_order_relaxed); }

private:
    static constexpr qint64 kNoDeadline = std::numeric_limits<qint64>::max();
    static qint64 nowNs();

    std::atomic<bool> _cancelled { false };
    std::atomic<bool> _timedOut { false };
    std::atomic<qint64> _timeLimitMs { 0 };
    std::atomic<qint64> _deadlineNs { kNoDeadline }; // steady clock
    std::atomic<int> _progress { 0 };
};
