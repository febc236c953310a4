// Importing an old project file (.rkp) into a new SQLite project. The file is
// written by tests/corvelle/app/import/rkpfixtures.py ("bench": R rankings of
// K keywords x E engines x N results, R x K x E x N result items, the text
// written as it is made). Prints the time of each of the seven steps, the
// whole import, the peak memory, a digest of the rows and the machine load.
// Targets: 100,000 items under 5 s and 200 MB; 1,000,000 items under 300 MB.
//
// Arguments: [whole] R K E N (default 100 10 2 50, 100,000 items). "whole"
// is the baseline: the same steps on the file's whole text and document, as
// the import once read it (same rows, same digest). Each run is a process of
// its own.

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
#include "vximportstore.h"
#include "vxmaindocument.h"
#include "vxoldprojectimport.h"
#include "wqprojectfile.h"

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

// The import as it was: the whole text, rewritten, parsed into the document,
// then the same steps.
bool importWhole(const QString &file, tStepClock &clock)
{
    vxOldProjectImport import(clock);
    clock.setText(QStringLiteral("(Step 1 of 7)"));
    QString text;
    if (!wqReadProjectFile(file, text))
        return false;
    clock.setText(QStringLiteral("(Step 2 of 7)"));
    wqReformat(text);
    clock.setText(QStringLiteral("(Step 3 of 7)"));
    VXMainDocument document;
    document.fromString(text);
    text = QString();
    if (document.isDefault())
        return false;
    vxImportTransaction transaction;
    clock.setText(QStringLiteral("(Step 4 of 7)"));
    import.wqAddDomain(document.JTUrls);
    clock.setText(QStringLiteral("(Step 5 of 7)"));
    import.wqAddKeywords(document.JTSearchTerms, document.JTArchive);
    clock.setText(QStringLiteral("(Step 6 of 7)"));
    import.wqAddEngineSelection(document.JTEngineSelection);
    clock.setText(QStringLiteral("(Step 7 of 7)"));
    import.wqAddRankings(document.JTArchive);
    return transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool whole = !args.isEmpty() && args.first() == QLatin1String("whole");
    if (whole)
        args.removeFirst();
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
    if (!python.waitForFinished(1800000) || python.exitCode() != 0) {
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
    QElapsedTimer timer;
    timer.start();
    bool imported = false;
    if (whole) {
        imported = importWhole(file, clock);
    } else {
        vxOldProjectImport import(clock);
        imported = import.run(file);
    }
    const qint64 total = timer.nsecsElapsed();
    if (!imported) {
        std::fprintf(stderr, "the import failed\n");
        return 1;
    }

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const qint64 items
        = shape.at(0).toLongLong() * shape.at(1).toLongLong() * engines * shape.at(3).toLongLong();
    std::printf(
        "%s import of %s rankings x %s keywords x %s engines x %s results = %lld items (%.1f MB file) "
        "into SQLite\n",
        whole ? "Whole-document" : "Streamed", qPrintable(shape.at(0)), qPrintable(shape.at(1)),
        qPrintable(shape.at(2)), qPrintable(shape.at(3)), items, double(QFile(file).size()) / 1e6);
    for (int i = 0; i < clock.steps.size(); ++i) {
        const qint64 end = i + 1 < clock.steps.size() ? clock.steps.at(i + 1).second : total;
        std::printf("  %-13s %9.1f ms\n", qPrintable(clock.steps.at(i).first),
            double(end - clock.steps.at(i).second) / 1e6);
    }
    std::printf("  whole import  %9.1f ms\n", double(total) / 1e6);
    std::printf("  peak RSS %.0f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("  targets: 100,000 items < 5000 ms and < 200 MB; 1,000,000 items < 300 MB\n");
    std::printf("  rows: %d result items, %d pages, %d engine rankings, %d rankings\n",
        project.scalar(QStringLiteral("SELECT COUNT(*) FROM result_items")).toInt(),
        project.scalar(QStringLiteral("SELECT COUNT(*) FROM pages")).toInt(),
        project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings")).toInt(),
        project.scalar(QStringLiteral("SELECT COUNT(*) FROM rankings")).toInt());
    std::printf("  digest: %s\n",
        qPrintable(
            project
                .rows(QStringLiteral(
                    "SELECT SUM(ranking_id), SUM(page_id), SUM(ranking_keyword_id), SUM(item_rank * "
                    "item_position), SUM(LENGTH(item_title) + LENGTH(item_url) + LENGTH(item_host)) FROM "
                    "result_items"))
                .join(QString())));
    std::printf("  load average before %s, after %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
