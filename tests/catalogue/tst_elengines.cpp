/*
 * Tests the engine catalogue from the byte level up: compressed packs built in memory are read
 * into elEngines objects, written back, saved through elEngineFile and compared with the
 * definitions they come from. Input is mostly made with entry() and pack(), so that a bad case
 * differs from a good pack in just the part it is about. The messages list and the global
 * engineFile outlive a single test, which is why cleanup() resets both. The last two tests leave
 * memory behind: one opens the built .epk files, the other runs the make-epk tool as a process.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "elenginefile.h"
#include "sesearchengine.h"

namespace {

// At namespace scope because a Qt message handler is a plain function pointer and can't carry an
// object to write to.
QStringList messages;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages.append(message);
}

// An entry as a pack writer of the update server might spell it.
QString entry(const QString &tag, const QString &first, const QString &name, const QString &extra = QString())
{
    // A null "first" leaves the attribute out, while an empty but non-null string would still
    // write first="". The entry without a key depends on this difference.
    const QString key = first.isNull() ? QString() : QStringLiteral(" first=\"%1\"").arg(first);
    // The five-argument arg() fills all places in one pass, so a "%1" inside a name would stay as
    // text. Nothing is escaped: name and extra must already be valid XML. With "map", "5" and "A
    // five" this gives a map element with first="5" around an elEngine whose _EngineID is 5 as
    // well.
    return QStringLiteral(
        "<%1%2><elEngine _EngineID=\"%3\" _EngineType=\"1\"><_Name>%4</_Name>%5</elEngine></%1>")
        .arg(tag, key, first, name, extra);
}

QByteArray pack(const QString &entries, const QString &root = QStringLiteral("elEngines"))
{
    // qCompress() puts the uncompressed length in four big-endian bytes before the zlib data, and
    // the tests that cut or alter a pack count on that header. The root name goes into the DOCTYPE
    // and the element alike, so another root still gives a well-formed document.
    return qCompress(QStringLiteral("<!DOCTYPE %1><%1>%2</%1>").arg(root, entries).toUtf8());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that does not open gives the same empty array as an empty file, so comparing with
    // expected content fails in both cases.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The size check catches a short write. The file is closed when the function returns, so a
    // caller can read it back at once.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

seSearchEngine loadDefinition(const QString &path)
{
    // If the file does not open, the caller gets the definition as constructed and can only tell
    // by its fields.
    seSearchEngine definition;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        definition.load(&file);
    return definition;
}

} // namespace

class tst_elEngines : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void firstEntryOfAnIdWins();
    void everySpellingOfTheItemTagReads();
    void entryFields();
    void writtenPackReadsBack();
    void readPackRefusesWhatIsNoPack_data();
    void readPackRefusesWhatIsNoPack();
    void fromCompressedMessages();
    void savePackKeepsAGoodPack();
    void listFileRoundTrip();
    void listFileFailures();
    void clearKeepsTheFileName();
    void shippedPacksHoldTheDefinitions_data();
    void shippedPacksHoldTheDefinitions();
    void makeEpkRefusesBadDefinitions();
};

void tst_elEngines::cleanup()
{
    // Runs after a failed test too, so tests may install captureMessages() and leave at any check.
    // The handler goes before the list is cleared, so that no late message lands in the emptied
    // list.
    qInstallMessageHandler(nullptr);
    messages.clear();
    engineFile.clear();
}

void tst_elEngines::firstEntryOfAnIdWins()
{
    // Packs are merged in file-name order into one catalogue: the first pack
    // and, inside a pack, the first entry of an id win.
    elEngines catalogue;
    // Id 5 is repeated inside the first pack and again in the second. Both reads still succeed: a
    // repeated id is passed over, not an error, and only 7 is new in the second pack.
    QVERIFY(catalogue.readPack(pack(entry("map", "5", "A five") + entry("map", "5", "A five again"))));
    QVERIFY(catalogue.readPack(pack(entry("map", "5", "B five") + entry("map", "7", "B seven"))));
    QCOMPARE(catalogue.size(), size_t(2));
    QCOMPARE(catalogue.at(5).name(), QStringLiteral("A five"));
    QCOMPARE(catalogue.at(7).name(), QStringLiteral("B seven"));
    QCOMPARE(catalogue.begin()->first, 5);
}

void tst_elEngines::everySpellingOfTheItemTagReads()
{
    elEngines catalogue;
    catalogue.fromCompressed(
        pack(entry("map", "1", "lower") + entry("Map", "2", "capital") + entry("std::map", "3", "qualified")
            + entry("STD::MAP", "4", "upper") + entry("vector", "5", "other")
            + entry("map", QString(), "no key") + entry("map", "x9", "no number")));
    // Seven entries go in and five stay: 1 to 4 under their own keys and "no key" under 0. The
    // "vector" entry is skipped, and "no number" finds 0 already taken.
    QCOMPARE(catalogue.size(), size_t(5));
    QCOMPARE(catalogue.at(1).name(), QStringLiteral("lower"));
    QCOMPARE(catalogue.at(2).name(), QStringLiteral("capital"));
    QCOMPARE(catalogue.at(3).name(), QStringLiteral("qualified"));
    QCOMPARE(catalogue.at(4).name(), QStringLiteral("upper"));
    // Without a usable "first" the entry is stored under 0, the first such wins.
    QCOMPARE(catalogue.at(0).name(), QStringLiteral("no key"));
    // An unknown item tag costs only its own entry; the ones after it were still read.
    QVERIFY(!catalogue.count(5));
}

void tst_elEngines::entryFields()
{
    elEngines catalogue;
    // fromString() takes the plain XML without compression. The literal is cut inside tags in
    // places, which is harmless since the compiler joins the pieces without a break.
    catalogue.fromString(
        QStringLiteral("<elEngines>"
                       "<map first=\"10\"><elEngine _EngineID=\"11\" _EngineType=\"99\">"
                       "<_DateCreated>2008-03-01</_DateCreated><_EngineSet>web</"
                       "_EngineSet><_DateInactive>2009-01-02</_DateInactive>"
                       "<_Locale>de_DE</_Locale><_Name>O'Neil &amp; Co</_Name><_ShortName>ON</_ShortName>"
                       "<_AddUrl>http://a.example/add</_AddUrl><_HomeUrl>http://a.example/</_HomeUrl><_Notes/"
                       "></elEngine></map>"
                       "<map first=\"20\"><elEngine><_Notes></_Notes></elEngine></map>"
                       "<map first=\"30\"><seEngineBackup><_Name>not an entry</_Name></seEngineBackup></map>"
                       "</elEngines>"));
    QCOMPARE(catalogue.size(), size_t(3));

    const elEngine &a = catalogue.at(10);
    QCOMPARE(a.engineId(), 11); // the key and the entry's own id are independent
    QCOMPARE(a.engineType(), 99);
    QCOMPARE(a.dateCreated(), QStringLiteral("2008-03-01"));
    QCOMPARE(a.engineSet(), QStringLiteral("web"));
    QCOMPARE(a.dateInactive(), QStringLiteral("2009-01-02"));
    QCOMPARE(a.locale(), QStringLiteral("de_DE"));
    QCOMPARE(a.name(), QStringLiteral("O'Neil & Co"));
    QCOMPARE(a.shortName(), QStringLiteral("ON"));
    QCOMPARE(a.addUrl(), QStringLiteral("http://a.example/add"));
    QCOMPARE(a.homeUrl(), QStringLiteral("http://a.example/"));
    QVERIFY(a.notes().isNull()); // an empty element is no value

    const elEngine &b = catalogue.at(20);
    // A missing _EngineID reads as 0 and is not filled in from the key 20.
    QCOMPARE(b.engineId(), 0);
    QVERIFY(b.notes().isNull());
    QVERIFY(b.name().isNull());
    // A value that is no elEngine stays as constructed, under its key all the same.
    QVERIFY(catalogue.at(30).isDefault());

    // Copies carry every field.
    elEngine copy(a);
    QVERIFY(copy == a);
    elEngine assigned;
    assigned = a;
    QCOMPARE(assigned.homeUrl(), a.homeUrl());
}

void tst_elEngines::writtenPackReadsBack()
{
    elEngines engines;
    elEngine e;
    e._EngineID = 42;
    e._EngineType = 1;
    // Angle brackets, quotes and a non-ASCII letter must survive escaping and UTF-8, and the line
    // break in the notes must come back as it was.
    e._Name = QStringLiteral("Nachrichten <news> \"ä\"");
    e._Notes = QStringLiteral("line one\nline two");
    engines.emplace(42, e);
    // An entry with nothing set checks that absent values make the round trip as well.
    engines.emplace(3, elEngine());

    const QByteArray bytes = engines.toCompressed();
    // The written item tag is "map".
    QVERIFY(qUncompress(bytes).contains("<map first=\"42\">"));
    elEngines back;
    QVERIFY(back.readPack(bytes));
    QVERIFY(back == engines);
}

void tst_elEngines::readPackRefusesWhatIsNoPack_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Each row fails at a different stage: no bytes, no compression, broken compression, wrong
    // content, wrong root, or a length that can't be right.
    QTest::newRow("empty reply") << QByteArray();
    QTest::newRow("error page") << QByteArray("<html><body><h1>404 Not Found</h1></body></html>");
    // Twelve bytes are the four of the length and eight of the zlib stream, so the pack promises
    // data that never comes.
    QTest::newRow("cut short") << pack(entry("map", "1", "a")).left(12);
    QTest::newRow("compressed page") << qCompress(QByteArray("<html><body>Server error</body></html>"));
    QTest::newRow("compressed text") << qCompress(QByteArray("no XML at all"));
    QTest::newRow("another document") << pack(entry("map", "1", "a"), QStringLiteral("seSearchEngine"));
    // Only the top byte of the length is changed; the compressed data stays intact. With 0x7f
    // there the declared size is at least 0x7f000000, or 2,130,706,432 bytes, for a document of a
    // few hundred.
    QByteArray huge = pack(entry("map", "1", "a"));
    huge[0] = char(0x7f); // declares about 2 GB
    QTest::newRow("declared size too big") << huge;
}

void tst_elEngines::readPackRefusesWhatIsNoPack()
{
    QFETCH(QByteArray, bytes);
    qInstallMessageHandler(captureMessages);
    elEngines catalogue;
    // One good entry goes in first, so that the checks at the end can tell a refused pack from one
    // that emptied or changed the catalogue.
    QVERIFY(catalogue.readPack(pack(entry("map", "1", "kept"))));
    QString error;
    QVERIFY(!catalogue.readPack(bytes, &error));
    QVERIFY(!error.isEmpty());
    // isPack() must agree with readPack() on the same bytes, without a catalogue to read into.
    QVERIFY(!elEngines::isPack(bytes));
    QCOMPARE(catalogue.size(), size_t(1));
    QCOMPARE(catalogue.at(1).name(), QStringLiteral("kept"));
}

void tst_elEngines::fromCompressedMessages()
{
    qInstallMessageHandler(captureMessages);
    elEngines catalogue;
    // Another root: nothing read, nothing said.
    catalogue.fromCompressed(pack(entry("map", "1", "a"), QStringLiteral("uaBrowserClass")));
    QVERIFY(catalogue.empty());
    QVERIFY(messages.isEmpty());

    // The map element is still open when the root is closed, so the parser fails after the root
    // was accepted. This is reported, unlike the foreign root above.
    catalogue.fromCompressed(qCompress(QByteArray("<elEngines><map first=\"1\"></elEngines>")));
    QVERIFY(catalogue.empty());
    QCOMPARE(messages.size(), 1);
    // The line is fixed at 1 because the input has no line break. The parser's own wording and the
    // column are left open.
    QVERIFY2(QRegularExpression(QStringLiteral("^.+ in elEngines at line=1 and column=\\d+$"))
                 .match(messages.first())
                 .hasMatch(),
        qPrintable(messages.first()));
}

void tst_elEngines::savePackKeepsAGoodPack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("natural.epk"));
    const QByteArray good = pack(entry("map", "1", "good"));
    QVERIFY(writeFile(path, good));

    qInstallMessageHandler(captureMessages);
    QString error;
    QVERIFY(!elEngineFile::savePack(path, QByteArray("<html>502 Bad Gateway</html>"), &error));
    // The error argument may be left out; the refusal must not depend on it.
    QVERIFY(!elEngineFile::savePack(path, QByteArray()));
    QCOMPARE(readFile(path), good);
    // The folder listing shows that a refused save leaves no helper file next to the pack.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("natural.epk") });

    const QByteArray newer = pack(entry("map", "1", "newer") + entry("map", "2", "added"));
    QVERIFY(elEngineFile::savePack(path, newer, &error));
    QCOMPARE(readFile(path), newer);

    // A folder that cannot be written to: false, and the reason.
    QVERIFY(!elEngineFile::savePack(dir.filePath(QStringLiteral("missing/x.epk")), newer, &error));
    QVERIFY(!error.isEmpty());
}

void tst_elEngines::listFileRoundTrip()
{
    const QString name = QStringLiteral("tst_elengines_list");
    const QString path = elEngineFile::listFilePath(name);
    // The list name has neither folder nor ending; listFilePath() adds the application's folder
    // and ".dat".
    QCOMPARE(path, QCoreApplication::applicationDirPath() + QStringLiteral("/tst_elengines_list.dat"));

    elEngineFile saved;
    // Entry 2 has notes and entry 9 has none, so the file must keep a set value and a null one
    // apart.
    QVERIFY(saved.readPack(pack(entry("map", "2", "two", "<_Notes>n</_Notes>") + entry("map", "9", "nine"))));
    QVERIFY(saved.save(name));
    QCOMPARE(saved.errorCode(), 0);
    QCOMPARE(saved.fileName(), name);

    elEngineFile loaded;
    // load() without an argument takes the name set here.
    loaded.setFileName(name);
    QVERIFY(loaded.load());
    // Removed before the comparisons, since a failing one would end the test and leave the file in
    // the application's folder.
    QFile::remove(path);
    QCOMPARE(loaded.errorCode(), 0);
    // The casts have the two compared as plain catalogues.
    QVERIFY(static_cast<const elEngines &>(loaded) == static_cast<const elEngines &>(saved));
    QVERIFY(loaded.at(9).notes().isNull()); // null stays null
}

void tst_elEngines::listFileFailures()
{
    const QString name = QStringLiteral("tst_elengines_bad");
    const QString path = elEngineFile::listFilePath(name);
    elEngineFile file;
    // Both spies count over the whole test, hence one failed load below and then two.
    QSignalSpy loadFailed(&file, &elEngineFile::failedLoad);
    QSignalSpy saveFailed(&file, &elEngineFile::failedSave);

    QVERIFY(!file.load(QStringLiteral("tst_elengines_missing")));
    QCOMPARE(file.errorCode(), 1);
    QCOMPARE(loadFailed.size(), 1);
    // The signal carries the full path, not the short name that was passed to load().
    QCOMPARE(loadFailed.at(0).at(0).toString(),
        elEngineFile::listFilePath(QStringLiteral("tst_elengines_missing")));

    // A list cut short adds nothing.
    elEngines engines;
    engines.emplace(1, elEngine());
    // The stream is cut before it is compressed, so unpacking works and the damage only shows when
    // the entries are read.
    QVERIFY(writeFile(path, qCompress(elEngineFile::toDataStream(engines).left(9))));
    qInstallMessageHandler(captureMessages);
    QVERIFY(!file.load(name));
    QFile::remove(path);
    QVERIFY(file.empty());
    QCOMPARE(loadFailed.size(), 2);

    QVERIFY(!file.save(QStringLiteral("no such folder/list")));
    // A failed save gives code 2, a failed load code 1.
    QCOMPARE(file.errorCode(), 2);
    QCOMPARE(saveFailed.size(), 1);
}

void tst_elEngines::clearKeepsTheFileName()
{
    engineFile.setFileName(QStringLiteral("engines"));
    QVERIFY(engineFile.readPack(pack(entry("map", "1", "a"))));
    // cleanup() uses the same call on the global object, so a name set in one test is still there
    // in the next.
    engineFile.clear();
    QVERIFY(engineFile.empty());
    QCOMPARE(engineFile.fileName(), QStringLiteral("engines"));
}

void tst_elEngines::shippedPacksHoldTheDefinitions_data()
{
    QTest::addColumn<QString>("packName");
    QTest::addColumn<QString>("definitions");
    // The pack and the folder of its definitions need not share a name: natural.epk is compared
    // with data/engines.
    QTest::newRow("natural") << "natural"
                             << "engines";
    QTest::newRow("demo") << "demo"
                          << "demo";
}

void tst_elEngines::shippedPacksHoldTheDefinitions()
{
    QFETCH(QString, packName);
    QFETCH(QString, definitions);

    elEngines shipped;
    QString error;
    // A missing pack file arrives here as an empty array, which readPack() refuses.
    QVERIFY2(shipped.readPack(
                 readFile(QStringLiteral(CORVELLE_BIN_DIR "/") + packName + QStringLiteral(".epk")), &error),
        qPrintable(error));

    const QDir folder(QStringLiteral(CORVELLE_SOURCE_DIR "/data/") + definitions);
    const QStringList files = folder.entryList({ QStringLiteral("*.xml") }, QDir::Files);
    // Without any definition the loop below would check nothing and the test would pass.
    QVERIFY(!files.isEmpty());
    // Equal numbers here and a hit for each definition below rule out extra entries in the pack,
    // as long as the files' ids differ.
    QCOMPARE(shipped.size(), size_t(files.size()));
    for (const QString &file : files) {
        const seSearchEngine definition = loadDefinition(folder.filePath(file));
        // Asked before at(), so that a missing id is reported with the file it belongs to.
        QVERIFY2(shipped.count(definition._EngineID), qPrintable(file));
        const elEngine &engine = shipped.at(definition._EngineID);
        const seEngineBackup &backup = definition.seEngineBackup;
        QCOMPARE(engine.engineId(), definition._EngineID);
        QCOMPARE(engine.name(), backup._Name);
        QCOMPARE(engine.shortName(), backup._ShortName);
        QCOMPARE(engine.engineType(), backup._EngineType);
        QCOMPARE(engine.locale(), backup._Locale);
        QCOMPARE(engine.homeUrl(), backup._HomeUrl);
        QCOMPARE(engine.dateCreated(), backup._DateCreated);
        QVERIFY(engine.dateInactive().isEmpty()); // every shipped engine is in use
    }
}

void tst_elEngines::makeEpkRefusesBadDefinitions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out.epk"));
    // A good pack already stands at the output path; each failing run has to leave its bytes
    // alone.
    const QByteArray old = pack(entry("map", "1", "old"));
    QVERIFY(writeFile(out, old));
    const QString google = QStringLiteral(CORVELLE_SOURCE_DIR "/data/engines/1.xml");
    const QString notDefinition = dir.filePath(QStringLiteral("x.xml"));
    QVERIFY(writeFile(notDefinition, "<uaBrowserClass/>"));
    const QString noId = dir.filePath(QStringLiteral("0.xml"));
    QVERIFY(writeFile(
        noId, "<seSearchEngine><seEngineBackup><_Name>n</_Name></seEngineBackup></seSearchEngine>"));

    const QString tool = QStringLiteral(CORVELLE_TOOLS_DIR "/make-epk");
    // The inputs are one id given twice, a good definition followed by another kind of document, a
    // definition without an id, and a missing file. In the first two the tool meets a good file
    // before it has to give up.
    for (const QStringList &inputs : { QStringList { google, google }, QStringList { google, notDefinition },
             QStringList { noId }, QStringList { dir.filePath(QStringLiteral("missing.xml")) } }) {
        QProcess process;
        process.start(tool, QStringList { out } + inputs);
        // Also false when the tool could not be started, so a missing make-epk fails here and not
        // at the exit code.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().startsWith("make-epk: "));
        QCOMPARE(readFile(out), old);
    }
}

// The application object is needed for applicationDirPath(); no display is.
QTEST_GUILESS_MAIN(tst_elEngines)
#include "tst_elengines.moc"
