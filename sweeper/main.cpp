// sweeper: removes the working files the query program and the main program
// leave in the cache folder. Started by corvelle on exit and on request.

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
void out(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void out(const QString &text)
{
    out(text.toUtf8());
}

void warn(const QString &text)
{
    std::fflush(stdout);
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// The file patterns "*.o;*.r;*.log;*.html;*.xml;*.txt;*.png", case-sensitive.
bool matches(const QByteArray &name)
{
    static const char *const suffixes[] = {".o", ".r", ".log", ".html", ".xml", ".txt", ".png"};
    return std::any_of(std::begin(suffixes), std::end(suffixes),
                       [&name](const char *suffix) { return name.endsWith(suffix); });
}

struct Entry
{
    QByteArray path; // as the file system has it
    QString sortKey;
};

// The matching entries of the folder (files, folders and links, dangling ones
// too), in case-insensitive name order. Names are kept as the bytes the file
// system holds: one that is not valid UTF-8 has no text form that leads back
// to the file. Hidden entries and the contents of subfolders are left alone.
bool listEntries(const QByteArray &folder, QList<Entry> &entries)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    while (const dirent *item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name.startsWith('.') || !matches(name))
            continue;
        const QByteArray path = folder + name;
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            continue;
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode))
            continue;
        entries.append({path, QFile::decodeName(name).toLower()});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int order = a.sortKey.compare(b.sortKey);
        return order != 0 ? order < 0 : a.path < b.path;
    });
    return true;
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

    QList<Entry> entries;
    const bool readable = QFileInfo(cacheFolder).isReadable()
        && listEntries(QFile::encodeName(vxFolders::addSeparator(cache.absolutePath())), entries);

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

    // unlink removes a link, never what it points to, and fails on a folder.
    for (const Entry &entry : entries) {
        if (list) {
            out(entry.path + '\n');
        } else if (verbose) {
            out(entry.path + "...");
            std::fflush(stdout);
            out(::unlink(entry.path.constData()) == 0 ? QByteArray("removed.\n") : QByteArray("failed.\n"));
        } else {
            ::unlink(entry.path.constData());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Past the file size limit a write fails with EFBIG and takes the path
    // every failed write takes, instead of the system ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    vxCommandLine commandLine(argc, argv, vxCommandLine::Program::Sweeper);
    const int code = sweep();
    std::fflush(stdout);
    return code;
}
