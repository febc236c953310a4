// Filling the Run Reports tree of an opened project that holds 1,000 custom
// reports, with 200 custom report files in the two reports folders (each
// report as the Copy command makes it from a stock report: the stock
// report's own columns):
//   - the first fill, which also stores the 200 files as custom reports of
//     the project (one transaction per folder);
//   - later fills (1,200 rows), where every file is a duplicate and skipped
//     (best of 3);
//   - for each, the longest database lock hold (a probe thread tries the
//     lock every 0.2 ms).
// Arguments: [sqlite|postgresql|mariadb] (the servers of scripts/test-servers.sh).

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

#include "crcustomreport.h"
#include "lockprobe.h"
#include "trkproject.h"
#include "vxchartwidget.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportmanager.h"
#include "vxreportslistview.h"
#include "vxstandardreportitem.h"

namespace {

constexpr int kStoredReports = 1000;
constexpr int kReportFiles = 200;
// The stock ranking reports a custom report can belong to.
constexpr int kStockIds[] = { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

// The columns document as the Copy command stores it: the report's own
// columns, without the standard columns a stock report offers for adding.
QString storedColumns(const vxReportBuilder *report)
{
    crPositionSummary columns;
    if (!columns.fromString(report->reportColumnsXml()))
        return report->reportColumnsXml();
    crPositionSummary own = columns;
    own.crColumns.clear();
    for (const crColumn &column : columns.crColumns) {
        if (column._Standard)
            break;
        own.crColumns.push_back(column);
    }
    own.crColumns._EmphasizeImported = columns.crColumns._EmphasizeImported;
    return own.toString();
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread (user and system), in ms.
double threadCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

bool storeReports(tRkProject &project, const vxRankingReportFactory &factory)
{
    if (!project.exec(QStringLiteral("BEGIN")))
        return false;
    for (int i = 0; i < kStoredReports; ++i) {
        const int stockId = kStockIds[i % std::size(kStockIds)];
        std::unique_ptr<vxReportBuilder> report(factory.create(1, stockId));
        crReportSettings settings = report->settings();
        settings._Name = QStringLiteral("Stored report %1").arg(i, 4, 10, QLatin1Char('0'));
        report->setSettings(settings);
        if (!project.exec(QStringLiteral("INSERT INTO rk_custom_reports (standard_report_id, name, display_order, "
                                         "rs, rf, rc) VALUES (?, ?, ?, ?, ?, ?)"),
                { stockId, settings._Name, i / int(std::size(kStockIds)), report->reportSettingsXml(),
                    report->reportFiltersXml(), storedColumns(report.get()) }))
            return false;
    }
    return project.exec(QStringLiteral("COMMIT"));
}

bool writeReportFiles(const vxRankingReportFactory &factory)
{
    const QStringList targets = { folders->path(QStringLiteral("reports")),
        folders->path(QStringLiteral("custom reports")) };
    for (const QString &folder : targets)
        QDir().mkpath(folder);
    for (int i = 0; i < kReportFiles; ++i) {
        const int stockId = kStockIds[i % std::size(kStockIds)];
        std::unique_ptr<vxReportBuilder> report(factory.create(1, stockId));
        crCustomReport document;
        document._ModuleID = 2000;
        document._GroupID = 1;
        document._StandardReportID = stockId;
        document.crReportSettings = report->settings();
        document.crReportSettings._Name = QStringLiteral("File report %1").arg(i, 3, 10, QLatin1Char('0'));
        document.crReportFilters.fromString(report->reportFiltersXml());
        document.crPositionSummary.fromString(storedColumns(report.get()));
        const QString path = vxFolders::addSeparator(targets.at(i % 2)) + QStringLiteral("file%1.cr").arg(i);
        if (!document.writeFile(path))
            return false;
    }
    return true;
}

struct Fill
{
    double ms = 0;
    double cpuMs = 0;
    double lockMs = 0;
    int items = 0;
};

Fill fill(const vxRankingReportFactory &factory)
{
    QWidget window;
    auto *placeholder = new QTreeWidget(&window);
    auto *stack = new QStackedWidget(&window);
    auto *browser = new QTextBrowser(stack);
    auto *chart = new vxChartWidget(stack);
    stack->addWidget(browser);
    stack->addWidget(chart);
    vxReportManager manager(placeholder, stack, browser, chart, 2000, &window, QStringLiteral("wq_ranking"));
    Fill result;
    {
        tLockProbe probe;
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        manager.fillReportTreeWithCustomReports(QStringLiteral("rk_"), &factory);
        result.ms = msSince(timer);
        result.cpuMs = threadCpuMs() - cpu;
        probe.finish();
        result.lockMs = probe.longestMs();
    }
    QTreeWidget *tree = manager.listView();
    // Custom reports whose items are not made yet count as listed.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const auto *stock = dynamic_cast<const vxStandardReportItem *>(tree->topLevelItem(i));
        result.items += 1 + (stock ? stock->customReportCount() : tree->topLevelItem(i)->childCount());
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString backend = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sqlite");
    // The folders' messages about files are not what is measured.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type >= QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Data, settings and cache of this run only: the folder "custom reports"
    // is emptied.
    QTemporaryDir home;
    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
        const QString path = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    if (!home.isValid() || !tRkProject::prepareFolders()) {
        std::fprintf(stderr, "bench_reporttree: the sql folder is missing\n");
        return 1;
    }
    QTemporaryDir dir;
    tRkProject project;
    if (!dir.isValid() || !project.open(backend, dir.path())) {
        std::fprintf(stderr, "bench_reporttree: no %s project: %s %s\n", qPrintable(backend),
            qPrintable(project.error()), qPrintable(project.skipReason()));
        return project.skipReason().isEmpty() ? 1 : 0;
    }
    const vxRankingReportFactory factory;
    for (const QString &folder : { folders->path(QStringLiteral("reports")), folders->path(QStringLiteral("custom reports")) })
        QDir(folder).removeRecursively();
    if (!storeReports(project, factory) || !writeReportFiles(factory)) {
        std::fprintf(stderr, "bench_reporttree: setting up failed: %s\n", qPrintable(project.error()));
        return 1;
    }

    std::printf("Report tree fill, %s project: %d stored custom reports, %d report files\n", qPrintable(backend),
        kStoredReports, kReportFiles);
    const Fill first = fill(factory);
    std::printf("  first fill (files stored):  %8.1f ms (%.1f ms CPU), %d items, longest lock hold %.1f ms\n",
        first.ms, first.cpuMs, first.items, first.lockMs);
    Fill best;
    best.ms = 1e12;
    for (int i = 0; i < 3; ++i) {
        const Fill again = fill(factory);
        if (again.ms < best.ms)
            best = again;
    }
    std::printf("  later fill (files skipped): %8.1f ms (%.1f ms CPU), %d items, longest lock hold %.1f ms (best of 3)\n",
        best.ms, best.cpuMs, best.items, best.lockMs);
    const bool ok = first.items == best.items && best.items >= kStoredReports + kReportFiles && first.ms < 2000
        && best.ms < 2000;
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("  target under 2000 ms: %s (load average %.1f on %d cores)\n", ok ? "met" : "MISSED", load[0],
        QThread::idealThreadCount());
    for (const QString &folder : { folders->path(QStringLiteral("reports")), folders->path(QStringLiteral("custom reports")) })
        QDir(folder).removeRecursively();
    project.close();
    // A missed target is a figure to read, not a failed run of the set.
    return first.items == best.items ? 0 : 1;
}
