// Opening a project with many report definitions in the reports folder, as
// a user or a scheduled run sees it: a fresh `corvelle -auto` process whose
// scheduling file only opens a SQLite project in the Run Reports task, from
// its start to its exit.
//   - empty: no definition in the reports folders;
//   - 10,000 definitions of the Run Reports task, which the project imports:
//     unknown (a fresh copy of the project and no index of the folder: every
//     file is read and imported), known (the next open, the project holding
//     them), and that project with an empty folder (what its own 10,000
//     custom reports cost, which the folder adds to when known);
//   - 10,000 definitions of the other module, which a rankings project skips:
//     unknown (no index) and known.
// Median and min of 5 runs each (BENCH_ROUNDS=N), the median CPU time, the
// largest peak memory of one run, and the load average. The definitions are a
// stock report's own columns under a name of their own (about 8.6 KB of XML,
// 1.8 KB on disk), spread over the stock ranking reports.
//
// BENCH_CORVELLE=PATH runs another build of the program (with the folders it
// needs beside it), e.g. an older one for a before-and-after under the same
// load.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include "aautooptions.h"
#include "crcustomreport.h"
#include "trkproject.h"
#include "tschedule.h"
#include "tunattendedhome.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"

namespace {

constexpr int kDefinitions = 10000;
// The stock ranking reports a custom report can belong to.
constexpr int kStockIds[] = { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

constexpr int kRunLimitMs = 600000;

struct Run
{
    double ms = 0;
    double cpuMs = 0;
    long peakKb = 0;
    int exitCode = -1;
};

// The program the runs start: BENCH_CORVELLE, else the one built here.
QString programPath()
{
    const QString chosen = qEnvironmentVariable("BENCH_CORVELLE");
    return chosen.isEmpty() ? QStringLiteral(CORVELLE_BIN_DIR "/corvelle") : chosen;
}

double cpuMsOf(const rusage &usage)
{
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The high-water mark of a running process; 0 once it is gone.
long peakKbOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// One corvelle process in the home, killed after kRunLimitMs. Its peak is
// read from its own high-water mark every 2 ms while it runs (the
// children's usage would give the largest run's so far); its CPU time from
// what the children's usage grew by.
Run runCorvelle(tUnattendedHome &home, const QString &schedule)
{
    rusage before {};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setWorkingDirectory(home.path(QString()));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(programPath(), { QStringLiteral("-auto"), schedule });
    Run run;
    if (!process.waitForStarted(kRunLimitMs))
        return run;
    const qint64 pid = process.processId();
    bool finished = false;
    while (!finished && timer.elapsed() < kRunLimitMs) {
        run.peakKb = std::max(run.peakKb, peakKbOf(pid));
        finished = process.waitForFinished(2);
    }
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    if (!finished) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    rusage after {};
    getrusage(RUSAGE_CHILDREN, &after);
    run.cpuMs = cpuMsOf(after) - cpuMsOf(before);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

int storedReports(const QString &path)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM rk_custom_reports"), db);
            if (query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

bool writeDefinitions(const QString &folder, int moduleId)
{
    const vxRankingReportFactory factory;
    QDir().mkpath(folder);
    for (int i = 0; i < kDefinitions; ++i) {
        const int stockId = kStockIds[i % std::size(kStockIds)];
        std::unique_ptr<vxReportBuilder> report(factory.create(1, stockId));
        crCustomReport document;
        document._ModuleID = moduleId;
        document._GroupID = 1;
        document._StandardReportID = stockId;
        document.crReportSettings = report->settings();
        document.crReportSettings._Name = QStringLiteral("Shared report %1").arg(i, 5, 10, QLatin1Char('0'));
        document.crReportFilters.fromString(report->reportFiltersXml());
        crPositionSummary columns;
        columns.fromString(report->reportColumnsXml());
        crPositionSummary own = columns;
        own.crColumns.clear();
        for (const crColumn &column : columns.crColumns) {
            if (column._Standard)
                break;
            own.crColumns.push_back(column);
        }
        document.crPositionSummary = own;
        if (!document.writeFile(folder + QStringLiteral("/shared%1.cr").arg(i, 5, 10, QLatin1Char('0'))))
            return false;
    }
    return true;
}

struct Figures
{
    double median = 0;
    double min = 0;
    double cpuMedian = 0;
    long peakKb = 0; // the largest of one run
    bool ok = true;
};

// rounds runs, each after prepare(); failed when a run did not end with 0.
template <class Prepare>
Figures measure(tUnattendedHome &home, const QString &schedule, int rounds, Prepare prepare)
{
    QList<double> times;
    QList<double> cpuTimes;
    Figures figures;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const Run run = runCorvelle(home, schedule);
        times << run.ms;
        cpuTimes << run.cpuMs;
        figures.peakKb = std::max(figures.peakKb, run.peakKb);
        figures.ok = figures.ok && run.exitCode == 0;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    figures.median = times.at(times.size() / 2);
    figures.min = times.first();
    figures.cpuMedian = cpuTimes.at(cpuTimes.size() / 2);
    return figures;
}

void print(const char *label, const Figures &figures, int stored)
{
    std::printf("  %-36s median %8.0f ms, min %8.0f ms, CPU %8.0f ms, peak %6.0f MB, %d custom reports%s\n",
        label, figures.median, figures.min, figures.cpuMedian, double(figures.peakKb) / 1024.0, stored,
        figures.ok ? "" : ", FAILED RUNS");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = std::clamp(qEnvironmentVariableIntValue("BENCH_ROUNDS"), 0, 100);
    const int n = rounds > 0 ? rounds : 5;
    if (!tRkProject::prepareFolders()) {
        std::fprintf(stderr, "bench_reportfiles: the sql folder is missing\n");
        return 1;
    }
    tUnattendedHome home;
    const QString pristine = home.path(QStringLiteral("pristine.cvl"));
    const QString projectFile = home.path(QStringLiteral("reports.cvl"));
    {
        QTemporaryDir dir;
        tRkProject project;
        if (!dir.isValid() || !project.open(QStringLiteral("sqlite"), dir.path())) {
            std::fprintf(stderr, "bench_reportfiles: no project: %s\n", qPrintable(project.error()));
            return 1;
        }
        const QString file = currentProject.database();
        project.close();
        if (!QFile::copy(file, pristine)) {
            std::fprintf(stderr, "bench_reportfiles: the project could not be copied\n");
            return 1;
        }
    }
    aTask task;
    task._Name = QStringLiteral("1200");
    const QString schedule = tSaveOneTaskSchedule(home, task, projectFile);
    const QString folder = home.dataPath() + QStringLiteral("custom reports");
    const QString index = home.dataPath() + QStringLiteral("reportfiles.idx");
    const auto freshProject = [&] {
        QFile::remove(projectFile);
        QFile::copy(pristine, projectFile);
    };
    freshProject();

    std::printf("Project open with report definitions, SQLite, a fresh corvelle -auto process per run (%d runs)\n"
                "  program: %s\n",
        n, qUtf8Printable(programPath()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const Figures empty = measure(home, schedule, n, [&] { freshProject(); });
    print("empty reports folder:", empty, storedReports(projectFile));

    if (!writeDefinitions(folder, 2000)) {
        std::fprintf(stderr, "bench_reportfiles: the definitions could not be written\n");
        return 1;
    }
    const Figures unknown = measure(home, schedule, n, [&] {
        freshProject();
        QFile::remove(index);
    });
    print("10,000 unknown (first open):", unknown, storedReports(projectFile));
    const Figures known = measure(home, schedule, n, [] {});
    print("10,000 known (next open):", known, storedReports(projectFile));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const Figures held = measure(home, schedule, n, [] {});
    print("empty folder, 10,000 held:", held, storedReports(projectFile));

    QDir(folder).removeRecursively();
    if (!writeDefinitions(folder, 1000)) {
        std::fprintf(stderr, "bench_reportfiles: the definitions could not be written\n");
        return 1;
    }
    const Figures otherUnknown = measure(home, schedule, n, [&] {
        freshProject();
        QFile::remove(index);
    });
    print("10,000 of another module, unknown:", otherUnknown, storedReports(projectFile));
    const Figures otherKnown = measure(home, schedule, n, [] {});
    print("10,000 of another module, known:", otherKnown, storedReports(projectFile));

    double load[3] = {};
    getloadavg(load, 3);
    // What a project open may cost for definitions it knows already.
    std::printf("  known / empty: %.2f, known / held with an empty folder: %.2f, other module known / empty: "
                "%.2f (targets at most 2)\n",
        known.median / empty.median, known.median / held.median, otherKnown.median / empty.median);
    std::printf("  peak known - empty: %.0f MB, other module known - empty: %.0f MB (targets at most 100)\n",
        double(known.peakKb - empty.peakKb) / 1024.0, double(otherKnown.peakKb - empty.peakKb) / 1024.0);
    std::printf("  load average %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2],
        QThread::idealThreadCount());
    QDir(folder).removeRecursively();
    return empty.ok && unknown.ok && known.ok && held.ok && otherUnknown.ok && otherKnown.ok ? 0 : 1;
}
