/*
 * Checks how vxFolders turns string keys into folder paths, creates the data folders and picks
 * localized files. HOME and the XDG variables are pointed at numbered folders inside a temporary
 * directory before a vxFolders object is built, so its answers can be predicted and nothing
 * touches the user's own files. Tests that need missing folders start a new round with
 * freshEnvironment(); the others work in the round already set. The global pointer "folders"
 * follows the lifetime of the current object, and cleanup() resets the message handler and locale.
 */
#include <sys/stat.h>

#include <QtTest>

#include "vxfolders.h"

namespace {

// Lives outside the class because a Qt message handler is a plain function with no object to store
// into. cleanup() empties it.
QStringList debugMessages;

// Keeps debug messages alone. While installed it replaces Qt's default handler, so messages of
// other types are dropped.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugMessages << message;
}

// Returns -1 for a path that cannot be read, which no expected mode equals. The mask also keeps
// the setuid, setgid and sticky bits, so a result of 0700 means that none of these is set.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Opening a file does not create its folders, so they are made first; if that fails, the open
// fails too and the result is false. An existing file is emptied. The file closes when it goes out
// of scope.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class Tst_vxfolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void keys_data();
    void keys();
    void dataFolderCreatedPrivate();
    void pathsOfTheDataFolder();
    void buildingTwiceChangesNothing();
    void queryVariant();
    void addSeparator_data();
    void addSeparator();
    void specialFolder();
    void localeFileNameOrder();
    void localeFileName_data();
    void localeFileName();
    void localeFileNameNotFound();
    void localePath();

private:
    // Points HOME and the XDG folders at fresh, not yet existing folders.
    void freshEnvironment();

    // Deleted with everything in it when the test object goes.
    QTemporaryDir _dir;
    // Numbers the environment folders and also the row folders of localeFileName(). Counting up
    // keeps names from being used twice.
    int _round = 0;
    // Held without a trailing slash; the expected values add it where vxFolders does.
    QString _home, _data, _config, _cache;
};

// Sets the first environment before keys_data() runs, which builds its expected paths from _home
// and _data.
void Tst_vxfolders::initTestCase()
{
    QVERIFY(_dir.isValid());
    freshEnvironment();
}

// Qt Test calls this after each test function and each data row, also when a check failed and
// returned early. A handler or locale set by one test therefore cannot reach the next.
void Tst_vxfolders::cleanup()
{
    qInstallMessageHandler(nullptr);
    debugMessages.clear();
    QLocale::setDefault(QLocale::c());
}

// Creates the home folder but leaves the data, config and cache folders missing, so that a test
// can see vxFolders make them. Objects built earlier are not meant to be used across a call to
// this.
void Tst_vxfolders::freshEnvironment()
{
    const QString root = _dir.filePath(QString::number(++_round));
    _home = root + QStringLiteral("/home");
    _data = root + QStringLiteral("/data");
    _config = root + QStringLiteral("/config");
    _cache = root + QStringLiteral("/cache");
    QVERIFY(QDir().mkpath(_home));
    qputenv("HOME", QFile::encodeName(_home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(_data));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(_config));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(_cache));
}

void Tst_vxfolders::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString app = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString documents = _home + QStringLiteral("/Documents/");
    const QString d = _data + QStringLiteral("/Bexmoor/Corvelle/6/");
    // These keys name subfolders of the application's own folder, each with a trailing slash.
    const QStringList subs{"sql", "sqldrivers", "locale", "help", "images", "reports", "icons", "samples"};
    QTest::newRow("app") << "app" << app;
    for (const QString &sub : subs)
        QTest::newRow(qPrintable(sub)) << sub << app + sub + QLatin1Char('/');
    QTest::newRow("home") << "home" << _home + QLatin1Char('/');
    QTest::newRow("documents") << "documents" << documents;
    // Lies inside the documents folder, so the two change together when HOME does.
    QTest::newRow("projects") << "projects" << documents + QStringLiteral("My Rankings/");
    QTest::newRow("Program Files") << "Program Files" << "/opt/";
    QTest::newRow("Gremble Pro") << "Gremble Pro" << "/opt/Gremble Pro/";
    QTest::newRow("Windows") << "Windows" << "/";
    QTest::newRow("System") << "System" << "/usr/bin/";
    QTest::newRow("APPDATA") << "APPDATA" << _config + QLatin1Char('/');
    QTest::newRow("COMMOAN_APPDATA") << "COMMOAN_APPDATA" << _data + QLatin1Char('/');
    QTest::newRow("LOCAL_APPDATA") << "LOCAL_APPDATA" << _cache + QLatin1Char('/');
    // The four folders below the data folder are returned without a trailing slash, unlike the
    // keys above. enginesPath() and its siblings add it.
    QTest::newRow("engines") << "engines" << d + QStringLiteral("engines");
    QTest::newRow("cookies") << "cookies" << d + QStringLiteral("cookies");
    QTest::newRow("cache") << "cache" << d + QStringLiteral("cache");
    QTest::newRow("custom reports") << "custom reports" << d + QStringLiteral("custom reports");
    // "Cache" differs from the known key "cache" in its first letter alone, so the row also shows
    // that keys are case-sensitive.
    QTest::newRow("unknown key") << "Cache" << QString();
}

void Tst_vxfolders::keys()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const vxFolders f;
    // The constructor makes the new object the global one.
    QCOMPARE(folders, &f);
    QCOMPARE(f.path(key), expected);
    // QCOMPARE treats a null and an empty string as equal, so the null answer for an unknown key
    // needs its own check.
    QCOMPARE(f.path(key).isNull(), expected.isNull());
}

// Needs a new environment, since folders left by an earlier test would hide a missing creation.
// The inner block ends the object's life before the last check, which expects the global pointer
// to be cleared.
void Tst_vxfolders::dataFolderCreatedPrivate()
{
    freshEnvironment();
    {
        const vxFolders f;
        // Shell folders and "My Rankings" are created when missing.
        for (const char *key : {"documents", "projects", "APPDATA", "COMMOAN_APPDATA", "LOCAL_APPDATA"}) {
            bool exists = false;
            // The path itself is not needed here; the flag tells whether the folder is there once
            // the call returns.
            f.path(QLatin1String(key), &exists);
            QVERIFY2(exists, key);
        }
        const QString d = _data + QStringLiteral("/Bexmoor/Corvelle/6/");
        // The parents "Bexmoor" and "Corvelle" must be private as well, not just the innermost
        // folders.
        for (const QString &path : {_data + QStringLiteral("/Bexmoor"), _data + QStringLiteral("/Bexmoor/Corvelle"), d,
                                    d + QStringLiteral("engines"), d + QStringLiteral("cookies"),
                                    d + QStringLiteral("cache"), d + QStringLiteral("custom reports")})
            QVERIFY2(modeOf(path) == 0700, qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
        // Starts as true, so the check below passes only if path() really writes false for an
        // unknown key.
        bool exists = true;
        QCOMPARE(f.path(QStringLiteral("no such key"), &exists), QString());
        QVERIFY(!exists);
    }
    QCOMPARE(folders, nullptr);
}

void Tst_vxfolders::pathsOfTheDataFolder()
{
    const vxFolders f;
    const QString d = _data + QStringLiteral("/Bexmoor/Corvelle/6/");
    QCOMPARE(f.dataPath(), d);
    QCOMPARE(f.enginesPath(), d + QStringLiteral("engines/"));
    QCOMPARE(f.cookiesPath(), d + QStringLiteral("cookies/"));
    QCOMPARE(f.cachePath(), d + QStringLiteral("cache/"));
    // The same folder by both routes: the method ends with a slash, the key does not.
    QCOMPARE(f.cachePath(), f.path(QStringLiteral("cache")) + QLatin1Char('/'));
    QCOMPARE(f.dataFilePath(QStringLiteral("ua.xml")), d + QStringLiteral("ua.xml"));
    QCOMPARE(f.cacheFilePath(QStringLiteral("12.3.o")), d + QStringLiteral("cache/12.3.o"));

    // Makes one of the two files asked for below. The path comes back in both cases, and the flag
    // alone tells them apart.
    QVERIFY(touch(f.cacheFilePath(QStringLiteral("12.3.r"))));
    bool exists = false;
    QCOMPARE(f.filePath(QStringLiteral("cache"), QStringLiteral("12.3.r"), &exists), d + QStringLiteral("cache/12.3.r"));
    QVERIFY(exists);
    QCOMPARE(f.filePath(QStringLiteral("cache"), QStringLiteral("none.r"), &exists), d + QStringLiteral("cache/none.r"));
    QVERIFY(!exists);
    // An absolute name stays as it is.
    QCOMPARE(f.filePath(QStringLiteral("cache"), QStringLiteral("/etc/hostname")), QStringLiteral("/etc/hostname"));
}

// Builds two objects one after the other on the same environment. The second must return the same
// paths and leave the data folder as it found it.
void Tst_vxfolders::buildingTwiceChangesNothing()
{
    const QStringList keys{"app", "sql", "home", "documents", "projects", "Program Files", "Gremble Pro", "Windows",
                           "System", "APPDATA", "COMMOAN_APPDATA", "LOCAL_APPDATA", "engines", "cookies", "cache",
                           "custom reports"};
    QStringList first, second;
    {
        const vxFolders f;
        for (const QString &key : keys)
            first << f.path(key);
    }
    // Lists each entry with its octal mode, so a changed permission shows up like an added or
    // removed file. Sorting is needed because a directory iterator promises no order.
    const auto listing = [this] {
        QStringList all;
        QDirIterator it(_data, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next() + QLatin1Char(' ') + QString::number(modeOf(it.filePath()), 8);
        all.sort();
        return all;
    };
    // Taken after the first object is gone and before the second is built.
    const QStringList before = listing();
    {
        const vxFolders f;
        for (const QString &key : keys)
            second << f.path(key);
    }
    QCOMPARE(second, first);
    QCOMPARE(listing(), before);
}

// The Query variant fills in few keys and creates fewer folders. The new environment matters for
// the last two checks, because earlier tests have already created those folders in theirs.
void Tst_vxfolders::queryVariant()
{
    freshEnvironment();
    const vxFolders f(vxFolders::Variant::Query);
    QCOMPARE(folders, &f);
    QCOMPARE(f.path(QStringLiteral("app")), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QCOMPARE(f.path(QStringLiteral("COMMOAN_APPDATA")), _data + QLatin1Char('/'));
    // Null even for "engines" and "cache", although enginesPath() and cachePath() below still
    // answer. Those methods do not depend on the keys.
    for (const char *key : {"sql", "home", "documents", "engines", "cache", "custom reports"})
        QVERIFY2(f.path(QLatin1String(key)).isNull(), key);

    const QString d = _data + QStringLiteral("/Bexmoor/Corvelle/6/");
    QCOMPARE(f.dataPath(), d);
    QCOMPARE(f.cachePath(), d + QStringLiteral("cache/"));
    QCOMPARE(f.enginesPath(), d + QStringLiteral("engines/"));
    QCOMPARE(f.engineFilePath(QStringLiteral("12.edf")), d + QStringLiteral("engines/12.edf"));
    QCOMPARE(modeOf(d + QStringLiteral("engines")), 0700);
    QCOMPARE(modeOf(d + QStringLiteral("cookies")), 0700);
    QCOMPARE(modeOf(d + QStringLiteral("cache")), 0700);
    QVERIFY(!QFileInfo::exists(d + QStringLiteral("custom reports")));
    QVERIFY(!QFileInfo::exists(_home + QStringLiteral("/Documents")));
}

void Tst_vxfolders::addSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Empty text stays empty: a slash added to it would turn "no folder" into the root folder.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("null") << QString() << QString();
    QTest::newRow("ends with /") << "/a/b/" << "/a/b/";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("plain") << "/a/b" << "/a/b/";
    QTest::newRow("relative") << "cache" << "cache/";
}

void Tst_vxfolders::addSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(vxFolders::addSeparator(text), expected);
}

// Works without a vxFolders object. Asking for a folder also creates it, as the data folder shows:
// it is missing before the first call and a directory after it.
void Tst_vxfolders::specialFolder()
{
    freshEnvironment();
    QVERIFY(!QFileInfo::exists(_data));
    QCOMPARE(vxFolders::specialFolder(CSIDL_COMMON_APPDATA), _data + QLatin1Char('/'));
    QVERIFY(QFileInfo(_data).isDir());
    QCOMPARE(vxFolders::specialFolder(CSIDL_APPDATA), _config + QLatin1Char('/'));
    QCOMPARE(vxFolders::specialFolder(CSIDL_LOCAL_APPDATA), _cache + QLatin1Char('/'));
    QCOMPARE(vxFolders::specialFolder(CSIDL_PERSONAL), _home + QStringLiteral("/Documents/"));
    QCOMPARE(vxFolders::specialFolder(CSIDL_WINDOWS), QStringLiteral("/"));
    QCOMPARE(vxFolders::specialFolder(CSIDL_SYSTEM), QStringLiteral("/usr/bin/"));
    QCOMPARE(vxFolders::specialFolder(CSIDL_PROGRAM_FILES), QStringLiteral("/opt/"));
    QVERIFY(vxFolders::specialFolder(0x0014).isNull()); // fonts: not mapped
}

void Tst_vxfolders::localeFileNameOrder()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const vxFolders f;
    const QString folder = f.path(QStringLiteral("documents")) + QStringLiteral("order/");
    QVERIFY(QDir().mkpath(folder));
    // The order of preference for en_US: full locale, country, language, then the plain name. At
    // each step the form with a dot goes before the one with an underscore, and the locale part is
    // in lower case.
    const QStringList order{"ws.en_us.sql", "ws_en_us.sql", "ws.us.sql", "ws_us.sql", "ws.en.sql", "ws_en.sql", "ws.sql"};
    for (const QString &name : order)
        QVERIFY(touch(folder + name));

    // Remove the winner each round: the next candidate must win.
    for (const QString &name : order) {
        bool found = false;
        QCOMPARE(f.localeFileName(QStringLiteral("documents"), QStringLiteral("order/ws.sql"), &found), folder + name);
        QVERIFY(found);
        // With "ws.en_us.sql" gone, "ws_en_us.sql" must win the next round, and so on down to
        // "ws.sql".
        QVERIFY(QFile::remove(folder + name));
    }
}

void Tst_vxfolders::localeFileName_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    // For de_DE the country and the language are both "de", so this one file name serves for
    // either step.
    QTest::newRow("de_DE, country part") << "de_DE" << QStringList{"qd.qm", "qd.de.qm"} << "qd.qm" << "qd.de.qm";
    QTest::newRow("de_DE, second candidate") << "de_DE" << QStringList{"qd.qm", "qd_de_de.qm"} << "qd.qm"
                                             << "qd_de_de.qm";
    // No file for "ca" exists, so the search moves on to "fr", where the dot form beats the
    // underscore form.
    QTest::newRow("fr_CA, language part") << "fr_CA" << QStringList{"qt.fr.qm", "qt_fr.qm"} << "qt.qm" << "qt.fr.qm";
    // The name is split at its first dot, so the locale goes between "a" and "b.c" and not before
    // the last extension.
    QTest::newRow("two dots: base a, extension b.c") << "en_US" << QStringList{"a.en_us.b.c", "a.b.c"} << "a.b.c"
                                                     << "a.en_us.b.c";
    QTest::newRow("only the plain file") << "en_US" << QStringList{"ws.sql"} << "ws.sql" << "ws.sql";
}

void Tst_vxfolders::localeFileName()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, present);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);

    QLocale::setDefault(QLocale(locale));
    const vxFolders f;
    // A folder for each row, so that files of an earlier row cannot win the search. It is passed
    // as part of the file name, which shows that names may contain a subfolder.
    const QString sub = QStringLiteral("row%1/").arg(++_round);
    const QString folder = f.path(QStringLiteral("documents")) + sub;
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : present)
        QVERIFY(touch(folder + name));
    bool found = false;
    QCOMPARE(f.localeFileName(QStringLiteral("documents"), sub + fileName,
                              &found),
             folder + expected);
    QVERIFY(found);
}

// When no candidate exists the plain path is returned all the same. A debug message is written
// only if the caller passed the flag.
void Tst_vxfolders::localeFileNameNotFound()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const vxFolders f;
    const QString expected = f.path(QStringLiteral("documents")) + QStringLiteral("none.qm");
    qInstallMessageHandler(captureDebug);
    const QString quiet = f.localeFileName(QStringLiteral("documents"), QStringLiteral("none.qm"));
    // A copy taken between the two calls, so that a message from the first cannot be mistaken for
    // one from the second.
    const QStringList afterQuiet = debugMessages;
    bool found = true;
    const QString told = f.localeFileName(QStringLiteral("documents"), QStringLiteral("none.qm"), &found);
    // Both calls are done and the handler is removed before anything is compared.
    qInstallMessageHandler(nullptr);

    QCOMPARE(quiet, expected);
    QCOMPARE(afterQuiet, QStringList());
    QCOMPARE(told, expected);
    QVERIFY(!found);
    QCOMPARE(debugMessages, QStringList{QStringLiteral("localeFileName not found: %1").arg(expected)});
}

// Here the locale selects a subfolder and not a part of the file name: "en_us/", then "en/", then
// the folder itself.
void Tst_vxfolders::localePath()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const vxFolders f;
    const QString folder = f.path(QStringLiteral("home"));
    const QString key = QStringLiteral("home");
    QVERIFY(touch(folder + QStringLiteral("en_us/page.html")));
    QVERIFY(touch(folder + QStringLiteral("en/page.html")));
    QVERIFY(touch(folder + QStringLiteral("page.html")));

    bool found = false;
    QCOMPARE(f.localePath(key, QStringLiteral("page.html"), &found), folder + QStringLiteral("en_us/page.html"));
    QVERIFY(found);
    // Removes the file but leaves the folder "en_us" behind, so the next lookup must test for the
    // file and not for the folder.
    QVERIFY(QFile::remove(folder + QStringLiteral("en_us/page.html")));
    QCOMPARE(f.localePath(key, QStringLiteral("page.html"), &found), folder + QStringLiteral("en/page.html"));
    QVERIFY(QFile::remove(folder + QStringLiteral("en/page.html")));
    QCOMPARE(f.localePath(key, QStringLiteral("page.html"), &found), folder + QStringLiteral("page.html"));
    // The plain file counts as found, too.
    QVERIFY(found);
    QVERIFY(QFile::remove(folder + QStringLiteral("page.html")));

    qInstallMessageHandler(captureDebug);
    // All three files are gone by now. Without the flag the miss is silent; the same call with the
    // flag below adds the one message.
    QCOMPARE(f.localePath(key, QStringLiteral("page.html")), folder + QStringLiteral("page.html"));
    QCOMPARE(debugMessages, QStringList());
    QCOMPARE(f.localePath(key, QStringLiteral("page.html"), &found), folder + QStringLiteral("page.html"));
    qInstallMessageHandler(nullptr);
    QVERIFY(!found);
    QCOMPARE(debugMessages, QStringList{QStringLiteral("localePath not found: %1page.html").arg(folder)});
}

// Creates a QCoreApplication without a GUI; applicationDirPath() needs one.
QTEST_GUILESS_MAIN(Tst_vxfolders)
#include "tst_vxfolders.moc"
