// Hand-over of the project connection between query-run threads: 8 threads
// each run 1000 critical sections of about 0.1 ms on a SQLite project file.
// Prints the median and 99th percentile hand-over latency (from one thread's
// release to the next thread's entry) and the total against the serial sum.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds on the steady clock, one time base for all threads, so a stamp taken in one can be
// subtracted in another.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Busy-waits instead of sleeping, because a sleeping thread would wake late by an amount the
// scheduler decides. Returns at once when the time has already passed.
void spinUntil(qint64 ns)
{
    while (nowNs() < ns) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kThreads = 8;
    constexpr int kSections = 1000;
    constexpr qint64 kSectionNs = 100000;

    QTemporaryDir dir;
    vxProject project;
    project.setDatabase(dir.filePath(QStringLiteral("bench.cvl")));
    currentProject = project;
    QSqlDatabase db = databaseLock.addProject(project);
    if (!vxDatabaseLock::openConnection(db))
        return 1;
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES (1)"));

    // Zero means that no section has ended yet, so the first entry of the run records no latency.
    std::atomic<qint64> lastRelease{0};
    std::vector<std::vector<qint64>> latencies(kThreads);
    std::atomic<int> ready{0};

    const qint64 start = nowNs();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            latencies[i].reserve(kSections);
            {
                // The inner scope gives the lock back before the wait below; held any longer, it
                // would keep the other threads from warming up and ready would never reach 8.
                vxDatabaseLocker warmUp; // first use makes this thread's connection
            }
            ++ready;
            while (ready < kThreads) {
            }
            for (int n = 0; n < kSections; ++n) {
                vxDatabaseLocker locker;
                // Read after the locker's constructor has returned, so the wait for the lock is
                // part of the latency.
                const qint64 entered = nowNs();
                const qint64 released = lastRelease.load();
                if (released > 0)
                    latencies[i].push_back(entered - released);
                {
                    QSqlQuery query(*locker.database());
                    query.exec(QStringLiteral("SELECT v FROM t"));
                    query.next();
                }
                // The deadline counts from entry, so the query is inside the 0.1 ms: after a query
                // of 30 us the spin lasts 70 us.
                spinUntil(entered + kSectionNs);
                // Stamped while the lock is still held, so the next thread cannot enter and read
                // an older value. The cost of the release itself therefore counts as latency.
                lastRelease = nowNs();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const double totalMs = (nowNs() - start) / 1e6;

    std::vector<qint64> all;
    for (const auto &list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    // 8 x 1000 x 100000 ns is 800 ms, the least time the sections can take one after another.
    const double serialMs = kThreads * kSections * kSectionNs / 1e6;
    std::printf("sections: %d x %d of %.1f ms\n", kThreads, kSections, kSectionNs / 1e6);
    std::printf("hand-over latency: median %.1f us, p99 %.1f us\n", all[all.size() / 2] / 1e3,
                all[all.size() * 99 / 100] / 1e3);
    std::printf("total %.0f ms, serial sum %.0f ms, ratio %.2f\n", totalMs, serialMs, totalMs / serialMs);
    // Qt expects no QSqlDatabase copy to be in use when its connection is removed, so this handle
    // is emptied first.
    db = QSqlDatabase();
    databaseLock.removeProject();
    return 0;
}
