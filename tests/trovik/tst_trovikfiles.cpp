/*
 * Exercises the functions that load and save job options, engine definitions and results against a
 * real data folder, and checks both what is left on disk and what is logged. initTestCase builds
 * the folder layout, then hands it and a recording log to the code under test through the globals
 * folders and trovikLog. The log is emptied before each test, while the cache and engines folders
 * are emptied once and then shared, so the tests keep apart by using different file names and ids.
 * Failing writes are provoked by a size limit on the files of this process, lifted again before
 * anything is compared.
 */
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

#include <QBuffer>
#include <QDir>
#include <QtEndian>

#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "trovikfiles.h"
#include "troviklog.h"
#include "vxfolders.h"

namespace {

// Collects what the file functions log.
class tRecordingLog : public vxLog
{
public:
    // Both overloads drop everything but the message, so the tests can compare log texts without
    // time stamps or file names.
    void write(const QString &, const QString &message) override { lines << message; }
    void write(const QString &message) override { lines << message; }
    QStringList lines;
};

// A file that is missing and one that is empty both give an empty array, so callers compare with
// content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Two calls with the same id give equal engines, which is what the round trips compare. The marker
// holds angle brackets and quotes, which the XML has to escape and give back.
seSearchEngine sampleEngine(int id)
{
    seSearchEngine engine;
    engine._EngineID = id;
    engine._Browser = QStringLiteral("chrome");
    engine._HomePage = QStringLiteral("http://127.0.0.1:8080/");
    engine.seRanking.seFirstPage.seFirstUrl._Url = QStringLiteral("http://127.0.0.1:8080/s?q=[[KEYWORDS]]");
    seStartMarker marker;
    marker._Marker = QStringLiteral("<li class=\"r\">");
    engine.seRanking.seResultSets[QStringLiteral("natural")].seResultMarkers.seStartMarkers.push_back(marker);
    return engine;
}

// The keyword mixes a non-ASCII letter with characters XML must escape, so a mistake in either the
// encoding or the escaping breaks the comparison after a reload.
reSearchEngine sampleResults()
{
    reSearchEngine results;
    results._EngineID = 7;
    results._Keyword = QStringLiteral("grüne <Wiese> & Co");
    results._TotalSeconds = 1.5;
    reResultItems item;
    item[QStringLiteral("url")] = QStringLiteral("http://example.com/");
    results.rePages[1].reResultSets[QStringLiteral("natural")].push_back(item);
    return results;
}

// Files of this process cannot grow past the limit while it lives (works
// for root too, unlike folder permissions).
class tFileSizeLimit
{
public:
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write fails
    // with an error instead, which is the case to test. Only the soft limit is lowered: an
    // unprivileged process may raise that again up to the hard limit, and the destructor depends
    // on it.
    explicit tFileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_saved);
        rlimit limit = _saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~tFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &_saved); }

private:
    rlimit _saved {};
};

} // namespace

class Tst_trovikfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { log.lines.clear(); }

    void optionsFile();
    void optionsFileNames_data();
    void optionsFileNames();
    void engineFiles();
    void engineFileFailures();
    void resultsFile();
    void resultsFileFailures();

private:
    QTemporaryDir home;
    // Built in initTestCase and not with the object, because XDG_DATA_HOME may first have to be
    // set.
    std::unique_ptr<vxFolders> paths;
    tRecordingLog log;
    vxLog *previousLog = nullptr;
};

void Tst_trovikfiles::initTestCase()
{
    // Run by hand, keep off the user's data folder.
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
        QVERIFY(home.isValid());
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    }
    // The environment variable has to be in place by now: the check below expects the data path to
    // lie under it.
    paths = std::make_unique<vxFolders>(vxFolders::Variant::Query);
    // A borrowed pointer: paths keeps ownership, and cleanupTestCase clears folders before paths
    // is destroyed.
    folders = paths.get();
    QVERIFY(QDir(paths->cachePath()).exists());
    QVERIFY(QDir(paths->enginesPath()).exists());
    // Every test gets a fresh data folder under its own XDG_DATA_HOME.
    QVERIFY(paths->dataPath().startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"))));
    // The test's home outlives a run: start from empty folders.
    for (const QString &folder : { paths->cachePath(), paths->enginesPath() }) {
        QDir dir(folder);
        QVERIFY(dir.removeRecursively());
        QVERIFY(dir.mkpath(folder));
    }
    previousLog = trovikLog;
    trovikLog = &log;
}

void Tst_trovikfiles::cleanupTestCase()
{
    // The recording log is a member of this object, so the global must stop pointing at it before
    // the object goes.
    trovikLog = previousLog;
    folders = nullptr;
}

void Tst_trovikfiles::optionsFile()
{
    eoSearchEngine written;
    written._EngineID = 12;
    written._RankingKeywordID = 345;
    written._PageLimit = 3;
    // The ampersand must survive the XML escaping on the way out and back.
    written.setKeyword(QStringLiteral("a & b"));
    written.eoHeaders[QStringLiteral("accept-language")] = QStringLiteral("de-de");

    // Plain.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(written.save(&buffer));
    const QString plain = paths->cacheFilePath(QStringLiteral("12.345.o"));
    QVERIFY(writeFile(plain, buffer.data()));
    eoSearchEngine options;
    options._MaxAttempts = 9; // cleared first
    QVERIFY(loadOptionsFile(QStringLiteral("12.345.o"), options, false));
    QVERIFY(options == written);
    // An options file is used once: loading it also removes it, so every case below has to write
    // it anew.
    QVERIFY(!QFile::exists(plain));

    // Compressed.
    QVERIFY(writeFile(plain, written.toCompressed()));
    QVERIFY(loadOptionsFile(QStringLiteral("12.345.o"), options, true));
    QVERIFY(options == written);
    QVERIFY(!QFile::exists(plain));

    // Random bytes read as compressed: opened, defaults, deleted.
    QVERIFY(writeFile(plain, QByteArray("\x01\x02\x03\x04 random bytes")));
    // The return value says that the file could be opened, not that its content made sense. A
    // caller learns the latter from the options being at their defaults.
    QVERIFY(loadOptionsFile(QStringLiteral("12.345.o"), options, true));
    QVERIFY(options.isDefault());
    QVERIFY(!QFile::exists(plain));

    // Missing: false, nothing logged.
    QVERIFY(!loadOptionsFile(QStringLiteral("12.345.o"), options, false));
    // Nothing has cleared the log since the test began, so this also covers the loads above, the
    // random bytes included.
    QVERIFY(log.lines.isEmpty());

    // A sub-folder of the cache is fine.
    QVERIFY(QDir(paths->cachePath()).mkpath(QStringLiteral("sub")));
    QVERIFY(writeFile(paths->cacheFilePath(QStringLiteral("sub/1.2.o")), buffer.data()));
    QVERIFY(loadOptionsFile(QStringLiteral("sub/1.2.o"), options, false));
    QCOMPARE(options._EngineID, 12);
}

void Tst_trovikfiles::optionsFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute") << "ABSOLUTE";
    QTest::newRow("parent folder") << "../outside.o";
    // Starts inside the cache but cleans to ../outside.o, the same place as the row above, so
    // looking at the first folder of the name is not enough.
    QTest::newRow("parent inside") << "sub/../../outside.o";
}

void Tst_trovikfiles::optionsFileNames()
{
    QFETCH(QString, name);
    // A file outside the cache folder is neither read nor deleted.
    const QString outside = QDir(paths->dataPath()).filePath(QStringLiteral("outside.o"));
    // The file holds valid options, so the load below can only fail because of its name, not
    // because of a missing or unreadable file.
    QVERIFY(writeFile(outside, eoSearchEngine().toString().toUtf8()));
    if (name == QLatin1String("ABSOLUTE"))
        name = outside;
    eoSearchEngine options;
    QVERIFY(!loadOptionsFile(name, options, false));
    QVERIFY(QFile::exists(outside));
    QVERIFY(!isCacheFileName(name));
}

void Tst_trovikfiles::engineFiles()
{
    const seSearchEngine engine = sampleEngine(7);
    QVERIFY(saveEngineFile(engine));
    saveEngineXml(engine);
    QVERIFY(log.lines.isEmpty());

    const QString edf = paths->engineFilePath(QStringLiteral("7.edf"));
    const QString xml = paths->engineFilePath(QStringLiteral("7.xml"));
    // An .edf is the definition's UTF-8 text in the format of qCompress, while the .xml checked
    // next is plain text behind an XML declaration.
    QCOMPARE(qUncompress(readFile(edf)), engine.toString().toUtf8());
    QVERIFY(
        readFile(xml).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE seSearchEngine>\n"));

    // Loaded with the file's time; cleared first.
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(edf);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // Starting from another id and an additional result set shows that loading replaces the old
    // content and does not merge into it.
    seSearchEngine loaded = sampleEngine(99);
    loaded.seRanking.seResultSets[QStringLiteral("extra")];
    QDateTime modified;
    QVERIFY(loadEngineFile(7, loaded, modified));
    QVERIFY(loaded == engine);
    // Compared in whole seconds, since file systems differ in how finely they keep times.
    QCOMPARE(modified.toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
    QCOMPARE(modified.timeSpec(), Qt::LocalTime);

    seSearchEngine fromXml = sampleEngine(99);
    loadEngineXml(7, fromXml);
    QVERIFY(fromXml == engine);

    // Written under the definition's own id, whatever file it came from.
    QVERIFY(QFile::copy(edf, paths->engineFilePath(QStringLiteral("8.edf"))));
    // The file is named 8 but its definition says 7. Loading accepts that, and the save below
    // therefore goes to 7.edf and leaves 8.edf as it was.
    QVERIFY(loadEngineFile(8, loaded, modified));
    QCOMPARE(loaded._EngineID, 7);
    loaded._HomePage = QStringLiteral("http://127.0.0.1:9090/");
    QVERIFY(saveEngineFile(loaded));
    QVERIFY(loadEngineFile(7, fromXml, modified));
    QCOMPARE(fromXml._HomePage, QStringLiteral("http://127.0.0.1:9090/"));
    QCOMPARE(
        qUncompress(readFile(paths->engineFilePath(QStringLiteral("8.edf")))), engine.toString().toUtf8());
}

void Tst_trovikfiles::engineFileFailures()
{
    seSearchEngine engine = sampleEngine(5);
    // A recognisable time, to show that a failed load clears the engine but leaves this argument
    // alone.
    QDateTime modified = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    QVERIFY(!loadEngineFile(404, engine, modified));
    QVERIFY(engine.isDefault());
    QCOMPARE(modified, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    loadEngineXml(404, engine);
    QCOMPARE(log.lines,
        (QStringList { QStringLiteral("Failed opening engine definition file: %1")
                           .arg(paths->engineFilePath(QStringLiteral("404.edf"))),
            QStringLiteral("Failed reading engine definition file: %1")
                .arg(paths->engineFilePath(QStringLiteral("404.xml"))) }));

    // A corrupt file opens: the definition comes back empty, with a parse message only.
    QVERIFY(writeFile(paths->engineFilePath(QStringLiteral("66.edf")), "not compressed"));
    // Filled beforehand, so that finding it at its defaults afterwards proves the load cleared it.
    engine = sampleEngine(66);
    QVERIFY(loadEngineFile(66, engine, modified));
    QVERIFY(engine.isDefault());

    // The disk takes no more than a few bytes: the old file stays as it was.
    log.lines.clear();
    const QString edf = paths->engineFilePath(QStringLiteral("5.edf"));
    const QString xml = paths->engineFilePath(QStringLiteral("5.xml"));
    QVERIFY(writeFile(edf, "old"));
    QVERIFY(writeFile(xml, "old"));
    // Declared outside the block and checked after it, so that the limit is lifted before the test
    // writes any output of its own. Starting at true makes a save that reports success fail the
    // test.
    bool saved = true;
    {
        tFileSizeLimit limit(64);
        saved = saveEngineFile(sampleEngine(5));
        saveEngineXml(sampleEngine(5));
    }
    QVERIFY(!saved);
    QCOMPARE(readFile(edf), QByteArray("old"));
    QCOMPARE(readFile(xml), QByteArray("old"));
    QCOMPARE(log.lines,
        (QStringList { QStringLiteral("Failed creating engine definition file: %1").arg(edf),
            QStringLiteral("Failed convertins edf to xml: %1").arg(xml) }));
}

void Tst_trovikfiles::resultsFile()
{
    const reSearchEngine results = sampleResults();
    const QString path = paths->cacheFilePath(QStringLiteral("7.3.r"));

    QVERIFY(saveResultsFile(QStringLiteral("7.3.r"), results, false));
    QByteArray bytes = readFile(path);
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE reSearchEngine>\n"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    reSearchEngine reread;
    QVERIFY(reread.load(&file));
    file.close();
    QVERIFY(reread == results);

    QVERIFY(saveResultsFile(QStringLiteral("7.3.r"), results, true));
    bytes = readFile(path);
    const QByteArray text = results.toString().toUtf8();
    // qCompress puts the unpacked size in front as four bytes, highest first: a text of 300 bytes
    // would start with 00 00 01 2c.
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(text.size()));
    QCOMPARE(qUncompress(bytes), text);
    reSearchEngine unpacked;
    unpacked.fromCompressed(bytes);
    QVERIFY(unpacked == results);
    QVERIFY(log.lines.isEmpty());
}

void Tst_trovikfiles::resultsFileFailures()
{
    const reSearchEngine results = sampleResults();
    const QString missing = paths->cacheFilePath(QStringLiteral("no-such-folder/7.3.r"));
    QVERIFY(!saveResultsFile(QStringLiteral("no-such-folder/7.3.r"), results, false));
    // A name that leaves the cache is refused even though its folder exists, and nothing may
    // appear in the data folder.
    QVERIFY(!saveResultsFile(QStringLiteral("../7.3.r"), results, false));
    QVERIFY(!QFile::exists(paths->dataFilePath(QStringLiteral("7.3.r"))));
    QCOMPARE(log.lines,
        (QStringList { QStringLiteral("Failed opening results file for saving: %1").arg(missing),
            QStringLiteral("Failed opening results file for saving: %1")
                .arg(paths->cacheFilePath(QStringLiteral("../7.3.r"))) }));

    // A write that fails half-way leaves the previous file whole.
    log.lines.clear();
    const QString path = paths->cacheFilePath(QStringLiteral("7.4.r"));
    QVERIFY(writeFile(path, "previous"));
    bool plain = true;
    bool compressed = true;
    {
        // The XML declaration and document type lines alone take 65 bytes, so the plain save
        // passes the limit of 64 before the first element is written.
        tFileSizeLimit limit(64);
        plain = saveResultsFile(QStringLiteral("7.4.r"), results, false);
        compressed = saveResultsFile(QStringLiteral("7.4.r"), results, true);
    }
    QVERIFY(!plain);
    QVERIFY(!compressed);
    QCOMPARE(readFile(path), QByteArray("previous"));
    // One line for each failed save, the plain and the compressed one.
    QCOMPARE(log.lines.size(), 2);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(Tst_trovikfiles)
#include "tst_trovikfiles.moc"
