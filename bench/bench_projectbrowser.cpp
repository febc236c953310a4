// The project browser's result grid on a large result, measured through the
// real task window (offscreen unless a display is given): SELECT * over a
// generated table of 1,000,000 rows x 6 columns (integer, text of about 20
// characters, real, text of about 60, null, short text).
//  - first rows: from the click on Execute SQL until the grid holds rows and
//    has painted them;
//  - all rows: until the outcome (record count, time) is shown;
//  - the longest stall of the event loop meanwhile (the gap between two
//    ticks of a 1 ms timer, minus the tick): how frozen the window gets;
//  - memory: the process's resident size before the query, after it, and
//    its peak;
//  - the CSV export of the whole grid.
// Targets, on every back-end: first rows within 300 ms, and a peak under
// 200 MB with the grid of a million rows (the peak is the process's: give
// one back-end per run to read it for that back-end).
// Prints the machine's load average before and after. Runs on SQLite; with
// the test servers started (source scripts/test-servers.sh;
// start_test_servers) also on PostgreSQL and MariaDB. Arguments: the
// back-ends to run ("sqlite", "postgresql", "mariadb"), and "rows=N".

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "trkproject.h"
#include "vxprojectbrowsermanager.h"
#include "vxresultcsv.h"
#include "vxresultmodel.h"
#include "vxtaskprojectbrowser.h"

namespace {

constexpr double kFirstRowsTargetMs = 300;
constexpr double kPeakTargetMb = 200;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

double peakMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

bool fillTable(tRkProject &project, int rows)
{
    const bool mysql = project.isMySql();
    const QString concat = mysql ? QStringLiteral("CONCAT(%1)") : QStringLiteral("(%1)");
    const auto join = [&](const QStringList &parts) {
        return concat.arg(parts.join(mysql ? QStringLiteral(", ") : QStringLiteral(" || ")));
    };
    const QString name = join({ QStringLiteral("'product name '"), QStringLiteral("i") });
    const QString note
        = join({ QStringLiteral("'a longer note of about sixty characters for row '"), QStringLiteral("i") });
    if (!project.exec(
            QStringLiteral("CREATE TABLE big (id INTEGER, name VARCHAR(40), price DOUBLE PRECISION, "
                           "note VARCHAR(100), unset_value VARCHAR(10), code VARCHAR(10))")))
        return false;
    // In steps of 100,000 rows: a server then never holds one huge statement.
    const int step = 100000;
    for (int from = 0; from < rows; from += step) {
        const int to = std::min(rows, from + step);
        const QString numbers
            = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) ")
                  .arg(from + 1)
                  .arg(to);
        const QString insert = QStringLiteral("INSERT INTO big ");
        const QString select = QStringLiteral("SELECT i, %1, i * 0.25, %2, NULL, 'c' FROM n").arg(name, note);
        // MySQL takes the WITH after INSERT; SQLite and PostgreSQL before or after.
        if (!project.exec(mysql ? insert + numbers + select : numbers + insert + select))
            return false;
    }
    return project.scalar(QStringLiteral("SELECT COUNT(*) FROM big")).toInt() == rows;
}

bool measure(const QString &backend, int rows, const QString &folder)
{
    tRkProject project;
    if (!project.open(backend, folder)) {
        std::printf("%-10s skipped: %s\n", qPrintable(backend),
            qPrintable(project.skipReason().isEmpty() ? project.error() : project.skipReason()));
        return project.error().isEmpty();
    }
    // MariaDB stops a recursive query after 1000 rounds unless told otherwise.
    if (backend == QLatin1String("mariadb"))
        project.exec(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
    QElapsedTimer filling;
    filling.start();
    if (!fillTable(project, rows)) {
        std::fprintf(
            stderr, "%s: filling the table failed: %s\n", qPrintable(backend), qPrintable(project.error()));
        return false;
    }
    std::printf(
        "%-10s table of %d rows made in %.1f s\n", qPrintable(backend), rows, msSince(filling) / 1000.0);

    const double before = residentMb();
    double firstRowsMs = -1;
    double allRowsMs = -1;
    std::vector<double> gaps;
    {
        vxTaskProjectBrowser task(nullptr, QStringLiteral("vxTaskProjectBrowser"), Qt::Window);
        task.postOpenTables();
        task.resize(1100, 700);
        task.show();
        QApplication::processEvents();
        vxProjectBrowserManager *manager = task.manager();
        vxResultModel *model = manager->resultModel();
        bool done = false;
        QObject::connect(manager, &vxProjectBrowserManager::executionFinished, &task, [&] { done = true; });

        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, &task, [&] {
            gaps.push_back(msSince(sinceTick));
            sinceTick.restart();
        });

        task.queryEdit->setPlainText(QStringLiteral("SELECT * FROM big"));
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        task.executeButton->click();
        while (!done) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (firstRowsMs < 0 && model->rowCount() > 0) {
                task.lvResults->viewport()->repaint();
                firstRowsMs = msSince(clock);
            }
            if (clock.elapsed() > 600000) {
                std::fprintf(stderr, "%s: no end after 10 minutes\n", qPrintable(backend));
                return false;
            }
        }
        allRowsMs = msSince(clock);
        ticker.stop();
        const double after = residentMb();
        if (model->rowCount() != rows) {
            std::fprintf(stderr, "%s: %d rows shown, %d expected (%s)\n", qPrintable(backend),
                model->rowCount(), rows, qPrintable(task.error_message_label->text()));
            return false;
        }

        QElapsedTimer exporting;
        exporting.start();
        QSaveFile csv(folder + QStringLiteral("/big.csv"));
        const bool written
            = csv.open(QIODevice::WriteOnly) && vxResultCsv::write(csv, *model) && csv.commit();
        const double exportMs = msSince(exporting);
        const double csvMb = double(QFile(folder + QStringLiteral("/big.csv")).size()) / (1024.0 * 1024.0);
        QFile::remove(folder + QStringLiteral("/big.csv"));

        std::sort(gaps.begin(), gaps.end());
        const double stallMax = gaps.empty() ? 0 : std::max(0.0, gaps.back() - 1.0);
        const double stallP99 = gaps.empty() ? 0 : std::max(0.0, gaps[gaps.size() * 99 / 100] - 1.0);
        std::printf("%-10s first rows shown %8.1f ms   all %d rows %8.1f ms   (%s, %s)\n",
            qPrintable(backend), firstRowsMs, rows, allRowsMs,
            qPrintable(task.record_count_label->text().trimmed()),
            qPrintable(task.timer_label->text().trimmed()));
        std::printf("%-10s event loop: longest stall %.1f ms, 99th percentile %.1f ms\n", qPrintable(backend),
            stallMax, stallP99);
        std::printf("%-10s resident memory: %.0f MB before, %.0f MB with the grid, peak %.0f MB\n",
            qPrintable(backend), before, after, peakMb());
        std::printf("%-10s CSV export: %s, %.1f MB in %.0f ms\n", qPrintable(backend),
            written ? "written" : "FAILED", csvMb, exportMs);
        std::printf("%-10s targets: first rows < %.0f ms %s, peak < %.0f MB %s\n", qPrintable(backend),
            kFirstRowsTargetMs, firstRowsMs < kFirstRowsTargetMs ? "met" : "MISSED", kPeakTargetMb,
            peakMb() < kPeakTargetMb ? "met" : "MISSED");
    }
    project.close();
    return firstRowsMs >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList backends;
    int rows = 1000000;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("rows=")))
            rows = std::max(1, argument.mid(5).toInt());
        else
            backends << argument;
    }
    if (backends.isEmpty())
        backends = { QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("mariadb") };
    if (!tRkProject::prepareFolders()) {
        std::fprintf(stderr, "no sql folder beside the program\n");
        return 1;
    }
    QTemporaryDir dir;
    std::printf(
        "load average before: %s (%d cores)\n", qPrintable(loadAverage()), QThread::idealThreadCount());
    bool ok = true;
    for (const QString &backend : backends)
        ok = measure(backend, rows, dir.path()) && ok;
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return ok ? 0 : 1;
}
