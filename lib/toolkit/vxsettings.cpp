#include "vxsettings.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>

#include "vxboundedfile.h"
#include "vxiniformat.h"
#include "vxownfile.h"

namespace {

std::atomic<bool> readOnly { false };
std::atomic<bool> savingStopped { false };

// What saving stopped leaves behind; guarded by stopMutex.
std::mutex stopMutex;
QString stopReason;
QString copyFolder; // the configuration folder of the private copy, as Qt is given it
QString copyFolderName; // the same by its name, to show
// The last save that Qt's writer refused: the file, why, and what the
// process held for it then.
struct Failure
{
    QString file;
    QString why;
    QSettings::SettingsMap held;
} failure;
std::function<void(const QString &)> stopHandler;
std::function<QString()> copyPlace;
std::function<void(const QString &)> notReadHandler;
QSet<QString> saidNotRead;

// The format every settings object is built on.
QSettings::Format settingsFormat();
QString notWrittenWhy(const QString &fileName, const QString &why);
void stopSaving(const QString &fileName, const QString &text, const QSettings::SettingsMap *held = nullptr);
bool fitsSizeLimit(qint64 size);

// A whole copy of the settings (a link's target, a private copy), written as
// the settings themselves are: a text past the file size limit is refused
// before anything is written, and a write that fails leaves nothing behind.
// synced: on the disk before it takes the name (not for a private copy,
// which goes with the process).
bool saveCopy(const QString &fileName, const QByteArray &bytes, QString &why, bool synced)
{
    if (!fitsSizeLimit(bytes.size())) {
        why = qt_error_string(EFBIG);
        return false;
    }
    return vxOwnFile::save(fileName, bytes, &why, synced, vxOwnFile::Access::Private);
}

// How long a start or a save waits for another process that is setting the
// file aside or saving it.
constexpr int LockWaitMs = 5000;
// ".damaged", ".damaged.1" ... : an older damaged file is never replaced.
constexpr int MaxDamagedCopies = 100;

// Whether the file, as it is now, is one the settings cannot be read from.
// A fresh QSettings on the same path would not tell: Qt keeps a parsed file
// and reports no error for it while it looks unchanged. So its text is
// parsed here, as the settings objects parse it.
bool isDamaged(const QString &fileName)
{
    // No file the program wrote is this large.
    struct stat info;
    if (::stat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_size > vxMaxDocumentFileSize)
        return true;
    QByteArray bytes;
    if (!readBoundedFile(fileName, vxMaxDocumentFileSize, bytes))
        return false;
    QSettings::SettingsMap map;
    return vxIniFormat::read(bytes, map) == vxIniFormat::Read::Damaged;
}

// A settings object reads nothing of a file it cannot parse, stays in error,
// and its next save would put its own changes alone in the file's place.
// The damaged file is set aside and the defaults take over.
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
        QString why;
        if (!S_ISLNK(info.st_mode) || !readBoundedFile(fileName, vxMaxDocumentFileSize, shown)) {
            vxOwnFile::removeUnlessRegular(fileName);
        } else if (!savingStopped && !saveCopy(fileName, shown, why, true)) {
            // The copy does not fit (a full disk, a file size limit): the
            // link stays, and with it the settings it shows, which the
            // process goes on with, unsaved. Once saving stopped nothing
            // more is written there.
            QSettings::SettingsMap held;
            vxIniFormat::read(shown, held);
            stopSaving(fileName, notWrittenWhy(fileName, why), &held);
        }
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

// A new folder "settings-XXXXXX" of the process's own in the open folder
// placeFd (placeName: its name), and the path Qt is given for it. That path
// goes through the descriptor (/proc/self/fd/N/settings-XXXXXX), never
// through placeName: what Qt makes and saves there later, up to the last
// save as the process ends, lands in the folder that was opened, also once
// its name leads elsewhere (a link put in its place). fd: the new folder,
// open.
struct PrivateFolder
{
    int fd = -1;
    QByteArray name;
    QString path;
};

bool makePrivateFolder(int placeFd, const QString &placeName, PrivateFolder &folder)
{
    for (int attempt = 0; placeFd >= 0 && attempt < 100; ++attempt) {
        const QByteArray name = "settings-" + vxOwnFile::randomLetters();
        if (::mkdirat(placeFd, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        folder.fd = ::openat(placeFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder.fd < 0)
            return false;
        folder.name = name;
        const QString through
            = QStringLiteral("/proc/self/fd/%1/%2").arg(QString::number(placeFd), QFile::decodeName(name));
        struct stat made;
        struct stat seen;
        // Without /proc (a chroot, say) the name is all there is.
        const bool reached = ::fstat(folder.fd, &made) == 0
            && ::stat(QFile::encodeName(through).constData(), &seen) == 0 && made.st_dev == seen.st_dev
            && made.st_ino == seen.st_ino;
        folder.path = reached ? through : QDir(placeName).filePath(QFile::decodeName(name));
        return true;
    }
    return false;
}

// Later settings objects read and save a private copy of the settings files
// (the program's and the maker's, which it falls back on): the process keeps
// what it read and what it changes from now on, and never meets the lock.
// held: what the process holds for the program's file, changes that could
// not be saved included; without it the file is copied. False when held
// could not be written there (a full disk, a file size limit): the objects
// then stay on the file, the changes kept in memory (keepInMemory). Called
// with stopMutex held.
bool workOnCopy(const QString &fileName, const QSettings::SettingsMap *held)
{
    // The copy holds the mail password: it goes into the process's own
    // folder, the user's alone, never into the shared temporary folder
    // where another user could name or swap what it is made in.
    const QString place = copyPlace ? copyPlace() : QString();
    // Open for the rest of the process: Qt reaches the copy through it. The
    // copy goes with the place, removed through the folder opened there.
    const int placeFd = place.isEmpty() ? -1
                                        : ::open(QFile::encodeName(QDir::cleanPath(place)).constData(),
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    PrivateFolder folder;
    const bool made = makePrivateFolder(placeFd, place, folder);
    if (!made && folder.fd >= 0)
        ::close(folder.fd);
    if (!made && placeFd >= 0)
        ::close(placeFd);
    if (!made && held)
        return false;
    // Without a folder of its own nothing can be made below a device: the
    // settings then read as their defaults and are never saved.
    const QString path = made ? folder.path : QStringLiteral("/dev/null/settings");
    const QDir config(QFileInfo(QFileInfo(QFileInfo(fileName).path()).path()).path());
    const QString program = organization() + QLatin1Char('/') + application() + QStringLiteral(".ini");
    for (const QString &name : { program, organization() + QStringLiteral(".ini") }) {
        QByteArray bytes;
        const bool have = name == program && held
            ? (bytes = vxIniFormat::write(*held), true)
            : readBoundedFile(config.filePath(name), vxMaxDocumentFileSize, bytes);
        const QString copy = path + QLatin1Char('/') + name;
        QString why;
        if (!made || !have || (QDir().mkpath(QFileInfo(copy).path()) && saveCopy(copy, bytes, why, false)))
            continue;
        qWarning("A private copy of the settings file %s could not be written in %s (%s)",
            qUtf8Printable(config.filePath(name)), qUtf8Printable(place), qUtf8Printable(why));
        if (name == program && held) {
            // Nothing of the copy stays: the folder goes, with what was made in it.
            vxOwnFile::removeOpenFolder(placeFd, folder.name, folder.fd);
            ::close(folder.fd);
            ::close(placeFd);
            return false;
        }
    }
    if (made)
        ::close(folder.fd);
    copyFolder = path;
    copyFolderName = made ? QDir(place).filePath(QFile::decodeName(folder.name)) : path;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, copyFolder);
    return true;
}

// Without a copy to work on, the settings objects stay on the file, which is
// no longer written: what they hold, the changes that could not be saved
// included, lives in what Qt shares between the objects on a file, for as
// long as one of them lives. One lives for the rest of the process: an object
// of its own, not one on the heap behind a pointer nothing reads, which the
// compiler may drop, and a leak checker then reports it lost.
void keepInMemory(const QString &fileName)
{
    static const QSettings keeper(fileName, settingsFormat());
    Q_UNUSED(keeper);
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

QString notWrittenWhy(const QString &fileName, const QString &why)
{
    return QStringLiteral("The settings file %1 could not be saved (%2); it was left as it was.")
        .arg(QDir::toNativeSeparators(fileName), why);
}

// text: the sentence that says why. held: as for workOnCopy.
void stopSaving(const QString &fileName, const QString &text, const QSettings::SettingsMap *held)
{
    std::function<void(const QString &)> handler;
    bool copied = true;
    {
        std::lock_guard<std::mutex> locker(stopMutex);
        if (savingStopped)
            return;
        // From here on the writer refuses the file.
        savingStopped = true;
        copied = workOnCopy(fileName, held);
        stopReason = text;
        handler = stopHandler;
    }
    if (!copied)
        keepInMemory(fileName);
    qWarning().noquote() << text << "Settings changed from now on last only until the program ends.";
    if (handler)
        handler(text);
}

// Past the process's file size limit the system would end the process
// (SIGXFSZ) on the write after the one it cut short: a text that cannot fit
// is refused before, as the system refuses it where that signal is ignored.
bool fitsSizeLimit(qint64 size)
{
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || rlim_t(size) <= limit.rlim_cur;
}

// Writes the whole text into the new file Qt is saving, and has the system
// put it on the disk; false, with the system's reason, when any of it did not
// go. Straight to the file, not through the device's buffer: what a failed
// flush left there, Qt would try again as it closes the file.
bool writeWhole(QIODevice &device, const QByteArray &text, QString &why)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (!file || file->handle() < 0) {
        const bool written = device.write(text) == text.size();
        why = device.errorString();
        return written;
    }
    if (!file->flush()) {
        why = file->errorString();
        return false;
    }
    if (!fitsSizeLimit(text.size())) {
        why = qt_error_string(EFBIG);
        return false;
    }
    const int fd = file->handle();
    qsizetype done = 0;
    while (done < text.size()) {
        // A write the disk took in part is followed by one for the rest,
        // which says why it gets no further.
        const ssize_t written = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            why = qt_error_string(written < 0 ? errno : EIO);
            return false;
        }
        done += written;
    }
    if (::fsync(fd) != 0) {
        why = qt_error_string(errno);
        return false;
    }
    return true;
}

// The format every settings object is built on (see vxIniFormat). Qt calls
// these in its one save, however it is reached (sync(), the save it posts
// after a change, an object's end, the first read of another object on the
// file), and commits the new file only when the writer says all of it went.

// Qt hands the file opened, and would read it whole.
bool readSettingsText(QIODevice &device, QSettings::SettingsMap &map)
{
    QByteArray text;
    char buffer[65536];
    qint64 read;
    while ((read = device.read(buffer, sizeof buffer)) > 0) {
        text.append(buffer, read);
        // Set aside as damaged by the object that reads it.
        if (text.size() > vxMaxDocumentFileSize)
            return false;
    }
    return read == 0 && vxIniFormat::read(text, map) != vxIniFormat::Read::Damaged;
}

bool writeSettingsText(QIODevice &device, const QSettings::SettingsMap &map)
{
    const auto *file = qobject_cast<const QSaveFile *>(&device);
    const QString target = file ? file->fileName() : QString();
    // A program that only reads writes nothing but copies of its own; a
    // private copy is the process's alone.
    const bool settingsFile = !readOnly && !onCopy(target);
    // Once saving stopped, nothing more reaches the file: the process goes
    // on with its copy.
    if (settingsFile && savingStopped)
        return false;
    QString why;
    if (writeWhole(device, vxIniFormat::write(map), why))
        return true;
    if (settingsFile) {
        std::lock_guard<std::mutex> locker(stopMutex);
        failure = Failure { target, why, map };
    }
    return false;
}

QSettings::Format settingsFormat()
{
    static const QSettings::Format format = [] {
        // The same extension as Qt's INI format, so the same file names;
        // keys as case-sensitive as that format has them here.
        const QSettings::Format registered = QSettings::registerFormat(
            QStringLiteral("ini"), readSettingsText, writeSettingsText, Qt::CaseSensitive);
        return registered == QSettings::InvalidFormat ? QSettings::IniFormat : registered;
    }();
    return format;
}

// What the process holds for fileName: an object on that file alone shares
// it with every object on the file. Being made, it tries to save what is
// pending again.
QSettings::SettingsMap heldFor(const QString &fileName)
{
    const QSettings settings(fileName, settingsFormat());
    QSettings::SettingsMap held;
    for (const QString &key : settings.allKeys())
        held.insert(key, settings.value(key));
    return held;
}

// Why Qt could not have written fileName or its lock, found by writing a
// file without a name beside it as the lock is written. Empty when nothing
// stops a write there now.
QString whyNotWritten(const QString &fileName)
{
    const int existing
        = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (existing >= 0)
        ::close(existing);
    else if (errno != ENOENT)
        return qt_error_string(errno);
    const int fd = ::open(
        QFile::encodeName(QFileInfo(fileName).path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? QString() : qt_error_string(errno);
    static const char probe[64] = {};
    const bool fits = fitsSizeLimit(sizeof probe);
    const ssize_t written = fits ? ::write(fd, probe, sizeof probe) : -1;
    const int error = fits ? errno : EFBIG;
    ::close(fd);
    if (written == qint64(sizeof probe))
        return QString();
    return qt_error_string(written < 0 ? error : ENOSPC);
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

// Fills the new folder's settings file from the files Qt would read, each
// parsed as the settings objects parse it, the first file that holds a key
// giving its value.
void fill(const QString &folder, const QString &userFolder)
{
    QSettings::SettingsMap merged;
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
        // What can be read, of a damaged file too, as Qt reads it.
        QSettings::SettingsMap read;
        vxIniFormat::read(bytes, read);
        for (auto entry = read.cbegin(); entry != read.cend(); ++entry) {
            if (!merged.contains(entry.key()))
                merged.insert(entry.key(), entry.value());
        }
    }
    const QString file = folder + QLatin1Char('/') + organization() + QLatin1Char('/') + application()
        + QStringLiteral(".ini");
    QString why;
    if (!QDir().mkpath(QFileInfo(file).path()))
        why = QStringLiteral("its folder could not be made");
    else if (saveCopy(file, vxIniFormat::write(merged), why, false))
        return;
    sayNotRead(
        QStringLiteral("The settings were not read: their copy could not be written (%1); the defaults "
                       "are used.")
            .arg(why));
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
    if (!where.isEmpty())
        pending.placeFd = ::open(QFile::encodeName(where).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    PrivateFolder made;
    QString folder;
    if (makePrivateFolder(pending.placeFd, where, made)) {
        pending.fd = made.fd;
        pending.name = made.name;
        folder = made.path;
    } else if (made.fd >= 0) {
        ::close(made.fd);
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
    : QSettings(settingsFormat(), QSettings::UserScope, checkedOrganization(), application(), parent)
{
    if (readOnly) {
        readOnlyCopy::finish();
        return;
    }
    // Damaged while the program ran: this object cannot write, later ones can.
    if (status() == QSettings::FormatError)
        moveDamagedFile(fileName());
    // Its first read saved what other objects on the file hold.
    afterSave();
}

vxSettings::~vxSettings()
{
    if (readOnly)
        return;
    // Saved here rather than by QSettings as it ends, so that a save that
    // fails is seen.
    beforeSave();
    QSettings::sync();
    afterSave();
}

void vxSettings::sync()
{
    // Nothing to save, and nothing to read again: the copy read is gone.
    if (readOnly)
        return;
    beforeSave();
    QSettings::sync();
    afterSave();
}

// Settings objects keep what Qt parsed of the file while its size and time
// (to the millisecond) look unchanged: a file written beside Qt is given a
// time later than that of the file it replaced, so that none takes it for
// the old one, whatever the clock's steps.
static void markNewer(const QByteArray &path, const struct stat &replaced)
{
    struct stat written;
    if (::lstat(path.constData(), &written) != 0)
        return;
    const auto ms = [](const struct timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    if (ms(written.st_mtim) > ms(replaced.st_mtim))
        return;
    const qint64 later = ms(replaced.st_mtim) + 1;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(later / 1000);
    times[1].tv_nsec = long(later % 1000) * 1000000;
    ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
}

bool vxSettings::update(const std::function<void(QSettings::SettingsMap &)> &change)
{
    if (readOnly)
        return false;
    if (!savingStopped) {
        const QString file = settingsFileName();
        keepSettingsFilesRegular(file);
        const QByteArray path = QFile::encodeName(file);
        // A folder in the lock's place is for the settings object below to
        // find and say.
        QLockFile lock(file + QStringLiteral(".lock"));
        struct stat before;
        QByteArray bytes;
        QSettings::SettingsMap onDisk;
        if (!savingStopped && ::lstat(path.constData(), &before) == 0 && S_ISREG(before.st_mode)
            && !isFolder(file + QStringLiteral(".lock")) && lock.tryLock(LockWaitMs)
            && readBoundedFileAt(AT_FDCWD, file, vxMaxDocumentFileSize, bytes)
            && vxIniFormat::read(bytes, onDisk) != vxIniFormat::Read::Damaged) {
            QSettings::SettingsMap changed = onDisk;
            change(changed);
            const QByteArray text = vxIniFormat::write(changed);
            if (text == vxIniFormat::write(onDisk))
                return true;
            QString why;
            if (::lstat(path.constData(), &before) == 0 && saveCopy(file, text, why, true)) {
                markNewer(path, before);
                return true;
            }
        }
    }
    // As any change: a save that fails is seen, and said, as every save's.
    vxSettings settings;
    settings.setFallbacksEnabled(false);
    QSettings::SettingsMap held;
    for (const QString &key : settings.allKeys())
        held.insert(key, settings.value(key));
    QSettings::SettingsMap changed = held;
    change(changed);
    for (auto entry = held.cbegin(); entry != held.cend(); ++entry) {
        if (!changed.contains(entry.key()))
            settings.remove(entry.key());
    }
    for (auto entry = changed.cbegin(); entry != changed.cend(); ++entry) {
        const auto old = held.constFind(entry.key());
        if (old == held.cend()
            || vxIniFormat::write({ { entry.key(), *old } })
                != vxIniFormat::write({ { entry.key(), entry.value() } }))
            settings.setValue(entry.key(), entry.value());
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QSettings::Status vxSettings::status() const
{
    return onCopy(fileName()) ? AccessError : QSettings::status();
}

bool vxSettings::event(QEvent *event)
{
    // The save QSettings posts to itself after a change.
    if (event->type() != QEvent::UpdateRequest)
        return QSettings::event(event);
    beforeSave();
    const bool handled = QSettings::event(event);
    afterSave();
    return handled;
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

void vxSettings::afterSave()
{
    if (readOnly || savingStopped || QSettings::status() != AccessError)
        return;
    const QString file = fileName();
    if (onCopy(file))
        return;
    const auto takeFailure = [&file] {
        std::lock_guard<std::mutex> locker(stopMutex);
        return failure.file == file ? std::exchange(failure, Failure()) : Failure();
    };
    Failure found = takeFailure();
    if (found.file.isEmpty()) {
        // Qt gave up before it wrote: the file, its folder or its lock could
        // not be made. A fallback file that could not be read leaves the
        // same status; only changes the process holds and the file lacks
        // make a save that failed.
        QString why;
        if (!lockCanBeTaken(file + QStringLiteral(".lock"), why)) {
            stopSaving(file, lockWhy(file, why));
            return;
        }
        const QSettings::SettingsMap held = heldFor(file);
        found = takeFailure();
        if (found.file.isEmpty()) {
            QByteArray bytes;
            QSettings::SettingsMap onDisk;
            if (readBoundedFile(file, vxMaxDocumentFileSize, bytes))
                vxIniFormat::read(bytes, onDisk);
            if (vxIniFormat::write(held) == vxIniFormat::write(onDisk))
                return;
            found.held = held;
            found.why = whyNotWritten(file);
            if (found.why.isEmpty())
                found.why = QStringLiteral("it could not be written");
        }
    }
    stopSaving(file, notWrittenWhy(file, found.why), &found.held);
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
    return savingStopped ? copyFolderName : QString();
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
