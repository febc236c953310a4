// The offline demo engine (bin/demo): its definition, pages and server
// configuration, run by the real trovik against the standalone local server
// as the main job's service run serves them.

#include <QtTest>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "eosearchengine.h"
#include "researchengine.h"

namespace {

// A file that cannot be opened and an empty file both give an empty array, so callers check the
// content and not an error.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces an existing file and reports a short write as failure. It creates no folders, so the
// target's folder must exist.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Tests for the name first because at() throws on a missing key. A missing field therefore reads
// as empty.
QString field(const reResultItems &item, const char *name)
{
    return item.count(name) ? item.at(name) : QString();
}

} // namespace

// One server process and one data folder serve the whole run. The test functions depend on their
// order: threePages makes the compressed definition and the cache folder that optionsFileJob then
// uses.
class Tst_demoengine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void threePages();
    void optionsFileJob();

private:
    // Ends in a slash because callers append file names directly.
    QString dataPath() const { return _dataHome + QStringLiteral("/Bexmoor/Corvelle/6/"); }
    QString cachePath() const { return dataPath() + QStringLiteral("cache/"); }
    int runTrovik(const QStringList &arguments);
    QList<QJsonObject> requests() const;
    bool loadResults(const QString &name, reSearchEngine &results) const;

    // Holds the server's request log and is deleted with the test object.
    QTemporaryDir _work;
    QTemporaryDir _temporaryHome;
    QString _dataHome;
    QProcess _server;
    // Read from the server's first output line and put into the definition, so the test does not
    // depend on port 18080 being free.
    QString _port;
    // The number of log entries earlier tests have dealt with. requests() skips that many, and
    // each test adds its own count afterwards.
    int _requestsSeen = 0;
};

// Returns trovik's exit code, -1 when it did not start or ran past two minutes, and -2 when it
// crashed. The negative values cannot be mistaken for a normal exit with code 0.
int Tst_demoengine::runTrovik(const QStringList &arguments)
{
    QProcess process;
    // The child's output goes straight to the test's own, so its messages appear next to a
    // failure.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(CORVELLE_BIN_DIR "/trovik"), arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

// The requests the server logged since the last call.
QList<QJsonObject> Tst_demoengine::requests() const
{
    QList<QJsonObject> all;
    // The log holds one JSON object per line and is read from the start on each call. The final
    // newline yields an empty last piece, which is skipped.
    for (const QByteArray &line : readFile(_work.filePath("requests.log")).split('\n')) {
        if (!line.isEmpty())
            all << QJsonDocument::fromJson(line).object();
    }
    // This does not move the counter: two calls in a row return the same requests until the caller
    // raises _requestsSeen.
    return all.mid(_requestsSeen);
}

bool Tst_demoengine::loadResults(const QString &name, reSearchEngine &results) const
{
    QFile file(cachePath() + name);
    return file.open(QIODevice::ReadOnly) && results.load(&file);
}

// Prepares the data folder, starts the server and installs the definition with the server's real
// port. The order matters, since the port is known only once the server has printed it.
void Tst_demoengine::initTestCase()
{
    QVERIFY(_work.isValid());
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
        QVERIFY(_temporaryHome.isValid());
        qputenv("XDG_DATA_HOME", _temporaryHome.path().toUtf8());
    }
    _dataHome = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"));
    // Wipes the whole data folder, also when XDG_DATA_HOME was set by the caller. A folder that
    // does not exist counts as removed.
    QVERIFY(QDir(dataPath()).removeRecursively());
    // Only the engines folder is made here; the cache folder has to come from the first trovik
    // run.
    QVERIFY(QDir().mkpath(dataPath() + QStringLiteral("engines")));

    _server.start(QStringLiteral(CV_HTTPD_PATH),
        { "--config", CORVELLE_BIN_DIR "/demo/server.json", "--log", _work.filePath("requests.log") });
    QVERIFY(_server.waitForStarted(10000));
    // Output may arrive in pieces, so the loop waits for a complete line. If the server exits or
    // stays silent for 30 seconds, the wait fails and its error output is shown.
    while (!_server.canReadLine())
        QVERIFY2(_server.waitForReadyRead(30000), _server.readAllStandardError().constData());
    _port = QString::fromLatin1(_server.readLine()).trimmed();
    // Text that is not a number converts to 0 and fails here.
    QVERIFY(_port.toInt() > 0);

    // The definition names 127.0.0.1:18080 for the server; trovik's -to_edf
    // (below) compresses it as the main job does.
    const QString text = QString::fromUtf8(readFile(QStringLiteral(CORVELLE_BIN_DIR "/demo/100.xml")));
    // Replacing a text that is not there would change nothing without notice, and trovik would
    // then ask the wrong port.
    QVERIFY(text.contains(QLatin1String("127.0.0.1:18080")));
    QVERIFY(writeFile(dataPath() + QStringLiteral("engines/100.xml"),
        QString(text)
            .replace(QLatin1String("127.0.0.1:18080"), QStringLiteral("127.0.0.1:") + _port)
            .toUtf8()));
}

// Asks the server to quit and gives it ten seconds before the QProcess object is destroyed.
void Tst_demoengine::cleanupTestCase()
{
    _server.terminate();
    _server.waitForFinished(10000);
}

// One run from the XML definition to the parsed results: it checks the compressed definition, the
// three requests the server saw and the items taken from each page.
void Tst_demoengine::threePages()
{
    QCOMPARE(
        runTrovik({ "-to_edf", "100", "-engine", "100", "-keywords", "demo keyword", "-results", "demo.r" }),
        0);
    QVERIFY(QFile::exists(dataPath() + QStringLiteral("engines/100.edf")));

    // Page 1 by the definition's URL, page 2 by the link of page 1, page 3
    // by the form of page 2: its keyword field set, its button left out.
    const QList<QJsonObject> sent = requests();
    // Raised before the comparisons, because a failing one leaves the function at once and
    // optionsFileJob would then count these requests as its own.
    _requestsSeen += sent.size();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(0).value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(sent.at(0).value("target").toString(), QStringLiteral("/search?q=demo+keyword"));
    QCOMPARE(sent.at(1).value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(sent.at(1).value("target").toString(), QStringLiteral("/search/next?page=2"));
    QCOMPARE(sent.at(2).value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(sent.at(2).value("target").toString(), QStringLiteral("/search/more"));
    // The log stores request bodies in Base64, so the form data is decoded before the comparison.
    QCOMPARE(QByteArray::fromBase64(sent.at(2).value("body").toString().toLatin1()),
        QByteArray("q=demo+keyword&start=20"));

    reSearchEngine results;
    QVERIFY(loadResults(QStringLiteral("demo.r"), results));
    QCOMPARE(results._EngineID, 100);
    // No page limit was passed, so the run must end by itself after the third page.
    QCOMPARE(int(results.rePages.size()), 3);

    struct tPage
    {
        int ads; // sponsored_top
        int sideAds; // sponsored_right
        const char *firstUrl;
        const char *firstTitle;
        const char *firstHost;
    };
    const tPage pages[] = {
        { 2, 3, "https://www.example.com/", "Example Domain – Home", "example.com" },
        { 2, 0, "https://www.example.org/", "Example Organisation", "example.org" },
        { 1, 0, "https://www.example.org/reports/annual-2024", "Annual report 2024 – Example Organisation",
            "example.org" },
    };
    for (int page = 1; page <= 3; ++page) {
        // Result pages are numbered from 1, the expectations from 0.
        const tPage &want = pages[page - 1];
        const rePageResults &entry = results.rePages.at(page);
        QCOMPARE(entry.rePageItems.at("total_natural"), QStringLiteral("2,340"));
        const reResultSets &sets = entry.reResultSets;
        QCOMPARE(int(sets.at("natural").size()), 10);
        QCOMPARE(int(sets.at("sponsored_top").size()), want.ads);
        // Only page 1 has ads at the side. On the other pages the set may be missing altogether,
        // which counts as zero.
        QCOMPARE(int(sets.count("sponsored_right") ? sets.at("sponsored_right").size() : 0), want.sideAds);
        const reResultItems &first = sets.at("natural").front();
        QCOMPARE(field(first, "url"), QString::fromUtf8(want.firstUrl));
        QCOMPARE(field(first, "title"), QString::fromUtf8(want.firstTitle));
        QCOMPARE(field(first, "host"), QString::fromUtf8(want.firstHost));
        // Beyond the first result compared above, each item of each set must have a link, a title
        // and a text.
        for (const auto &[name, items] : sets) {
            for (const reResultItems &item : items) {
                QVERIFY2(!field(item, "url").isEmpty() && !field(item, "title").isEmpty()
                        && !field(item, "body").isEmpty(),
                    qPrintable(name));
            }
        }
    }
    // "&pound;" of the page decoded in an ad's text.
    QCOMPARE(field(results.rePages.at(1).reResultSets.at("sponsored_right").at(2), "body"),
        QStringLiteral("Support plans from £5 a month."));
}

// A job as the main program hands it over: an options file in the cache.
void Tst_demoengine::optionsFileJob()
{
    QVERIFY(QFile::exists(dataPath() + QStringLiteral("engines/100.edf"))); // from threePages
    eoSearchEngine options;
    options._EngineID = 100;
    // The 7 comes back in the file names "100.7.o" and "100.7.r" and in the -id argument; keep
    // them in step.
    options._RankingKeywordID = 7;
    options.setKeyword(QStringLiteral("widgets"));
    // The demo offers three pages, so getting exactly two shows that the limit is obeyed.
    options._PageLimit = 2;
    options._MaxAttempts = 1;
    options._Timeout = 30;
    options._BlockUpdate = 1;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(options.save(&buffer));
    QVERIFY(writeFile(cachePath() + QStringLiteral("100.7.o"), buffer.data()));

    QCOMPARE(runTrovik({ "-options", "100.7.o", "-results", "100.7.r", "-id", "7" }), 0);
    // The options file is used up by the run and must be gone afterwards.
    QVERIFY(!QFile::exists(cachePath() + QStringLiteral("100.7.o")));
    reSearchEngine results;
    QVERIFY(loadResults(QStringLiteral("100.7.r"), results));
    QCOMPARE(results._Keyword, QStringLiteral("widgets"));
    QCOMPARE(int(results.rePages.size()), 2);
    QCOMPARE(int(results.rePages.at(2).reResultSets.at("natural").size()), 10);
    const QList<QJsonObject> sent = requests();
    _requestsSeen += sent.size();
    QCOMPARE(sent.size(), 2);
    // The keyword was not on the command line, so its presence in the request proves that it came
    // from the options file.
    QCOMPARE(sent.at(0).value("target").toString(), QStringLiteral("/search?q=widgets"));
}

// What ./run.sh shows after building.
QTEST_GUILESS_MAIN(Tst_demoengine)
#include "tst_demoengine.moc"
