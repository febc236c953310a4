/*
 * Checks how a browser profile is chosen and turned into request headers, along with the random
 * numbers behind that choice. Most profile tests write a small ua.xml into a temporary folder,
 * call setupBrowser with options, an engine and that path, then read the outcome from the global
 * currentBrowser, which each such call fills anew. The header helper reads that global, and
 * debugLines gathers debug messages so that a test can tell a silent fallback from a reported
 * parse error. The last test covers which ua.xml is picked, and it needs an application object and
 * the global folders pointer set first.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "browserprofile.h"
#include "eosearchengine.h"
#include "sesearchengine.h"
#include "vxfolders.h"
#include "vxrand.h"

namespace {

// The user-agent expected when no profile file can be read. defaultsWithoutFile compares it in
// full, so a change to the built-in header must be repeated here.
const QString defaultUserAgent
    = QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)");

// Filled by captureMessages and emptied by init, so its size counts the debug messages of the
// current test or data row only.
QStringList debugLines;

void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Messages of other types are dropped while this handler is installed, so a warning raised
    // during a test is neither counted nor printed.
    if (type == QtDebugMsg)
        debugLines << message;
}

// One class per entry: class name -> profile headers (name=value, ...), in Latin-1.
QString writeProfiles(const QTemporaryDir &dir, const QByteArray &classes)
{
    // The name is fixed, so a second call with the same folder overwrites the first file.
    const QString path = dir.filePath(QStringLiteral("ua.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The classes go in as raw bytes. The declaration says UTF-8, yet profileOfTheClass writes the
    // single byte 0xE9 and expects U+00E9 back, so the text must stay Latin-1 whatever this line
    // claims.
    file.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<uaBrowserClass>" + classes + "</uaBrowserClass>\n");
    // The QFile is destroyed on return, which flushes and closes it, so the caller can hand the
    // path to setupBrowser at once.
    return path;
}

// Builds a list of exactly one profile. Platform "linux" and version "1" differ from the built-in
// "win" and "6.0", so a test can tell a profile from the file from the default one.
QByteArray profile(const QByteArray &order, const QByteArray &headers)
{
    return "<vector><uaBrowser><_HeaderOrder>" + order + "</_HeaderOrder><_Platform>linux</_Platform>"
        + "<_Version>1</_Version><uaHeaders>" + headers + "</uaHeaders></uaBrowser></vector>";
}

// Empty profiles give a class that exists but has nothing to choose from, which unusableFiles_data
// relies on.
QByteArray browserClass(const QByteArray &name, const QByteArray &profiles)
{
    return "<map first=\"" + name + "\"><uaBrowsers>" + profiles + "</uaBrowsers></map>";
}

QString header(const QString &name)
{
    // Looks the name up with find because indexing would insert a missing header and upset the
    // later size checks. An absent header and an empty one both come back as an empty string.
    const auto found = currentBrowser.uaHeaders.find(name);
    return found == currentBrowser.uaHeaders.end() ? QString() : found->second;
}

// Sets only the two fields the tests vary; the rest of the engine keeps its defaults.
seSearchEngine engineFor(const QString &browser, const QString &locale)
{
    seSearchEngine engine;
    engine._Browser = browser;
    engine._Locale = locale;
    return engine;
}

} // namespace

class Tst_browserprofile : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so no row sees the messages
    // of the one before.
    void init()
    {
        debugLines.clear();
        qInstallMessageHandler(captureMessages);
    }
    // A null handler puts Qt's default message output back.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void generatorSequence();
    void randomIndexRange_data();
    void randomIndexRange();
    void locales_data();
    void locales();
    void defaultsWithoutFile();
    void profileOfTheClass();
    void unusableFiles_data();
    void unusableFiles();
    void shippedProfiles();
    void profilesPath();
};

void Tst_browserprofile::generatorSequence()
{
    // The C runtime's classic sequence for seed 1.
    vxSrand(1);
    QCOMPARE((QList<int> { vxRand(), vxRand(), vxRand(), vxRand(), vxRand() }),
        (QList<int> { 41, 18467, 6334, 26500, 19169 }));
    // Seeding again with the same value must restart the sequence, whatever was drawn in between.
    vxSrand(7);
    const int first = vxRand();
    vxSrand(7);
    QCOMPARE(vxRand(), first);
}

// Each row gives a number of entries, a draw between 0 and 32767 and the index it must lead to.
// The rows sit at the edges, where integer division goes wrong first.
void Tst_browserprofile::randomIndexRange_data()
{
    QTest::addColumn<unsigned>("count");
    QTest::addColumn<int>("draw");
    QTest::addColumn<unsigned>("index");

    // With nothing to choose from the result is still 0, so a caller must check for an empty list
    // before using it as an index.
    QTest::newRow("no entries") << 0u << 32767 << 0u;
    QTest::newRow("one entry") << 1u << 32767 << 0u;
    QTest::newRow("three, smallest draw") << 3u << 0 << 0u;
    QTest::newRow("three, middle") << 3u << 10922 << 1u;
    // 32767 / 3 is 10922 in integer arithmetic and 32766 is three times that, so plain division by
    // this width would give 3. The last valid index, 2, is expected instead.
    QTest::newRow("three, largest but one") << 3u << 32766 << 2u;
    QTest::newRow("three, largest") << 3u << 32767 << 2u;
    // The width here would be 32767 / 200 = 163, and 32767 / 163 is 201, beyond the last index
    // 199. With 1000 entries the width is 32 and the quotient 1023, so these rows need the result
    // capped.
    QTest::newRow("200 past the end") << 200u << 32767 << 199u;
    QTest::newRow("1000 past the end") << 1000u << 32767 << 999u;
    // With more entries than possible draws a width of 32767 / 40000 would be 0. The row expects
    // the draw itself, without a division by zero.
    QTest::newRow("above the range") << 40000u << 32767 << 32767u;
}

void Tst_browserprofile::randomIndexRange()
{
    QFETCH(unsigned, count);
    QFETCH(int, draw);
    QFETCH(unsigned, index);
    QCOMPARE(randomIndex(count, draw), index);
    // The form without a draw picks its own number, so only the range can be checked. Zero entries
    // need their own branch because no unsigned value is below 0.
    QVERIFY(count == 0 ? randomIndex(count) == 0 : randomIndex(count) < count);
}

void Tst_browserprofile::locales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en-us") << "en-us"
                           << "[[locale]]|[[country]]|[[language]]"
                           << "en-us|us|en";
    // Without a dash the whole locale stands for both the country and the language.
    QTest::newRow("no dash") << "de"
                             << "[[locale]]|[[country]]|[[language]]"
                             << "de|de|de";
    QTest::newRow("twice") << "fr-ca"
                           << "[[language]], [[language]];q=0.5"
                           << "fr, fr;q=0.5";
    QTest::newRow("case counts") << "en-us"
                                 << "[[LOCALE]] [[Language]]"
                                 << "[[LOCALE]] [[Language]]";
}

void Tst_browserprofile::locales()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(substituteLocale(text, locale), expected);
}

// The temporary folder is new and empty, so the path names a file that does not exist and the
// built-in profile has to be used.
void Tst_browserprofile::defaultsWithoutFile()
{
    QTemporaryDir dir;
    eoSearchEngine options;
    setupBrowser(options, engineFor(QStringLiteral("chrome"), QStringLiteral("en_US")),
        dir.filePath(QStringLiteral("ua.xml")));
    QCOMPARE(currentBrowser._Version, QStringLiteral("6.0"));
    QCOMPARE(currentBrowser._Platform, QStringLiteral("win"));
    QCOMPARE(currentBrowser._HeaderOrder,
        QStringLiteral("accept,referer,accept-language,accept-encoding,user-agent,host,connection,cookie"));
    // The header order names eight headers but only four have values here; host and cookie, for
    // example, have a place in the order and no entry in the map.
    QCOMPARE(currentBrowser.uaHeaders.size(), size_t(4));
    QCOMPARE(header(QStringLiteral("user-agent")), defaultUserAgent);
    QCOMPARE(header(QStringLiteral("accept-language")), QStringLiteral("en-us"));
    QCOMPARE(header(QStringLiteral("connection")), QStringLiteral("Keep-Alive"));
    QVERIFY(header(QStringLiteral("accept")).endsWith(QLatin1String("application/msword, */*")));

    // Without an engine locale the system's is used.
    QCOMPARE(
        runLocale(engineFor(QString(), QString())), QLocale::system().name().toLower().replace(u'_', u'-'));
    // A missing file is a normal case and must not be reported, unlike the parse error in
    // unusableFiles.
    QVERIFY(debugLines.isEmpty());
}

void Tst_browserprofile::profileOfTheClass()
{
    QTemporaryDir dir;
    // The two classes differ only in the case of their names, and their user agents tell which one
    // was picked.
    const QString path = writeProfiles(dir,
        browserClass("Chrome", profile("user-agent", "<map first=\"user-agent\" second=\"upper\"/>"))
            + browserClass("chrome",
                profile("user-agent,accept-language,x-old",
                    "<map first=\"user-agent\" second=\"Lower \xe9\"/>"
                    "<map first=\"accept-language\" "
                    "second=\"[[locale]],[[language]];q=0.9,[[language]];q=0.5\"/>"
                    "<map first=\"x-old\" second=\"[[country]]\"/>")));

    eoSearchEngine options;
    options.eoHeaders[QStringLiteral("x-old")] = QStringLiteral("from options [[locale]]");
    options.eoHeaders[QStringLiteral("x-extra")] = QStringLiteral("added");

    // The engine's class is looked up in lower case; a key in capitals is never found.
    setupBrowser(options, engineFor(QStringLiteral("CHROME"), QStringLiteral("de_DE")), path);
    QCOMPARE(currentBrowser._HeaderOrder, QStringLiteral("user-agent,accept-language,x-old"));
    QCOMPARE(currentBrowser._Platform, QStringLiteral("linux"));
    QCOMPARE(header(QStringLiteral("user-agent")), QStringLiteral("Lower \u00e9")); // the file is Latin-1
    // de_DE becomes "de-de" first; the language part "de" then fills both remaining placeholders.
    QCOMPARE(header(QStringLiteral("accept-language")), QStringLiteral("de-de,de;q=0.9,de;q=0.5"));
    // Options' headers replace or add, without placeholder replacement.
    QCOMPARE(header(QStringLiteral("x-old")), QStringLiteral("from options [[locale]]"));
    QCOMPARE(header(QStringLiteral("x-extra")), QStringLiteral("added"));
    // The profile replaces the default headers whole.
    QVERIFY(!currentBrowser.uaHeaders.count(QStringLiteral("connection")));
    QVERIFY(!currentBrowser.uaHeaders.count(QStringLiteral("accept")));

    // A class the file lacks: a random class, still a profile from the file.
    setupBrowser(eoSearchEngine(), engineFor(QStringLiteral("opera"), QStringLiteral("en_US")), path);
    // Either class may come up at random, including the capitalised one that a lookup by name
    // cannot reach.
    QVERIFY(header(QStringLiteral("user-agent")) == QLatin1String("upper")
        || header(QStringLiteral("user-agent")) == QString::fromLatin1("Lower \xe9"));
}

// The message column tells whether the file must cause a debug line. Only XML that cannot be
// parsed does; a readable file with nothing usable in it is passed over silently.
void Tst_browserprofile::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("message");

    QTest::newRow("no class") << QByteArray() << false;
    QTest::newRow("class without profiles") << browserClass("chrome", QByteArray()) << false;
    // The map element is never closed, so the end tag of the root meets the wrong open element.
    QTest::newRow("parse error") << QByteArray("<map first=\"chrome\">") << true;
}

void Tst_browserprofile::unusableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, message);
    QTemporaryDir dir;
    const QString path = writeProfiles(dir, content);

    eoSearchEngine options;
    // Options are laid over the fallback headers too. This one replaces an existing name, so the
    // count below stays at four.
    options.eoHeaders[QStringLiteral("user-agent")] = QStringLiteral("From options");
    setupBrowser(options, engineFor(QStringLiteral("chrome"), QStringLiteral("en_GB")), path);
    QCOMPARE(currentBrowser.uaHeaders.size(), size_t(4));
    QCOMPARE(header(QStringLiteral("user-agent")), QStringLiteral("From options"));
    QCOMPARE(header(QStringLiteral("accept-language")), QStringLiteral("en-gb"));
    QCOMPARE(debugLines.size(), message ? 1 : 0);
    if (message)
        QVERIFY(debugLines.first().contains(QLatin1String(" in uaBrowserClass at line=")));
}

// Checks the rules the shipped ua.xml must keep for the lookups to work, so run it after each edit
// of that file.
void Tst_browserprofile::shippedProfiles()
{
    const QString path = QStringLiteral(CORVELLE_SOURCE_DIR "/data/ua.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (char c : bytes)
        QVERIFY2(uchar(c) < 0x80, "ua.xml is read as Latin-1: keep it ASCII");

    uaBrowserClass classes;
    classes.fromString(QString::fromLatin1(bytes));
    QVERIFY(debugLines.isEmpty());
    for (const char *name : { "chrome", "edge", "firefox", "safari" })
        QVERIFY2(classes.count(QString::fromLatin1(name)), name);
    // Class names must be lower case, since the engine's browser name is lowered before the
    // lookup, and an empty class would offer no profile.
    for (const auto &entry : classes) {
        QCOMPARE(entry.first, entry.first.toLower());
        QVERIFY(!entry.second.empty());
        for (const uaBrowser &browser : entry.second) {
            // The split is on a bare comma, so a space after one would become part of the next
            // name and the checks below would fail.
            const QStringList order = browser._HeaderOrder.split(u',');
            QVERIFY(order.contains(QLatin1String("host")) && order.contains(QLatin1String("cookie")));
            QVERIFY(browser.uaHeaders.count(QStringLiteral("user-agent")));
            for (const auto &h : browser.uaHeaders) {
                QCOMPARE(h.first, h.first.toLower());
                // Each header a profile sets must also have a place in its order list.
                QVERIFY2(order.contains(h.first), qPrintable(h.first));
            }
            // Only what the client can inflate.
            QCOMPARE(
                browser.uaHeaders.at(QStringLiteral("accept-encoding")), QStringLiteral("gzip, deflate"));
        }
    }

    setupBrowser(eoSearchEngine(), engineFor(QStringLiteral("Firefox"), QStringLiteral("de_DE")), path);
    QVERIFY(header(QStringLiteral("user-agent")).contains(QLatin1String("Firefox/")));
    QCOMPARE(header(QStringLiteral("accept-language")), QStringLiteral("de-de,de;q=0.5"));
}

void Tst_browserprofile::profilesPath()
{
    int argc = 1;
    char name[] = "tst_browserprofile";
    char *argv[] = { name, nullptr };
    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it.
    QCoreApplication app(argc, argv);
    QTemporaryDir home; // run by hand, keep off the user's data folder
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    vxFolders paths(vxFolders::Variant::Query);
    // The global points at a local object, so it is valid only until this function ends and is
    // reset at the bottom.
    folders = &paths;

    // A copy left by an earlier run would win over the shipped file and spoil the first
    // comparison.
    QFile::remove(paths.dataFilePath(QStringLiteral("ua.xml")));
    QCOMPARE(browserProfilesPath(), paths.filePath(QStringLiteral("app"), QStringLiteral("ua.xml")));

    QFile inData(paths.dataFilePath(QStringLiteral("ua.xml")));
    QVERIFY(inData.open(QIODevice::WriteOnly));
    inData.write("<uaBrowserClass/>");
    // Closing writes the content out before the path is asked for again; from here on the copy in
    // the data folder takes precedence.
    inData.close();
    QCOMPARE(browserProfilesPath(), paths.dataFilePath(QStringLiteral("ua.xml")));
    inData.remove();
    folders = nullptr;
}

// No application object is made here because profilesPath creates its own, and Qt allows only one
// at a time.
QTEST_APPLESS_MAIN(Tst_browserprofile)
#include "tst_browserprofile.moc"
