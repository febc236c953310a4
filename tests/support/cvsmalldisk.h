#pragma once

// A real small disk: a tmpfs of a few hundred kilobytes mounted on a folder
// of the test's own, filled so that only so many bytes stay free, as a user's
// nearly full disk. A write past that fails with ENOSPC the way the kernel
// fails it, the library's own fallbacks included. Mounting takes root (the
// test run has it); isValid() says whether it took, why() why not. The disk
// is unmounted, lazily (a child still inside it does not hold it), when the
// object ends.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class cvSmallDisk
{
public:
    // sizeBytes: the disk's whole size (a multiple of the page size is what
    // tmpfs makes of it).
    explicit cvSmallDisk(qint64 sizeBytes = 1024 * 1024)
    {
        if (!_dir.isValid()) {
            _why = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
        if (::mount("cvsmalldisk", QFile::encodeName(_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
            != 0) {
            _why = QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        _mounted = true;
    }
    ~cvSmallDisk() { unmount(); }
    cvSmallDisk(const cvSmallDisk &) = delete;
    cvSmallDisk &operator=(const cvSmallDisk &) = delete;

    bool isValid() const { return _mounted; }
    QString why() const { return _why; }
    // The disk's root folder.
    QString path() const { return _dir.path(); }
    QString filePath(const QString &name) const { return QDir(_dir.path()).filePath(name); }

    qint64 freeBytes() const
    {
        struct statvfs info {};
        if (::statvfs(QFile::encodeName(_dir.path()).constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

    // Takes space with a filler file until no more than bytes stay free
    // (rounded down to the disk's block size): what the disk holds is kept,
    // the filler only grows or shrinks. False when the disk cannot leave that
    // much free.
    bool leaveFree(qint64 bytes)
    {
        if (!_mounted)
            return false;
        const QByteArray filler = QFile::encodeName(filePath(QStringLiteral(".cvsmalldisk-filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const qint64 current = ::lseek(fd, 0, SEEK_END);
        const qint64 target = current + freeBytes() - bytes;
        bool ok = current >= 0 && target >= 0 && ::ftruncate(fd, 0) == 0;
        if (ok && target > 0)
            ok = ::posix_fallocate(fd, 0, target) == 0;
        ::close(fd);
        return ok && freeBytes() <= bytes;
    }
    // Gives all the filler's space back.
    bool freeAll()
    {
        if (!_mounted)
            return false;
        const QString filler = filePath(QStringLiteral(".cvsmalldisk-filler"));
        return !QFile::exists(filler) || QFile::remove(filler);
    }

    void unmount()
    {
        if (_mounted)
            ::umount2(QFile::encodeName(_dir.path()).constData(), MNT_DETACH);
        _mounted = false;
    }

private:
    QTemporaryDir _dir;
    QString _why;
    bool _mounted = false;
};
