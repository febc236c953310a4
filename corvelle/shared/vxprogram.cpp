#include "vxprogram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "vxfolders.h"

QString findProgram(const QString &name)
{
    if (name.isEmpty())
        return QString();
    if (name.contains(QLatin1Char('/')))
        return QFileInfo::exists(name) ? QFileInfo(name).absoluteFilePath() : QString();

    QString bare = name;
    if (bare.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        bare.chop(4);
    const QString appFolder = folders ? folders->path(QStringLiteral("app")) : QCoreApplication::applicationDirPath();
    if (!appFolder.isEmpty()) {
        const QFileInfo beside(appFolder + QLatin1Char('/') + bare);
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(bare);
}
