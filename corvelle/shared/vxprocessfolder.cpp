#include "vxprocessfolder.h"

#include <cerrno>
#include <limits>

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
#include <QThread>

#include "vxboundedfile.h"
#include "vxfolders.h"
#include "vxownfile.h"

const char *const vxProcessFolder::prefix = "corvelle-";
const char *const vxProcessFolder::mailPrefix = "notify-";

namespace {

const QByteArray kNotePrefix = QByteArrayLiteral("note-");
// A note names a few paths.
constexpr qint64 kMaxNoteSize = 64 * 1024;
// The start time read from /proc is exact to a clock tick, the boot time to
// a second: a process counts as newer than a folder only beyond this.
constexpr qint64 kStartSlackSeconds = 2;
// The mailer reads its message file as it starts; a mail folder this old is
// done with.
constexpr qint64 kMailFolderLifeSeconds = 3600;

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
        _parent = ::open(QFile::encodeName(cache).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (_parent < 0)
            return;
        const QByteArray start
            = vxProcessFolder::prefix + QByteArray::number(QCoreApplication::applicationPid()) + '-';
        for (int attempt = 0; attempt < 100 && _fd < 0; ++attempt) {
            const QByteArray name = start + vxOwnFile::randomLetters();
            if (::mkdirat(_parent, name.constData(), 0700) != 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            _fd = ::openat(_parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (_fd < 0)
                return;
            _name = name;
        }
        if (_fd < 0)
            return;
        // Another process's start-up may hold the lock for a moment while it
        // looks at a folder it has just found. Without the lock the folder is
        // still safe while the id names this process; it is only less sure
        // to go once the process is gone.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (::flock(_fd, LOCK_EX | LOCK_NB) == 0)
                break;
            QThread::msleep(10);
        }
        _path = cache + QFile::decodeName(_name) + QLatin1Char('/');
    }
    ~OwnFolder()
    {
        // Through the folder made, wherever its name leads by now; the lock
        // goes with the descriptor, once the folder is gone.
        if (_fd >= 0) {
            vxOwnFile::removeOpenFolder(_parent, _name, _fd);
            ::close(_fd);
        }
        if (_parent >= 0)
            ::close(_parent);
    }

    OwnFolder(const OwnFolder &) = delete;
    OwnFolder &operator=(const OwnFolder &) = delete;

    const QString &path() const { return _path; }
    // The folder as it was made; -1 when there is none.
    int fd() const { return _path.isEmpty() ? -1 : _fd; }

private:
    int _parent = -1; // the cache folder
    int _fd = -1;
    QByteArray _name;
    QString _path;
};

OwnFolder &ownFolder()
{
    static OwnFolder folder;
    return folder;
}

// The names the program gives what it leaves behind; nothing else is ever
// removed as a leftover, whatever a note says.
bool matches(const char *pattern, const QString &name, QRegularExpressionMatch *match = nullptr)
{
    const QRegularExpressionMatch found = QRegularExpression(QLatin1String(pattern)).match(name);
    if (match)
        *match = found;
    return found.hasMatch();
}

// "corvelle-<pid>-XXXXXX": the process id it carries, else -1.
qint64 namedProcess(const QString &name)
{
    QRegularExpressionMatch match;
    if (!matches("^corvelle-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$", name, &match))
        return -1;
    const qint64 pid = match.captured(1).toLongLong();
    return pid <= qint64(std::numeric_limits<pid_t>::max()) ? pid : -1;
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

// The folder path (absolute), opened without following a link anywhere on
// the way: a link in one of its folders could lead a removal elsewhere.
// O_PATH: every folder on the way need only be searchable. -1 when it
// cannot be reached so.
int openWithoutLinks(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(QLatin1Char('/')))
        return -1;
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QString &part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (fd < 0 || part == QLatin1String(".."))
            break;
        const int next = ::openat(
            fd, QFile::encodeName(part).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

// What a leftover folder's notes name: entries of the program's own names
// that belong to the user, reached through their open parent folder and no
// link on the way. Only the folder's own notes are read, regular files under
// the names the program gives them.
void removeNotedFiles(int folderFd)
{
    for (const QByteArray &note : vxOwnFile::namesIn(folderFd)) {
        QByteArray bytes;
        if (!matches("^note-[A-Za-z0-9]{6}$", QString::fromLatin1(note))
            || !readBoundedFileAt(folderFd, QFile::decodeName(note), kMaxNoteSize, bytes))
            continue;
        for (const QByteArray &line : bytes.split('\n')) {
            const QString path = QString::fromUtf8(line);
            if (!QDir::isAbsolutePath(path))
                continue;
            const QFileInfo noted(path);
            const QString name = noted.fileName();
            const bool file = vxProcessFolder::isImportBuildName(name);
            // The private settings copy earlier versions made in the
            // temporary folder.
            if (!file && !matches("^corvelle-settings-[A-Za-z0-9]{6}$", name))
                continue;
            const int parent = openWithoutLinks(noted.path());
            if (parent < 0)
                continue;
            const QByteArray encoded = QFile::encodeName(name);
            struct stat status;
            if (::fstatat(parent, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && status.st_uid == ::geteuid()) {
                if (file && S_ISREG(status.st_mode))
                    ::unlinkat(parent, encoded.constData(), 0);
                else if (!file && S_ISDIR(status.st_mode))
                    vxOwnFile::removeFolderAt(parent, encoded);
            }
            ::close(parent);
        }
    }
}

// Mail folders of the user's, of the name the program gives them, an hour
// old.
void removeOldMailFolders(int cacheFd, const QList<QByteArray> &names)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch() - kMailFolderLifeSeconds;
    for (const QByteArray &name : names) {
        if (!matches("^notify-[A-Za-z0-9]{6}$", QString::fromLatin1(name)))
            continue;
        const int fd = ::openat(cacheFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && qint64(status.st_mtime) < before)
            vxOwnFile::removeOpenFolder(cacheFd, name, fd);
        ::close(fd);
    }
}

} // namespace

QString vxProcessFolder::path()
{
    return ownFolder().path();
}

int vxProcessFolder::openUnnamedFile()
{
    const int own = ownFolder().fd();
    const int at = own >= 0 ? own : AT_FDCWD;
    const QByteArray folder = own >= 0 ? QByteArray(".") : QFile::encodeName(QDir::tempPath());
    const int fd = ::openat(at, folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system without unnamed files: a named one, unlinked at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + "/scratch-" + vxOwnFile::randomLetters();
        const int named
            = ::openat(at, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (named >= 0) {
            ::unlinkat(at, name.constData(), 0);
            return named;
        }
        if (errno != EEXIST)
            break;
    }
    return -1;
}

QString vxProcessFolder::importBuildName(const QString &baseName)
{
    return baseName + QStringLiteral(".import-") + QString::fromLatin1(vxOwnFile::randomLetters())
        + QStringLiteral(".cvl");
}

bool vxProcessFolder::isImportBuildName(const QString &name)
{
    return matches("^.+\\.import-[A-Za-z0-9]{6}\\.cvl(-journal)?$", name);
}

vxProcessFolder::Note::Note(const QStringList &files)
{
    const int folder = ownFolder().fd();
    if (folder < 0)
        return;
    // Each path as it is reached without links, so that the next start
    // finds it, whatever links lead to it now.
    QStringList paths;
    for (const QString &file : files) {
        const QFileInfo info(file);
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        paths << (parent.isEmpty() ? info.absoluteFilePath() : QDir(parent).filePath(info.fileName()));
    }
    const QByteArray bytes = paths.join(QLatin1Char('\n')).toUtf8();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = kNotePrefix + vxOwnFile::randomLetters();
        const int fd
            = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return;
        QFile note;
        const bool written = note.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
            && note.write(bytes) == bytes.size() && note.flush();
        note.close();
        if (written)
            _name = name;
        else
            ::unlinkat(folder, name.constData(), 0);
        return;
    }
}

vxProcessFolder::Note::~Note()
{
    if (!_name.isEmpty())
        ::unlinkat(ownFolder().fd(), _name.constData(), 0);
}

int vxProcessFolder::removeLeftovers(const QString &cacheFolder)
{
    if (cacheFolder.isEmpty())
        return 0;
    const int cacheFd = ::open(
        QFile::encodeName(QDir(cacheFolder).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (cacheFd < 0)
        return 0;
    const QList<QByteArray> names = vxOwnFile::namesIn(cacheFd);
    int removed = 0;
    for (const QByteArray &name : names) {
        const qint64 pid = namedProcess(QString::fromLatin1(name));
        if (pid < 0)
            continue;
        const int fd = ::openat(cacheFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held until the folder is gone. Taken first: a maker that has not
        // locked its folder yet runs, and so keeps it by its id.
        struct stat status;
        const bool leftover = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0
            && status.st_uid == ::geteuid() && !makerMayRun(pid, qint64(status.st_mtime));
        if (leftover) {
            removeNotedFiles(fd);
            if (vxOwnFile::removeOpenFolder(cacheFd, name, fd))
                ++removed;
        }
        ::close(fd);
    }
    removeOldMailFolders(cacheFd, names);
    ::close(cacheFd);
    return removed;
}
