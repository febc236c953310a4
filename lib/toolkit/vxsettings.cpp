#include "vxsettings.h"

#include <atomic>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

namespace {

std::atomic<bool> readOnly { false };

// How long a start waits for another process that is setting the file aside
// or saving it.
constexpr int LockWaitMs = 5000;
// ".damaged", ".damaged.1" ... : an older damaged file is never replaced.
constexpr int MaxDamagedCopies = 100;

// Whether the file, as it is now, is one QSettings cannot parse. A fresh
// QSettings on the same path would not tell: Qt keeps a parsed file and
// reports no error for it while it looks unchanged. So a copy is parsed.
bool isDamaged(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/corvelle-settings-XXXXXX.ini"));
    if (!copy.open())
        return false;
    char buffer[65536];
    qint64 read;
    while ((read = file.read(buffer, sizeof buffer)) > 0) {
        if (copy.write(buffer, read) != read)
            return false;
    }
    if (read < 0 || !copy.flush())
        return false;
    return QSettings(copy.fileName(), QSettings::IniFormat).status() == QSettings::FormatError;
}

// QSettings never writes over a file it cannot parse, and an object that met
// such a file stays in error, so nothing could be saved again. The damaged
// file is set aside and the defaults take over.
//
// Several processes may start on the same damaged file at once. The move is
// made under the lock QSettings takes to save, after looking at the file
// again: one that another process has already set aside or saved anew is left
// alone. The file is renamed, never copied and deleted, to a name no file
// has yet, so no damaged copy is ever replaced.
void moveDamagedFile(const QString &fileName)
{
    if (readOnly)
        return;
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs)) {
        qWarning("The settings file %s is damaged and could not be locked; the defaults are used",
            qUtf8Printable(fileName));
        return;
    }
    if (!isDamaged(fileName))
        return;
    for (int n = 0; n < MaxDamagedCopies; ++n) {
        const QString damaged
            = fileName + QStringLiteral(".damaged") + (n ? QStringLiteral(".%1").arg(n) : QString());
        if (QFile::rename(fileName, damaged)) {
            qWarning("The settings file %s is damaged; it was moved to %s and the defaults are used",
                qUtf8Printable(fileName), qUtf8Printable(damaged));
            return;
        }
        if (!QFile::exists(fileName))
            return;
    }
    qWarning("The settings file %s is damaged and could not be moved aside; the defaults are used",
        qUtf8Printable(fileName));
}

QString application()
{
    return QStringLiteral("Corvelle/6");
}

QString organization()
{
    return QStringLiteral("Bexmoor");
}

// Evaluated before the first vxSettings is built, so that the program's
// first settings object already works on a sound file. The file is looked at
// without a QSettings on it: Qt keeps what one parsed for every later object
// of the process and takes it as current while the file's size and time look
// unchanged, so a parse of the damaged file, made while another process was
// replacing it, could be saved back over that process's settings.
QString checkedOrganization()
{
    static const bool checked = [] {
        // The folder comes from a settings object of the maker alone, whose
        // file the program's settings read as their fallback anyway.
        const QString makerFile
            = QSettings(QSettings::IniFormat, QSettings::UserScope, organization(), QString()).fileName();
        const QString fileName = QFileInfo(makerFile).path() + QLatin1Char('/') + organization()
            + QLatin1Char('/') + application() + QStringLiteral(".ini");
        if (!readOnly && isDamaged(fileName))
            moveDamagedFile(fileName);
        return true;
    }();
    Q_UNUSED(checked);
    return organization();
}

} // namespace

vxSettings::vxSettings(QObject *parent)
    : QSettings(QSettings::IniFormat, QSettings::UserScope, checkedOrganization(), application(), parent)
{
    // Damaged while the program ran: this object cannot write, later ones can.
    if (status() == QSettings::FormatError)
        moveDamagedFile(fileName());
}

void vxSettings::setReadOnly(bool value)
{
    readOnly = value;
}

bool vxSettings::isReadOnly()
{
    return readOnly;
}
