// The built trovik as a child process, the way corvelle starts it: exit codes
// with their log lines, help and version texts, conversions, cached pages,
// requests on the wire, engine downloads and bad input. The child inherits
// this test's XDG folders, so both see the same data folder and settings.

#include <QtTest>

#include <limits>
#include <memory>

#include <QTcpServer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cvplantedlink.h"
#include "cvtesthttpserver.h"
#include "cvxmlforms.h"
#include "eosearchengine.h"
#include "researchengine.h"
#include "sesearchengine.h"
#include "trovikfiles.h"
#include "trovikkeys.h"
#include "uabrowserclass.h"
#include "troviklog.h"
#include "tvxtrovikfixtures.h"
#include "vxfolders.h"
#include "vxhttpbody.h"

using namespace tfix;

// Lets a whole server reply be a column of a data table, as cutPage needs. It has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(cvTestHttpServer::Reply)

namespace {

// Has no line break at its end, unlike the help text below; the output is compared byte for byte.
const QByteArray kVersion = "Trovik v6.0.1\n"
                            "Copyright (c) Bexmoor. All rights reserved.\n"
                            "Unauthorised copying or distribution of this program is prohibited.";

const QByteArray kHelp
    = "-engine <id>\n\tUsed for testing an engine by id.\n"
      "-keywords <keyword|\"keywords\">\n\tUsed with -engine to supply keywords.\n"
      "-id <keyword id>\n\tUsed with -engine and -keywords to fake a keyword id for file names.\n"
      "-xml <filename>\n\tUse to also output results in xml.\n"
      "-zlib\n\tForces the program to use compression with result files.\n"
      "-options <filename>\n\tFilename where options can be found.\n"
      "-results <filename>\n\tFilename to store results to.\n"
      "-parse\n\tUses cached pages from -html. No http download.\n"
      "-html\n\tWrites out the cached pages for -parse to use.\n"
      "-to_xml <engine_id>\n\tConverts an .edf to .xml file.\n"
      "-to_edf <engine_id>\n\tConverts an engine's .xml to .edf file.\n"
      "-log <filename>\n\tForces Trovik to create a log file. Overrides any log file settings in options.\n";

// The browser trovik sends as when no profile is read.
const QByteArray kDefaultUserAgent
    = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)";

// The processor time of the children that ended so far, user and system.
qint64 childrenCpuMs()
{
    // The kernel adds up children that have ended and been waited for, since this process started,
    // so a caller takes the difference around one run. Seconds and microseconds are summed apart:
    // 2 s and 350,000 us give 2000 + 350 = 2350 ms.
    struct rusage usage;
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// What one run of the child left behind. The code is -1 when the child could not be started or did
// not end in time, and -2 when it crashed; neither is an exit code that a test expects, so both
// show up as failures.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
    qint64 ms = 0;
};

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

// Every line of a log file without its time stamp.
QStringList logLines(const QString &path)
{
    // Splits at " : " and keeps everything from the second part on, so a message that holds the
    // separator itself stays whole: "stamp : a : b" becomes "a : b". A missing log gives an empty
    // list.
    QStringList lines;
    for (const QString &line : QString::fromUtf8(readFile(path)).split('\n', Qt::SkipEmptyParts))
        lines << line.section(QStringLiteral(" : "), 1);
    return lines;
}

// A reply as the engine update address gives it. With another status the same body shows that
// trovik looks at the status too.
cvTestHttpServer::Reply binary(const QByteArray &body, int status = 200)
{
    cvTestHttpServer::Reply reply;
    reply.status = status;
    reply.header("Content-Type", "bexmoor/binary");
    reply.body = body;
    return reply;
}

} // namespace

// A typical test saves an engine definition, writes an options file, sets routes on the local
// server and starts the child through run(). It then compares the exit code, the log without time
// stamps, the requests the server saw and the files left in the data folder. The child is a
// separate process, so these are the only ways to see what it did.
class Tst_trovikprogram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void helpAndVersion_data();
    void helpAndVersion();
    void usageCodes_data();
    void usageCodes();
    void unreadableOptionsFile_data();
    void unreadableOptionsFile();
    void logFiles_data();
    void logFiles();
    void logInPlaceOfALink_data();
    void logInPlaceOfALink();
    void engineCodes_data();
    void engineCodes();
    void resultCodes_data();
    void resultCodes();
    void laterPageFails();
    void cutPage_data();
    void cutPage();
    void pageCharsets_data();
    void pageCharsets();
    void jobFilesStayInTheJobFolder();
    void ownFilesNeverThroughLinks_data();
    void ownFilesNeverThroughLinks();
    void secondaryFiles_data();
    void secondaryFiles();
    void numbersAtTheLimits_data();
    void numbersAtTheLimits();
    void conversions();
    void htmlThenParse();
    void wire();
    void keywordsAsTyped_data();
    void keywordsAsTyped();
    void pauseAndRetryInRealTime();
    void tricklingServer_data();
    void tricklingServer();
    void engineDownload();
    void shippedEngines_data();
    void shippedEngines();
    void engineRefresh_data();
    void engineRefresh();
    void tricklingUpdateServer();
    void downloadOverTls();
    void badInput();
    void documentsInOtherEncodings_data();
    void documentsInOtherEncodings();
    void loneSurrogates_data();
    void loneSurrogates();

private:
    // The default environment is read anew at each call, since default arguments are evaluated
    // where the function is called.
    Run run(const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
        const QString &program = QStringLiteral(CORVELLE_BIN_DIR "/trovik"));
    QString cache(const QString &name) const { return _folders->cacheFilePath(name); }
    QString engines(const QString &name) const { return _folders->engineFilePath(name); }
    void writeOptions(const eoSearchEngine &options, const QString &name = QStringLiteral("12.77.o"));
    eoSearchEngine jobOptions(int engineId) const;
    seSearchEngine engine(int id) const;
    reSearchEngine readResults(const QString &name) const;
    QList<cvTestHttpServer::Request> updateRequests() const;

    std::unique_ptr<vxFolders> _folders;
    // One server serves all tests of the process; init() empties its routes and its record of
    // requests in between.
    cvTestHttpServer _server;
};

void Tst_trovikprogram::initTestCase()
{
    // A new file would be readable by all (the children inherit it).
    ::umask(022);
    // Checked first, since without the program each test would fail with a code of -1 that says
    // little.
    QVERIFY(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/trovik")));
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Query);
    QVERIFY2(_server.start(), qPrintable(_server.errorString()));
    // Written to the settings the child reads, so updates are asked of this test's server. The
    // value is the address without a path. A test that points it elsewhere has to set it back, as
    // the setting outlasts the test.
    QVERIFY(trovikKeys::updateHost.setValue(_server.url(QString())));
}

void Tst_trovikprogram::init()
{
    // The cookies folder is emptied too: a cookie kept from an earlier test would be sent along
    // and change the requests that wire() compares byte for byte.
    for (const QString &folder :
        { _folders->cachePath(), _folders->enginesPath(), _folders->cookiesPath() }) {
        QDir dir(folder);
        QVERIFY(dir.removeRecursively());
        QVERIFY(dir.mkpath(folder));
    }
    // Two of the tests write browser profiles here; left in place, they would change the headers
    // of the tests after them.
    QFile::remove(_folders->dataFilePath(QStringLiteral("ua.xml")));
    _server.clearRoutes();
    _server.clearRequests();
    // By default the update server refuses, so a run that asks for an engine without the test
    // having prepared one does not get a definition by chance. Tests that want one set this route
    // again.
    _server.route("/wq/engine_update.php", cvTestHttpServer::Reply::html("ERROR:\r\nnot here\r\n"));
}

Run Tst_trovikprogram::run(const QStringList &args, const QProcessEnvironment &env, const QString &program)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    // The arguments go to the program directly and not through a shell, so quotes, tabs and
    // backslashes in a keyword arrive unchanged.
    process.start(program, args);
    Run result;
    // A child that hangs is killed after two minutes. The second wait collects the ended process,
    // and the result goes back with its code still at -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.ms = timer.elapsed();
    // After a crash exitCode() has no meaning, so the exit status is asked first.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// QVERIFY returns from this helper only: the calling test is marked as failed but goes on.
void Tst_trovikprogram::writeOptions(const eoSearchEngine &options, const QString &name)
{
    QFile file(cache(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(options.save(&file));
}

// Options as corvelle writes them for engine id and keyword 77, logging on.
eoSearchEngine Tst_trovikprogram::jobOptions(int engineId) const
{
    // One attempt and one page keep a run short, and blocked updates keep it from asking the
    // server; tests change just the fields they are about. With logging on and these ids, engine
    // 12 logs to 12.77.log.
    eoSearchEngine options;
    options._EngineID = engineId;
    options._RankingKeywordID = 77;
    options._Keyword = QStringLiteral("red apples");
    options._MaxAttempts = 1;
    options._PageLimit = 1;
    options._Timeout = 10;
    options._LogActivity = 1;
    options._BlockUpdate = 1;
    return options;
}

// A listEngine on this test's server: "/s" is the first page.
seSearchEngine Tst_trovikprogram::engine(int id) const
{
    // With the usual keyword "red apples" the first request is for /s?q=red+apples. The version of
    // 1 is what engineRefresh() counts as the older one.
    seSearchEngine e = listEngine(id, _server.url("/s?q=[[KEYWORDS]]"));
    e._Version = 1;
    return e;
}

reSearchEngine Tst_trovikprogram::readResults(const QString &name) const
{
    // A missing or unreadable file gives an object at its defaults, so tests also look at the
    // engine id or at the number of pages.
    reSearchEngine results;
    QFile file(cache(name));
    if (file.open(QIODevice::ReadOnly))
        results.load(&file);
    return results;
}

QList<cvTestHttpServer::Request> Tst_trovikprogram::updateRequests() const
{
    // The parameters of an update travel in the body of a POST, so the target can be compared as a
    // whole.
    QList<cvTestHttpServer::Request> list;
    for (const auto &request : _server.requests()) {
        if (request.target == "/wq/engine_update.php")
            list << request;
    }
    return list;
}

// ---------------------------------------------------------------- texts and exit codes

void Tst_trovikprogram::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("version") << QStringList { "-version" } << kVersion;
    QTest::newRow("help") << QStringList { "-help" } << kHelp;
    // The version wins although -help comes first, so the order of the arguments does not decide.
    QTest::newRow("version wins over help") << QStringList { "-help", "-version" } << kVersion;
    QTest::newRow("slash form") << QStringList { "/version" } << kVersion;
}

void Tst_trovikprogram::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const Run r = run(args);
    QCOMPARE(r.code, 0);
    // Compared whole, so a stray line on the standard output would fail as well.
    QCOMPARE(r.out, out);
}

void Tst_trovikprogram::usageCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // The codes tell a caller how far the run came: 1 when there is no job at all, 2 when a
    // results name comes without options, 3 when the options file cannot be read.
    QTest::newRow("nothing") << QStringList {} << 1;
    QTest::newRow("stray argument") << QStringList { "file.cvl" } << 1;
    QTest::newRow("results without options") << QStringList { "-results", "12.77.r" } << 2;
    QTest::newRow("options file missing") << QStringList { "-options", "none.o", "-results", "12.77.r" } << 3;
    QTest::newRow("options outside the cache")
        << QStringList { "-options", "../outside.o", "-results", "x.r" } << 3;
    QTest::newRow("absolute options name") << QStringList { "-options", "ABSOLUTE", "-results", "x.r" } << 3;
}

void Tst_trovikprogram::usageCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    // A valid options file outside the cache must be neither read nor deleted.
    const QString outside = _folders->dataFilePath(QStringLiteral("outside.o"));
    QVERIFY(writeFile(outside, jobOptions(12).toString().toUtf8()));
    // The real path depends on the data folder, so the row that needs it gets it here.
    args.replaceInStrings(QStringLiteral("ABSOLUTE"), outside);

    const Run r = run(args);
    QCOMPARE(r.code, code);
    QVERIFY(r.out.isEmpty());
    QVERIFY(QFile::exists(outside));
    QVERIFY(!QFile::exists(_folders->dataFilePath("evil.log")));
    // A run that ends this early leaves nothing in the cache, neither a log nor a results file.
    QCOMPARE(QDir(_folders->cachePath()).entryList(QDir::Files), QStringList());
}

void Tst_trovikprogram::unreadableOptionsFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("why");
    // A FIFO would block trovik for good; a file above the limit (good
    // options padded, sparse) is not read at all.
    QTest::newRow("FIFO") << true << "is not a regular file";
    QTest::newRow("too large") << false << "is larger than 16777216 bytes";
}

void Tst_trovikprogram::unreadableOptionsFile()
{
    QFETCH(bool, fifo);
    QFETCH(QString, why);
    const QString options = cache("12.77.o");
    if (fifo) {
        // Opening a FIFO for reading waits for a writer, and none ever comes here. A child that
        // opened it would hang until run() kills it.
        QCOMPARE(::mkfifo(QFile::encodeName(options).constData(), 0600), 0);
    } else {
        writeOptions(jobOptions(12));
        // 16 MiB + 1 is 16,777,217 bytes, one more than the limit in the message. Growing the file
        // this way leaves a hole, so hardly any disk space is used.
        QVERIFY(QFile::resize(options, 16 * 1024 * 1024 + 1));
    }

    // The log has to be named on the command line: the logging that the options ask for cannot
    // start when they are not read.
    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r", "-log", "run" });
    QCOMPARE(r.code, 3);
    QCOMPARE(logLines(cache("run.log")), QStringList { QStringLiteral("Failed reading options file: %1 %2").arg(options, why) });
    // What was not read is not removed either; no results are written.
    QVERIFY(QFileInfo(options).exists());
    QVERIFY(!QFile::exists(cache("12.77.r")));
}

void Tst_trovikprogram::logFiles_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("log");
    QTest::newRow("name with .log") << QStringList { "-log", "run.log" } << "run.log";
    QTest::newRow("name without .log") << QStringList { "-log", "run" } << "run.log";
    // An option follows -log where its name could stand, so the name is made from the ids: engine
    // 0, as none was given, and keyword 77. The next row has an engine but no keyword id and gets
    // 5.log.
    QTest::newRow("no name, an id") << QStringList { "-log", "-id", "77" } << "0.77.log";
    QTest::newRow("no name, an engine") << QStringList { "-engine", "5", "-log" } << "5.log";
    QTest::newRow("in a sub-folder") << QStringList { "-log", "sub/run" } << "sub/run.log";
}

void Tst_trovikprogram::logFiles()
{
    QFETCH(QStringList, args);
    QFETCH(QString, log);
    // The row with a sub-folder needs it to be there before the log is opened.
    QVERIFY(QDir(_folders->cachePath()).mkpath("sub"));
    // A conversion with nothing to convert writes one line to the log.
    const Run r = run(QStringList(args) << "-to_xml" << "1");
    QCOMPARE(r.code, 1);
    QCOMPARE(logLines(cache(log)), QStringList { "Failed opening engine definition file: " + engines("1.edf") });

    // The options' log takes over after the options are read.
    eoSearchEngine options = jobOptions(12);
    writeOptions(options);
    // The missing engine ends the run in both cases, but with different codes: 9 when -engine is
    // on the command line, 8 when only the options name the engine and updates are blocked.
    QCOMPARE(run(QStringList(args) << "-to_xml" << "1" << "-options" << "12.77.o" << "-results" << "r").code,
        args.contains("-engine") ? 9 : 8);
    // One line from each of the two runs. The second run appends to the log, and its conversion
    // still comes before the options are read, so that line goes here and not to the options' log.
    QCOMPARE(logLines(cache(log)).size(), 2);
    QCOMPARE(logLines(cache("12.77.log")).last(),
        args.contains("-engine") ? QStringLiteral("The engine file is missing or incorrect id: 12.edf")
                                 : QStringLiteral("Updates are blocked and the engine file is missing: 12.edf"));
}

void Tst_trovikprogram::logInPlaceOfALink_data()
{
    QTest::addColumn<int>("mode"); // the link's target's
    QTest::addColumn<int>("expected");
    QTest::newRow("target private") << 0600 << 0600;
    QTest::newRow("target open to the group") << 0640 << 0640;
    // Never more open than a new file (umask 022).
    QTest::newRow("target open to all") << 0666 << 0644;
}

// A link in the place of the log: a regular file replaces it, as private as
// the file the link showed, and the target is left alone.
void Tst_trovikprogram::logInPlaceOfALink()
{
    QFETCH(int, mode);
    QFETCH(int, expected);
    // The target lies outside the data folder, so a write through the link would end up in a place
    // trovik has no business with.
    const cvPlantedLink link(cache("run.log"), cvPlantedLink::ToFile,
        QDir(_folders->dataPath()).filePath(QStringLiteral("../elsewhere")));
    QVERIFY(link.isValid());
    QCOMPARE(::chmod(QFile::encodeName(link.target()).constData(), mode_t(mode)), 0);

    QCOMPARE(run({ "-log", "run", "-to_xml", "1" }).code, 1);
    // untouched() gives an empty text when the target is as it was, and otherwise says what
    // happened to it.
    QVERIFY2(link.untouched().isEmpty(), qPrintable(link.untouched()));
    QCOMPARE(cvPlantedLink::entryKind(cache("run.log")), QStringLiteral("file"));
    QCOMPARE(logLines(cache("run.log")),
        QStringList { "Failed opening engine definition file: " + engines("1.edf") });
    struct stat info;
    // lstat looks at the entry itself; stat would follow a link and report its target.
    QCOMPARE(::lstat(QFile::encodeName(cache("run.log")).constData(), &info), 0);
    // Compared as octal text, so that a failure shows 644 and not 420.
    QCOMPARE(QString::number(info.st_mode & 07777, 8), QString::number(expected, 8));
}

void Tst_trovikprogram::engineCodes_data()
{
    // The scenario number chooses the preparation in engineCodes(). Together the rows fix the
    // codes for a run without a usable engine: 4 for an id below 1, 5 for a download that failed,
    // 8 for blocked updates and 9 when -engine was given.
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("askedUpdates");

    const QString path12 = engines("12.edf");
    const QString path44 = engines("44.edf");
    // Options that do not parse count as read with everything at its default, so the engine id is
    // 0. Their logging is not on either, so the line goes to the log named on the command line.
    QTest::newRow("options that do not parse")
        << 0 << 4 << "run.log" << QStringList { "Incorrect engine id: 0" } << 0;
    QTest::newRow("engine id below 1")
        << 1 << 4 << "-3.77.log" << QStringList { "Incorrect engine id: -3" } << 0;
    QTest::newRow("engine missing, download fails")
        << 2 << 5 << "12.77.log"
        << QStringList { "Failed opening engine definition file: " + path12,
               "Failed downloading engine file: 12.edf" }
        << 1;
    QTest::newRow("engine missing, updates blocked")
        << 3 << 8 << "12.77.log"
        << QStringList { "Failed opening engine definition file: " + path12,
               "Updates are blocked and the engine file is missing: 12.edf" }
        << 0;
    // A damaged definition is reported in the same words as a missing one, and the run goes on as
    // if there were none.
    QTest::newRow("engine file damaged, updates blocked")
        << 4 << 8 << "12.77.log"
        << QStringList { "Failed opening engine definition file: " + path12,
               "Updates are blocked and the engine file is missing: 12.edf" }
        << 0;
    // Without an options file no update is asked for, although nothing has blocked updates here.
    QTest::newRow("test mode, engine missing")
        << 5 << 9 << "t.log"
        << QStringList { "Failed opening engine definition file: " + path44,
               "The engine file is missing or incorrect id: 44.edf" }
        << 0;
    // Neither a FIFO (it would block trovik) nor a file above the limit (a
    // good definition padded, sparse) is read.
    QTest::newRow("engine file is a FIFO, updates blocked")
        << 7 << 8 << "12.77.log"
        << QStringList { "Failed opening engine definition file: " + path12,
               "Updates are blocked and the engine file is missing: 12.edf" }
        << 0;
    QTest::newRow("engine file too large, updates blocked")
        << 8 << 8 << "12.77.log"
        << QStringList { "Failed opening engine definition file: " + path12,
               "Updates are blocked and the engine file is missing: 12.edf" }
        << 0;
    // A quote in a comment of its document type once hid the reply's tags
    // from the bounds: the parser crashed on 200,000 levels.
    QTest::newRow("engine missing, update reply 200,000 deep behind its document type")
        << 9 << 5 << "12.77.log"
        << QStringList { "Failed opening engine definition file: " + path12,
               "Failed downloading engine file: 12.edf" }
        << 1;
    QTest::newRow("-engine names a damaged file")
        << 6 << 9 << "12.77.log"
        << QStringList { "Failed opening engine definition file: " + path12,
               "The engine file is missing or incorrect id: 12.edf" }
        << 0;
}

void Tst_trovikprogram::engineCodes()
{
    QFETCH(int, scenario);
    QFETCH(int, code);
    QFETCH(QString, log);
    QFETCH(QStringList, lines);
    QFETCH(int, askedUpdates);

    QStringList args { "-options", "12.77.o", "-results", "12.77.r" };
    // Scenario 3 needs no case of its own below: jobOptions() blocks updates and no engine file
    // exists, which is all it is about.
    eoSearchEngine options = jobOptions(12);
    switch (scenario) {
    case 0:
        QVERIFY(writeFile(cache("12.77.o"), "<eoSearchEngine _EngineID=\"12\" <broken"));
        args << "-log"
             << "run";
        break;
    case 1:
        options._EngineID = -3;
        break;
    case 2:
        options._BlockUpdate = 0;
        break;
    case 4:
        QVERIFY(writeFile(engines("12.edf"), QByteArray(3000, 'x')));
        break;
    case 5:
        args = QStringList { "-engine", "44", "-keywords", "x", "-log", "t" };
        break;
    case 6:
        // Unpacks without error but has the wrong root element, so the content has to be checked
        // beyond the compression.
        QVERIFY(writeFile(engines("12.edf"), qCompress(QByteArray("<notAnEngine/>"))));
        args << "-engine"
             << "12";
        break;
    case 7:
        QCOMPARE(::mkfifo(QFile::encodeName(engines("12.edf")).constData(), 0600), 0);
        break;
    case 8:
        QVERIFY(writeFile(engines("12.edf"), engine(12).toCompressed()));
        // 4 MiB + 1 byte. The definition at the start is good, so the size alone can be the reason
        // for refusing it.
        QVERIFY(QFile::resize(engines("12.edf"), 4 * 1024 * 1024 + 1));
        break;
    case 9: {
        options._BlockUpdate = 0;
        QString text = engine(12).toString();
        // If the text began in some other way, the replacement below would change nothing and the
        // case would no longer test the quote in the comment.
        QVERIFY(text.startsWith(QLatin1String("<!DOCTYPE seSearchEngine>")));
        text.replace(QLatin1String("<!DOCTYPE seSearchEngine>"),
            QLatin1String("<!DOCTYPE seSearchEngine [<!-- it's -->]>"));
        // The nesting goes inside the root element, so the document stays well formed and its
        // depth is the only reason to refuse it.
        text.insert(text.lastIndexOf(QLatin1String("</seSearchEngine>")),
            QStringLiteral("<a>").repeated(200000) + QStringLiteral("</a>").repeated(200000));
        _server.route("/wq/engine_update.php", binary(vxXml::compress(text, false)));
        break;
    }
    default:
        break;
    }
    // Scenario 0 has written its own broken file, and scenario 5 runs without options.
    if (scenario != 0 && scenario != 5)
        writeOptions(options);

    const Run r = run(args);
    QCOMPARE(r.code, code);
    QCOMPARE(logLines(cache(log)), lines);
    QCOMPARE(updateRequests().size(), askedUpdates);
    // The options file is gone once read, parsed or not; no results file is written.
    QVERIFY(!QFile::exists(cache("12.77.o")));
    QVERIFY(!QFile::exists(cache("12.77.r")));
    // With updates blocked trovik must not repair, replace or remove the damaged file.
    if (scenario == 4)
        QCOMPARE(readFile(engines("12.edf")), QByteArray(3000, 'x'));
}

void Tst_trovikprogram::resultCodes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("results");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");

    const QString cachePath = _folders->cachePath();
    QTest::newRow("results") << 200 << "12.77.r" << 0 << QStringList {};
    // 204 is not sent to the child. It tells resultCodes() to serve a page without a list, which
    // is a success with no results and not an error.
    QTest::newRow("page without results")
        << 204 << "12.77.r" << 0
        << QStringList { "Skipping result set 'natural' because no start markers found!" };
    // The sub-folder is not there and trovik does not make it, so the results cannot be stored
    // although the page was fetched.
    QTest::newRow("results unwritable")
        << 200 << "nodir/12.77.r" << 7
        << QStringList { "Failed opening results file for saving: " + cachePath + "nodir/12.77.r",
               "Failed writing results: nodir/12.77.r" };
    QTest::newRow("results outside the cache")
        << 200 << "../12.77.r" << 7
        << QStringList { "Failed opening results file for saving: " + cachePath + "../12.77.r",
               "Failed writing results: ../12.77.r" };
    // The error page carries the same three results as the good page, so a run that parsed it
    // would end with 0. An error with status 503 is logged as an empty page instead, as the next
    // row shows.
    QTest::newRow("robot page 403: no page fetched")
        << 403 << "12.77.r" << 6
        << QStringList { "doRequest returned an error page: status 403", "doRequest failed: attempts_left=0",
               "doPageRequest failed: url=\"" + QString("%1/s?q=red+apples") + "\"",
               "No result page could be fetched" };
    QTest::newRow("server error: no page fetched")
        << 503 << "12.77.r" << 6
        << QStringList { "doRequest returned an empty page", "doRequest failed: attempts_left=0",
               "doPageRequest failed: url=\"" + QString("%1/s?q=red+apples") + "\"",
               "No result page could be fetched" };
}

void Tst_trovikprogram::resultCodes()
{
    QFETCH(int, status);
    QFETCH(QString, results);
    QFETCH(int, code);
    QFETCH(QStringList, lines);

    QVERIFY(saveEngineFile(engine(12)));
    writeOptions(jobOptions(12));
    if (status == 204)
        _server.route("/s", cvTestHttpServer::Reply::html("<html>nothing found</html>"));
    else
        _server.route("/s", cvTestHttpServer::Reply::html(listPage("R", 3), status));

    const Run r = run({ "-options", "12.77.o", "-results", results, "-id", "77" });
    QCOMPARE(r.code, code);
    // Puts the server's address, which has a different port from run to run, into the expected
    // lines.
    lines.replaceInStrings("%1", _server.url(QString()));
    QStringList logged = logLines(cache("12.77.log"));
    // A successful page logs this summary. It is taken out so that the rows list only what went
    // wrong.
    logged.removeAll("ResultSet=natural, Page=1, Results=3");
    QCOMPARE(logged, lines);
    // Neither the missing sub-folder nor a file above the cache may have been made. There is
    // nothing to read back, so the case ends here.
    if (code == 7) {
        QVERIFY(!QFile::exists(cache("nodir")));
        QVERIFY(!QFile::exists(_folders->dataFilePath("12.77.r")));
        return;
    }
    // The results file is written even when no page could be fetched.
    const reSearchEngine stored = readResults(results);
    QCOMPARE(stored._EngineID, 12);
    QCOMPARE(stored._Keyword, QStringLiteral("red apples"));
    QCOMPARE(stored._TrovikVersion, QStringLiteral("6.0.1"));
    // A page that was fetched but held no results still counts as a page, so only code 6 leaves
    // none.
    QCOMPARE(stored.rePages.size(), size_t(code == 6 ? 0 : 1));
    if (status == 200)
        QCOMPARE(stored.rePages.at(1).reResultSets.at("natural").size(), size_t(3));
}

// Page 1 arrives, page 2 is an error page every time: the run fails as a
// whole, its results file holding page 1 only for the record.
void Tst_trovikprogram::laterPageFails()
{
    seSearchEngine e = engine(12);
    // Page 2 comes from an address with its number in it and not from a link, so trovik could go
    // on to page 3 without having seen page 2.
    e.seRanking.seNextPage[QStringLiteral("all")] = urlPage(_server.url("/s?p=[[NEXTPAGE]]"));
    QVERIFY(saveEngineFile(e));
    eoSearchEngine options = jobOptions(12);
    options._PageLimit = 3;
    writeOptions(options);
    _server.route("/s?q=red+apples", cvTestHttpServer::Reply::html(listPage("A", 10)));
    _server.route("/s?p=2", cvTestHttpServer::Reply::html(listPage("E", 10), 404));
    // Would answer if it were asked. The list of targets below shows that the run stops at the
    // failed page and does not skip it.
    _server.route("/s?p=3", cvTestHttpServer::Reply::html(listPage("C", 10)));

    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, 6);
    QStringList targets;
    for (const auto &request : _server.requests())
        targets << QString::fromLatin1(request.target);
    QCOMPARE(targets, (QStringList { "/s?q=red+apples", "/s?p=2" }));
    const QStringList logged = logLines(cache("12.77.log"));
    QVERIFY(logged.contains("doRequest returned an error page: status 404"));
    // The last two lines hold the step that failed and then the verdict on the run, which is the
    // same as when no page came at all.
    QCOMPARE(logged.mid(logged.size() - 2),
        (QStringList { "Failed moving from page 1 to page 2!", "No result page could be fetched" }));
    const reSearchEngine stored = readResults("12.77.r");
    QCOMPARE(stored.rePages.size(), size_t(1));
    QCOMPARE(stored.rePages.at(1).reResultSets.at("natural").size(), size_t(10));
}

void Tst_trovikprogram::cutPage_data()
{
    using Reply = cvTestHttpServer::Reply;
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("code");

    // Page 1 whole holds its ten results, a footer and the link to page 2;
    // cut after the results, it looks like the last page.
    QByteArray footer;
    // Different numbers in each line keep the footer from being squeezed to almost nothing, so
    // that half of the gzip data ends within the footer, behind the results and before the link.
    for (int i = 0; i < 60; ++i)
        footer += "<p>Related search " + QByteArray::number(i * 7919) + "</p>\n";
    const QByteArray page = listPage("A", 10, footer + "<a href=\"/p2\">Next</a>");
    // Just behind the closing list tag, whose five characters are added to its position: all ten
    // results are in, the link is not.
    const int cut = int(page.indexOf("</ol>")) + 5;
    const QByteArray gz = cvTestHttpServer::gzip(page);
    QByteArray inflated = gz.left(gz.size() / 2);
    vxHttpBody::inflate(inflated);
    // Checks what the gzip rows rest on. If half of the data held too little or too much, those
    // rows would test a different cut.
    QVERIFY(inflated.contains("</ol>") && !inflated.contains("/p2"));

    Reply closed = Reply::html(page);
    // The header still announces the whole page, and the connection ends after this many bytes of
    // the body.
    closed.dropAfter = cut;
    QTest::newRow("closed short of Content-Length") << closed << 6;
    Reply reset = closed;
    reset.reset = true;
    QTest::newRow("reset short of Content-Length") << reset << 6;
    // The announced length matches what is sent, so only the unfinished gzip data gives the cut
    // away.
    QTest::newRow("gzip cut short, Content-Length of what came")
        << Reply::html(gz.left(gz.size() / 2)).header("Content-Encoding", "gzip") << 6;
    Reply gzipReset = Reply::html(gz).header("Content-Encoding", "gzip");
    gzipReset.dropAfter = gz.size() / 2;
    gzipReset.reset = true;
    QTest::newRow("reset inside a gzip body") << gzipReset << 6;
    // A body without a length ends at the close, as HTTP/1.0 has it.
    Reply untilClose = Reply::html(page);
    // Without an announced length the close is the only end mark, so a close must not count as an
    // error in itself.
    untilClose.noLength = true;
    QTest::newRow("whole, ends at the close") << untilClose << 0;
    Reply gzipUntilClose = Reply::html(gz).header("Content-Encoding", "gzip");
    gzipUntilClose.noLength = true;
    QTest::newRow("whole gzip, ends at the close") << gzipUntilClose << 0;
}

// A result page that did not arrive whole is a page that could not be
// fetched: retried, then the run fails with nothing stored of the page, as
// after a time-out. Taken as it came, it would end the ranking at page 1.
void Tst_trovikprogram::cutPage()
{
    QFETCH(cvTestHttpServer::Reply, reply);
    QFETCH(int, code);

    seSearchEngine e = engine(12);
    e.seRanking.seNextPage[QStringLiteral("all")] = linkPage(QStringLiteral("Next"));
    QVERIFY(saveEngineFile(e));
    eoSearchEngine options = jobOptions(12);
    options._PageLimit = 2;
    // Two attempts, so that the list of targets can show the retry.
    options._MaxAttempts = 2;
    writeOptions(options);
    _server.route("/s", reply);
    _server.route("/p2", cvTestHttpServer::Reply::html(listPage("B", 10)));

    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, code);
    QStringList targets;
    for (const auto &request : _server.requests())
        targets << QString::fromLatin1(request.target);
    const reSearchEngine stored = readResults("12.77.r");
    QCOMPARE(stored._EngineID, 12);
    if (code == 0) {
        // The link at the very end of page 1 was found and followed, which proves that the whole
        // page was read.
        QCOMPARE(targets, (QStringList { "/s?q=red+apples", "/p2" }));
        QCOMPARE(stored.rePages.size(), size_t(2));
        QCOMPARE(stored.rePages.at(1).reResultSets.at("natural").size(), size_t(10));
        return;
    }
    // The same address twice and never /p2: what came of the cut page was not used, not even its
    // results.
    QCOMPARE(targets, (QStringList { "/s?q=red+apples", "/s?q=red+apples" }));
    QCOMPARE(stored.rePages.size(), size_t(0));
    QCOMPARE(logLines(cache("12.77.log")),
        (QStringList { "doRequest returned an empty page", "doRequest failed: attempts_left=1",
            "doRequest returned an empty page", "doRequest failed: attempts_left=0",
            "doPageRequest failed: url=\"" + _server.url("/s?q=red+apples") + "\"",
            "No result page could be fetched" }));
}

void Tst_trovikprogram::pageCharsets_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("title");
    // The same words in two encodings: the first accented letter is the two bytes c3 a9 in UTF-8
    // and the single byte e9 in Latin-1.
    const QByteArray utf8 = "d\xc3\xa9j\xc3\xa0 vu widgets";
    const QByteArray latin1 = "d\xe9j\xe0 vu widgets";
    QTest::newRow("html5 meta charset")
        << QByteArray("text/html") << QByteArray("<meta charset=\"utf-8\">") << utf8;
    QTest::newRow("no declaration, UTF-8") << QByteArray("text/html") << QByteArray() << utf8;
    // Here e9 is followed by a plain j. In UTF-8 e9 opens a character of three bytes and needs two
    // more bytes of another kind, so the text is not valid UTF-8 and is read as Latin-1.
    QTest::newRow("no declaration, Latin-1") << QByteArray("text/html") << QByteArray() << latin1;
    // windows-1252 has both accented letters at the same byte values as Latin-1, so the same bytes
    // serve.
    QTest::newRow("http-equiv")
        << QByteArray("text/html")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">")
        << latin1;
    QTest::newRow("header names it") << QByteArray("text/html; charset=utf-8") << QByteArray() << utf8;
}

// A result page read in the character set it declares, the modern way or
// the old, or in UTF-8 when it declares none and is valid UTF-8.
void Tst_trovikprogram::pageCharsets()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, title);
    QVERIFY(saveEngineFile(engine(12)));
    writeOptions(jobOptions(12));
    cvTestHttpServer::Reply reply;
    reply.header("Content-Type", contentType);
    // The declaration stands in front of any text, and the words under test are in a result,
    // because the stored results are what is compared.
    reply.body = "<html><head>" + head + "<title>r</title></head><body><ol>"
        + "<li><a href=\"http://www.example.com/\">" + title + "</a></li></ol></body></html>";
    _server.route("/s", reply);

    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r", "-id", "77" });
    QCOMPARE(r.code, 0);
    const reSearchEngine stored = readResults("12.77.r");
    const reResults &items = stored.rePages.at(1).reResultSets.at("natural");
    QCOMPARE(items.size(), size_t(1));
    // One expected title for all rows: however the bytes were sent and declared, the same
    // characters must be stored.
    QCOMPARE(items.at(0).at("title"), QStringLiteral("d\u00e9j\u00e0 vu widgets"));
}

// Two processes may run jobs with the same engine and keyword ids: a job
// started from an options file in a folder of its own writes its log and its
// cached pages there, never into the shared top of the cache.
void Tst_trovikprogram::jobFilesStayInTheJobFolder()
{
    QVERIFY(saveEngineFile(engine(12)));
    QVERIFY(QDir(_folders->cachePath()).mkdir(QStringLiteral("job-a")));
    // The folder in front of the options file's name is what sends the log and the pages into
    // job-a; the ids in the options are the same as in any other test.
    writeOptions(jobOptions(12), QStringLiteral("job-a/12.77.o"));
    _server.route("/s?q=red+apples", cvTestHttpServer::Reply::html(listPage("A", 10)));

    // -html makes trovik keep the page it fetched, named after engine, keyword and page number:
    // 12.77.1.html.
    const Run r = run({ "-options", "job-a/12.77.o", "-results", "job-a/12.77.r", "-html" });
    QCOMPARE(r.code, 0);
    QVERIFY(QFile::exists(cache("job-a/12.77.log")));
    QVERIFY(QFile::exists(cache("job-a/12.77.1.html")));
    QVERIFY(!QFile::exists(cache("12.77.log")));
    QVERIFY(!QFile::exists(cache("12.77.1.html")));
    QCOMPARE(readResults("job-a/12.77.r").rePages.size(), size_t(1));
}

void Tst_trovikprogram::ownFilesNeverThroughLinks_data()
{
    QTest::addColumn<int>("kind");
    // One row for each kind of link that cvPlantedLink can make, so a kind added there is tested
    // here without a change.
    for (int kind = 0; kind < cvPlantedLink::kinds; ++kind)
        QTest::newRow(qPrintable(cvPlantedLink::kindName(kind))) << kind;
}

// A link in the place of each file trovik writes for itself (the engine
// definitions of the conversions, a job's results, log and page, the
// server's cookie file): every run ends as usual, no link's target is
// written, made or opened, and each file is a regular file of its folder.
void Tst_trovikprogram::ownFilesNeverThroughLinks()
{
    QFETCH(int, kind);
    const QString elsewhere = QDir(_folders->dataPath()).filePath(QStringLiteral("../elsewhere"));
    std::vector<std::unique_ptr<cvPlantedLink>> links;
    // Keeps every link object until the end of the test, where each is asked whether its target is
    // untouched. It returns a bool so that the QVERIFY around the call stops the test itself; one
    // in here would only leave the lambda.
    const auto plant = [&](const QString &name) {
        links.push_back(std::make_unique<cvPlantedLink>(name, kind, elsewhere));
        return links.back()->isValid();
    };
    QVERIFY(saveEngineFile(engine(12)));
    // The order of the steps matters. -to_xml has to read 12.edf before a link takes that name,
    // and -to_edf then reads the 12.xml that the first conversion has just written.
    QVERIFY(plant(engines("12.xml")));
    QCOMPARE(run({ "-to_xml", "12" }).code, 1);
    QVERIFY(plant(engines("12.edf")));
    QCOMPARE(run({ "-to_edf", "12" }).code, 1);

    QVERIFY(QDir(_folders->cachePath()).mkdir(QStringLiteral("job-a")));
    writeOptions(jobOptions(12), QStringLiteral("job-a/12.77.o"));
    _server.route(
        "/s?q=red+apples", cvTestHttpServer::Reply::html(listPage("A", 10)).header("Set-Cookie", "k=v"));
    // Planted only now, so that the links are in place when the job starts and nothing has
    // replaced them before.
    for (const char *name : { "job-a/12.77.r", "job-a/12.77.log", "job-a/12.77.1.html" })
        QVERIFY(plant(cache(QLatin1String(name))));
    // The cookie file is named after the server's host, without the port.
    QVERIFY(plant(_folders->cookiesPath() + QStringLiteral("127.0.0.1")));
    const Run r = run({ "-options", "job-a/12.77.o", "-results", "job-a/12.77.r", "-html" });
    QCOMPARE(r.code, 0);

    for (const auto &link : links) {
        QVERIFY2(
            link->untouched().isEmpty(), qPrintable(link->name() + QStringLiteral(": ") + link->untouched()));
        QCOMPARE(cvPlantedLink::entryKind(link->name()), QStringLiteral("file"));
    }
    QCOMPARE(readResults("job-a/12.77.r").rePages.size(), size_t(1));
    seSearchEngine converted;
    QDateTime modified;
    // The definition that -to_edf wrote in place of the link is the one the job above has used; it
    // must still equal the original.
    QVERIFY(loadEngineFile(12, converted, modified));
    QVERIFY(converted == engine(12));
    QVERIFY(QFileInfo(_folders->cookiesPath() + QStringLiteral("127.0.0.1")).size() > 0);
}

void Tst_trovikprogram::secondaryFiles_data()
{
    QTest::addColumn<QString>("blocked"); // a folder stands in its place; empty: none
    QTest::addColumn<QString>("said"); // the log line that names it, before "(why)"
    QTest::newRow("both written") << QString() << QString();
    QTest::newRow("results copy not written")
        << cache("12.77.xml") << QStringLiteral("Results copy not written: ") + cache("12.77.xml");
    const QString cookies = _folders->cookiesPath() + QStringLiteral("127.0.0.1");
    QTest::newRow("cookie file not written")
        << cookies << QStringLiteral("Cookie file not written: ") + cookies;
}

// The files a run leaves beside its results, the copy that -xml asks for and
// the server's cookie file (private: it can hold a session), change nothing
// of how the run ends when they cannot be written, but the log says which
// and why.
void Tst_trovikprogram::secondaryFiles()
{
    QFETCH(QString, blocked);
    QFETCH(QString, said);
    QVERIFY(saveEngineFile(engine(12)));
    writeOptions(jobOptions(12));
    _server.route(
        "/s?q=red+apples", cvTestHttpServer::Reply::html(listPage("A", 10)).header("Set-Cookie", "k=v"));
    // A folder with the file's name makes the write fail for root as well, which taking away
    // permissions would not.
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkpath(blocked));

    // The word after -xml has no effect on the name: the copy goes to 12.77.xml, made from the
    // ids.
    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r", "-xml", "copy" });
    QCOMPARE(r.code, 0);
    QCOMPARE(readResults("12.77.r").rePages.size(), size_t(1));
    const QStringList lines = logLines(cache("12.77.log"));
    const QStringList notWritten = lines.filter(QStringLiteral(" not written: "));
    if (blocked.isEmpty()) {
        QVERIFY2(notWritten.isEmpty(), qPrintable(notWritten.join('\n')));
        QVERIFY(QFile::exists(cache("12.77.xml")));
        struct stat info;
        const QByteArray cookies = QFile::encodeName(_folders->cookiesPath() + QStringLiteral("127.0.0.1"));
        QCOMPARE(::lstat(cookies.constData(), &info), 0);
        // The umask alone would allow 0644, so this mode has to be set by trovik itself.
        QCOMPARE(int(info.st_mode & 07777), 0600);
        return;
    }
    QCOMPARE(notWritten.size(), 1);
    // The opening bracket after the path belongs to the reason, so this also checks that a reason
    // follows.
    QVERIFY2(notWritten.first().startsWith(said + QStringLiteral(" (")), qPrintable(notWritten.first()));
}

void Tst_trovikprogram::numbersAtTheLimits_data()
{
    QTest::addColumn<int>("value"); // every number of the options but the delays
    QTest::addColumn<int>("delays");
    QTest::addColumn<int>("pages"); // fetched
    // A flat list read in pairs: the name of an option, then the value that must be in force.
    QTest::addColumn<QStringList>("clamped"); // option, value in force

    // The delays stay at 0 here, because a second page is fetched and a delay clamped to 999 s
    // would be waited out before it. Two pages come although the limit is 999, as the second has
    // no link to a third.
    QTest::newRow("INT_MAX") << INT_MAX << 0 << 2
                             << QStringList { "_Timeout", "999", "_MaxAttempts", "9", "_PageLimit", "999",
                                    "_MaxWaitHtml", "999", "_MaxRedirectsHtml", "999", "_MaxRedirectsHttp",
                                    "20" };
    QTest::newRow("INT_MIN") << INT_MIN << INT_MIN << 1
                             << QStringList { "_Timeout", "0", "_MaxAttempts", "1", "_PageLimit", "1",
                                    "_DelayMin", "0", "_DelayMax", "0", "_MaxWaitHtml", "0",
                                    "_MaxRedirectsHtml", "0", "_MaxRedirectsHttp", "0" };
    // Zero is within the range of the other options, so only the two that must be at least 1 are
    // reported.
    QTest::newRow("zero") << 0 << 0 << 1 << QStringList { "_MaxAttempts", "1", "_PageLimit", "1" };
    // The largest delays do no harm with a single page, since the pause lies between result pages.
    QTest::newRow("delays INT_MAX, one page")
        << 1 << INT_MAX << 1 << QStringList { "_DelayMin", "999", "_DelayMax", "999" };
}

// The options file's numbers near the integer limits are clamped to their
// ranges before trovik computes with them: the timeout of a slow page is not
// zero, the run ends, and each clamped value is logged.
void Tst_trovikprogram::numbersAtTheLimits()
{
    QFETCH(int, value);
    QFETCH(int, delays);
    QFETCH(int, pages);
    QFETCH(QStringList, clamped);

    seSearchEngine e = engine(12);
    e.seRanking.seNextPage[QStringLiteral("all")] = linkPage(QStringLiteral("Next"));
    QVERIFY(saveEngineFile(e));
    eoSearchEngine options = jobOptions(12);
    options._Timeout = value;
    options._MaxAttempts = value;
    options._PageLimit = value;
    options._MaxWaitHtml = value;
    options._MaxRedirectsHtml = value;
    options._MaxRedirectsHttp = value;
    options._DelayMin = delays;
    options._DelayMax = delays;
    writeOptions(options);
    cvTestHttpServer::Reply first
        = cvTestHttpServer::Reply::html(listPage("A", 10, "<a href=\"/p2\">Next</a>"));
    // The page comes late enough that a time limit which overflowed to nothing, or to a negative
    // value, would end the attempt before it arrives.
    first.delayMs = 300;
    _server.route("/s", first);
    _server.route("/p2", cvTestHttpServer::Reply::html(listPage("B", 10)));

    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, 0);
    QCOMPARE(_server.requestCount(), pages);
    QCOMPARE(readResults("12.77.r").rePages.size(), size_t(pages));
    QStringList expected;
    // Takes two entries at a time; for "_Timeout", "999" with INT_MAX given, the line reads
    // "Option _Timeout out of range: 2147483647, using 999".
    for (int i = 0; i + 1 < clamped.size(); i += 2) {
        const int given = clamped.at(i).startsWith("_Delay") ? delays : value;
        expected << QStringLiteral("Option %1 out of range: %2, using %3")
                        .arg(clamped.at(i), QString::number(given), clamped.at(i + 1));
    }
    // Compared as a list, so the order of the reports counts and any further clamped option fails
    // the test.
    QCOMPARE(logLines(cache("12.77.log")).filter("out of range"), expected);
}

// ---------------------------------------------------------------- conversions and cached pages

void Tst_trovikprogram::conversions()
{
    seSearchEngine original = engine(7);
    // The locale and the non-ASCII link text make the definition richer than the usual one, so
    // that a field or an encoding lost in a conversion shows.
    original._Locale = QStringLiteral("de_DE");
    original.seRanking.seNextPage[QStringLiteral("all")] = linkPage(QStringLiteral("Weiter \u00bb"));
    saveEngineXml(original);
    QVERIFY(QFile::exists(engines("7.xml")));

    // Each conversion runs, then the run ends for want of a results file.
    QCOMPARE(run({ "-to_edf", "7" }).code, 1);
    // Removed so that the comparison at the end reads a file made by -to_xml and not the one saved
    // above.
    QVERIFY(QFile::remove(engines("7.xml")));
    QCOMPARE(run({ "-to_xml", "7" }).code, 1);
    seSearchEngine fromEdf;
    QDateTime modified;
    QVERIFY(loadEngineFile(7, fromEdf, modified));
    QVERIFY(fromEdf == original);
    seSearchEngine fromXml;
    QVERIFY(loadEngineXml(7, fromXml));
    QVERIFY(fromXml == original);

    // Nothing to convert: no file appears, not even under id 0.
    QVERIFY(writeFile(engines("8.edf"), "damaged"));
    // Both conversions are tried in one run: the first one failing does not stop the second, as
    // the two log lines below show.
    QCOMPARE(run({ "-to_xml", "99", "-to_edf", "98", "-log", "conv.log" }).code, 1);
    QCOMPARE(run({ "-to_xml", "8" }).code, 1);
    // The damaged 8.edf is still there and no 8.xml was made from it, nor any file for 99, 98 or
    // 0.
    QCOMPARE(
        QDir(_folders->enginesPath()).entryList(QDir::Files), (QStringList { "7.edf", "7.xml", "8.edf" }));
    QCOMPARE(logLines(cache("conv.log")),
        (QStringList { "Failed opening engine definition file: " + engines("99.edf"),
            "Failed reading engine definition file: " + engines("98.xml") }));
}

void Tst_trovikprogram::htmlThenParse()
{
    seSearchEngine e = engine(5);
    e._HomePage = _server.url("/home");
    // Makes trovik fetch the home page before the first result page. It is the fourth request
    // counted below, and the pages kept on disk are numbered from 0 for that reason.
    e.seRanking.seFirstPage.seFirstUrl._DownloadHomePage = 1;
    e.seRanking.seNextPage[QStringLiteral("all")] = linkPage(QStringLiteral("Next"));
    QVERIFY(saveEngineFile(e));
    _server.route("/home", cvTestHttpServer::Reply::html("<html>home</html>"));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("A", 10, "<a href=\"/p2\">Next</a>")));
    _server.route("/p2", cvTestHttpServer::Reply::html(listPage("B", 10, "<a href=\"/p3\">Next</a>")));
    _server.route("/p3", cvTestHttpServer::Reply::html(listPage("C", 4)));

    const QStringList args { "-engine", "5", "-keywords", "red apples", "-id", "3", "-xml", "ignored" };
    QCOMPARE(run(QStringList(args) << "-html"
                                   << "-results"
                                   << "a.r")
                 .code,
        0);
    QCOMPARE(_server.requestCount(), 4);
    for (int page = 0; page <= 3; ++page)
        QVERIFY(QFile::exists(cache(QStringLiteral("5.3.%1.html").arg(page))));
    QVERIFY(QFile::exists(cache("5.3.xml")));

    // With no routes left, a request would get nothing useful, and the count of 0 below shows that
    // none was made.
    _server.clearRoutes();
    _server.clearRequests();
    QCOMPARE(run(QStringList(args) << "-parse"
                                   << "-results"
                                   << "b.r"
                                   << "-zlib")
                 .code,
        0);
    QCOMPARE(_server.requestCount(), 0);

    const reSearchEngine fetched = readResults("a.r");
    reSearchEngine parsed;
    // With -zlib the results are stored compressed, so readResults(), which reads plain XML,
    // cannot be used for this file.
    parsed.fromCompressed(readFile(cache("b.r")));
    QCOMPARE(parsed.rePages.size(), size_t(4));
    // Compares the results from the wire with those parsed from the cached pages. Page 0 is left
    // out, as it is not a result page.
    for (int page = 1; page <= 3; ++page)
        QVERIFY(parsed.rePages.at(page).reResultSets == fetched.rePages.at(page).reResultSets);
    QCOMPARE(parsed.rePages.at(3).reResultSets.at("natural").size(), size_t(4));
}

// ---------------------------------------------------------------- the wire

void Tst_trovikprogram::wire()
{
    // A profile class of our own in the data folder's ua.xml.
    QVERIFY(writeFile(_folders->dataFilePath("ua.xml"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<uaBrowserClass><map "
        "first=\"testbrowser\"><uaBrowsers>"
        "<vector><uaBrowser><_HeaderOrder>host,user-agent,accept,accept-language,accept-encoding,referer,"
        "connection,cookie</_HeaderOrder><_Platform>linux</_Platform><_Version>1</_Version><uaHeaders>"
        "<map first=\"user-agent\" second=\"Test/1.0 (X11; [[language]])\"/>"
        "<map first=\"accept\" second=\"text/html\"/>"
        "<map first=\"accept-language\" second=\"[[locale]],[[language]];q=0.9\"/>"
        "<map first=\"accept-encoding\" second=\"gzip, deflate\"/>"
        "<map first=\"connection\" second=\"keep-alive\"/>"
        "</uaHeaders></uaBrowser></vector></uaBrowsers></map></uaBrowserClass>\n"));

    seSearchEngine e = listEngine(5, _server.url("/s?q=[[KEYWORDS]]&n=[[NEXTPAGE]]"));
    // Written with capitals while the profile is stored as "testbrowser", so the lookup must not
    // depend on case.
    e._Browser = QStringLiteral("TestBrowser");
    e._Locale = QStringLiteral("de_DE");
    // On the way to page 2 ten results have been found, so the address gets start=10 and n=2; for
    // page 3 it is start=20 and n=3.
    e.seRanking.seNextPage[QStringLiteral("all")]
        = urlPage(_server.url("/s?q=[[KEYWORDS]]&start=[[TOTALRESULTS]]&n=[[NEXTPAGE]]"));
    QVERIFY(saveEngineFile(e));
    cvTestHttpServer::Reply page = cvTestHttpServer::Reply::html(listPage("W", 10));
    page.header("Set-Cookie", "sid=abc; path=/");
    _server.route("/s", page);

    // No options file and no results name: what counts here is the requests. Without a page limit
    // from options, three pages are fetched, though the address for a next page never runs out.
    const Run r = run({ "-engine", "5", "-keywords", "gr\u00fcne \u00e4pfel" });
    QCOMPARE(r.code, 0);
    const QList<cvTestHttpServer::Request> requests = _server.requests();
    QCOMPARE(requests.size(), 3);
    // The keyword is sent as UTF-8 with lower-case hex digits, and its space as a plus sign.
    QCOMPARE(requests.at(0).target, QByteArray("/s?q=gr%c3%bcne+%c3%a4pfel&n=1"));
    QCOMPARE(requests.at(1).target, QByteArray("/s?q=gr%c3%bcne+%c3%a4pfel&start=10&n=2"));
    QCOMPARE(requests.at(2).target, QByteArray("/s?q=gr%c3%bcne+%c3%a4pfel&start=20&n=3"));

    const QByteArray host = "127.0.0.1:" + QByteArray::number(_server.port());
    // Compared byte for byte, as the order and the spelling of the headers matter. They follow the
    // profile's order; Referer and Cookie are absent because no page came before. The locale de_DE
    // fills the placeholders as de-de and de.
    QCOMPARE(requests.at(0).head,
        "GET /s?q=gr%c3%bcne+%c3%a4pfel&n=1 HTTP/1.1\r\nHost: " + host
            + "\r\nUser-Agent: Test/1.0 (X11; de)\r\nAccept: text/html\r\nAccept-Language: de-de,de;q=0.9\r\n"
              "Accept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\n\r\n");
    QCOMPARE(requests.at(1).names(),
        (QList<QByteArray> { "Host", "User-Agent", "Accept", "Accept-Language", "Accept-Encoding", "Referer",
            "Connection", "Cookie" }));
    // The second request names the address of the first page and returns the cookie it set,
    // without the path attribute.
    QCOMPARE(requests.at(1).value("referer"), _server.url("/s?q=gr%c3%bcne+%c3%a4pfel&n=1").toLatin1());
    QCOMPARE(requests.at(1).value("cookie"), QByteArray("sid=abc"));
}

void Tst_trovikprogram::keywordsAsTyped_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QByteArray>("sent"); // the query value on the wire

    QTest::newRow("percent") << "100% cotton" << QByteArray("100%25+cotton");
    QTest::newRow("hash") << "#hash" << QByteArray("%23hash");
    QTest::newRow("backslash") << "back\\slash" << QByteArray("back%5cslash");
    QTest::newRow("caret") << "a^b" << QByteArray("a%5eb");
    QTest::newRow("tab") << "x\ty" << QByteArray("x%09y");
    QTest::newRow("quotes") << "O'Neil \"quoted\"" << QByteArray("O%27Neil+%22quoted%22");
    QTest::newRow("utf-8") << QString::fromUtf8("na\u00efve caf\u00e9 \u65e5\u672c\u8a9e")
                           << QByteArray("na%c3%afve+caf%c3%a9+%e6%97%a5%e6%9c%ac%e8%aa%9e");
    QTest::newRow("form characters") << "a&b=c+d?e" << QByteArray("a%26b%3dc%2bd%3fe");
    // A keyword that looks like a placeholder is text: it must be encoded and sent, not replaced
    // by a page number.
    QTest::newRow("a placeholder") << "[[NEXTPAGE]]" << QByteArray("%5b%5bNEXTPAGE%5d%5d");
}

// The keyword through the options file (as the worker passes it) and through
// -keywords, into a URL and into a form the home page holds: the server gets
// it percent-encoded in UTF-8 and decodes exactly what was typed.
void Tst_trovikprogram::keywordsAsTyped()
{
    QFETCH(QString, keyword);
    QFETCH(QByteArray, sent);

    seSearchEngine byUrl = engine(12);
    byUrl.seRanking.seFirstPage.seFirstUrl._Url = _server.url("/s?q=[[KEYWORDS]]&x=1");
    QVERIFY(saveEngineFile(byUrl));
    seSearchEngine byForm = engine(13);
    byForm._HomePage = _server.url("/home");
    // Takes the first page from a form instead of an address: trovik fetches the home page, finds
    // the form there, fills in q and sends it to the form's action.
    byForm.seRanking.seFirstPage._Type = 1;
    byForm.seRanking.seFirstPage.seForm.seStartMarkers = starts({ start("<form") });
    byForm.seRanking.seFirstPage.seForm.seFieldValues[QStringLiteral("q")] = QStringLiteral("[[KEYWORDS]]");
    QVERIFY(saveEngineFile(byForm));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("K", 1)));
    // The hidden field makes the form send more than the keyword. The text field stands first, and
    // the reading of the body below counts on that.
    _server.route("/home",
        cvTestHttpServer::Reply::html("<form action=\"/f\" method=\"post\"><input type=\"text\" name=\"q\">"
                                      "<input type=\"hidden\" name=\"h\" value=\"1\"></form>"));
    _server.route("/f", cvTestHttpServer::Reply::html(listPage("K", 1)));

    for (const int id : { 12, 13 }) {
        eoSearchEngine options = jobOptions(id);
        options._Keyword = keyword;
        writeOptions(options, QStringLiteral("%1.77.o").arg(id));
        QCOMPARE(run({ "-options", QStringLiteral("%1.77.o").arg(id), "-results", "r" }).code, 0);
        QCOMPARE(readResults("r")._Keyword, keyword);
    }
    // The third way in, a keyword straight from the command line, without an options file. It uses
    // the engine with the address.
    QCOMPARE(run({ "-engine", "12", "-keywords", keyword }).code, 0);

    QStringList received;
    QList<QByteArray> values;
    for (const cvTestHttpServer::Request &request : _server.requests()) {
        QByteArray query = request.target.mid(request.target.indexOf('?') + 1);
        if (request.method == "POST")
            query = request.body;
        // The home page is fetched only to get at the form and carries no keyword, so it is not
        // counted.
        if (request.target == "/home")
            continue;
        // The keyword is the first parameter both in the address and in the form, and mid(2) cuts
        // off "q=".
        const QByteArray value = query.split('&').first().mid(2);
        values << value;
        QByteArray decoded = value;
        // Plus signs become spaces before the percent codes are decoded. The other way round, a
        // typed plus, sent as %2b, would first become a plus and then wrongly a space.
        decoded.replace('+', ' ');
        received << QString::fromUtf8(QByteArray::fromPercentEncoding(decoded));
    }
    // Three values: by address and by form from options files, then by address from the command
    // line.
    QCOMPARE(values, (QList<QByteArray> { sent, sent, sent }));
    QCOMPARE(received, (QStringList { keyword, keyword, keyword }));
}

void Tst_trovikprogram::pauseAndRetryInRealTime()
{
    seSearchEngine e = engine(12);
    e.seRanking.seNextPage[QStringLiteral("all")] = urlPage(_server.url("/s?p=[[NEXTPAGE]]"));
    QVERIFY(saveEngineFile(e));
    eoSearchEngine options = jobOptions(12);
    options._MaxAttempts = 2;
    options._PageLimit = 2;
    options._DelayMin = 1;
    options._DelayMax = 1;
    writeOptions(options);

    // The first attempt gets a 503; the retry and the second page succeed.
    QElapsedTimer clock;
    clock.start();
    // The handler may run on another thread than the one waiting in run(), so the list is guarded.
    QMutex mutex;
    QList<qint64> arrivals;
    // The length of the list tells which request this is: the first gets an empty page with status
    // 503, all later ones a page of ten results.
    _server.route("/s", [&](const cvTestHttpServer::Request &) {
        QMutexLocker lock(&mutex);
        arrivals << clock.elapsed();
        return arrivals.size() == 1 ? cvTestHttpServer::Reply::html("", 503)
                                    : cvTestHttpServer::Reply::html(listPage("T", 10));
    });
    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    _server.clearRoutes(); // the handler refers to this function's locals
    QCOMPARE(r.code, 0);
    QCOMPARE(arrivals.size(), 3);
    // 3 s after a failed attempt; 1 s between result pages.
    QVERIFY2(arrivals[1] - arrivals[0] >= 2900, qPrintable(QString::number(arrivals[1] - arrivals[0])));
    QVERIFY2(arrivals[2] - arrivals[1] >= 950, qPrintable(QString::number(arrivals[2] - arrivals[1])));
    // Shows that the pause between pages is the shorter one from the options and not the pause
    // after a failure.
    QVERIFY(arrivals[2] - arrivals[1] < 2900);
    QCOMPARE(logLines(cache("12.77.log")).first(2),
        (QStringList { "doRequest returned an empty page", "doRequest failed: attempts_left=1" }));
    QCOMPARE(readResults("12.77.r").rePages.size(), size_t(2));
}

void Tst_trovikprogram::tricklingServer_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::newRow("Content-Length page") << false;
    QTest::newRow("endless chunks") << true;
}

// A server that sends a byte now and then never lets the idle limit end the
// page: the run's own limit on a whole page does, once per attempt, and the
// job fails with nothing found claimed. Without it trovik never ends, and
// run() gives up waiting after 120 s.
void Tst_trovikprogram::tricklingServer()
{
    QFETCH(bool, chunked);
    QVERIFY(saveEngineFile(engine(12)));
    eoSearchEngine options = jobOptions(12);
    options._Timeout = 2;
    options._MaxAttempts = 2;
    writeOptions(options);
    // At one byte every 300 ms the blanks alone would take about 30,000 s, over eight hours, so
    // the results at the end can never arrive within a run.
    cvTestHttpServer::Reply slow = cvTestHttpServer::Reply::html(QByteArray(100000, ' ') + listPage("T", 10));
    slow.chunked = chunked;
    // A byte every 300 ms is well within the timeout of 2 s set above, so a limit on silence alone
    // is never reached.
    slow.trickleBytes = 1;
    slow.trickleMs = 300;
    _server.route("/s", slow);

    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, 6);
    // One request for each attempt: the limit holds for an attempt, not for the job, so this run
    // takes about 20 s and more.
    QCOMPARE(_server.requestCount(), 2);
    // Four times a timeout of 2 s is below the floor of 10 s.
    const QString tooLong = QStringLiteral("doRequest gave up: the page took too long (over 10 s)");
    QCOMPARE(logLines(cache("12.77.log")),
        (QStringList { tooLong, "doRequest failed: attempts_left=1", tooLong,
            "doRequest failed: attempts_left=0",
            "doPageRequest failed: url=\"" + _server.url("/s?q=red+apples") + "\"",
            "No result page could be fetched" }));
    QCOMPARE(readResults("12.77.r").rePages.size(), size_t(0));
}

// ---------------------------------------------------------------- engine downloads

void Tst_trovikprogram::engineDownload()
{
    _server.route("/wq/engine_update.php", binary(engine(12).toCompressed()));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("D", 2)));
    eoSearchEngine options = jobOptions(12);
    // There is no definition in the engines folder, so the run has to download one before it can
    // fetch a page.
    options._BlockUpdate = 0;
    writeOptions(options);

    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, 0);
    const QList<cvTestHttpServer::Request> updates = updateRequests();
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().method, QByteArray("POST"));
    // With no definition in place there is no date to send; compare engineRefresh(), where
    // last_modified is added.
    QCOMPARE(updates.first().body, QByteArray("id=12&dir=6"));
    QCOMPARE(updates.first().value("accept"), QByteArray("*/*"));
    QCOMPARE(updates.first().value("user-agent"), QByteArray("Trovik/6.0.1"));
    QCOMPARE(updates.first().value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    seSearchEngine stored;
    QDateTime modified;
    QVERIFY(loadEngineFile(12, stored, modified));
    QVERIFY(stored == engine(12));
    // A stored download carries the date of today, and the next run below relies on it when it
    // asks nothing.
    QCOMPARE(modified.date(), QDate::currentDate());
    QCOMPARE(readResults("12.77.r").rePages.at(1).reResultSets.at("natural").size(), size_t(2));

    // Downloaded today: the next run asks the server nothing.
    _server.clearRequests();
    // The first run has removed the options file, so it has to be written again.
    writeOptions(options);
    QCOMPARE(run({ "-options", "12.77.o", "-results", "12.77.r" }).code, 0);
    QCOMPARE(updateRequests().size(), 0);
}

void Tst_trovikprogram::shippedEngines_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("folder"); // of the saved result pages
    QTest::addColumn<bool>("reachable"); // the update server
    QTest::newRow("Google, no update server") << 1 << "google" << false;
    QTest::newRow("Bing, no update server") << 2 << "bing" << false;
    QTest::newRow("DuckDuckGo, no update server") << 3 << "duckduckgo" << false;
    // The server answers here with the refusal that init() sets up, so the shipped definition is
    // still the one in use, but no warning is due.
    QTest::newRow("Google, server up to date") << 1 << "google" << true;
}

// A fresh install: no definition in the data folder. The ones shipped beside
// the program (installed yesterday here) are used, the result page coming
// from the cache so that nothing reaches the real engines; an update server
// that cannot be reached is a warning in the log, not a failed job.
void Tst_trovikprogram::shippedEngines()
{
    QFETCH(int, id);
    QFETCH(QString, folder);
    QFETCH(bool, reachable);

    // The program folder of the install: trovik (a hard link keeps it where
    // it is started from) and its engines folder.
    const QString program = QDir::home().filePath(QStringLiteral("install/trovik"));
    const QString shipped = QDir::home().filePath(QStringLiteral("install/engines/%1.edf").arg(id));
    // What an earlier row installed has to go, or link() would fail on the existing name.
    QDir(QDir::home().filePath("install")).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(shipped).path()));
    // A hard link cannot cross file systems; when it fails the program is copied instead.
    QVERIFY(::link(CORVELLE_BIN_DIR "/trovik", QFile::encodeName(program).constData()) == 0
        || QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/trovik"), program));
    QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/engines/%1.edf").arg(id), shipped));
    // A definition dated today would not be checked for updates, and neither the warning nor the
    // request could be seen.
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    {
        QFile file(shipped);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    }

    // Listens just long enough to be given a port that is free, then closes it, so that a
    // connection to that address is refused at once.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    if (!reachable)
        QVERIFY(trovikKeys::updateHost.setValue(nowhere));
    // -parse looks for the page under the names -html would have used, so the saved sample is put
    // in the cache as page 1 of this engine and keyword 77.
    QVERIFY(QFile::copy(
        QStringLiteral(CORVELLE_TEST_DATA_DIR "/serp-samples/%1/test-keyword-page1.html").arg(folder),
        cache(QStringLiteral("%1.77.1.html").arg(id))));
    eoSearchEngine options = jobOptions(id);
    options._Keyword = QStringLiteral("test keyword");
    options._BlockUpdate = 0;
    writeOptions(options, QStringLiteral("%1.77.o").arg(id));

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Run r
        = run({ "-options", QStringLiteral("%1.77.o").arg(id), "-results", "r", "-parse" }, env, program);
    // Set back before the checks: a check that fails leaves the test at once, and the tests after
    // it would then ask an address where nobody listens.
    QVERIFY(trovikKeys::updateHost.setValue(_server.url(QString())));
    QCOMPARE(r.code, 0);
    const reSearchEngine results = readResults("r");
    QVERIFY(results.rePages.at(1).reResultSets.at("natural").size() >= 5);
    // Nothing was written in place of the data folder's missing file.
    QCOMPARE(QDir(_folders->enginesPath()).entryList(QDir::Files), QStringList());
    const QStringList logged = logLines(cache(QStringLiteral("%1.77.log").arg(id)));
    // Using a shipped definition is normal, so the missing file in the data folder must not be
    // logged as a failure.
    QVERIFY2(logged.filter("engine definition").isEmpty(), qPrintable(logged.join('\n')));
    const QString warning = "Engine update server not reachable: " + nowhere + "/wq/engine_update.php";
    // The warning goes both to the log and to the standard error output, and to neither when the
    // server answered.
    QCOMPARE(logged.contains(warning), !reachable);
    QCOMPARE(QString::fromUtf8(r.err).contains(warning), !reachable);
    QCOMPARE(updateRequests().size(), reachable ? 1 : 0);
    if (reachable) {
        // The date sent is that of the shipped file, as that is the definition in use.
        QCOMPARE(updateRequests().first().body,
            QByteArray("id=") + QByteArray::number(id)
                + "&dir=6&last_modified=" + yesterday.date().toString("yyyy-MM-dd").toLatin1());
    }

    // An engine that is not shipped still needs the server.
    if (!reachable) {
        QVERIFY(trovikKeys::updateHost.setValue(nowhere));
        options = jobOptions(12);
        options._BlockUpdate = 0;
        writeOptions(options);
        // The same unreachable server, but now no definition is at hand anywhere, so the warning
        // is followed by a failed job with code 5.
        const Run missing = run({ "-options", "12.77.o", "-results", "12.77.r" }, env, program);
        QVERIFY(trovikKeys::updateHost.setValue(_server.url(QString())));
        QCOMPARE(missing.code, 5);
        QCOMPARE(logLines(cache("12.77.log")),
            (QStringList { "Failed opening engine definition file: " + engines("12.edf"), warning,
                "Failed downloading engine file: 12.edf" }));
    }
}

void Tst_trovikprogram::engineRefresh_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("replaced");

    // Differs from the stored definition only in its version, so the version read back later tells
    // which of the two is on disk.
    seSearchEngine newer = engine(12);
    newer._Version = 2;
    seSearchEngine other = engine(13);
    other._Version = 2;
    QTest::newRow("newer definition") << 200 << newer.toCompressed() << true;
    QTest::newRow("error reply") << 200 << QByteArray("ERROR:\r\nup to date\r\n") << false;
    QTest::newRow("empty reply") << 200 << QByteArray() << false;
    // The length is given because the data starts with zero bytes, where a C string would end.
    QTest::newRow("garbage") << 200 << QByteArray("\x00\x00\x01\x00 random bytes", 18) << false;
    // The body is a good, newer definition, so only the status can be the reason to refuse it.
    QTest::newRow("error page") << 404 << newer.toCompressed() << false;
    // Valid and newer, but with the id 13, while 12 was asked for.
    QTest::newRow("another engine") << 200 << other.toCompressed() << false;
    QTest::newRow("empty definition") << 200 << seSearchEngine().toCompressed() << false;
    // The first four bytes of compressed data announce the unpacked size, here 4,294,967,295
    // bytes. The reply must be refused without believing that number.
    QTest::newRow("huge declared length")
        << 200 << QByteArray("\xff\xff\xff\xff", 4) + QByteArray(64, 'x') << false;
}

void Tst_trovikprogram::engineRefresh()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, replaced);

    // A file of yesterday with version 1.
    QVERIFY(saveEngineFile(engine(12)));
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    {
        QFile file(engines("12.edf"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    }
    // Kept to show later that a refused reply leaves the file the same to the last byte.
    const QByteArray before = readFile(engines("12.edf"));
    _server.route("/wq/engine_update.php", binary(reply, status));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("F", 1)));
    eoSearchEngine options = jobOptions(12);
    options._BlockUpdate = 0;
    writeOptions(options);

    QCOMPARE(run({ "-options", "12.77.o", "-results", "12.77.r" }).code, 0);
    QCOMPARE(updateRequests().size(), 1);
    // Unlike a first download, the request names the date of the file at hand.
    QCOMPARE(updateRequests().first().body,
        "id=12&dir=6&last_modified=" + yesterday.date().toString("yyyy-MM-dd").toLatin1());

    seSearchEngine stored;
    QDateTime modified;
    QVERIFY(loadEngineFile(12, stored, modified));
    QCOMPARE(stored._Version, replaced ? 2 : 1);
    // After a refused reply the file keeps the date of yesterday, so it still counts as due and
    // the next run asks again.
    QCOMPARE(modified.date(), replaced ? QDate::currentDate() : yesterday.date());
    if (!replaced)
        QCOMPARE(readFile(engines("12.edf")), before);
    // The run itself used whichever definition it had.
    QCOMPARE(readResults("12.77.r").rePages.at(1).reResultSets.at("natural").size(), size_t(1));

    // Blocked updates never ask, even for an old file.
    _server.clearRequests();
    // The file is still of yesterday in the refused cases, so it is the option and not the date
    // that keeps the run from asking.
    options._BlockUpdate = 1;
    writeOptions(options);
    QCOMPARE(run({ "-options", "12.77.o", "-results", "12.77.r" }).code, 0);
    QCOMPARE(updateRequests().size(), 0);
}

// The daily refresh from an update server that trickles is given up at the
// same limit; the job goes on with the definition it has, whose date stays
// so that the next run asks again.
void Tst_trovikprogram::tricklingUpdateServer()
{
    QVERIFY(saveEngineFile(engine(12)));
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    {
        QFile file(engines("12.edf"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    }
    // The bytes are no definition, but that plays no part: at one every 300 ms the reply would
    // take over eight hours to complete.
    cvTestHttpServer::Reply slow = binary(QByteArray(100000, 'x'));
    slow.trickleBytes = 1;
    slow.trickleMs = 300;
    _server.route("/wq/engine_update.php", slow);
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("U", 3)));
    eoSearchEngine options = jobOptions(12);
    // The limit for the whole reply is worked out as for a page: four times 2 s is 8 s, which is
    // raised to 10 s.
    options._Timeout = 2;
    options._BlockUpdate = 0;
    writeOptions(options);

    const Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, 0);
    QCOMPARE(updateRequests().size(), 1);
    const QStringList logged = logLines(cache("12.77.log"));
    QVERIFY2(logged.contains("Engine download gave up: the update server took too long (over 10 s)"),
        qPrintable(logged.join('\n')));
    seSearchEngine stored;
    QDateTime modified;
    QVERIFY(loadEngineFile(12, stored, modified));
    QCOMPARE(modified.date(), yesterday.date());
    QCOMPARE(readResults("12.77.r").rePages.at(1).reResultSets.at("natural").size(), size_t(3));
}

void Tst_trovikprogram::downloadOverTls()
{
    cvTestHttpServer tls;
    // A second server, this one speaking TLS. The one shared by all tests still serves the result
    // page over plain HTTP.
    QVERIFY2(tls.start(true), qPrintable(tls.errorString()));
    QVERIFY(!cvTestHttpServer::caFile().isEmpty());
    tls.route("/wq/engine_update.php", binary(engine(12).toCompressed()));
    QVERIFY(trovikKeys::updateHost.setValue(tls.url(QString())));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("S", 1)));
    eoSearchEngine options = jobOptions(12);
    options._BlockUpdate = 0;
    writeOptions(options);

    // Without the certificate the download fails; with it, it succeeds.
    const Run untrusted = run({ "-options", "12.77.o", "-results", "12.77.r" });
    // The failed run has used up the options file.
    writeOptions(options);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVELLE_CA_FILE", cvTestHttpServer::caFile());
    const Run trusted = run({ "-options", "12.77.o", "-results", "12.77.r" }, env);
    // Set back before the checks, as the other server ends with this test and a failing check
    // would leave its address in the settings.
    QVERIFY(trovikKeys::updateHost.setValue(_server.url(QString())));

    QCOMPARE(untrusted.code, 5);
    QCOMPARE(trusted.code, 0);
    // Only the second run got as far as a request; the first one broke off while the connection
    // was being set up.
    QCOMPARE(tls.requestCount(), 1);
    QVERIFY(QFile::exists(engines("12.edf")));
}

// ---------------------------------------------------------------- bad input

void Tst_trovikprogram::badInput()
{
    QVERIFY(saveEngineFile(engine(12)));

    // A damaged engine file counts as missing: it is downloaded again.
    QVERIFY(writeFile(engines("12.edf"), "damaged"));
    _server.route("/wq/engine_update.php", binary(engine(12).toCompressed()));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("G", 1)));
    eoSearchEngine options = jobOptions(12);
    options._BlockUpdate = 0;
    writeOptions(options);
    QCOMPARE(run({ "-options", "12.77.o", "-results", "12.77.r" }).code, 0);
    QCOMPARE(updateRequests().size(), 1);
    // No date is sent although a file exists, because a damaged file is treated as absent.
    QCOMPARE(updateRequests().first().body, QByteArray("id=12&dir=6"));
    QCOMPARE(readResults("12.77.r").rePages.at(1).reResultSets.at("natural").size(), size_t(1));

    // 5 MB of garbage as the result page: a page without results.
    QByteArray garbage(5 * 1024 * 1024, '\0');
    // A fixed start value gives the same garbage in every run, so a failure can be repeated. The
    // top byte is taken because the low bits of such a generator repeat after a short while.
    quint32 seed = 12345;
    for (char &c : garbage) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    // One real tag amid the noise. Four bytes take the place of four, so the size stays as it was.
    garbage.replace(1000, 4, "<ol>");
    _server.route("/s", cvTestHttpServer::Reply::html(garbage));
    options._BlockUpdate = 1;
    // Makes trovik store the page itself in the results file, where it has to be written so that
    // the XML can still be read.
    options._SendPages = 1;
    writeOptions(options);
    Run r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, 0);
    const reSearchEngine results = readResults("12.77.r");
    QCOMPARE(results._EngineID, 12); // the file parses although the page held any bytes
    QVERIFY(results.rePages.at(1)._PageData.size() > 1000000);

    // A server that accepts and stays silent: the idle limit ends the attempt.
    cvTestHttpServer::Reply silent;
    // With a silent server only the lack of data can end the attempt, unlike the trickling one,
    // where bytes keep coming.
    silent.silent = true;
    _server.route("/s", silent);
    options._Timeout = 1;
    options._SendPages = 0;
    writeOptions(options);
    r = run({ "-options", "12.77.o", "-results", "12.77.r" });
    QCOMPARE(r.code, 6);
    // Far more than the timeout of 1 s, to allow for a slow machine, but well below the two
    // minutes after which run() gives up.
    QVERIFY2(r.ms < 20000, qPrintable(QString::number(r.ms)));
    QVERIFY(logLines(cache("12.77.log")).contains("No result page could be fetched"));
}

// Every document trovik reads, behind an ASCII declaration naming UTF-16 or
// UTF-32 and in it, deep or expanding: refused as the plain copy is (the
// parser once read what the bounds never saw). The compressed forms and the
// profiles are UTF-8 and Latin-1 whatever they declare; they are held to the
// same refusal. Encoded as they say they are, the files that honour a
// declaration read.
void Tst_trovikprogram::documentsInOtherEncodings_data()
{
    using namespace cvXmlForms;
    QTest::addColumn<QString>("reader"); // options, xml (-to_edf), edf, update, profiles
    QTest::addColumn<QByteArray>("bytes"); // inflated, for edf and update
    QTest::addColumn<bool>("read");

    eoSearchEngine options = jobOptions(12);
    options._BlockUpdate = 0;
    seSearchEngine definition = engine(12);
    // Names the browser class defined just below, so that the User-Agent of a request shows
    // whether the profiles were read.
    definition._Browser = QStringLiteral("cv");
    uaBrowser browser;
    browser._HeaderOrder = QStringLiteral("user-agent,host");
    browser.uaHeaders[QStringLiteral("user-agent")] = QStringLiteral("cv-profile");
    uaBrowserClass profiles;
    profiles[QStringLiteral("cv")].push_back(browser);
    // Each kind of document trovik reads, with a valid text as the start. The rows below spoil it
    // in two ways: by nesting, and by entities that grow when they are expanded.
    const std::pair<const char *, QString> documents[] = {
        { "options", options.toString() },
        { "xml", definition.toString() },
        { "edf", definition.toString() },
        { "update", definition.toString() },
        { "profiles", profiles.toString() },
    };
    for (const auto &[reader, text] : documents) {
        for (const Wide wide : allWide()) {
            QTest::addRow("%s 20,000 deep, declared %s in ASCII", reader, label(wide))
                << reader << disguised(deepened(text, 20000), wide) << false;
            QTest::addRow(
                "%s of 2,000 references to a long entity, declared %s in ASCII", reader, label(wide))
                << reader << disguised(expanded(text, 2000), wide) << false;
        }
    }
    // The rows that must be read. Without them a reader that refused every unusual encoding would
    // pass as well.
    QTest::newRow("options in UTF-16LE with its mark")
        << "options" << marked(options.toString(), Wide::Utf16LE) << true;
    QTest::newRow("xml in UTF-32BE with its mark")
        << "xml" << marked(definition.toString(), Wide::Utf32BE) << true;
    QTest::newRow("xml declared ISO-8859-1") << "xml" << latin1Declared(definition.toString()) << true;
}

void Tst_trovikprogram::documentsInOtherEncodings()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);

    // The definition, where it is not the document under test.
    seSearchEngine definition = engine(12);
    definition._Browser = QStringLiteral("cv");
    // For edf and update the definition must not be there already: a good one at hand would hide
    // that the document under test was refused.
    if (reader == QLatin1String("options") || reader == QLatin1String("profiles"))
        QVERIFY(saveEngineFile(definition));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("E", 2)));
    eoSearchEngine options = jobOptions(12);
    // Leaves the way to the update server open. Unless the case sets its own reply, that server
    // refuses, which turns an unread .edf into code 5.
    options._BlockUpdate = 0;
    writeOptions(options);

    QStringList args { "-options", "12.77.o", "-results", "12.77.r", "-log", "run" };
    int code = 0;
    if (reader == QLatin1String("options")) {
        QVERIFY(writeFile(cache("12.77.o"), bytes));
        // Unread, the options name no engine.
        code = read ? 0 : 4;
    } else if (reader == QLatin1String("xml")) {
        // The conversion needs no options, and its results are read from the engines folder.
        QVERIFY(QFile::remove(cache("12.77.o")));
        QVERIFY(writeFile(engines("12.xml"), bytes));
        args = QStringList { "-to_edf", "12" };
        // A run that only converts ends with 1 whether or not the conversion worked, so the .edf
        // it leaves is what gets checked below.
        code = 1;
    } else if (reader == QLatin1String("edf")) {
        QVERIFY(writeFile(engines("12.edf"), qCompress(bytes)));
        // Unread, it is fetched again: the update server has none.
        code = read ? 0 : 5;
    } else if (reader == QLatin1String("update")) {
        _server.route("/wq/engine_update.php", binary(qCompress(bytes)));
        code = read ? 0 : 5;
    } else {
        QVERIFY(writeFile(_folders->dataFilePath(QStringLiteral("ua.xml")), bytes));
    }

    const Run r = run(args);
    QCOMPARE(r.code, code);
    if (reader == QLatin1String("xml")) {
        // loadEngineFile() also returns true for a file that opens but does not parse, so where
        // reading is expected the content is compared too.
        seSearchEngine converted;
        QDateTime modified;
        QCOMPARE(loadEngineFile(12, converted, modified), read);
        if (read)
            QVERIFY(converted == definition);
    } else if (reader == QLatin1String("profiles")) {
        // Unread, the profiles leave the built-in browser.
        QList<QByteArray> agents;
        for (const auto &request : _server.requests()) {
            // Only the page requests matter: an update is sent with trovik's own name and not with
            // that of a browser.
            if (request.target.startsWith("/s"))
                agents << request.value("User-Agent");
        }
        QCOMPARE(agents, QList<QByteArray> { read ? QByteArray("cv-profile") : kDefaultUserAgent });
    }
}

// The options and an engine's .xml saved with a lone surrogate ahead of
// what the bounds refuse (UTF-16 from a Windows editor, UTF-32, UTF-7,
// CESU-8): the check took the surrogate for a character and counted nothing
// after it, the parser read a "?" and everything behind it (6 s and 1.6 GB,
// an .edf written). Refused in the decoder now, in about the time the plain
// UTF-8 copy takes to be refused.
void Tst_trovikprogram::loneSurrogates_data()
{
    using namespace cvXmlForms;
    QTest::addColumn<QString>("reader"); // options, xml (-to_edf)
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("shape");

    // Every combination becomes a row. The enum values travel as int, which a data table takes
    // without a declared type, and are cast back in the test.
    for (const char *reader : { "options", "xml" }) {
        for (const Payload payload : allPayloads()) {
            for (const LoneShape shape : { LoneShape::Instruction, LoneShape::Name }) {
                for (const Lone form : allLone()) {
                    QTest::addRow("%s, %s, %s, %s", reader, label(form), label(shape), label(payload))
                        << QString::fromLatin1(reader) << int(form) << int(payload) << int(shape);
                }
            }
        }
    }
}

void Tst_trovikprogram::loneSurrogates()
{
    using namespace cvXmlForms;
    QFETCH(QString, reader);
    QFETCH(int, form);
    QFETCH(int, payload);
    QFETCH(int, shape);

    const bool options = reader == QLatin1String("options");
    seSearchEngine definition = engine(12);
    eoSearchEngine jobs = jobOptions(12);
    jobs._BlockUpdate = 0;
    // The payload goes into an otherwise good document, so the payload and the surrogate are the
    // only reasons to refuse it.
    const QString text = withPayload(options ? jobs.toString() : definition.toString(), Payload(payload));
    _server.route("/s", cvTestHttpServer::Reply::html(listPage("E", 2)));
    // With the engine in place, options that were wrongly accepted would lead to a finished job
    // and code 0 instead of 4.
    if (options)
        QVERIFY(saveEngineFile(definition));
    const QString file = options ? cache("12.77.o") : engines("12.xml");
    const QStringList args = options
        ? QStringList { "-options", "12.77.o", "-results", "12.77.r", "-log", "run" }
        : QStringList { "-to_edf", "12" };

    // Each copy: refused, the run ends as with nothing to read (unread,
    // the options name no engine; no .edf is made).
    const auto refusedIn = [&](const QByteArray &bytes, qint64 &ms) {
        // Without this, an .edf made in an earlier round could be taken for the work of this run.
        QFile::remove(engines("12.edf"));
        QVERIFY(writeFile(file, bytes));
        const qint64 before = childrenCpuMs();
        const Run r = run(args);
        ms = childrenCpuMs() - before;
        QCOMPARE(r.code, options ? 4 : 1);
        if (!options)
            QVERIFY(!QFile::exists(engines("12.edf")));
    };
    // The processor time of the run (a loaded machine stretches the time
    // on the clock of either copy by several times), the least of three
    // runs each.
    const QByteArray plain = lonePlain(text, LoneShape(shape));
    const QByteArray hostile = lone(text, LoneShape(shape), Lone(form));
    // Starts at the largest value so that the first measured time always replaces it.
    qint64 plainMs = std::numeric_limits<qint64>::max();
    qint64 hostileMs = plainMs;
    // The two copies take turns, so a change in the load of the machine touches both. The least of
    // the three times is the one least disturbed.
    for (int round = 0; round < 3; ++round) {
        qint64 ms = 0;
        refusedIn(plain, ms);
        // A check that fails inside the lambda ends only the lambda, so the failure has to be
        // looked for here; going on would compare a time that was never measured.
        if (QTest::currentTestFailed())
            return;
        plainMs = std::min(plainMs, ms);
        refusedIn(hostile, ms);
        if (QTest::currentTestFailed())
            return;
        hostileMs = std::min(hostileMs, ms);
    }
    qInfo("processor time: plain %lld ms, hostile %lld ms", plainMs, hostileMs);
    // A margin of three times is wide enough for noise: with 40 ms for the plain copy, up to 120
    // ms pass. Reading everything behind the surrogate would take seconds and miss it by far.
    QVERIFY2(hostileMs <= 3 * plainMs,
        qPrintable(QStringLiteral("plain %1 ms, hostile %2 ms").arg(plainMs).arg(hostileMs)));
}

// No window system is needed; the child process and the local server do all the work.
QTEST_GUILESS_MAIN(Tst_trovikprogram)
#include "tst_trovikprogram.moc"
