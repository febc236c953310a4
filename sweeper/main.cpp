// sweeper: removes the working files the query program and the main program
// leave in the cache folder. Started by corvelle on exit and on request.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "cvversion.h"
#include "vxcommandline.h"
#include "vxfolders.h"

namespace {

const char kBanner[] = "Sweeper v" CV_VERSION_TEXT "\n"
                       "Copyright (c) Bexmoor. All rights reserved.\n"
                       "Unauthorised copying or distribution of this program is prohibited.";

const char kHelp[] = "-list\n"
                     "\tLists all the files that will be deleted without removing them.\n"
                     "-count\n"
                     "\tDisplays the count of files that will be deleted without removing them.\n"
                     "-verbose\n"
                     "\tLists all the files as they are deleted.\n"
                     "-version\n"
                     "\tDisplays the version number of the application.\n"
                     "-help\n"
                     "\tDisplays this message.\n";

const char kMainProgram[] = "corvelle";

// Paths are written as bytes, never as a format, so "%" prints as it is.
void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void warn(const QString &text)
{
    std::fflush(stdout);
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int sweep()
{
    if (cmdLine->hasVersion()) {
        std::fputs(kBanner, stdout);
        return 0;
    }
    if (cmdLine->hasHelp()) {
        std::fputs(kHelp, stdout);
        return 0;
    }

    const QString programFolder =
        QDir::toNativeSeparators(vxFolders::addSeparator(QCoreApplication::applicationDirPath()));
    if (!QFile::exists(programFolder + QLatin1String(kMainProgram))) {
        warn(QStringLiteral("Sweeper is not in the correct directory: %1").arg(programFolder));
        return 1;
    }

    QString cacheFolder = vxFolders::specialFolder(CSIDL_COMMON_APPDATA);
    for (const char *step : {"Bexmoor", "Corvelle", "6", "cache"})
        cacheFolder = vxFolders::addSeparator(cacheFolder + QLatin1String(step));
    cacheFolder = QDir::toNativeSeparators(cacheFolder);
    const QDir cache(cacheFolder);
    if (!cache.exists()) {
        warn(QStringLiteral("The cache directory is missing: %1").arg(cacheFolder));
        return 2;
    }

    // Patterns follow the Linux file-name rules: case-sensitive. Hidden
    // entries and the contents of subfolders are left alone.
    const QStringList patterns{QStringLiteral("*.o"), QStringLiteral("*.r"), QStringLiteral("*.log"),
                               QStringLiteral("*.html"), QStringLiteral("*.xml"), QStringLiteral("*.txt"),
                               QStringLiteral("*.png")};
    const bool readable = QFileInfo(cacheFolder).isReadable();
    const QFileInfoList entries = readable
        ? cache.entryInfoList(patterns,
                              QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::CaseSensitive,
                              QDir::Name | QDir::IgnoreCase)
        : QFileInfoList();

    const bool count = cmdLine->hasCount();
    const bool list = cmdLine->hasList();
    const bool verbose = cmdLine->hasVerbose();

    if (!readable) {
        if (count)
            out(QStringLiteral("0 files to remove.\n"));
        return 0;
    }
    if (count)
        out(QStringLiteral("%1 files to remove.\n").arg(entries.size()));

    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (list) {
            out(path + QLatin1Char('\n'));
        } else if (verbose) {
            out(path + QStringLiteral("..."));
            std::fflush(stdout);
            out(QFile::remove(path) ? QStringLiteral("removed.\n") : QStringLiteral("failed.\n"));
        } else {
            QFile::remove(path);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    vxCommandLine commandLine(argc, argv, vxCommandLine::Program::Sweeper);
    const int code = sweep();
    std::fflush(stdout);
    return code;
}
