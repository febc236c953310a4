#include "vxsavefile.h"

#include <sys/stat.h>

#include <QFile>

bool vxSaveFile::open(OpenMode mode)
{
    struct stat info;
    if (::stat(QFile::encodeName(fileName()).constData(), &info) == 0
        && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
        setErrorString(QStringLiteral("%1 is a device, not a file").arg(fileName()));
        return false;
    }
    return QSaveFile::open(mode);
}
