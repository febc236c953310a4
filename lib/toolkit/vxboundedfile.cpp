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

bool readBoundedFile(const QString &fileName, qint64 maxSize, QByteArray &contents, QString *error)
{
    contents.clear();
    const QByteArray path = QFile::encodeName(fileName);
    if (path.isEmpty())
        return fail(error, QStringLiteral("has no name"));

    // Opening a device can have effects of its own (a tape rewinds), and a
    // FIFO blocks the open itself: neither is opened at all.
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return fail(error, errno == ENOENT ? QStringLiteral("does not exist") : qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return fail(error, QStringLiteral("is not a regular file"));
    if (info.st_size > maxSize)
        return fail(error, tooLarge(maxSize));

    // O_NONBLOCK: should a FIFO have taken the file's place since, the open
    // returns at once instead of waiting for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(error, qt_error_string(errno));
    struct FdCloser
    {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer { fd };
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
