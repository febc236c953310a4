#include "crcustomreport.h"

#include <QFile>
#include <QSaveFile>

bool crCustomReport::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An oversized file reads as a damaged one: nothing of it is loaded.
    QByteArray bytes;
    if (file.size() <= maxFileSize) {
        bytes = file.read(maxFileSize + 1); // the size may not be known ahead
        if (bytes.size() > maxFileSize)
            bytes.clear();
    }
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
