#include "vxprogram.h"

#include <array>
#include <atomic>
#include <vector>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "vxfolders.h"

extern char **environ;

namespace {

// A started program stays our child until it ends. When this process ends
// first (the cleaner at exit), the child passes to init or the nearest
// subreaper, which reaps it: nothing to do. A process that lives on and starts
// several (a test making many windows) reaps those that have ended at its next
// start, so no zombies gather. Each slot holds 0 or the id of a child not yet
// reaped; several threads may start programs.
std::array<std::atomic<pid_t>, 16> unreapedChildren {};

void reapEndedChildren()
{
    for (std::atomic<pid_t> &slot : unreapedChildren) {
        pid_t child = slot.load();
        // 0: still running. -1: reaped elsewhere (SIGCHLD ignored, a wait for
        // any child); either way the slot is free.
        if (child > 0 && ::waitpid(child, nullptr, WNOHANG) != 0)
            slot.compare_exchange_strong(child, 0);
    }
}

void rememberChild(pid_t child)
{
    for (std::atomic<pid_t> &slot : unreapedChildren) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, child))
            return;
    }
    // All slots hold running programs: this one is reaped when we end.
}

} // namespace

QString findProgram(const QString &name)
{
    if (name.isEmpty())
        return QString();
    if (name.contains(QLatin1Char('/')))
        return QFileInfo::exists(name) ? QFileInfo(name).absoluteFilePath() : QString();

    QString bare = name;
    if (bare.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        bare.chop(4);
    const QString appFolder = folders ? folders->path(QStringLiteral("app")) : QCoreApplication::applicationDirPath();
    if (!appFolder.isEmpty()) {
        const QFileInfo beside(appFolder + QLatin1Char('/') + bare);
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(bare);
}

bool startDetachedProgram(const QString &program, const QStringList &arguments)
{
    reapEndedChildren();
    if (program.isEmpty())
        return false;

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 2);
    argv.push_back(const_cast<char *>(path.constData()));
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // posix_spawn starts the child without copying our page tables (a fork of
    // a large process would, and every page we write afterwards would fault
    // while we tear down). The descriptors above 2 are closed in the child
    // only, so nothing we hold open (a project, a lock, a socket) stays open
    // in a program that may outlive us.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    int error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    if (error == 0)
        error = posix_spawn(&child, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // A failed exec is reported here and its child already reaped.
    if (error != 0)
        return false;
    rememberChild(child);
    return true;
}
