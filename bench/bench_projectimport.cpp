// Importing an old project file (.rkp) into a new SQLite project: 100
// rankings of 10 keywords x 2 engines x 50 results, 100,000 result items in
// all, written by tests/corvelle/app/import/rkpfixtures.py. Prints the time of
// each of the seven steps, the whole import, the peak memory and the machine
// load. Target: the whole import under 10 s.
// Arguments: rankings keywords engines results (default 100 10 2 50).

#include <cstdio>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "elenginefile.h"
#include "trkproject.h"
#include "vximportprogress.h"
#include "vxoldprojectimport.h"

namespace {

// Notes when each step begins.
class tStepClock : public vxImportProgress
{
public:
    tStepClock() { _timer.start(); }
    void setText(const QString &text) override
    {
        steps << qMakePair(
            text.section(QLatin1Char('('), 1, 1).section(QLatin1Char(')'), 0, 0), _timer.nsecsElapsed());
    }
    QList<QPair<QString, qint64>> steps;

private:
    QElapsedTimer _timer;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
        : QStringLiteral("?");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QStringList shape = args.size() == 4 ? args
                                               : QStringList { QStringLiteral("100"), QStringLiteral("10"),
                                                     QStringLiteral("2"), QStringLiteral("50") };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.rkp"));
    QProcess python;
    python.start(QStringLiteral("python3"),
        QStringList { QStringLiteral(CORVELLE_SOURCE_DIR "/tests/corvelle/app/import/rkpfixtures.py"),
            QStringLiteral("bench"), file }
            + shape);
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "rkpfixtures.py failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }

    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), dir.path())) {
        std::fprintf(stderr, "no project: %s\n", qPrintable(project.error()));
        return 1;
    }
    const int engines = shape.at(2).toInt();
    for (int e = 0; e < engines; ++e) {
        elEngine engine;
        engine._EngineID = 131 + e;
        engineFile.emplace(engine._EngineID, engine);
        project.addEngine(engine._EngineID, QStringLiteral("Engine %1").arg(engine._EngineID), 1, e + 1);
    }

    const QString loadBefore = loadAverage();
    tStepClock clock;
    vxOldProjectImport import(clock);
    QElapsedTimer timer;
    timer.start();
    const bool imported = import.run(file);
    const qint64 total = timer.nsecsElapsed();
    if (!imported) {
        std::fprintf(stderr, "the import failed\n");
        return 1;
    }

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Import of %s rankings x %s keywords x %s engines x %s results (%.1f MB file) into SQLite\n",
        qPrintable(shape.at(0)), qPrintable(shape.at(1)), qPrintable(shape.at(2)), qPrintable(shape.at(3)),
        double(QFile(file).size()) / 1e6);
    for (int i = 0; i < clock.steps.size(); ++i) {
        const qint64 end = i + 1 < clock.steps.size() ? clock.steps.at(i + 1).second : total;
        std::printf("  %-13s %8.1f ms\n", qPrintable(clock.steps.at(i).first),
            double(end - clock.steps.at(i).second) / 1e6);
    }
    std::printf("  whole import  %8.1f ms (target < 10000 ms)\n", double(total) / 1e6);
    std::printf("  rows: %d result items, %d pages, %d engine rankings\n",
        project.scalar(QStringLiteral("SELECT COUNT(*) FROM result_items")).toInt(),
        project.scalar(QStringLiteral("SELECT COUNT(*) FROM pages")).toInt(),
        project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt());
    std::printf("  peak RSS %.0f MB; load average before %s, after %s\n", double(usage.ru_maxrss) / 1024.0,
        qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
