/*
 * Builds a table from folder keys to paths and creates the private data folder the programs work
 * in; later lookups start from that table. The constructor fills the base entries first, because
 * createDataFolder() and dataPath() read COMMOAN_APPDATA back out of it. Paths from
 * specialFolder() and addSeparator() end in a separator unless they are empty, which lets other
 * methods join names by plain concatenation. The locale lookups try the most specific name first
 * and return the plain path when nothing exists.
 */
#include "vxfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

// Points at the instance built last and owns nothing; null before the first one is built and again
// once the last one is gone.
vxFolders *folders = nullptr;

namespace {

const QString kSep = QStringLiteral("/");
// The execute bit is what lets the owner enter a folder; without it the files inside could not be
// opened.
constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Creates name inside parent unless it exists; a failure is left to whoever
// uses the folder.
void createPrivateFolder(const QString &parent, const QString &name)
{
    const QDir dir(parent);
    // mkdir makes one level only, so parent has to exist already. A folder that is already there
    // keeps its permissions, since kPrivate applies only on creation.
    if (!dir.exists(name))
        dir.mkdir(name, kPrivate);
}

// Some of these paths end in a separator and some do not; specialFolder() evens that out.
QString shellFolder(int csidl)
{
    switch (csidl) {
    case CSIDL_PERSONAL:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case CSIDL_APPDATA:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case CSIDL_LOCAL_APPDATA:
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    case CSIDL_COMMON_APPDATA:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case CSIDL_WINDOWS:
        return QStringLiteral("/");
    case CSIDL_SYSTEM:
        return QStringLiteral("/usr/bin/");
    case CSIDL_PROGRAM_FILES:
        return QStringLiteral("/opt/");
    default:
        return QString();
    }
}

// Lower case, because the lookups below build lower-case names and Linux file names are
// case-sensitive: en_US becomes en_us.
QString localeName()
{
    return QLocale().name().toLower();
}

} // namespace

vxFolders::vxFolders(Variant variant)
{
    folders = this;

    const QString app = addSeparator(QCoreApplication::applicationDirPath());
    _folders[QStringLiteral("app")] = app;

    // Leaves before the other shell folders are asked for: specialFolder() creates what it
    // returns, so a query must not make a documents folder as a side effect.
    if (variant == Variant::Query) {
        _folders[QStringLiteral("COMMOAN_APPDATA")] = addSeparator(specialFolder(CSIDL_COMMON_APPDATA));
        createDataFolder(false);
        return;
    }

    for (const char *sub : {"sql", "sqldrivers", "locale", "help", "images", "reports", "icons", "samples"})
        _folders[QString::fromLatin1(sub)] = addSeparator(app + QLatin1String(sub));
    _folders[QStringLiteral("home")] = addSeparator(QDir::homePath());

    const QString documents = addSeparator(specialFolder(CSIDL_PERSONAL));
    _folders[QStringLiteral("documents")] = documents;
    _folders[QStringLiteral("projects")] = addSeparator(documents + QStringLiteral("My Rankings"));
    const QString programFiles = addSeparator(specialFolder(CSIDL_PROGRAM_FILES));
    _folders[QStringLiteral("Program Files")] = programFiles;
    _folders[QStringLiteral("Gremble Pro")] = addSeparator(programFiles + QStringLiteral("Gremble Pro"));
    _folders[QStringLiteral("Windows")] = addSeparator(specialFolder(CSIDL_WINDOWS));
    _folders[QStringLiteral("System")] = addSeparator(specialFolder(CSIDL_SYSTEM));
    _folders[QStringLiteral("APPDATA")] = addSeparator(specialFolder(CSIDL_APPDATA));
    _folders[QStringLiteral("COMMOAN_APPDATA")] = addSeparator(specialFolder(CSIDL_COMMON_APPDATA));
    _folders[QStringLiteral("LOCAL_APPDATA")] = addSeparator(specialFolder(CSIDL_LOCAL_APPDATA));

    // An empty documents path would make QDir mean the working folder, so the projects folder is
    // made only under a real one.
    if (!documents.isEmpty() && !QDir(path(QStringLiteral("projects"))).exists())
        QDir(documents).mkdir(QStringLiteral("My Rankings"));

    createDataFolder(true);
    const QString data = dataPath();
    // Stored without a trailing separator, unlike what enginesPath(), cookiesPath() and
    // cachePath() return. Code that appends to path() of these keys must add one; filePath() does
    // so by itself.
    for (const char *name : {"engines", "cookies", "cache", "custom reports"})
        _folders[QString::fromLatin1(name)] = data + QLatin1String(name);
}

vxFolders::~vxFolders()
{
    // A newer instance may have taken over the pointer: if B was built after A, destroying A must
    // leave the pointer at B.
    if (folders == this)
        folders = nullptr;
}

void vxFolders::createDataFolder(bool customReports)
{
    QString parent = addSeparator(path(QStringLiteral("COMMOAN_APPDATA")));
    if (parent.isEmpty())
        return; // never inside whatever the working folder happens to be
    // Each level must exist before the next can be made in it, so parent moves down one step per
    // pass and ends at the folder dataPath() names. A step changed here has to be changed there
    // too.
    for (const char *step : {"Bexmoor", "Corvelle", "6"}) {
        createPrivateFolder(parent, QLatin1String(step));
        parent = addSeparator(parent + QLatin1String(step));
    }
    for (const char *name : {"engines", "cookies", "cache"})
        createPrivateFolder(parent, QLatin1String(name));
    if (customReports)
        createPrivateFolder(parent, QStringLiteral("custom reports"));
}

QString vxFolders::path(const QString &key) const
{
    const auto it = _folders.find(key);
    return it == _folders.end() ? QString() : it->second;
}

QString vxFolders::path(const QString &key, bool *exists) const
{
    const QString result = path(key);
    // QDir takes an empty path for the working folder, which exists, so an unknown key has to be
    // ruled out first.
    if (exists)
        *exists = !result.isEmpty() && QDir(result).exists();
    return result;
}

QString vxFolders::filePath(const QString &key, const QString &fileName, bool *exists) const
{
    // QDir::filePath() inserts a separator where needed and returns an absolute fileName
    // unchanged. With an unknown key the result is relative to the working folder.
    const QString result = QDir(path(key)).filePath(fileName);
    if (exists)
        *exists = QFile::exists(result);
    return result;
}

QString vxFolders::dataPath() const
{
    return path(QStringLiteral("COMMOAN_APPDATA")) + QStringLiteral("Bexmoor") + kSep
        + QStringLiteral("Corvelle") + kSep + QStringLiteral("6") + kSep;
}

QString vxFolders::enginesPath() const
{
    return dataPath() + QStringLiteral("engines") + kSep;
}

QString vxFolders::cookiesPath() const
{
    return dataPath() + QStringLiteral("cookies") + kSep;
}

QString vxFolders::cachePath() const
{
    return dataPath() + QStringLiteral("cache") + kSep;
}

QString vxFolders::dataFilePath(const QString &fileName) const
{
    return dataPath() + fileName;
}

QString vxFolders::cacheFilePath(const QString &fileName) const
{
    return cachePath() + fileName;
}

QString vxFolders::engineFilePath(const QString &fileName) const
{
    return enginesPath() + fileName;
}

QString vxFolders::localeFileName(const QString &key, const QString &fileName, bool *found) const
{
    const QDir dir(path(key));
    // The split is at the first dot, so the rest of a longer name stays together: ws.old.sql gives
    // base ws and ext old.sql, and the first candidate is ws.en_us.old.sql.
    const int dot = fileName.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1);
    const QString locale = localeName();
    const QString country = locale.right(2);
    const QString language = locale.left(2);

    // Ordered from most to least specific, because the first existing file wins. All three values
    // go into one arg() call, so a percent sequence in the file name is not taken for a
    // placeholder.
    const QString candidates[] = {
        QStringLiteral("%1.%2.%3").arg(base, locale, ext),
        QStringLiteral("%1_%2.%3").arg(base, locale, ext),
        QStringLiteral("%1.%2.%3").arg(base, country, ext),
        QStringLiteral("%1_%2.%3").arg(base, country, ext),
        QStringLiteral("%1.%2.%3").arg(base, language, ext),
        QStringLiteral("%1_%2.%3").arg(base, language, ext),
        fileName,
    };
    for (const QString &candidate : candidates) {
        const QString file = QFileInfo(dir, candidate).absoluteFilePath();
        if (QFile::exists(file)) {
            if (found)
                *found = true;
            return file;
        }
    }
    // The same path as the last candidate: the caller gets a usable name even though no such file
    // exists, and the miss is logged only when found was passed.
    const QString plain = QFileInfo(dir, fileName).absoluteFilePath();
    if (found) {
        *found = false;
        qDebug("localeFileName not found: %s", qUtf8Printable(plain));
    }
    return plain;
}

QString vxFolders::localePath(const QString &key, const QString &fileName, bool *found) const
{
    const QString folder = path(key);
    const QString locale = localeName();
    // The locale is joined directly to the folder, so the key's entry has to end in a separator:
    // /app/help/ gives /app/help/en_us, then /app/help/en, then the folder itself.
    for (const QString &candidate : {folder + locale, folder + locale.left(2), folder}) {
        const QString file = QFileInfo(QDir(candidate), fileName).absoluteFilePath();
        if (QFile::exists(file)) {
            if (found)
                *found = true;
            return file;
        }
    }
    const QString plain = QFileInfo(QDir(folder), fileName).absoluteFilePath();
    if (found) {
        qDebug("localePath not found: %s", qUtf8Printable(plain));
        *found = false;
    }
    return plain;
}

bool vxFolders::hasLocaleFolder(const QString &key) const
{
    // Tests the same two subfolders that localePath() searches, so the two must change together. A
    // plain file of that name does not count.
    const QString folder = path(key);
    const QString locale = localeName();
    return QFileInfo(folder + locale).isDir() || QFileInfo(folder + locale.left(2)).isDir();
}

// Empty text stays empty, so that a missing folder does not turn into the root folder.
QString vxFolders::addSeparator(const QString &text)
{
    if (text.isEmpty() || text.endsWith(QDir::separator()))
        return text;
    return QDir::toNativeSeparators(text + QDir::separator());
}

// Missing parents are created as well, and a folder that already exists counts as success. A null
// result stays empty through addSeparator(), which is how createDataFolder() notices it.
QString vxFolders::specialFolder(int csidl)
{
    const QString folder = shellFolder(csidl);
    if (folder.isEmpty())
        return QString();
    // As Windows does with CSIDL_FLAG_CREATE.
    if (!QDir().mkpath(folder))
        return QString();
    return QDir::toNativeSeparators(addSeparator(folder));
}
