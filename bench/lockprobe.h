#pragma once

#include <atomic>
#include <thread>

#include <QtGlobal>

// The longest time the database lock stayed held while the probe lived: a
// thread tries the lock every 0.2 ms and times each stretch it found taken.
// It can only miss part of a hold (the thread may not run for a while on a
// busy machine), never add to one: of several runs the longest figure is the
// nearest.
class tLockProbe
{
public:
    tLockProbe();
    ~tLockProbe();

    tLockProbe(const tLockProbe &) = delete;
    tLockProbe &operator=(const tLockProbe &) = delete;

    // Ends the probe; a hold it is timing counts up to now. Read
    // longestMs() after it: the probe notices the end of a hold only at its
    // next look, which may come after the holder has returned.
    void finish();
    double longestMs() const { return _longestUs / 1000.0; }

private:
    void run();

    std::atomic<bool> _stop { false };
    std::atomic<bool> _running { false };
    std::atomic<qint64> _longestUs { 0 };
    std::thread _thread;
};
