// cvgenproject [--tier S|M|L] [--seed N] FILE: writes a synthetic project for
// the report benchmarks (see genproject.h). Exit code 0 when it was written.

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include "genproject.h"
#include "trkproject.h"

// Options may stand before or after the file name, and a repeated one overrides the earlier value.
// Returns 2 for wrong usage and 1 when the project could not be made.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    char tierName = 'S';
    quint32 seed = 1;
    QString file;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        // Only the first letter counts, in either case: "large" gives L.
        if (argument == QLatin1String("--tier") && !arguments.isEmpty())
            tierName = arguments.takeFirst().toUpper().at(0).toLatin1();
        else if (argument == QLatin1String("--seed") && !arguments.isEmpty())
            seed = arguments.takeFirst().toUInt();
        else
            file = argument;
    }
    // Checked here because genTier would quietly use the sizes of S for an unknown letter.
    if (file.isEmpty() || (tierName != 'S' && tierName != 'M' && tierName != 'L')) {
        std::fprintf(stderr, "usage: cvgenproject [--tier S|M|L] [--seed N] FILE\n");
        return 2;
    }
    // Has to come before genProject, which needs the sql folder.
    if (!tRkProject::prepareFolders()) {
        std::fprintf(stderr, "cvgenproject: the sql folder is missing beside the program\n");
        return 1;
    }
    const tGenTier tier = genTier(tierName);
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!genProject(tier, seed, QFileInfo(file).absoluteFilePath(), &error)) {
        std::fprintf(stderr, "cvgenproject: %s\n", qUtf8Printable(error));
        return 1;
    }
    // The item count is worked out from the tier, not read back from the database.
    std::printf("tier %c, seed %u: %lld result items in %.1f s\n", tier.name, seed, tier.resultItems(),
        timer.elapsed() / 1000.0);
    return 0;
}
