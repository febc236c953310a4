#include "vxownfile.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <QRandomGenerator>

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

const char *kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

void sayReplaced(const QByteArray &path, mode_t mode)
{
    qWarning("The program's file %s was %s; a regular file takes its place", path.constData(), kindOf(mode));
}

// A new file "<name>.XXXXXX" beside name (O_EXCL: never an existing entry,
// never through a link), mode (0666 or 0600) under the umask.
int createBeside(const QByteArray &name, mode_t mode, QByteArray &created)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = name + '.' + vxOwnFile::randomLetters();
        const int fd
            = ::open(created.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Deeper than any folder the programs make.
constexpr int kMaxFolderDepth = 16;

// Empties the open folder fd through fd.
void emptyFolder(int fd, int depth)
{
    // Read whole first: what a removal does to a listing in progress is
    // left open.
    const QList<QByteArray> names = vxOwnFile::namesIn(fd);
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

} // namespace

vxOwnFile::vxOwnFile(const QString &fileName, bool synced, Access access)
    : _target(fileName)
    , _synced(synced)
    , _access(access)
{ }

vxOwnFile::~vxOwnFile()
{
    discard();
}

bool vxOwnFile::open(OpenMode mode)
{
    if (isOpen() || !_temporary.isEmpty()) {
        setErrorString(QStringLiteral("The file is already open"));
        return false;
    }
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append | ExistingOnly))) {
        setErrorString(QStringLiteral("A file of the program's own is only written whole"));
        return false;
    }
    const QByteArray target = QFile::encodeName(_target);
    if (target.isEmpty()) {
        setErrorString(QStringLiteral("No file name"));
        return false;
    }
    QByteArray created;
    const int fd = createBeside(target, _access == Access::Private ? 0600 : 0666, created);
    if (fd < 0) {
        setErrorString(qt_error_string(errno));
        return false;
    }
    // Keeps what the user allowed on the file it replaces. A link passes on
    // what its target allowed, so a link to a private file does not leave a
    // readable copy; a target more open than a new file (one of someone
    // else's, say) opens the copy no further than a new file.
    struct stat old, fresh;
    if (::lstat(target.constData(), &old) == 0) {
        if (S_ISREG(old.st_mode))
            ::fchmod(fd, old.st_mode & 07777);
        else if (S_ISLNK(old.st_mode) && ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)
            && ::fstat(fd, &fresh) == 0)
            ::fchmod(fd, fresh.st_mode & old.st_mode & 0777);
    }
    setFileName(QFile::decodeName(created));
    if (!QFile::open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(created.constData());
        return false;
    }
    _temporary = created;
    return true;
}

bool vxOwnFile::commit()
{
    if (!isOpen() || _temporary.isEmpty())
        return false;
    bool ok = flush() && error() == QFileDevice::NoError;
    if (ok && _synced && ::fsync(handle()) != 0) {
        setErrorString(qt_error_string(errno));
        ok = false;
    }
    const QString reason = errorString();
    close();
    ok = ok && error() == QFileDevice::NoError;
    if (!ok) {
        setErrorString(reason);
        discard();
        return false;
    }
    const QByteArray target = QFile::encodeName(_target);
    struct stat old;
    if (::lstat(target.constData(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode))
        sayReplaced(target, old.st_mode);
    if (::rename(_temporary.constData(), target.constData()) != 0) {
        setErrorString(qt_error_string(errno));
        discard();
        return false;
    }
    _temporary.clear();
    return true;
}

void vxOwnFile::cancelWriting()
{
    discard();
}

void vxOwnFile::discard()
{
    if (isOpen())
        close();
    if (!_temporary.isEmpty()) {
        ::unlink(_temporary.constData());
        _temporary.clear();
    }
}

bool vxOwnFile::save(
    const QString &fileName, const QByteArray &bytes, QString *error, bool synced, Access access)
{
    vxOwnFile file(fileName, synced, access);
    if (!file.open(WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, file.errorString());
    return true;
}

bool vxOwnFile::openForAppend(QFile &file, const QString &fileName, OpenMode extra, QString *error)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (path.isEmpty())
        return fail(error, QStringLiteral("No file name"));
    struct stat info;
    mode_t created = 0666;
    if (::lstat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode))
            return fail(error, QStringLiteral("Is a folder"));
        // The file that replaces a link is as private as the one the link
        // showed: a log can tell what a private file's owner did.
        struct stat shown;
        if (S_ISLNK(info.st_mode) && ::stat(path.constData(), &shown) == 0 && S_ISREG(shown.st_mode))
            created &= shown.st_mode;
        sayReplaced(path, info.st_mode);
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return fail(error, qt_error_string(errno));
    }
    // O_NOFOLLOW and O_NONBLOCK: whatever took the name since is neither
    // followed nor waited for; fstat then refuses it.
    const int fd = ::open(
        path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, created);
    if (fd < 0) {
        const QString why = qt_error_string(errno);
        qWarning("The program's file %s was not opened: %s", path.constData(), qUtf8Printable(why));
        return fail(error, why);
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        qWarning("The program's file %s was not opened: it is not a regular file", path.constData());
        return fail(error, QStringLiteral("Not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, WriteOnly | Append | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, file.errorString());
    }
    return true;
}

bool vxOwnFile::removeUnlessRegular(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info;
    if (path.isEmpty() || ::lstat(path.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return true;
    if (S_ISDIR(info.st_mode))
        return false;
    if (::unlink(path.constData()) == 0 || errno == ENOENT) {
        qWarning("The program's file %s was %s; it is removed", path.constData(), kindOf(info.st_mode));
        return true;
    }
    qWarning("The program's file %s is %s and cannot be removed: %s", path.constData(), kindOf(info.st_mode),
        std::strerror(errno));
    return false;
}

bool vxOwnFile::removeOpenFolder(int parentFd, const QByteArray &name, int fd)
{
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISDIR(opened.st_mode) || opened.st_uid != ::geteuid())
        return false;
    emptyFolder(fd, 0);
    // AT_REMOVEDIR removes neither a link nor a folder that holds anything:
    // should another empty folder take the name between the look and the
    // removal, no file is lost.
    struct stat entry;
    return ::fstatat(parentFd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entry.st_mode)
        && entry.st_dev == opened.st_dev && entry.st_ino == opened.st_ino
        && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
}

bool vxOwnFile::removeFolderAt(int parentFd, const QByteArray &name)
{
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool removed = removeOpenFolder(parentFd, name, fd);
    ::close(fd);
    return removed;
}

QList<QByteArray> vxOwnFile::namesIn(int fd)
{
    QList<QByteArray> names;
    const int listed = ::dup(fd);
    DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    // The copy shares its position with fd: a listing made before through
    // fd must not shorten this one.
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

QByteArray vxOwnFile::randomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray text;
    for (int i = 0; i < 6; ++i)
        text += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return text;
}
