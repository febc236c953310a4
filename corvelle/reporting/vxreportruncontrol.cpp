/*
 * Keeps a run's stop flag and its steady-clock deadline. A passed deadline takes effect only when
 * some thread polls isCancelled(), which then sets the same flag as Cancel does.
 */
#include "vxreportruncontrol.h"

#include <algorithm>
#include <chrono>

qint64 vxReportRunControl::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void vxReportRunControl::start(qint64 timeLimitMs)
{
    timeLimitMs = std::max<qint64>(timeLimitMs, 0);
    _timeLimitMs = timeLimitMs;
    // Milliseconds become nanoseconds: a limit of 2000 puts the deadline 2000000000 ns ahead.
    // Without a limit it is the largest qint64, so the clock stays below it.
    _deadlineNs = timeLimitMs > 0 ? nowNs() + timeLimitMs * 1000000 : kNoDeadline;
    _timedOut = false;
    _progress = 0;
    _cancelled = false;
}

void vxReportRunControl::setCancelled(bool cancelled)
{
    _cancelled = cancelled;
}

bool vxReportRunControl::isCancelled()
{
    if (_cancelled.load())
        return true;
    if (nowNs() < _deadlineNs.load())
        return false;
    // Whichever thread sees the time up first marks it; a Cancel pressed in
    // the meantime is no time-out.
    bool expected = false;
    if (_cancelled.compare_exchange_strong(expected, true))
        _timedOut = true;
    return true;
}

qint64 vxReportRunControl::timeLeft() const
{
    const qint64 deadline = _deadlineNs.load();
    if (deadline == kNoDeadline)
        return -1;
    return std::max<qint64>((deadline - nowNs()) / 1000000, 0);
}
