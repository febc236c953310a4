#include "crcustomreport.h"

#include <QFileInfo>
#include <QSaveFile>

#include "vxboundedfile.h"

bool crCustomReport::readFile(const QString &path)
{
    // A FIFO or a device is never opened: it could block the reader.
    if (!isRegularFile(path))
        return false;
    // An oversized file reads as a damaged one: nothing of it is loaded.
    QByteArray bytes;
    if (!readBoundedFile(path, maxFileSize, bytes) && QFileInfo(path).size() <= maxFileSize)
        return false;
    fromCompressed(bytes);
    return true;
}

bool crCustomReport::writeFile(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toCompressed();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
