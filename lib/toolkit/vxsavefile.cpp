#include "vxsavefile.h"

#include <sys/stat.h>

#include <QFile>

bool vxSaveFile::open(OpenMode mode)
{
    _failure.clear();
    struct stat info;
    if (::stat(QFile::encodeName(fileName()).constData(), &info) == 0
        && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
        setErrorString(QStringLiteral("%1 is a device, not a file").arg(fileName()));
        return false;
    }
    if (!QSaveFile::open(mode))
        return false;
    // Only a copy of the old file's permissions can have failed here, which
    // QSaveFile lets pass; any error from now on is a write's.
    unsetError();
    return true;
}

void vxSaveFile::fail()
{
    if (!_failure.isEmpty())
        return;
    // A write the disk took only in part gives no reason of its own; one
    // more try at the rest, which gets no further, does.
    const QString first = errorString();
    _failure = flush() ? first : errorString();
}

qint64 vxSaveFile::writeData(const char *data, qint64 len)
{
    // A flush from outside that failed is seen only here, before the write
    // below clears its error.
    if (error() != NoError)
        fail();
    if (!_failure.isEmpty())
        return -1;
    // A write that stops short is not done: the rest is written again, and
    // what stops it then says why (no space left, the file too large).
    qint64 done = 0;
    while (done < len) {
        const qint64 written = QSaveFile::writeData(data + done, len - done);
        if (written <= 0) {
            fail();
            return -1;
        }
        done += written;
    }
    return len;
}

bool vxSaveFile::commit()
{
    if (!isOpen())
        return QSaveFile::commit();
    // The buffer's rest goes out here, where a failure still stops the
    // rename.
    if (!flush() || error() != NoError)
        fail();
    if (_failure.isEmpty())
        return QSaveFile::commit();
    const QString why = _failure;
    cancelWriting();
    QSaveFile::commit();
    setErrorString(why);
    return false;
}
