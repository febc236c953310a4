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
// Median and min of 5 runs each (BENCH_ROUNDS=N), the peak memory of the
// largest run so far, and the load average. The definitions are a stock
// report's own columns under a name of their own (about 8.6 KB of XML, 1.8 KB
// on disk), spread over the stock ranking reports.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

struct Run
{
    double ms = 0;
    long peakKb = 0;
    int exitCode = -1;
};

// One corvelle process; its peak memory from the children's usage.
Run runCorvelle(tUnattendedHome &home, const QString &schedule)
{
    rusage before {};
    getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer timer;
    timer.start();
    const cvRunResult result = home.run(
        { QStringLiteral("-auto"), schedule }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 600000);
    Run run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    rusage after {};
    getrusage(RUSAGE_CHILDREN, &after);
    // The children's maximum so far: the largest run's, as the figure shows.
    run.peakKb = after.ru_maxrss;
    run.exitCode = result.finished && result.exitStatus == QProcess::NormalExit ? result.exitCode : -1;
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
    long peakKb = 0;
    bool ok = true;
};

// rounds runs, each after prepare(); failed when a run did not end with 0.
template <class Prepare>
Figures measure(tUnattendedHome &home, const QString &schedule, int rounds, Prepare prepare)
{
    QList<double> times;
    Figures figures;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const Run run = runCorvelle(home, schedule);
        times << run.ms;
        figures.peakKb = std::max(figures.peakKb, run.peakKb);
        figures.ok = figures.ok && run.exitCode == 0;
    }
    std::sort(times.begin(), times.end());
    figures.median = times.at(times.size() / 2);
    figures.min = times.first();
    return figures;
}

void print(const char *label, const Figures &figures, int stored)
{
    std::printf("  %-36s median %8.0f ms, min %8.0f ms, peak %6.0f MB, %d custom reports%s\n", label,
        figures.median, figures.min, double(figures.peakKb) / 1024.0, stored,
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

    std::printf(
        "Project open with report definitions, SQLite, a fresh corvelle -auto process per run (%d runs)\n",
        n);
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
    std::printf(
        "  known / held with an empty folder: %.2f; other module known / empty: %.2f (targets at most 2)\n",
        known.median / held.median, otherKnown.median / empty.median);
    std::printf("  load average %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2],
        QThread::idealThreadCount());
    QDir(folder).removeRecursively();
    return empty.ok && unknown.ok && known.ok && held.ok && otherUnknown.ok && otherKnown.ok ? 0 : 1;
}
