#include "vxprocessfolder.h"

#include <cerrno>
#include <limits>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include "vxboundedfile.h"
#include "vxfolders.h"

const char *const vxProcessFolder::prefix = "corvelle-";
const char *const vxProcessFolder::mailPrefix = "notify-";

namespace {

const QString kNotePrefix = QStringLiteral("note-");
// A note names a few paths.
constexpr qint64 kMaxNoteSize = 64 * 1024;
// The start time read from /proc is exact to a clock tick, the boot time to
// a second: a process counts as newer than a folder only beyond this.
constexpr qint64 kStartSlackSeconds = 2;
// The mailer reads its message file as it starts; a mail folder this old is
// done with.
constexpr qint64 kMailFolderLifeSeconds = 3600;

int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Another process's start-up may hold the lock for a moment while it looks
// at a folder it has just found.
int lockOwnFolder(const QString &path)
{
    const int fd = openFolder(path);
    if (fd < 0)
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        QThread::msleep(10);
    }
    ::close(fd);
    return -1;
}

class OwnFolder
{
public:
    OwnFolder()
    {
        if (!folders)
            return;
        const QString cache = folders->cachePath();
        if (!QDir().mkpath(cache))
            return;
        _dir.emplace(cache + QLatin1String(vxProcessFolder::prefix)
            + QStringLiteral("%1-XXXXXX").arg(QCoreApplication::applicationPid()));
        if (!_dir->isValid())
            return;
        // Without the lock the folder is still safe while the id names this
        // process; it is only less sure to go once the process is gone.
        _lock = lockOwnFolder(_dir->path());
        _path = _dir->path() + QLatin1Char('/');
    }
    ~OwnFolder()
    {
        _dir.reset(); // removes the folder with its files
        if (_lock >= 0)
            ::close(_lock);
    }

    OwnFolder(const OwnFolder &) = delete;
    OwnFolder &operator=(const OwnFolder &) = delete;

    const QString &path() const { return _path; }

private:
    std::optional<QTemporaryDir> _dir;
    int _lock = -1;
    QString _path;
};

// The process id a folder's name carries: "corvelle-<pid>-...".
qint64 namedProcess(const QString &name)
{
    const QString rest = name.mid(int(qstrlen(vxProcessFolder::prefix)));
    const int dash = rest.indexOf(QLatin1Char('-'));
    if (dash <= 0 || dash > 10)
        return -1;
    bool ok = false;
    const qint64 pid = rest.left(dash).toLongLong(&ok, 10);
    return ok && pid > 0 && pid <= qint64(std::numeric_limits<pid_t>::max()) ? pid : -1;
}

// When the process started, in seconds since the epoch; -1 when unknown.
qint64 processStart(qint64 pid)
{
    QByteArray stat;
    QByteArray system;
    if (!readBoundedFile(QStringLiteral("/proc/%1/stat").arg(pid), 4096, stat)
        || !readBoundedFile(QStringLiteral("/proc/stat"), 1024 * 1024, system))
        return -1;
    // The command name in parentheses may hold blanks and parentheses.
    const int end = stat.lastIndexOf(')');
    if (end < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    // Field 22 of the line, counted from the state, which is field 3.
    bool ok = false;
    const qint64 ticks = fields.value(22 - 3).toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return -1;
    for (const QByteArray &line : system.split('\n')) {
        if (line.startsWith("btime ")) {
            const qint64 boot = line.mid(6).trimmed().toLongLong(&ok);
            return ok ? boot + ticks / perSecond : -1;
        }
    }
    return -1;
}

// Whether the process that made a folder last changed at changed (seconds
// since the epoch) may still run under pid.
bool makerMayRun(qint64 pid, qint64 changed)
{
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    const qint64 started = processStart(pid);
    return started < 0 || started <= changed + kStartSlackSeconds;
}

// Deeper than any folder the program makes.
constexpr int kMaxFolderDepth = 16;

// Empties the open folder fd: every entry is reached through it, never by a
// path that a link swapped in meanwhile could lead elsewhere, and a folder
// inside is opened without following a link.
void emptyFolder(int fd, int depth)
{
    const int listed = ::dup(fd);
    DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    // Read whole first: what a removal does to a listing in progress is
    // left open.
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    for (const QByteArray &name : names) {
        struct stat status;
        if (::fstatat(fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(status.st_mode)) {
            ::unlinkat(fd, name.constData(), 0);
            continue;
        }
        if (depth >= kMaxFolderDepth)
            continue;
        const int inner = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            continue;
        emptyFolder(inner, depth + 1);
        ::close(inner);
        ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
    }
}

// Removes the folder name of the open folder parent with what it holds, when
// it is a folder of the user's (not a link to one).
bool removeFolderAt(int parent, const QByteArray &name)
{
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    const bool own = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
    if (own)
        emptyFolder(fd, 0);
    ::close(fd);
    return own && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

// Names of what a process builds outside its folder and notes: an import's
// new project beside its target ("<name>.XXXXXX.cvl") and SQLite's journal
// of it, and the settings copy that earlier versions made in the temporary
// folder. A note names nothing else the program would remove.
bool isNotedFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.[A-Za-z0-9]{6}\\.cvl(-journal)?$"));
    return pattern.match(name).hasMatch();
}

bool isNotedFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^corvelle-settings-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// What a leftover folder's notes name: files and folders of the program's
// own names that belong to the user, reached through their open parent
// folder and never through a link.
void removeNotedFiles(const QString &folder)
{
    const QDir dir(folder);
    const QStringList notes = dir.entryList({ kNotePrefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    for (const QString &note : notes) {
        QByteArray bytes;
        if (!readBoundedFile(dir.filePath(note), kMaxNoteSize, bytes))
            continue;
        for (const QByteArray &line : bytes.split('\n')) {
            const QString path = QString::fromUtf8(line);
            if (!QDir::isAbsolutePath(path))
                continue;
            const QFileInfo noted(path);
            const QString name = noted.fileName();
            const bool file = isNotedFileName(name);
            if (!file && !isNotedFolderName(name))
                continue;
            const int parent
                = ::open(QFile::encodeName(noted.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (parent < 0)
                continue;
            const QByteArray encoded = QFile::encodeName(name);
            struct stat status;
            if (::fstatat(parent, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && status.st_uid == ::geteuid()) {
                if (file && S_ISREG(status.st_mode))
                    ::unlinkat(parent, encoded.constData(), 0);
                else if (!file && S_ISDIR(status.st_mode))
                    removeFolderAt(parent, encoded);
            }
            ::close(parent);
        }
    }
}

void removeOldMailFolders(const QDir &cache)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kMailFolderLifeSeconds);
    const QFileInfoList entries
        = cache.entryInfoList({ QLatin1String(vxProcessFolder::mailPrefix) + QLatin1Char('*') },
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified().toUTC() < before)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

QString vxProcessFolder::path()
{
    static OwnFolder folder;
    return folder.path();
}

int vxProcessFolder::openUnnamedFile()
{
    QString folder = path();
    if (folder.isEmpty())
        folder = QDir::tempPath() + QLatin1Char('/');
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = ::open(encoded.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system without unnamed files: a named one, unlinked at once.
    QByteArray name = encoded + "scratch-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.constData());
    return named;
}

vxProcessFolder::Note::Note(const QStringList &files)
{
    const QString folder = path();
    if (folder.isEmpty())
        return;
    QStringList paths;
    for (const QString &file : files)
        paths << QFileInfo(file).absoluteFilePath();
    QTemporaryFile note(folder + kNotePrefix + QStringLiteral("XXXXXX"));
    note.setAutoRemove(false);
    if (!note.open())
        return;
    const QByteArray bytes = paths.join(QLatin1Char('\n')).toUtf8();
    const bool written = note.write(bytes) == bytes.size() && note.flush();
    note.close();
    if (written)
        _file = note.fileName();
    else
        note.remove();
}

vxProcessFolder::Note::~Note()
{
    if (!_file.isEmpty())
        QFile::remove(_file);
}

int vxProcessFolder::removeLeftovers(const QString &cacheFolder)
{
    if (cacheFolder.isEmpty())
        return 0;
    const QDir cache(cacheFolder);
    const int cacheFd
        = ::open(QFile::encodeName(cache.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (cacheFd < 0)
        return 0;
    const QStringList names = cache.entryList(
        { QLatin1String(prefix) + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    int removed = 0;
    for (const QString &name : names) {
        const qint64 pid = namedProcess(name);
        if (pid < 0)
            continue;
        const QString folder = cache.filePath(name);
        const QByteArray encoded = QFile::encodeName(name);
        const int fd
            = ::openat(cacheFd, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held until the folder is gone. Taken first: a maker that has not
        // locked its folder yet runs, and so keeps it by its id.
        struct stat status;
        const bool leftover = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0
            && status.st_uid == ::geteuid() && !makerMayRun(pid, qint64(status.st_mtime));
        if (leftover) {
            removeNotedFiles(folder);
            emptyFolder(fd, 0);
            if (::unlinkat(cacheFd, encoded.constData(), AT_REMOVEDIR) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::close(cacheFd);
    removeOldMailFolders(cache);
    return removed;
}
