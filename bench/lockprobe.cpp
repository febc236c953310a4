#include "lockprobe.h"

#include <algorithm>
#include <chrono>

#include <QElapsedTimer>

#include "vxdatabaselock.h"

tLockProbe::tLockProbe()
    : _thread([this] { run(); })
{
    // A probe whose thread has not run yet would miss a short hold whole.
    while (!_running)
        std::this_thread::yield();
}

tLockProbe::~tLockProbe()
{
    finish();
}

void tLockProbe::finish()
{
    if (!_thread.joinable())
        return;
    _stop = true;
    _thread.join();
}

void tLockProbe::run()
{
    _running = true;
    while (!_stop) {
        if (databaseLock.tryLock()) {
            databaseLock.QMutex::unlock();
        } else {
            QElapsedTimer held;
            held.start();
            // Released whenever it was taken, even when the stop came meanwhile:
            // a probe that ended holding the lock stalled the next run for good.
            // Asked once more when the stop comes, so a hold that ended just
            // before counts whole (and one still going counts up to the stop).
            bool taken = false;
            while (!(taken = databaseLock.tryLock()) && !_stop)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (taken)
                databaseLock.QMutex::unlock();
            _longestUs = std::max<qint64>(_longestUs, held.nsecsElapsed() / 1000);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
