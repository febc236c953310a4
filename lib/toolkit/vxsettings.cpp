#include "vxsettings.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

#include "vxboundedfile.h"
#include "vxownfile.h"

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

// The program's settings file, without a QSettings on it.
QString settingsFileName()
{
    // The folder comes from a settings object of the maker alone, whose
    // file the program's settings read as their fallback anyway.
    const QString makerFile
        = QSettings(QSettings::IniFormat, QSettings::UserScope, organization(), QString()).fileName();
    return QFileInfo(makerFile).path() + QLatin1Char('/') + organization() + QLatin1Char('/') + application()
        + QStringLiteral(".ini");
}

// Qt opens the settings file by itself: it follows a link there (its save
// then replaces the link's target, or creates a dangling link's), and it
// waits for good on a FIFO there, or on its lock file when that is a
// dangling link or a link to a FIFO. So before a settings object reads or
// saves, both are regular files or missing: a link to a regular file turns
// into a copy of what it showed, anything else is removed. Said in the log.
//
// A missing file is made here, empty and private: Qt would make it readable
// by all, and its later saves keep the mode of the file they replace.
void keepSettingsFilesRegular(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        QByteArray shown;
        if (!S_ISLNK(info.st_mode) || !readBoundedFile(fileName, vxMaxDocumentFileSize, shown)
            || !vxOwnFile::save(fileName, shown, nullptr, true, vxOwnFile::Access::Private))
            vxOwnFile::removeUnlessRegular(fileName);
    }
    if (!readOnly && ::lstat(path.constData(), &info) != 0 && errno == ENOENT
        && QDir().mkpath(QFileInfo(fileName).path())) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    vxOwnFile::removeUnlessRegular(fileName + QStringLiteral(".lock"));
}

// Evaluated before every vxSettings is built. The first time, the file is
// also checked for damage, so that the program's first settings object
// already works on a sound file. The file is looked at without a QSettings
// on it: Qt keeps what one parsed for every later object of the process and
// takes it as current while the file's size and time look unchanged, so a
// parse of the damaged file, made while another process was replacing it,
// could be saved back over that process's settings.
QString checkedOrganization()
{
    const QString fileName = settingsFileName();
    keepSettingsFilesRegular(fileName);
    static const bool checked = [&fileName] {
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

vxSettings::~vxSettings()
{
    // QSettings saves what is pending as it goes.
    keepSettingsFilesRegular(fileName());
}

void vxSettings::sync()
{
    keepSettingsFilesRegular(fileName());
    QSettings::sync();
}

bool vxSettings::event(QEvent *event)
{
    // The save QSettings posts to itself after a change.
    if (event->type() == QEvent::UpdateRequest)
        keepSettingsFilesRegular(fileName());
    return QSettings::event(event);
}

void vxSettings::setReadOnly(bool value)
{
    readOnly = value;
}

bool vxSettings::isReadOnly()
{
    return readOnly;
}
