/*
 * Decides whether a file the user named may be written, asking when it already exists. Both public
 * functions share confirm() and differ only in whether the old file is removed after a "&Yes".
 */
#include "vxconfirmoverwrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "vxmainwidget.h"
#include "vxmessagebox.h"

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

bool confirm(const QString &fileName, bool removeOld)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return true;

    QWidget *parent = mainWidget();
    constexpr bool beep = true;
    // Checked before the question, so the user is not asked about a file that cannot be
    // overwritten anyway.
    if (!info.isReadable() || !info.isWritable()) {
        vxMessageBox::information(parent, tr("Access Denied"),
            tr("<nobr>Your User account does not have the permissions to overwrite this file.</nobr>"),
            tr("OK"), QString(), QString(), 0, -1, beep);
        return false;
    }

    // The name is user data inside rich text: escaped so it shows as typed.
    const QString baseName = info.baseName().toHtmlEscaped();
    const int answer = vxMessageBox::question(parent, tr("File Already Exists"),
        tr("<nobr>A file named '%1' already exists.</nobr><br><br><nobr>Would you like to overwrite "
           "it?</nobr>")
            .arg(baseName),
        tr("&Yes"), tr("&No"), QString(), 0, 1, beep);
    // Any answer other than button 0, "&Yes", counts as a refusal.
    if (answer != 0)
        return false;

    // The order matters: for confirmReplace() the first test is already true, so QFile::remove()
    // does not run and the old file stays until the caller replaces it.
    if (!removeOld || QFile::remove(fileName))
        return true;
    vxMessageBox::information(parent, tr("Overwrite Failed"),
        tr("<nobr>Failed removing file '%1'. It may be in use.<nobr>").arg(baseName), tr("OK"), QString(),
        QString(), 0, -1, beep);
    return false;
}

} // namespace

bool confirmOverwrite(const QString &fileName)
{
    return confirm(fileName, true);
}

bool confirmReplace(const QString &fileName)
{
    return confirm(fileName, false);
}
