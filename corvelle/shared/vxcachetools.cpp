/*
 * Empties one of three program folders after the user agrees. Each public cleaner only supplies
 * its texts and its folder to askAndRemove(), which asks, and then calls removeFiles() on "&OK".
 */
#include "vxcachetools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "vxfolders.h"
#include "vxmessagebox.h"

bool vxCacheTools::deleteCookies(QWidget *parent)
{
    // The macro only marks the literals for translation; askAndRemove() looks them up at run time,
    // so the context in both places must stay the same. Without the folders object the path is
    // empty and nothing is removed.
    return askAndRemove(parent, QT_TRANSLATE_NOOP("vxMainWindow", "Delete Cookies"),
        QT_TRANSLATE_NOOP("vxMainWindow", "Delete all cookies in the Corvelle's cookie folder?"),
        folders ? folders->cookiesPath() : QString());
}

bool vxCacheTools::deleteCache(QWidget *parent)
{
    return askAndRemove(parent, QT_TRANSLATE_NOOP("vxMainWindow", "Delete Temporary Files"),
        QT_TRANSLATE_NOOP("vxMainWindow", "Delete all temporary files in the Corvelle's cache folder?"),
        folders ? folders->cachePath() : QString());
}

bool vxCacheTools::forceUpdate(QWidget *parent)
{
    return askAndRemove(parent, QT_TRANSLATE_NOOP("vxMainWindow", "Force Update"),
        QT_TRANSLATE_NOOP("vxMainWindow", "Force the search engines to update on the next Query Engines?"),
        folders ? folders->enginesPath() : QString());
}

bool vxCacheTools::askAndRemove(
    QWidget *parent, const char *caption, const char *question, const QString &folder)
{
    const int answer = vxMessageBox::warning(parent, QCoreApplication::translate("vxMainWindow", caption),
        QCoreApplication::translate("vxMainWindow", question),
        QCoreApplication::translate("vxMainWindow", "&OK"),
        QCoreApplication::translate("vxMainWindow", "&Cancel"), QString(), 0, 1);
    // Only button 0, "&OK", goes on. The result then is true even if some files could not be
    // removed.
    if (answer != 0)
        return false;
    removeFiles(folder);
    return true;
}

int vxCacheTools::removeFiles(const QString &folder)
{
    // Needed before QDir is built: QDir takes an empty path for the current directory, whose files
    // would then be deleted.
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
