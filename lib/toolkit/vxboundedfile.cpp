#include "vxboundedfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString tooLarge(qint64 maxSize)
{
    return QStringLiteral("is larger than %1 bytes").arg(maxSize);
}

} // namespace

bool isRegularFile(const QString &fileName)
{
    struct stat info;
    const QByteArray path = QFile::encodeName(fileName);
    return !path.isEmpty() && ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// The open file fd, whole; fd is closed. The file is looked at again once
// open: it may have been replaced since it was looked at by its name.
bool readOpened(int fd, qint64 maxSize, QByteArray &contents, QString *error)
{
    struct FdCloser
    {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer { fd };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return fail(error, qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return fail(error, QStringLiteral("is not a regular file"));
    if (info.st_size > maxSize)
        return fail(error, tooLarge(maxSize));

    // The file may still grow while it is read: one byte beyond the limit
    // tells a file that is too large from one that fits exactly.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxSize)
                return fail(error, tooLarge(maxSize));
            bytes.resize(qsizetype(qMin<qint64>(maxSize + 1, qMax<qint64>(total * 2, 4096))));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(error, qt_error_string(errno));
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxSize)
        return fail(error, tooLarge(maxSize));
    bytes.truncate(qsizetype(total));
    contents = bytes;
    return true;
}

// What stands under a name, looked at before it is opened: opening a device
// can have effects of its own (a tape rewinds), and a FIFO blocks the open
// itself, so neither is opened at all.
bool readable(const struct stat &info, qint64 maxSize, QString *error)
{
    if (S_ISLNK(info.st_mode))
        return fail(error, QStringLiteral("is a symbolic link"));
    if (!S_ISREG(info.st_mode))
        return fail(error, QStringLiteral("is not a regular file"));
    if (info.st_size > maxSize)
        return fail(error, tooLarge(maxSize));
    return true;
}

QString openError()
{
    return errno == ENOENT ? QStringLiteral("does not exist") : qt_error_string(errno);
}

} // namespace

bool readBoundedFile(const QString &fileName, qint64 maxSize, QByteArray &contents, QString *error)
{
    contents.clear();
    const QByteArray path = QFile::encodeName(fileName);
    if (path.isEmpty())
        return fail(error, QStringLiteral("has no name"));
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return fail(error, openError());
    if (!readable(info, maxSize, error))
        return false;
    // O_NONBLOCK: should a FIFO have taken the file's place since, the open
    // returns at once instead of waiting for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(error, qt_error_string(errno));
    return readOpened(fd, maxSize, contents, error);
}

bool readBoundedFileAt(
    int folderFd, const QString &name, qint64 maxSize, QByteArray &contents, QString *error)
{
    contents.clear();
    const QByteArray encoded = QFile::encodeName(name);
    if (encoded.isEmpty())
        return fail(error, QStringLiteral("has no name"));
    struct stat info;
    if (::fstatat(folderFd, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(error, openError());
    if (!readable(info, maxSize, error))
        return false;
    const int fd = ::openat(folderFd, encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return fail(error, errno == ELOOP ? QStringLiteral("is a symbolic link") : openError());
    return readOpened(fd, maxSize, contents, error);
}
