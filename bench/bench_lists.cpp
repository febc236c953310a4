// The keyword lists with real widgets (offscreen unless a display is given):
//  1. a category of 100,000 keywords: the time from choosing it to its first
//     rows on screen, the time until every row is in, and the longest
//     event-loop stall meanwhile (the gap between two ticks of a 1 ms timer,
//     minus the tick; the synchronous first page counts as a stall too);
//     then the stall of leaving it for a small category;
//  2. the category list itself loading with those 100,000 links;
//  3. importing a file of 10,000 new keywords into a category (one
//     transaction, in batches of statements).
// Targets: first rows in under 1 s, no stall over 100 ms while the category
// loads, the import in under 2 s on every back-end.
// On SQLite and, when the test servers run, PostgreSQL and MariaDB (found
// through the CORVELLE_TEST_* variables). Start the servers first for those:
// source scripts/test-servers.sh; start_test_servers
// Arguments: backend names to run ("sqlite", "postgresql", "mariadb"); none: all.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTimer>

#include "trkproject.h"
#include "vxkeywordlistview.h"
#include "vxkeywordsourcelistview.h"
#include "vxsourcelistviewitem.h"

namespace {

constexpr int kKeywords = 100000;
constexpr int kImported = 10000;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread: what a step costs, whatever else the machine runs.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString numbers(int n)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
        .arg(n);
}

// Times the handling of every event the loop delivers (outermost only): the
// longest one and its type tell what a stall was made of.
class tTimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!measuring || _depth > 0)
            return QApplication::notify(receiver, event);
        const int type = int(event->type());
        ++_depth;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        const double ms = msSince(timer);
        longestCpuMs = std::max(longestCpuMs, threadCpuMs() - cpuStart);
        --_depth;
        if (ms > longestMs) {
            longestMs = ms;
            longestType = type;
        }
        return done;
    }

    bool measuring = false;
    double longestMs = 0;
    double longestCpuMs = 0;
    int longestType = 0;

private:
    int _depth = 0;
};

// Watches the event loop: the longest gap between two ticks of a 1 ms timer.
class tStallMeter : public QObject
{
public:
    void start()
    {
        _longest = 0;
        _clock.start();
        _last = 0;
        _timer.setInterval(1);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            const double now = msSince(_clock);
            _longest = std::max(_longest, now - _last - 1);
            _last = now;
        });
        _timer.start();
    }
    double stop()
    {
        _timer.stop();
        disconnect(&_timer, nullptr, this, nullptr);
        return _longest;
    }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    double _last = 0;
    double _longest = 0;
};

bool fill(tRkProject &project)
{
    const QString name
        = project.isMySql() ? QStringLiteral("CONCAT('keyword ', i)") : QStringLiteral("'keyword ' || i");
    // MariaDB's recursion limit is 1000 by default.
    if (project.isMySql() && !project.exec(QStringLiteral("SET SESSION max_recursive_iterations = 1000000")))
        return false;
    return project.exec(QStringLiteral("INSERT INTO keywords (keyword_id, name, date_created) ")
               + numbers(kKeywords) + QStringLiteral("SELECT i, %1, '2024-05-06' FROM n").arg(name))
        && project.exec(QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, "
                                       "date_created) ")
            + numbers(kKeywords) + QStringLiteral("SELECT i, 1, i, '2024-05-06' FROM n"))
        // The keys were given: PostgreSQL's generator moves past them.
        && (project.backend() != QLatin1String("postgresql")
            || project.exec(
                QStringLiteral("SELECT setval(pg_get_serial_sequence('keywords', 'keyword_id'), %1)")
                    .arg(kKeywords)))
        && project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Small"), 2) > 0
        && project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Imports"), 3) > 0;
}

void run(const QString &backend, const QString &folder)
{
    tRkProject project;
    if (!project.open(backend, folder)) {
        std::printf("%-10s skipped: %s\n", qPrintable(backend),
            qPrintable(project.skipReason().isEmpty() ? project.error() : project.skipReason()));
        return;
    }
    if (!fill(project)) {
        std::printf("%-10s fixture failed: %s\n", qPrintable(backend), qPrintable(project.error()));
        return;
    }
    if (project.backend() == QLatin1String("postgresql"))
        project.exec(QStringLiteral("ANALYZE"));

    QWidget window;
    auto *source = new vxKeywordSourceListView(&window);
    auto *detail = new vxKeywordListView(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(source);
    layout->addWidget(detail, 3);
    window.resize(900, 600);
    source->setDetailList(detail);
    detail->setSourceListView(source);
    detail->enableEditing();
    window.show();
    QCoreApplication::processEvents();

    // The category list with 100,000 links.
    QElapsedTimer clock;
    clock.start();
    source->_selectedCategoryId = 2; // the small one: nothing big loads yet
    source->updateSource();
    const double categoriesMs = msSince(clock);

    // Opening the big category.
    auto *timed = static_cast<tTimedApplication *>(QCoreApplication::instance());
    tStallMeter meter;
    meter.start();
    QCoreApplication::processEvents();
    clock.restart();
    vxSourceListViewItem *library = source->findCategory(1);
    source->setCurrentItem(library);
    library->setSelected(true);
    detail->viewport()->repaint();
    const double firstRowsMs = msSince(clock);
    const int firstRows = detail->topLevelItemCount();
    timed->longestMs = 0;
    timed->longestCpuMs = 0;
    timed->measuring = true;
    while (detail->isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    timed->measuring = false;
    const double allRowsMs = msSince(clock);
    const double loadStall = std::max(meter.stop(), firstRowsMs);
    const int rows = detail->topLevelItemCount();

    // Leaving it.
    meter.start();
    QCoreApplication::processEvents();
    clock.restart();
    vxSourceListViewItem *small = source->findCategory(2);
    source->setCurrentItem(small);
    small->setSelected(true);
    const double leaveMs = msSince(clock);
    QCoreApplication::processEvents();
    meter.stop();

    // Importing 10,000 new keywords into a category.
    QByteArray text;
    for (int i = 0; i < kImported; ++i)
        text += "imported keyword " + QByteArray::number(i) + "\r\n";
    const QString file = folder + QStringLiteral("/import-%1.txt").arg(backend);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return;
    out.close();
    const int imports
        = project.scalar(QStringLiteral("SELECT category_id FROM keywords_category WHERE name='Imports'"))
              .toInt();
    vxSourceListViewItem *importsRow = source->findCategory(imports);
    source->setCurrentItem(importsRow);
    importsRow->setSelected(true);
    clock.restart();
    const int added = detail->importFiles({ file }, imports);
    const double importMs = msSince(clock);

    std::printf(
        "%-10s categories with %d links: %8.1f ms\n", qPrintable(backend), kKeywords + 2, categoriesMs);
    std::printf(
        "%-10s open %d keywords: first %d rows %8.1f ms, all %d rows %8.1f ms, longest stall %6.1f ms\n",
        qPrintable(backend), kKeywords, firstRows, firstRowsMs, rows, allRowsMs, loadStall);
    std::printf("%-10s longest event while loading: %6.1f ms (type %d), longest in CPU time %6.1f ms\n",
        qPrintable(backend), timed->longestMs, timed->longestType, timed->longestCpuMs);
    std::printf("%-10s leave the big category: %8.1f ms\n", qPrintable(backend), leaveMs);
    std::printf("%-10s import %d lines: %d added in %8.1f ms (target < 2000 ms)\n", qPrintable(backend),
        kImported, added, importMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tTimedApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !tRkProject::prepareFolders())
        return 1;
    QStringList backends = app.arguments().mid(1);
    if (backends.isEmpty())
        backends = { QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("mariadb") };
    for (const QString &backend : std::as_const(backends))
        run(backend, folder.path());
    return 0;
}
