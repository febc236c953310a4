#include "vxsettings.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "vxboundedfile.h"
#include "vxownfile.h"

namespace {

std::atomic<bool> readOnly { false };
std::atomic<bool> savingStopped { false };

// What saving stopped leaves behind; guarded by stopMutex.
std::mutex stopMutex;
QString stopReason;
QString copyFolder; // the configuration folder of the private copy
std::function<void(const QString &)> stopHandler;
std::function<QString()> copyPlace;
std::function<void(const QString &)> notReadHandler;
QSet<QString> saidNotRead;

// How long a start or a save waits for another process that is setting the
// file aside or saving it.
constexpr int LockWaitMs = 5000;
// ".damaged", ".damaged.1" ... : an older damaged file is never replaced.
constexpr int MaxDamagedCopies = 100;

// Whether the file, as it is now, is one QSettings cannot parse. A fresh
// QSettings on the same path would not tell: Qt keeps a parsed file and
// reports no error for it while it looks unchanged. So a copy is parsed.
bool isDamaged(const QString &fileName)
{
    // No file the program wrote is this large, and Qt would read it whole.
    struct stat info;
    if (::stat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_size > vxMaxDocumentFileSize)
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Beside the file, never in the shared temporary folder: the copy holds
    // what the file holds, the mail password among it.
    QTemporaryFile copy(fileName + QStringLiteral(".check-XXXXXX"));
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

// The user's settings folder, without a settings object on any file there.
// Only Qt knows it (XDG_CONFIG_HOME, or what setPath made it), and every
// settings object reads its files as it is made; so it is asked of one
// whose file name no file can have (longer than a name may be), which
// opens nothing.
QString userSettingsFolder()
{
    const QString probe = QSettings(QSettings::IniFormat, QSettings::UserScope,
        organization() + QLatin1Char('/') + QString(NAME_MAX + 1, QLatin1Char('x')), QString())
                              .fileName();
    return QFileInfo(QFileInfo(probe).path()).path();
}

// The program's settings file, without a QSettings on it.
QString settingsFileName()
{
    return userSettingsFolder() + QLatin1Char('/') + organization() + QLatin1Char('/') + application()
        + QStringLiteral(".ini");
}

// Qt reads the maker's file too, whole, as the program's settings' fallback,
// and would wait for good on a FIFO there. It is only read, so a link to a
// regular file may stay; what is no file to read is removed and a file too
// large set aside, each said in the log.
void keepMakerFileReadable()
{
    const QString fileName
        = userSettingsFolder() + QLatin1Char('/') + organization() + QStringLiteral(".ini");
    struct stat info;
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return;
    if (!S_ISREG(info.st_mode))
        vxOwnFile::removeUnlessRegular(fileName);
    else if (info.st_size > vxMaxDocumentFileSize)
        moveDamagedFile(fileName);
}

// Qt also reads the program's and the maker's files in every system
// configuration folder (XDG_CONFIG_DIRS). Those are not the user's to
// remove: when one is no file to read, or too large, no system folder is
// read, rather than waiting for good on a FIFO there.
void skipUnreadableSystemFiles()
{
    static std::atomic<bool> skipped { false };
    if (skipped)
        return;
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!folders.isEmpty())
        folders.removeFirst(); // the user's, as Qt counts them
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &name : { organization() + QStringLiteral(".ini"),
                 organization() + QLatin1Char('/') + application() + QStringLiteral(".ini") }) {
            const QString fileName = folder + QLatin1Char('/') + name;
            struct stat info;
            if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || S_ISDIR(info.st_mode)
                || (S_ISREG(info.st_mode) && info.st_size <= vxMaxDocumentFileSize))
                continue;
            qWarning(
                "The system settings file %s is no regular file or too large; no system settings are read",
                qUtf8Printable(fileName));
            // Qt then reads the system files in this folder alone, and no
            // file can be below a device.
            QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("/dev/null"));
            skipped = true;
            return;
        }
    }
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
    if (::lstat(path.constData(), &info) != 0 && errno == ENOENT
        && QDir().mkpath(QFileInfo(fileName).path())) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // One the group or others could read (made by hand, or by a version
    // that kept the mode it found) becomes the owner's alone: Qt's saves
    // keep the mode of the file they replace.
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077)) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
                ::fchmod(fd, info.st_mode & 0700);
            ::close(fd);
        }
    }
    vxOwnFile::removeUnlessRegular(fileName + QStringLiteral(".lock"));
}

// A folder in the settings file's place: Qt can neither read nor save it,
// and no settings object may move it, the user's files may be in it.
bool isFolder(const QString &fileName)
{
    struct stat info;
    return ::lstat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether Qt could take the settings file's lock now, tried for a few
// seconds. Nothing there: Qt makes it, or fails at once where it cannot.
bool lockCanBeTaken(const QString &lockName, QString &why)
{
    struct stat info;
    if (::lstat(QFile::encodeName(lockName).constData(), &info) != 0)
        return true;
    QLockFile probe(lockName);
    if (probe.tryLock(LockWaitMs)) {
        probe.unlock();
        return true;
    }
    if (S_ISDIR(info.st_mode))
        why = QStringLiteral("a folder stands in its place");
    else if (probe.error() == QLockFile::LockFailedError)
        why = QStringLiteral("another program holds it");
    else
        why = QStringLiteral("it cannot be made");
    return false;
}

bool onCopy(const QString &fileName)
{
    std::lock_guard<std::mutex> locker(stopMutex);
    return !copyFolder.isEmpty() && fileName.startsWith(copyFolder + QLatin1Char('/'));
}

// Later settings objects read and save a private copy of the settings files
// (the program's and the maker's, which it falls back on): the process keeps
// what it read and what it changes from now on, and never meets the lock.
// Called with stopMutex held.
void workOnCopy(const QString &fileName)
{
    // The copy holds the mail password: it goes into the process's own
    // folder, the user's alone, never into the shared temporary folder
    // where another user could name or swap what it is made in.
    const QString place = copyPlace ? copyPlace() : QString();
    static QTemporaryDir folder(place.isEmpty() ? QStringLiteral("/dev/null/settings-XXXXXX")
                                                : QDir(place).filePath(QStringLiteral("settings-XXXXXX")));
    // It goes with the place, removed through the folder opened there: a
    // removal by its path at exit would follow a link swapped in meanwhile.
    folder.setAutoRemove(false);
    // Without a folder of its own nothing can be made below a device: the
    // settings then read as their defaults and are never saved.
    copyFolder = folder.isValid() ? folder.path() : QStringLiteral("/dev/null/settings");
    const QDir config(QFileInfo(QFileInfo(QFileInfo(fileName).path()).path()).path());
    const QString names[] = { organization() + QStringLiteral(".ini"),
        organization() + QLatin1Char('/') + application() + QStringLiteral(".ini") };
    for (const QString &name : names) {
        QByteArray bytes;
        const QString copy = copyFolder + QLatin1Char('/') + name;
        if (folder.isValid() && readBoundedFile(config.filePath(name), vxMaxDocumentFileSize, bytes)
            && QDir().mkpath(QFileInfo(copy).path()))
            vxOwnFile::save(copy, bytes, nullptr, false, vxOwnFile::Access::Private);
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, copyFolder);
}

QString lockWhy(const QString &fileName, const QString &why)
{
    return QStringLiteral(
        "The settings file %1 cannot be saved: its lock %2 could not be taken within %3 s (%4).")
        .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(fileName + QStringLiteral(".lock")),
            QString::number(LockWaitMs / 1000), why);
}

QString folderWhy(const QString &fileName)
{
    return QStringLiteral("The settings file %1 cannot be saved: a folder stands in its place.")
        .arg(QDir::toNativeSeparators(fileName));
}

// text: the sentence that says why.
void stopSaving(const QString &fileName, const QString &text)
{
    std::function<void(const QString &)> handler;
    {
        std::lock_guard<std::mutex> locker(stopMutex);
        if (savingStopped)
            return;
        workOnCopy(fileName);
        stopReason = text;
        savingStopped = true;
        handler = stopHandler;
    }
    qWarning().noquote() << text << "Settings changed from now on last only until the program ends.";
    if (handler)
        handler(text);
}

// Whether what stands in the lock's place may be moved aside: a folder, which
// no program locks with, or a lock whose holder, as the lock records it, is
// a process of this machine that has ended. A live holder's lock never is:
// that program saves under it, and would then put its older copy over
// whatever was saved meanwhile. Nor is one whose holder cannot be told (it
// may be one being written just now).
bool mayBeSetAside(const QString &lockName)
{
    struct stat info;
    if (::lstat(QFile::encodeName(lockName).constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    if (!S_ISREG(info.st_mode) || !QLockFile(lockName).getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    return host == QSysInfo::machineHostName() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// rename(2) that never replaces what is at to (an empty folder, say).
bool renameNew(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info;
    if (::lstat(to.constData(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Moves what stands in the lock's place aside, renamed so that nothing is
// lost: to the first free numbered name, else to one of its own, so that
// names taken beside the lock never leave Qt waiting for good behind it.
// False when it may not or could not be moved.
bool setLockAside(const QString &lockName)
{
    if (!mayBeSetAside(lockName))
        return false;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray lock = QFile::encodeName(lockName);
    for (int n = 0; n < 2 * MaxDamagedCopies; ++n) {
        QByteArray target = lock + ".aside";
        if (n >= MaxDamagedCopies) {
            target += '.';
            for (int i = 0; i < 6; ++i)
                target += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        } else if (n > 0) {
            target += '.' + QByteArray::number(n);
        }
        if (renameNew(lock, target)) {
            qWarning("The settings lock %s was moved to %s", lock.constData(), target.constData());
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    qWarning("The settings lock %s could not be moved aside: %s", lock.constData(),
        qUtf8Printable(qt_error_string(errno)));
    return false;
}

// A program that only reads never lets Qt open the settings files: Qt
// follows a link, waits for good on a FIFO and reads a file whole however
// large, and such a program may neither replace nor remove what it finds.
// So before each settings object is built, every file Qt would read (the
// program's, the maker's, those of the system folders, in Qt's order) is
// read here: opened once without waiting, looked at on the descriptor, and
// read only when it is a regular file within the limit (the program's own
// never through a link). What they hold goes, in that order, into one file
// of a new folder of the process's own (the private copy's place), which
// the object reads as its only file and which goes as soon as it is read.
// Each file not read is said once, and its settings read as their defaults.
namespace readOnlyCopy {

// One settings object is built at a time: Qt's paths are the process's.
std::mutex building;

// What the object being built reads; only while building is held.
struct Copy
{
    QString userFolder; // Qt's, given back once the object is built
    int placeFd = -1;
    int fd = -1;
    QByteArray name;
} pending;

void sayNotRead(const QString &text)
{
    std::function<void(const QString &)> handler;
    {
        std::lock_guard<std::mutex> locker(stopMutex);
        if (saidNotRead.contains(text))
            return;
        saidNotRead.insert(text);
        handler = notReadHandler;
    }
    qWarning().noquote() << text;
    if (handler)
        handler(text);
}

// why as readBoundedFile gives it.
void sayFileNotRead(const QString &fileName, const QString &why)
{
    const QString reason = why.startsWith(QLatin1String("is "))
        ? QStringLiteral("it ") + why
        : QStringLiteral("it could not be read (%1)").arg(why);
    sayNotRead(QStringLiteral("The settings file %1 was not read: %2; the defaults are used in its place.")
                   .arg(QDir::toNativeSeparators(fileName), reason));
}

// The files Qt reads for the program's settings, first the one it asks first.
QList<QPair<QString, bool>> filesInQtsOrder(const QString &userFolder)
{
    const QString orgFile = organization() + QStringLiteral(".ini");
    const QString appFile = organization() + QLatin1Char('/') + application() + QStringLiteral(".ini");
    // The program's own file is never read through a link, as the main
    // program never reads it through one; the others are only ever read.
    QList<QPair<QString, bool>> files { { userFolder + QLatin1Char('/') + appFile, false },
        { userFolder + QLatin1Char('/') + orgFile, true } };
    QStringList system = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!system.isEmpty())
        system.removeFirst(); // the user's, as Qt counts them
    for (const QString &name : { appFile, orgFile }) {
        for (const QString &folder : std::as_const(system))
            files.append({ folder + QLatin1Char('/') + name, true });
    }
    return files;
}

// Fills the new folder's settings file from the files Qt would read.
void fill(const QString &folder, const QString &userFolder)
{
    QSettings merged(folder + QLatin1Char('/') + organization() + QLatin1Char('/') + application()
            + QStringLiteral(".ini"),
        QSettings::IniFormat);
    int read = 0;
    for (const auto &[fileName, followLinks] : filesInQtsOrder(userFolder)) {
        struct stat info;
        if (::lstat(QFile::encodeName(fileName).constData(), &info) != 0)
            continue;
        QByteArray bytes;
        QString why;
        const bool ok = followLinks
            ? readBoundedFile(fileName, vxMaxDocumentFileSize, bytes, &why)
            : readBoundedFileAt(AT_FDCWD, fileName, vxMaxDocumentFileSize, bytes, &why);
        if (!ok) {
            if (why != QLatin1String("does not exist"))
                sayFileNotRead(fileName, why);
            continue;
        }
        // Parsed by Qt from a file of the folder's own, as it reads them.
        const QString one = folder + QStringLiteral("/%1.ini").arg(read++);
        QFile file(one);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()
            || !file.flush())
            continue;
        file.close();
        const QSettings settings(one, QSettings::IniFormat);
        for (const QString &key : settings.allKeys()) {
            if (!merged.contains(key))
                merged.setValue(key, settings.value(key));
        }
    }
    merged.sync();
}

// Before the object is built: Qt is pointed at the new folder. Returns the
// maker's name, for the object.
QString prepare()
{
    building.lock();
    pending = Copy();
    pending.userFolder = userSettingsFolder();
    std::function<QString()> place;
    {
        std::lock_guard<std::mutex> locker(stopMutex);
        place = copyPlace;
    }
    const QString where = place ? place() : QString();
    QString folder;
    if (!where.isEmpty())
        pending.placeFd = ::open(QFile::encodeName(where).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int attempt = 0; pending.placeFd >= 0 && attempt < 100; ++attempt) {
        const QByteArray name = "settings-" + vxOwnFile::randomLetters();
        if (::mkdirat(pending.placeFd, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        pending.fd
            = ::openat(pending.placeFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (pending.fd >= 0) {
            pending.name = name;
            folder = QDir(where).filePath(QFile::decodeName(name));
        }
        break;
    }
    if (folder.isEmpty()) {
        // Nothing can be made below a device: the settings read as their
        // defaults.
        folder = QStringLiteral("/dev/null/settings");
        sayNotRead(QStringLiteral("The settings were not read: no folder of the program's own could be made "
                                  "for them in %1; the defaults are used.")
                       .arg(QDir::toNativeSeparators(where)));
    } else {
        fill(folder, pending.userFolder);
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    // No file there: Qt reads no system folder by itself.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("/dev/null"));
    return organization();
}

// Once the object is built: it holds what it read.
void finish()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pending.userFolder);
    if (pending.fd >= 0) {
        vxOwnFile::removeOpenFolder(pending.placeFd, pending.name, pending.fd);
        ::close(pending.fd);
    }
    if (pending.placeFd >= 0)
        ::close(pending.placeFd);
    pending = Copy();
    building.unlock();
}

} // namespace readOnlyCopy

// Evaluated before every vxSettings is built. The first time, the file is
// also checked for damage, so that the program's first settings object
// already works on a sound file. The file is looked at without a QSettings
// on it: Qt keeps what one parsed for every later object of the process and
// takes it as current while the file's size and time look unchanged, so a
// parse of the damaged file, made while another process was replacing it,
// could be saved back over that process's settings.
//
// The lock is tried too (unless the program only reads): a settings object
// made while it cannot be taken already works on the private copy.
QString checkedOrganization()
{
    if (readOnly)
        return readOnlyCopy::prepare();
    skipUnreadableSystemFiles();
    keepMakerFileReadable();
    const QString fileName = settingsFileName();
    keepSettingsFilesRegular(fileName);
    static const bool checked = [&fileName] {
        if (isDamaged(fileName))
            moveDamagedFile(fileName);
        return true;
    }();
    Q_UNUSED(checked);
    QString why;
    if (!savingStopped) {
        if (isFolder(fileName))
            stopSaving(fileName, folderWhy(fileName));
        else if (!lockCanBeTaken(fileName + QStringLiteral(".lock"), why))
            stopSaving(fileName, lockWhy(fileName, why));
    }
    return organization();
}

} // namespace

vxSettings::vxSettings(QObject *parent)
    : QSettings(QSettings::IniFormat, QSettings::UserScope, checkedOrganization(), application(), parent)
{
    if (readOnly) {
        readOnlyCopy::finish();
        return;
    }
    // Damaged while the program ran: this object cannot write, later ones can.
    if (status() == QSettings::FormatError)
        moveDamagedFile(fileName());
}

vxSettings::~vxSettings()
{
    // QSettings saves what is pending as it goes.
    beforeSave();
}

void vxSettings::sync()
{
    // Nothing to save, and nothing to read again: the copy read is gone.
    if (readOnly)
        return;
    beforeSave();
    QSettings::sync();
}

QSettings::Status vxSettings::status() const
{
    return onCopy(fileName()) ? AccessError : QSettings::status();
}

bool vxSettings::event(QEvent *event)
{
    // The save QSettings posts to itself after a change.
    if (event->type() == QEvent::UpdateRequest)
        beforeSave();
    return QSettings::event(event);
}

void vxSettings::beforeSave()
{
    if (readOnly)
        return;
    const QString file = fileName();
    keepSettingsFilesRegular(file);
    if (onCopy(file))
        return;
    // A folder there: Qt finds it cannot write the file, and gives up at once.
    if (isFolder(file)) {
        stopSaving(file, folderWhy(file));
        return;
    }
    const QString lock = file + QStringLiteral(".lock");
    QString why;
    if (lockCanBeTaken(lock, why))
        return;
    // The lock went bad while this object lived. Qt already holds its
    // changes and would wait for good when it saves them: a folder (or a
    // dead holder's lock) in the lock's place is moved aside and they are
    // saved now, so that the copy later objects work on has them too. A
    // live holder saves and lets go: Qt waits for that, and saves them after
    // its save, before the copy is made.
    if (setLockAside(lock) || !isFolder(lock))
        QSettings::sync();
    stopSaving(file, lockWhy(file, why));
}

bool vxSettings::isSavingStopped()
{
    return savingStopped;
}

QString vxSettings::whySavingStopped()
{
    std::lock_guard<std::mutex> locker(stopMutex);
    return stopReason;
}

QString vxSettings::privateCopyFolder()
{
    std::lock_guard<std::mutex> locker(stopMutex);
    return savingStopped ? copyFolder : QString();
}

void vxSettings::setSavingStoppedHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard<std::mutex> locker(stopMutex);
    stopHandler = std::move(handler);
}

void vxSettings::setPrivateCopyPlace(std::function<QString()> place)
{
    std::lock_guard<std::mutex> locker(stopMutex);
    copyPlace = std::move(place);
}

void vxSettings::setNotReadHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard<std::mutex> locker(stopMutex);
    notReadHandler = std::move(handler);
}

void vxSettings::setReadOnly(bool value)
{
    readOnly = value;
}

bool vxSettings::isReadOnly()
{
    return readOnly;
}
