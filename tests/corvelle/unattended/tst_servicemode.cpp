// The service mode end to end: the real corvelle answers a request file with
// the real trovik querying the demo engine on a local server, and ends with
// the service exit code.

#include <algorithm>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>
#include <QTest>

#include "aanswer.h"
#include "cvfilesizelimit.h"
#include "cvsmalldisk.h"
#include "cvtestsmtpsink.h"
#include "cvxmlforms.h"
#include "elengines.h"
#include "rrequest.h"
#include "tunattendedhome.h"

namespace {

const QString kTitle = QStringLiteral("Ten tips for better results");

rRequest demoRequest(const QStringList &keywords, const QList<int> &engines)
{
    rRequest request;
    request._GUID = QStringLiteral("G-42");
    for (const QString &keyword : keywords)
        request.rPressRelease.rDocument.rKeywords.push_back(keyword);
    for (const int engine : engines)
        request.rPressRelease.rEngines.push_back(engine);
    request.rPressRelease.rDocument._Title = kTitle;
    return request;
}

QByteArray bytesOf(const rRequest &request)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    request.save(&buffer);
    return buffer.data();
}

bool loadAnswer(const QString &fileName, aAnswer &answer)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && answer.load(&file);
}

// The running processes' parent ids and command lines (from /proc).
QList<std::pair<qint64, QStringList>> childCommandLines()
{
    QList<std::pair<qint64, QStringList>> list;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = tReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid ...": the name may hold blanks.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2)
            continue;
        QStringList arguments;
        for (const QByteArray &argument : tReadFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0'))
            arguments << QString::fromLocal8Bit(argument);
        list.append({ fields.at(1).toLongLong(), arguments });
    }
    return list;
}

bool isStamp(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid();
}

} // namespace

class tst_ServiceMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersTheRequest();
    void exitCodes_data();
    void exitCodes();
    void runWithoutResults();
    void titleMatchedLiterally_data();
    void titleMatchedLiterally();
    void requestsAnsweredOnce_data();
    void requestsAnsweredOnce();
    void twoServiceRunsAtOnce();
    void settingsLockTaken();
    void settingsNotSaved_data();
    void settingsNotSaved();
    void sizeLimitWithSignal_data();
    void sizeLimitWithSignal();
    void mainJob();
    void fifoLog();
    void processFolderSwappedForALink();

private:
    tDemoServer _server;
};

void tst_ServiceMode::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/corvelle")), "corvelle must be built");
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/trovik")), "trovik must be built");
    QVERIFY(_server.start());
}

void tst_ServiceMode::answersTheRequest()
{
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    rRequest request = demoRequest({ "beta", "alpha's" }, { 100 });
    request.rPressRelease._IncludeHTML = 1;
    request.rPressRelease._AddTitleSearch = 1;
    request.rPressRelease._PagesDeep = 2; // still three pages
    QVERIFY(tUnattendedHome::save(request, home.path("request.xml")));
    // No display and no platform named: the program finds its own way.
    for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        home.environment().remove(QLatin1String(name));
    home.setUserLayout();
    const QMap<QString, QString> layout = home.layout();

    const cvRunResult result = home.run({ "-debug", "-service", "-request", home.path("request.xml"),
        "-answer", home.path("answer.xml"), "-queued", "2026-12-01T08:00:00" });
    CV_VERIFY_EXIT(result, 0);

    const QByteArray bytes = tReadFile(home.path("answer.xml"));
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE aAnswer>"));
    aAnswer answer;
    QVERIFY(loadAnswer(home.path("answer.xml"), answer));
    QCOMPARE(answer._GUID, QStringLiteral("G-42"));
    QCOMPARE(answer._DateQueued, QStringLiteral("2026-12-01T08:00:00"));
    QVERIFY2(isStamp(answer._DateBegin) && isStamp(answer._DateEnd), qPrintable(answer._DateBegin));
    QVERIFY(answer._DateBegin <= answer._DateEnd);

    // One entry per engine and keyword, in keyword order; the title phrase
    // is not among them. The demo pages list the title fourth on page 1.
    const aResults &results = answer.aPressRelease.aResults;
    QCOMPARE(int(results.size()), 2);
    QStringList keywords;
    for (const aResult &entry : results) {
        keywords << entry._Keyword;
        QCOMPARE(entry._Engine, 100);
        QCOMPARE(entry._PageRank, 4);
        QCOMPARE(entry._ErrorCode, 0);
        QVERIFY2(entry._Results.toLongLong() > 0, qPrintable(entry._Results));
        QVERIFY(isStamp(entry._DateTime));
        QVERIFY(entry._HTML.startsWith(QLatin1String("<![CDATA[")));
        QVERIFY(entry._HTML.endsWith(QLatin1String("]]>")));
        QVERIFY(entry._HTML.contains(kTitle));
    }
    QCOMPARE(keywords, (QStringList { "alpha's", "beta" }));

    // The title search: every result of the phrase over the three pages, in
    // ascending position.
    const aTitleSearchResults &titles = answer.aPressRelease.aTitleSearchResults;
    QCOMPARE(int(titles.size()), 1);
    const aTitleSearchResult &title = titles.front();
    QCOMPARE(title._Engine, 100);
    QCOMPARE(title._ErrorCode, 0);
    QVERIFY(title._Results.toLongLong() > 0);
    QVERIFY2(title.aSERPS.size() >= 30, qPrintable(QString::number(title.aSERPS.size())));
    int previous = 0;
    for (const aSERP &serp : title.aSERPS) {
        QVERIFY(serp._PageRank >= previous);
        previous = serp._PageRank;
    }

    const QStringList log = tUnattendedHome::logMessages(home.debugLog());
    QVERIFY(log.contains(QStringLiteral("Debug: doPressRelease() runServiceRanking() ended")));
    QVERIFY(log.contains(QStringLiteral("Debug: addTitleSearchKeyword() : title = \"\"%1\"\"").arg(kTitle)));
    // The run's windows are nobody's: the user's layout stays as it was.
    QCOMPARE(home.layout(), layout);
    // Of the task windows only Query Engines is made.
    QCOMPARE(tUnattendedHome::madeTaskWindows(home.debugLog()), QStringList { "vxTaskCheckPositions" });
}

void tst_ServiceMode::exitCodes_data()
{
    QTest::addColumn<QByteArray>("requestBytes"); // empty: no request file
    QTest::addColumn<bool>("answerFolderMissing");
    QTest::addColumn<bool>("answerDevice"); // the answer named a device node
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("answerWritten");
    QTest::addColumn<int>("entries"); // answer entries, each with error code 1

    rRequest nothing;
    nothing._GUID = QStringLiteral("G-0");
    QTest::newRow("nothing requested") << bytesOf(nothing) << false << false << 0 << false << 0;
    QTest::newRow("request not parsable")
        << QByteArray("<?xml version=\"1.0\"?><rRequest><rPressRelease") << false << false << 0 << false << 0;
    QTest::newRow("request file missing") << QByteArray() << false << false << 0 << false << 0;
    // A few megabytes nested a million deep kept the parser busy for hours.
    QTest::newRow("request nested a million deep") << "<?xml version=\"1.0\"?><rRequest><_GUID>G-1</_GUID>"
            + QByteArray("<a>").repeated(1000000) + QByteArray("</a>").repeated(1000000) + "</rRequest>"
                                                   << false << false << 0 << false << 0;
    // A quote or bracket in a comment or instruction of the document type
    // once hid every tag after it from the bounds: 200,000 levels crashed
    // the run, 100,000 attributes held it for 21 s. Read, either would ask
    // for an engine that is not there (exit code 10, an answer written).
    const auto hidden = [](const QByteArray &subset, const QByteArray &inside) {
        QByteArray text = bytesOf(demoRequest({ "alpha" }, { 999 }));
        text.replace("<!DOCTYPE rRequest>", "<!DOCTYPE rRequest [" + subset + "]>");
        text.insert(text.indexOf("</rRequest>"), inside);
        return text;
    };
    QByteArray attributes = "<a";
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("request 200,000 deep behind a comment in its document type")
        << hidden("<!-- it's -->", QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000))
        << false << false << 0 << false << 0;
    QTest::newRow("request of 100,000 attributes behind an instruction in its document type")
        << hidden("<?x it's ?><!-- [ -->", attributes + "/>") << false << false << 0 << false << 0;
    // Each reference to an entity of text grows the tree by its text: 75,000
    // of them to one of 4,000 characters held the run for 88 s and 1.5 GB.
    QTest::newRow("request of 75,000 references to a long entity")
        << hidden("<!ENTITY e \"" + QByteArray(4000, 'x') + "\">",
               "<a>" + QByteArray("&e;").repeated(75000) + "</a>")
        << false << false << 0 << false << 0;
    // The same in UTF-16 or UTF-32 behind an ASCII declaration that names
    // it: the parser took the encoding up part way, where the bounds had
    // read one unclosed comment (50,000 levels were answered in 7 s, 20,000
    // references gave an 80 MB answer). Refused as the plain copies are.
    const QByteArray unread = bytesOf(demoRequest({ "alpha" }, { 999 }));
    for (const cvXmlForms::Wide wide : cvXmlForms::allWide()) {
        QTest::addRow("request 20,000 deep, declared %s in ASCII", cvXmlForms::label(wide))
            << cvXmlForms::disguised(cvXmlForms::deepened(unread, 20000), wide) << false << false << 0
            << false << 0;
        QTest::addRow(
            "request of 2,000 references to a long entity, declared %s in ASCII", cvXmlForms::label(wide))
            << cvXmlForms::disguised(cvXmlForms::expanded(unread, 2000), wide) << false << false << 0 << false
            << 0;
    }
    // Encoded as they say they are, requests read (and ask for the engine
    // that is not there).
    QTest::newRow("request in UTF-16BE with its mark")
        << cvXmlForms::marked(unread, cvXmlForms::Wide::Utf16BE) << false << false << 10 << true << 0;
    QTest::newRow("request in UTF-32LE with its mark")
        << cvXmlForms::marked(unread, cvXmlForms::Wide::Utf32LE) << false << false << 10 << true << 0;
    QTest::newRow("request in UTF-8 with its mark")
        << cvXmlForms::utf8Marked(QString::fromUtf8(unread)) << false << false << 10 << true << 0;
    QTest::newRow("request declared ISO-8859-1")
        << cvXmlForms::latin1Declared(QString::fromUtf8(unread)) << false << false << 10 << true << 0;
    QTest::newRow("no keywords") << bytesOf(demoRequest({}, { 100 })) << false << false << 3 << false << 0;
    QTest::newRow("no engines") << bytesOf(demoRequest({ "alpha" }, {})) << false << false << 5 << false << 0;
    // No job: the answer is written, without any entry, and the exit code
    // says that nothing was queried.
    QTest::newRow("engine not in the catalogue")
        << bytesOf(demoRequest({ "alpha" }, { 999 })) << false << false << 10 << true << 0;
    // The query program cannot fetch the definition from the closed update
    // host (engine 4 is in the catalogue, but no definition of it is
    // shipped): a failed job. Nothing is stored, so the exit code says that no
    // job succeeded, and the answer still has the job's entry, with its
    // error code.
    QTest::newRow("engine definition missing")
        << bytesOf(demoRequest({ "alpha" }, { 4 })) << false << false << 10 << true << 1;
    QTest::newRow("answer folder missing")
        << bytesOf(demoRequest({ "alpha" }, { 100 })) << true << false << 8 << false << 0;
    // Named as the answer, /dev/null (run as root) would give way to a
    // regular file for every program on the machine: a device is refused
    // and stays as it was.
    QTest::newRow("answer is a device")
        << bytesOf(demoRequest({ "alpha" }, { 999 })) << false << true << 8 << false << 0;
}

void tst_ServiceMode::exitCodes()
{
    QFETCH(QByteArray, requestBytes);
    QFETCH(bool, answerFolderMissing);
    QFETCH(bool, answerDevice);
    QFETCH(int, exitCode);
    QFETCH(bool, answerWritten);
    QFETCH(int, entries);

    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    elEngines extra;
    elEngine noDefinition;
    noDefinition._EngineID = 4;
    noDefinition._Name = QStringLiteral("No definition");
    noDefinition._DateCreated = QStringLiteral("2024-01-01");
    extra.emplace(4, noDefinition);
    QVERIFY(tWriteFile(home.dataPath() + QStringLiteral("extra.epk"), extra.toCompressed()));
    if (!requestBytes.isEmpty())
        QVERIFY(tWriteFile(home.path("request.xml"), requestBytes));
    const QString answerFile
        = answerFolderMissing ? home.path("no such folder/answer.xml") : home.path("answer.xml");
    // A run that writes no answer leaves an earlier one as it was.
    const QByteArray earlier("an earlier answer");
    if (answerDevice) {
        // A node of the null device (1, 3) of the test's own.
        if (::mknod(QFile::encodeName(answerFile).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
    } else if (!answerFolderMissing) {
        QVERIFY(tWriteFile(answerFile, earlier));
    }

    const cvRunResult result = home.run({ "-debug", "-logfile", home.path("main.log"), "-service", "-request",
        home.path("request.xml"), "-answer", answerFile });
    CV_VERIFY_EXIT(result, exitCode);

    if (answerDevice) {
        struct stat info;
        QVERIFY(::lstat(QFile::encodeName(answerFile).constData(), &info) == 0);
        QVERIFY2(S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3), "the device node was replaced");
        QCOMPARE(QDir(home.path("")).entryList({ QStringLiteral("answer.xml*") }, QDir::System | QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("answer.xml") });
        QVERIFY(tUnattendedHome::logMessages(home.debugLog())
                    .filter(QStringLiteral("failed opening answer file")).size() == 1);
    }
    if (!answerWritten) {
        if (!answerFolderMissing && !answerDevice)
            QCOMPARE(tReadFile(answerFile), earlier);
        return;
    }
    aAnswer answer;
    QVERIFY(loadAnswer(answerFile, answer));
    QCOMPARE(answer._GUID, QStringLiteral("G-42"));
    QVERIFY(isStamp(answer._DateEnd));
    QCOMPARE(exitCode, 10);
    QVERIFY(tUnattendedHome::logMessages(home.debugLog())
                .contains(QStringLiteral("Warning: doPressRelease() no query job stored a ranking")));
    QCOMPARE(int(answer.aPressRelease.aResults.size()), entries);
    for (const aResult &entry : answer.aPressRelease.aResults) {
        QCOMPARE(entry._Keyword, QStringLiteral("alpha"));
        QCOMPARE(entry._ErrorCode, 1);
        QCOMPARE(entry._PageRank, 0);
        QCOMPARE(entry._Results, QStringLiteral("0"));
        QVERIFY(isStamp(entry._DateTime));
    }
    if (entries > 0) {
        // The main log says why the job failed and that it is not tried again.
        const QStringList log = tUnattendedHome::logMessages(home.path("main.log"));
        QCOMPARE(log.filter(QStringLiteral("Job failed, not retried: 4, 1 (Failed: engine definition not "
                                           "available: update server 127.0.0.1:9 not reachable)"))
                     .size(),
            1);
    }
}

// The engine answered, but with a page without any result: the entries say
// so, and one service notice goes out for the first of them.
void tst_ServiceMode::runWithoutResults()
{
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    tUnattendedHome home;
    QVERIFY(tWriteFile(home.path("empty.json"), tDemoServer::emptyResultsConfig()));
    tDemoServer emptyServer;
    QVERIFY(emptyServer.start(home.path("empty.json")));
    QVERIFY(home.installDemoEngine(emptyServer.port()));
    home.setSetting("email/server", QStringLiteral("127.0.0.1"));
    home.setSetting("email/port", QString::number(sink.port()));
    home.setSetting("service/noticeFrom", QStringLiteral("service@corvelle.test"));
    home.setSetting("service/noticeTo", QStringLiteral("ops@corvelle.test"));
    rRequest request = demoRequest({ "alpha", "beta" }, { 100 });
    request._GUID = QStringLiteral("G-7");
    QVERIFY(tUnattendedHome::save(request, home.path("request.xml")));

    const cvRunResult result
        = home.run({ "-service", "-request", home.path("request.xml"), "-answer", home.path("answer.xml") });
    CV_VERIFY_EXIT(result, 0);

    aAnswer answer;
    QVERIFY(loadAnswer(home.path("answer.xml"), answer));
    QCOMPARE(int(answer.aPressRelease.aResults.size()), 2);
    for (const aResult &entry : answer.aPressRelease.aResults) {
        QCOMPARE(entry._Engine, 100);
        QCOMPARE(entry._ErrorCode, 1);
        QCOMPARE(entry._PageRank, 0);
        QCOMPARE(entry._Results, QStringLiteral("0"));
        QVERIFY(entry._Agency.isEmpty() && entry._HTML.isEmpty());
    }

    QVERIFY(sink.waitForMessages(1, 30000));
    QTest::qWait(1500); // a second notice would have arrived by now
    const QList<cvTestSmtpSink::Message> mails = sink.messages();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.at(0).mailFrom, QByteArray("service@corvelle.test"));
    QCOMPARE(mails.at(0).recipients, (QList<QByteArray> { "ops@corvelle.test" }));
    QCOMPARE(mails.at(0).header("Subject"),
        QByteArray("FormMainWindow::vxMainWindow::extractServiceAnswers() failed."));
    QCOMPARE(mails.at(0).parts().at(0).body.trimmed(), QByteArray("en: 100, kw: alpha, job: G-7"));
}

void tst_ServiceMode::titleMatchedLiterally_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("position");

    QTest::newRow("prefix of the listed title") << QStringLiteral("Ten tips") << 4;
    QTest::newRow("other letter case") << QStringLiteral("TEN TIPS FOR") << 4;
    // The request's "%" and "_" are characters of the title, not wildcards.
    QTest::newRow("percent sign") << QStringLiteral("Ten% tips") << 0;
    QTest::newRow("underscore") << QStringLiteral("Ten_tips") << 0;
}

void tst_ServiceMode::titleMatchedLiterally()
{
    QFETCH(QString, title);
    QFETCH(int, position);

    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    rRequest request = demoRequest({ "alpha" }, { 100 });
    request.rPressRelease.rDocument._Title = title;
    QVERIFY(tUnattendedHome::save(request, home.path("request.xml")));
    const cvRunResult result
        = home.run({ "-service", "-request", home.path("request.xml"), "-answer", home.path("answer.xml") });
    CV_VERIFY_EXIT(result, 0);
    aAnswer answer;
    QVERIFY(loadAnswer(home.path("answer.xml"), answer));
    QCOMPARE(int(answer.aPressRelease.aResults.size()), 1);
    QCOMPARE(answer.aPressRelease.aResults.front()._PageRank, position);
}

void tst_ServiceMode::requestsAnsweredOnce_data()
{
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QList<int>>("engines");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("answered"); // keywords of the entries, in order
    QTest::addColumn<int>("position");

    // Each engine and keyword once, however often the request names them.
    QTest::newRow("keyword twice") << QStringList { "beta", "alpha", "beta" } << QList<int> { 100 } << kTitle
                                   << QStringList { "alpha", "beta" } << 4;
    QTest::newRow("engine twice") << QStringList { "alpha" } << QList<int> { 100, 100 } << kTitle
                                  << QStringList { "alpha" } << 4;
    // An empty title names no press release: no result is it.
    QTest::newRow("empty title") << QStringList { "alpha" } << QList<int> { 100 } << QString()
                                 << QStringList { "alpha" } << 0;
    // "%1" in a keyword is text: the messages built from it stay whole.
    QTest::newRow("place markers in a keyword") << QStringList { "50%1 off %2" } << QList<int> { 100 }
                                                << kTitle << QStringList { "50%1 off %2" } << 4;
}

void tst_ServiceMode::requestsAnsweredOnce()
{
    QFETCH(QStringList, keywords);
    QFETCH(QList<int>, engines);
    QFETCH(QString, title);
    QFETCH(QStringList, answered);
    QFETCH(int, position);

    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    rRequest request = demoRequest(keywords, engines);
    request.rPressRelease.rDocument._Title = title;
    QVERIFY(tUnattendedHome::save(request, home.path("request.xml")));
    const cvRunResult result = home.run(
        { "-debug", "-service", "-request", home.path("request.xml"), "-answer", home.path("answer.xml") });
    CV_VERIFY_EXIT(result, 0);

    aAnswer answer;
    QVERIFY(loadAnswer(home.path("answer.xml"), answer));
    QStringList got;
    for (const aResult &entry : answer.aPressRelease.aResults) {
        got << entry._Keyword;
        QCOMPARE(entry._Engine, 100);
        QCOMPARE(entry._PageRank, position);
        QCOMPARE(entry._ErrorCode, 0);
    }
    QCOMPARE(got, answered);

    // The debug line of each entry carries the keyword as it is.
    const QStringList log = tUnattendedHome::logMessages(home.debugLog());
    for (const QString &keyword : answered) {
        const QString line = QStringLiteral("Debug: en: 100, kw: %1, err: 0, dt: ").arg(keyword);
        QVERIFY2(!log.filter(line).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    }
}

// Two service runs at once in one home: their in-memory projects number
// the engines and keywords alike, so the job files of the two would have
// the same names. The query programs of each get options files no other
// process uses, and each answer holds its own keywords and what the server
// gave for them: the "a" keywords list the title fourth, the "b" keywords
// not at all. No job folder outlives its process, and another process's
// folder is left alone.
void tst_ServiceMode::twoServiceRunsAtOnce()
{
    tUnattendedHome home;
    const QString pages = QStringLiteral(CORVELLE_BIN_DIR "/demo/pages/");
    QByteArray withoutTitle = tReadFile(pages + QStringLiteral("results1.html"));
    QVERIFY(withoutTitle.contains(kTitle.toUtf8()));
    withoutTitle.replace(kTitle.toUtf8(), "Nine notes on other things");
    QVERIFY(tWriteFile(home.path("notitle.html"), withoutTitle));

    const QStringList a { "a1", "a2", "a3", "a4", "a5", "a6" };
    const QStringList b { "b1", "b2", "b3", "b4", "b5", "b6" };
    QJsonArray routes;
    const auto route = [&routes](const QString &target, const QString &file) {
        QJsonObject object;
        object.insert(QStringLiteral("target"), target);
        object.insert(QStringLiteral("bodyFile"), file);
        object.insert(QStringLiteral("headers"),
            QJsonArray {
                QJsonArray { QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8") } });
        routes.append(object);
    };
    route(QStringLiteral("/search"), pages + QStringLiteral("results1.html"));
    route(QStringLiteral("/search/next"), pages + QStringLiteral("results2.html"));
    route(QStringLiteral("/search/more"), pages + QStringLiteral("results3.html"));
    for (const QString &keyword : b)
        route(QStringLiteral("/search?q=") + keyword, home.path("notitle.html"));
    QJsonObject config;
    config.insert(QStringLiteral("routes"), routes);
    QVERIFY(tWriteFile(home.path("server.json"), QJsonDocument(config).toJson()));
    tDemoServer server;
    QVERIFY(server.start(home.path("server.json")));
    QVERIFY(home.installDemoEngine(server.port()));

    const QString cache = home.dataPath() + QStringLiteral("cache/");
    const QString foreign = cache + QStringLiteral("corvelle-1-abcdef/100.1.r");
    QVERIFY(tWriteFile(foreign, "another process's results"));

    QList<QProcess *> runs;
    for (const QStringList *keywords : { &a, &b }) {
        const QString name = keywords->first().left(1);
        rRequest request = demoRequest(*keywords, { 100 });
        request._GUID = name;
        QVERIFY(tUnattendedHome::save(request, home.path(QStringLiteral("request-%1.xml").arg(name))));
        auto *process = new QProcess(this);
        process->setProcessEnvironment(home.environment());
        process->start(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"),
            { "-service", "-request", home.path(QStringLiteral("request-%1.xml").arg(name)), "-answer",
                home.path(QStringLiteral("answer-%1.xml").arg(name)) });
        runs << process;
    }
    // The options files each process's query programs were given.
    std::map<qint64, QSet<QString>> optionsOf;
    for (QProcess *process : std::as_const(runs))
        optionsOf[process->processId()];
    QElapsedTimer timer;
    timer.start();
    while (std::any_of(runs.begin(), runs.end(), [](QProcess *p) {
        return p->state() != QProcess::NotRunning;
    }) && timer.elapsed() < 180000) {
        for (const auto &[parent, child] : childCommandLines()) {
            const qsizetype at = child.indexOf(QStringLiteral("-options"));
            if (optionsOf.count(parent) && at >= 0)
                optionsOf[parent] << child.value(at + 1);
        }
        for (QProcess *process : std::as_const(runs))
            process->waitForFinished(2);
    }
    for (QProcess *process : std::as_const(runs)) {
        QVERIFY(process->state() == QProcess::NotRunning || process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    qDeleteAll(runs);
    QCOMPARE(int(optionsOf.size()), 2);
    const QSet<QString> &first = optionsOf.begin()->second;
    const QSet<QString> &second = std::next(optionsOf.begin())->second;
    QVERIFY2(!first.isEmpty() && !second.isEmpty(), "no query program was seen");
    QVERIFY2(!first.intersects(second),
        qPrintable(QStringList(first.begin(), first.end()).join(QLatin1Char(' ')) + QStringLiteral(" / ")
            + QStringList(second.begin(), second.end()).join(QLatin1Char(' '))));

    for (const QStringList *keywords : { &a, &b }) {
        const QString name = keywords->first().left(1);
        aAnswer answer;
        QVERIFY(loadAnswer(home.path(QStringLiteral("answer-%1.xml").arg(name)), answer));
        QCOMPARE(answer._GUID, name);
        QStringList got;
        for (const aResult &entry : answer.aPressRelease.aResults) {
            got << entry._Keyword;
            QCOMPARE(entry._ErrorCode, 0);
            QCOMPARE(entry._PageRank, name == QLatin1String("a") ? 4 : 0);
        }
        QCOMPARE(got, *keywords);
    }

    // Each process took its folder with it; the other one's stays.
    QCOMPARE(QDir(cache).entryList({ QStringLiteral("corvelle-*") }, QDir::Dirs),
        QStringList { QStringLiteral("corvelle-1-abcdef") });
    QCOMPARE(tReadFile(foreign), QByteArray("another process's results"));
}

// ./run.sh's main job: the service run on the demo engine, summarised.
// A folder stands in the place of the settings lock: the run waits for it a
// few seconds, not for good, and ends with the code of a service project that
// could not be made, saying why; an earlier answer and the settings stay.
void tst_ServiceMode::settingsLockTaken()
{
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    QVERIFY(tWriteFile(home.path("request.xml"), bytesOf(demoRequest({ "alpha" }, { 100 }))));
    const QByteArray earlier("an earlier answer");
    QVERIFY(tWriteFile(home.path("answer.xml"), earlier));
    QVERIFY(QDir().mkdir(home.settingsFile() + QStringLiteral(".lock")));
    const QByteArray settings = tReadFile(home.settingsFile());

    const cvRunResult result = home.run(
        { "-debug", "-service", "-request", home.path("request.xml"), "-answer", home.path("answer.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 90000);
    CV_VERIFY_EXIT(result, 1);
    QCOMPARE(tReadFile(home.path("answer.xml")), earlier);
    QCOMPARE(tReadFile(home.settingsFile()), settings);
    const QStringList log = tUnattendedHome::logMessages(home.debugLog());
    const QString said
        = QStringLiteral("Warning: newServiceProject failed: The settings file %1 cannot be saved: "
                         "its lock %1.lock could not be taken within 5 s (a folder stands in its place).")
              .arg(home.settingsFile());
    QVERIFY2(log.contains(said), qPrintable(log.join(QLatin1Char('\n'))));
}

void tst_ServiceMode::settingsNotSaved_data()
{
    QTest::addColumn<qint64>("free"); // left on the settings' disk; -1: all it has
    QTest::addColumn<qint64>("sizeLimit"); // the run's file size limit; 0: none
    QTest::addColumn<QString>("why"); // empty: the settings are saved
    const QString full = QStringLiteral("No space left on device");
    QTest::newRow("no space left") << qint64(0) << qint64(0) << full;
    QTest::newRow("4 KB free") << qint64(4096) << qint64(0) << full;
    QTest::newRow("8 KB free") << qint64(8192) << qint64(0) << full;
    QTest::newRow("8 KiB file size limit") << qint64(-1) << qint64(8192) << QStringLiteral("File too large");
    QTest::newRow("room enough") << qint64(-1) << qint64(0) << QString();
}

// The run records its project in the settings, a file of 250 keys on a disk
// nearly full, or under a file size limit, which the new file cannot fit:
// the run ends with the code of a service project that could not be made,
// saying why, and the settings file stays byte for byte, nothing left beside
// it. With room enough the run answers and the file reads, in Qt's own INI
// reader, with every value it held and the project recorded.
void tst_ServiceMode::settingsNotSaved()
{
    QFETCH(qint64, free);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, why);
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    QVERIFY(tUnattendedHome::save(demoRequest({ "alpha" }, { 100 }), home.path("request.xml")));
    const QByteArray earlier("an earlier answer");
    QVERIFY(tWriteFile(home.path("answer.xml"), earlier));
    cvSmallDisk disk;
    T_REQUIRE_SMALL_DISK(disk);
    const QString ini = home.moveLargeSettings(disk.filePath(QStringLiteral("config")));
    QVERIFY(!ini.isEmpty());
    const QByteArray before = tReadFile(ini);
    QVERIFY(before.size() > 10000);
    if (free >= 0)
        QVERIFY(disk.leaveFree(free));
    if (sizeLimit > 0)
        home.setChildSetup(cvFileSizeLimit::inChild(rlim_t(sizeLimit)));

    const cvRunResult result = home.run(
        { "-debug", "-service", "-request", home.path("request.xml"), "-answer", home.path("answer.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    if (why.isEmpty()) {
        CV_VERIFY_EXIT(result, 0);
        QVERIFY(tReadFile(home.path("answer.xml")) != earlier);
        int keys = 0;
        QCOMPARE(tFirstChangedSetting(ini, before, keys), QString());
        QCOMPARE(keys, 250);
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("mru/last")).toString(),
            QStringLiteral("memory"));
        return;
    }
    CV_VERIFY_EXIT(result, 1);
    QCOMPARE(tReadFile(ini), before);
    QCOMPARE(QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("6.ini") });
    QCOMPARE(tReadFile(home.path("answer.xml")), earlier);
    const QString said = QStringLiteral("Warning: newServiceProject failed: The settings file %1 could not be "
                                        "saved (%2); it was left as it was.")
                             .arg(ini, why);
    const QStringList log = tUnattendedHome::logMessages(home.debugLog());
    QVERIFY2(log.contains(said), qPrintable(log.join(QLatin1Char('\n'))));
}

void tst_ServiceMode::sizeLimitWithSignal_data()
{
    QTest::addColumn<int>("limitKb"); // as ulimit -f counts
    QTest::addColumn<bool>("linked"); // 6.ini a link to the settings
    QTest::newRow("16 KB") << 16 << false;
    QTest::newRow("31 KB") << 31 << false;
    QTest::newRow("16 KB, linked") << 16 << true;
    QTest::newRow("31 KB, linked") << 31 << true;
}

// Settings of 32 KB, a run under a file size limit they cannot fit, SIGXFSZ
// left at its default as a shell leaves it: the signal does not end the
// run. It ends by itself with the code of a service project that could not
// be made, saying why; the settings (and a link in their place) stay as
// they were, and no copy of them is left beside them or in the cache.
void tst_ServiceMode::sizeLimitWithSignal()
{
    QFETCH(int, limitKb);
    QFETCH(bool, linked);
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    QVERIFY(tUnattendedHome::save(demoRequest({ "alpha" }, { 100 }), home.path("request.xml")));
    const QString ini = home.moveLargeSettings(home.path("cfg"), 92);
    QVERIFY(!ini.isEmpty());
    const QByteArray before = tReadFile(ini);
    QVERIFY2(
        before.size() > 32 * 1024 && before.size() < 34 * 1024, qPrintable(QString::number(before.size())));
    QString shown = ini;
    if (linked) {
        shown = home.path("elsewhere/6.ini");
        QVERIFY(QDir().mkpath(home.path("elsewhere")));
        QVERIFY(QFile::rename(ini, shown));
        QVERIFY(QFile::link(shown, ini));
    }
    home.setChildSetup(cvFileSizeLimit::inChildSignalAtDefault(rlim_t(limitKb) * 1024));
    // The child really starts with the signal at its default: a shell
    // writing past the limit is ended by it.
    const cvRunResult control
        = home.run({ QStringLiteral("-c"), QStringLiteral("exec head -c 65536 /dev/zero > \"$0\""),
                       home.path("control") },
            QStringLiteral("/bin/sh"), 30000);
    QVERIFY(control.finished);
    QCOMPARE(control.exitStatus, QProcess::CrashExit);
    QFile::remove(home.path("control"));

    const cvRunResult result = home.run(
        { "-debug", "-service", "-request", home.path("request.xml"), "-answer", home.path("answer.xml") },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    CV_VERIFY_EXIT(result, 1);
    QVERIFY(!QFileInfo::exists(home.path("answer.xml")));
    const QString said
        = QStringLiteral("Warning: newServiceProject failed: The settings file %1 could not be "
                         "saved (File too large); it was left as it was.")
              .arg(ini);
    const QStringList log = tUnattendedHome::logMessages(home.debugLog());
    QVERIFY2(log.contains(said), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(tReadFile(shown), before);
    QCOMPARE(QFileInfo(ini).isSymLink(), linked);
    QCOMPARE(QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("6.ini") });
    for (const QString &folder : { home.path("cache"), home.path("elsewhere") }) {
        QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            QVERIFY2(!entries.fileName().startsWith(QLatin1String("6.ini."))
                    && !entries.fileName().startsWith(QLatin1String("settings-")),
                qPrintable(path));
        }
    }
}

void tst_ServiceMode::mainJob()
{
    QProcess job;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BUILD_DIR"), QDir::cleanPath(QStringLiteral(CORVELLE_BIN_DIR "/..")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    job.setProcessEnvironment(environment);
    job.setProcessChannelMode(QProcess::MergedChannels);
    job.start(QStringLiteral("bash"),
        { QStringLiteral(CORVELLE_SOURCE_DIR "/scripts/main-job.sh"), "blue widgets", "red apples" });
    QVERIFY(job.waitForFinished(300000));
    const QString output = QString::fromUtf8(job.readAll());
    QVERIFY2(job.exitStatus() == QProcess::NormalExit && job.exitCode() == 0, qPrintable(output));
    // The title is listed fourth for each keyword; the engine reports 2,340 results.
    for (const char *line : { "exit code 0 \\(answer written\\)", "job main-job, queued 20",
             "\\n +100 +blue widgets +4 +2340 +\\d+ characters\\n",
             "\\n +100 +red apples +4 +2340 +\\d+ characters\\n",
             "title search on engine 100: 30 results reported, 38 listed" }) {
        QVERIFY2(output.contains(QRegularExpression(QString::fromUtf8(line))), qPrintable(output));
    }
}

// The main log named on the command line is a FIFO that nobody reads: the
// run does not wait for a reader; a regular file takes the FIFO's place and
// gets what a log file there would have got.
void tst_ServiceMode::fifoLog()
{
    tUnattendedHome home;
    QVERIFY(home.installDemoEngine(_server.port()));
    QVERIFY(tUnattendedHome::save(demoRequest({ "alpha" }, { 100 }), home.path("request.xml")));
    const auto run = [&home](const QString &log) {
        return home.run({ "-logfile", log, "-service", "-request", home.path("request.xml"), "-answer",
                            home.path("answer.xml") },
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 90000);
    };
    const QString log = home.path("main.log");
    QVERIFY(::mkfifo(QFile::encodeName(log).constData(), 0600) == 0);
    const cvRunResult result = run(log);
    CV_VERIFY_EXIT(result, 0);
    const QFileInfo info(log);
    QVERIFY(info.isFile() && !info.isSymLink());

    const QString regular = home.path("regular.log");
    const cvRunResult again = run(regular);
    CV_VERIFY_EXIT(again, 0);
    const QStringList lines = tUnattendedHome::logMessages(log);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines, tUnattendedHome::logMessages(regular));
}

// While a service run waits for a page, its own folder in the cache is
// swapped for a link to a folder of someone's: at its end the run removes
// its folder through the folder it made, and the link's target keeps its
// files.
void tst_ServiceMode::processFolderSwappedForALink()
{
    tUnattendedHome home;
    const QString pages = QStringLiteral(CORVELLE_BIN_DIR "/demo/pages/");
    QJsonArray routes;
    for (const auto &[target, file] : { std::pair { "/search", "results1.html" },
             std::pair { "/search/next", "results2.html" }, std::pair { "/search/more", "results3.html" } }) {
        QJsonObject route;
        route.insert(QStringLiteral("target"), QLatin1String(target));
        route.insert(QStringLiteral("bodyFile"), pages + QLatin1String(file));
        route.insert(QStringLiteral("delayMs"), 3000);
        route.insert(QStringLiteral("headers"),
            QJsonArray {
                QJsonArray { QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8") } });
        routes.append(route);
    }
    QJsonObject config;
    config.insert(QStringLiteral("routes"), routes);
    QVERIFY(tWriteFile(home.path("server.json"), QJsonDocument(config).toJson()));
    tDemoServer server;
    QVERIFY(server.start(home.path("server.json")));
    QVERIFY(home.installDemoEngine(server.port()));
    QVERIFY(tUnattendedHome::save(demoRequest({ "alpha" }, { 100 }), home.path("request.xml")));
    const QString victim = home.path("victim/");
    QStringList names;
    for (int i = 0; i < 20; ++i) {
        names << QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(tWriteFile(victim + names.last(), "the victim's"));
    }
    const QString cache = home.dataPath() + QStringLiteral("cache/");
    const QString link = cache + QStringLiteral("link");
    QVERIFY(QFile::link(victim, link));

    QProcess run;
    run.setProcessEnvironment(home.environment());
    run.start(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"),
        { "-service", "-request", home.path("request.xml"), "-answer", home.path("answer.xml") });
    QVERIFY(run.waitForStarted());
    auto end = qScopeGuard([&run] {
        run.kill();
        run.waitForFinished();
    });
    // Its query program is waiting for the page: the folder is made.
    const auto queryRuns = [&run] {
        for (const auto &[parent, child] : childCommandLines()) {
            if (parent == run.processId() && child.contains(QStringLiteral("-options")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(queryRuns(), 60000);
    const QStringList own = QDir(cache).entryList(
        { QStringLiteral("corvelle-%1-*").arg(run.processId()) }, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(own.size(), 1);
    const QString folder = cache + own.first();
    QVERIFY(::renameat2(AT_FDCWD, QFile::encodeName(folder).constData(), AT_FDCWD,
                QFile::encodeName(link).constData(), RENAME_EXCHANGE)
        == 0);

    QVERIFY(run.waitForFinished(120000));
    end.dismiss();
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY(QFileInfo(folder).isSymLink());
    for (const QString &name : std::as_const(names))
        QCOMPARE(tReadFile(victim + name), QByteArray("the victim's"));
    // What the run made went, through the folder it had made.
    QCOMPARE(QDir(link).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_ServiceMode)
#include "tst_servicemode.moc"
