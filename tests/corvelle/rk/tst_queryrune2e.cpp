// A whole query run with the real trovik (linked beside this test) against
// local servers that stand in for Google and Bing, with the shipped engine
// definitions: 2 engines x 3 keywords store 6 engine rankings whose result
// items are the expected listings of the saved result pages.

#include <map>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "../../../trovik/trovikkeys.h"
#include "cvtesthttpserver.h"
#include "sesearchengine.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "vxcodetables.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxqueryrun.h"
#include "vxtaskcheckpositions.h"
#include "vxtrovikthread.h"

namespace {

// Runs whole queries through vxQueryRun and checks what they leave in a SQLite project.
// initTestCase starts one local server per engine, rewrites the shipped definitions to point at
// them, and opens the project that the tests share. Each test adds its own categories and options,
// starts a ranking, waits until the receiver has seen its end, and then compares events, request
// counts and SQL rows. Order matters: the first test expects ranking id 1 and adds the Google
// engine that the second one only links, and rows, options and events stay from test to test
// unless cleared.
const QString kSamples = QStringLiteral(CORVELLE_SOURCE_DIR "/tests/trovik/data/serp-samples/");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct tEngine
{
    // Also the name of the engine's .xml and .edf files and, less one, its index in kEngines.
    int id;
    QString folder; // of the saved pages
    QString host; // of the shipped definition, replaced by the local server's
    QString pageParameter; // tells the result pages apart ...
    QStringList pageValues; // ... its value on pages 1, 2, 3
    QString totalEngine; // the engine's own count, as stored
};

// The order is part of the contract: a stored engine_id is looked up with at(id - 1), and entry i
// is served by _servers[i]. A new engine needs the next id and a larger _servers array.
const QList<tEngine> kEngines {
    { 1, "google", "https://www.google.com", "start", { "", "10", "20" }, "298000000" },
    { 2, "bing", "https://www.bing.com", "first", { "", "7", "17" }, "3600000" },
};

} // namespace

class tst_QueryRunE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoEnginesThreeKeywords();
    void failedPageStoresNothing();
    void unreachableUpdateServer();

private:
    static cvTestHttpServer::Handler samplePages(const tEngine &engine);
    bool serve(cvTestHttpServer &server, const tEngine &engine);

    QTemporaryDir _dir;
    // Opened once for all tests, so rows of earlier rankings are still there when a later test
    // counts its own.
    tRkProject _project;
    tCaptureLog _log;
    // Collects events over all runs; a test that follows another clears them first, or it would
    // count the earlier run's events too.
    tRunReceiver _receiver;
    cvTestHttpServer _servers[2];
};

// The saved result pages of the engine, told apart by its page parameter.
cvTestHttpServer::Handler tst_QueryRunE2E::samplePages(const tEngine &engine)
{
    QMap<QString, QByteArray> pages;
    // For Google this files page 2 under "10" and page 3 under "20", the values its start
    // parameter takes.
    for (int page = 1; page <= 3; ++page)
        pages.insert(engine.pageValues.at(page - 1),
            readFile(kSamples + QStringLiteral("%1/test-keyword-page%2.html").arg(engine.folder).arg(page)));
    const QString parameter = engine.pageParameter;
    // The captures are copies, so the handler stays usable after this function's locals are gone.
    // It looks only at the page parameter and ignores the keyword, which is why every job of an
    // engine is later compared with the same expected list.
    return [pages, parameter](const cvTestHttpServer::Request &request) {
        // The request target has no scheme or host, so a dummy one is put in front to let QUrl
        // parse the query.
        const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target).query());
        const QString value = query.queryItemValue(parameter);
        // A page value outside the saved set gets a 404 instead of some other page, so a wrong
        // step between pages shows up as a failure.
        if (!pages.contains(value))
            return cvTestHttpServer::Reply::html("<html><body>no such page</body></html>", 404);
        cvTestHttpServer::Reply reply;
        reply.header("Content-Type", "text/html; charset=UTF-8");
        reply.body = pages.value(value);
        return reply;
    };
}

// Returns a bool because QVERIFY can only leave a void function; the caller does the verifying.
// The server has to be started before the definition is rewritten, since its URL is put into the
// text. The result is false if the server does not start or the definition cannot be read,
// changed, parsed or written.
bool tst_QueryRunE2E::serve(cvTestHttpServer &server, const tEngine &engine)
{
    server.route("/search", samplePages(engine));
    if (!server.start())
        return false;

    // The shipped definition, pointed at the server, where trovik reads it.
    QString text = QString::fromUtf8(readFile(QStringLiteral(CORVELLE_BIN_DIR "/engines/%1.xml").arg(engine.id)));
    // Without this check a definition that no longer names the host would pass through replace()
    // unchanged, and the run would go to the real site. An unreadable file ends here as well,
    // because readFile returns no bytes for it.
    if (!text.contains(engine.host))
        return false;
    text.replace(engine.host, server.url(QString()));
    QByteArray bytes = text.toUtf8();
    // QBuffer works on the array it is given rather than a copy, so bytes has to outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Loading the changed text proves it is still a valid definition, and the id check that it
    // belongs to the file name it is about to get.
    seSearchEngine definition;
    if (!definition.load(&buffer) || definition._EngineID != engine.id)
        return false;
    // The file is closed, and so flushed, when it goes out of scope on return, before a query
    // starts.
    QFile file(folders->enginesPath() + QStringLiteral("%1.edf").arg(engine.id));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(definition.toCompressed()) > 0;
}

void tst_QueryRunE2E::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    const QString trovik = vxTrovikThread::programPath();
    // QFile::link does not replace an existing file, so a link left by an earlier run has to go
    // first. The result is ignored because there may be nothing to remove.
    QFile::remove(trovik);
    QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/trovik"), trovik));
    // The log is a member of this object, so cleanupTestCase sets the global back to null before
    // the object dies.
    mainLog = &_log;
    // Pages or cookies left by an earlier run must not influence the requests, which are counted
    // exactly below.
    QDir(folders->cachePath()).removeRecursively();
    QDir(folders->cookiesPath()).removeRecursively();
    QVERIFY(QDir().mkpath(folders->cachePath()));
    // Has to exist before serve() is called, as opening a QFile for writing does not create
    // directories.
    QVERIFY(QDir().mkpath(folders->enginesPath()));
    for (int i = 0; i < 2; ++i)
        QVERIFY(serve(_servers[i], kEngines[i]));
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
}

void tst_QueryRunE2E::cleanupTestCase()
{
    _project.close();
    mainLog = nullptr;
}

void tst_QueryRunE2E::twoEnginesThreeKeywords()
{
    const int engines = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Search"), 3);
    const int keywords = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Test"), 2);
    // The engine ids have to match the definitions serve() wrote, 1.edf and 2.edf.
    QVERIFY(_project.addEngine(1, QStringLiteral("Google"), engines, 1));
    QVERIFY(_project.addEngine(2, QStringLiteral("Bing"), engines, 2));
    for (int k = 1; k <= 3; ++k)
        QVERIFY(_project.addKeyword(QStringLiteral("test keyword %1").arg(k), keywords, k));
    // Three result pages, the engine files as installed, page texts kept.
    QVERIFY(_project.setOption(0, QStringLiteral("page_limit"), QStringLiteral("3")));
    QVERIFY(_project.setOption(0, QStringLiteral("block_update"), QStringLiteral("1")));
    QVERIFY(_project.setOption(0, QStringLiteral("send_pages"), QStringLiteral("1")));

    int rankingId = 0;
    vxTrovikThreadManager *manager = vxQueryRun::createRanking(
        &_receiver, QStringLiteral("end to end"), engines, keywords, [&rankingId](int id) { rankingId = id; });
    QVERIFY(manager);
    // qWaitFor keeps the event loop running, so events posted to the receiver are delivered; it
    // gives up after three minutes.
    QVERIFY(QTest::qWaitFor([this] { return _receiver.ended(); }, 180000));
    // The manager is waited for before it is deleted, as seeing the end event does not by itself
    // prove that it has finished.
    manager->wait();
    delete manager;
    // The first ranking of a new project; the queries below rely on this id.
    QCOMPARE(rankingId, 1);
    // The first event carries the number of jobs: 2 engines x 3 keywords = 6.
    QCOMPARE(_receiver.events.first().text(), QStringLiteral("1010(6)"));
    QVERIFY2(_receiver.count(1002) == 6, qPrintable(_receiver.texts().join(' ') + '\n' + _log.lines().join('\n')));

    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings WHERE ranking_id=1")).toInt(), 6);
    const QStringList jobs = _project.rows(QStringLiteral(
        "SELECT er.engine_ranking_id, er.engine_id, k.keyword, er.total_pages, er.total_engine FROM engine_rankings "
        "er, ranking_keywords k WHERE er.ranking_keyword_id=k.ranking_keyword_id ORDER BY er.engine_id, k.keyword"));
    QCOMPARE(jobs.size(), 6);
    for (const QString &job : jobs) {
        // Fields follow the SELECT: 0 is the engine ranking id, 1 the engine id, 3 the page count
        // and 4 the engine's own total.
        const QStringList fields = job.split(QLatin1Char('|'));
        const tEngine &engine = kEngines.at(fields.at(1).toInt() - 1);
        QCOMPARE(fields.at(3), QStringLiteral("3"));
        QCOMPARE(fields.at(4), engine.totalEngine);

        // Every result of the three pages, as listed beside the saved pages.
        QStringList expected;
        for (const QString &line : QString::fromUtf8(readFile(kSamples + engine.folder + QStringLiteral("/expected.tsv")))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The columns are page, type name, position, URL and title. The type name is turned
            // into the code stored in set_type, and value(4) yields an empty title where a line
            // has only four columns, while at(4) would be out of range.
            const QStringList parts = line.split(QLatin1Char('\t'));
            expected << QStringList { parts.at(0), QString::number(resultTypeCode(parts.at(1))), parts.at(2),
                            parts.at(3), parts.value(4) }
                            .join(QLatin1Char('|'));
        }
        QStringList stored = _project.rows(
            QStringLiteral("SELECT r.item_page, r.set_type, r.item_position, r.item_url, r.item_title FROM "
                           "result_items r, pages p WHERE r.page_id=p.page_id AND p.engine_ranking_id=?"),
            { fields.at(0).toInt() });
        // The SELECT has no ORDER BY, so both lists are sorted; a missing or doubled row still
        // makes them differ.
        expected.sort();
        stored.sort();
        QCOMPARE(stored, expected);
        // With send_pages set to 1 there is one text per result page, so three per job.
        QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM page_text t, pages p WHERE t.page_id=p.page_id "
                                                "AND p.engine_ranking_id=?"),
                     { fields.at(0).toInt() })
                     .toInt(),
            3);
    }
    // Ranks of one result type run on over a job's pages.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT MAX(item_rank) FROM result_items WHERE set_type=0 AND engine_id=1 "
                                            "AND ranking_keyword_id=1"))
                 .toInt(),
        _project.scalar(QStringLiteral("SELECT total_natural FROM engine_rankings WHERE engine_id=1 AND "
                                       "ranking_keyword_id=1"))
            .toInt());
    // Every engine was asked three pages per keyword.
    for (const cvTestHttpServer &server : _servers)
        QCOMPARE(server.requestCount(), 9);
}

// Google's page 2 answers every attempt with a robot check that holds
// results: the job fails, and neither page 1 as the whole ranking nor an
// empty ranking is stored for it.
void tst_QueryRunE2E::failedPageStoresNothing()
{
    const int engines = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Google only"), 4);
    const int keywords = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Robot"), 3);
    // Only linked, not added: engine 1 is already in the project from twoEnginesThreeKeywords.
    QVERIFY(_project.linkEngine(1, engines, 1));
    QVERIFY(_project.addKeyword(QStringLiteral("robot keyword"), keywords, 1));
    QVERIFY(_project.setOption(0, QStringLiteral("page_limit"), QStringLiteral("3")));
    QVERIFY(_project.setOption(0, QStringLiteral("block_update"), QStringLiteral("1")));

    // Kept for two uses: it answers the other pages during the run and is put back as the route
    // afterwards.
    const cvTestHttpServer::Handler pages = samplePages(kEngines[0]);
    const QByteArray robotPage = readFile(kSamples + QStringLiteral("google/test-keyword-page2.html"));
    QVERIFY(!robotPage.isEmpty());
    _servers[0].route("/search", [pages, robotPage](const cvTestHttpServer::Request &request) {
        if (!request.target.contains("start=10"))
            return pages(request);
        // The body is the ordinary saved page 2, so the status 429 and the header are all that
        // mark it as a refusal.
        cvTestHttpServer::Reply reply = cvTestHttpServer::Reply::html(robotPage, 429);
        // An hour is far beyond the three minutes this test waits, so a run that sat it out would
        // fail here.
        reply.header("Retry-After", "3600");
        return reply;
    });
    // The first test left nine requests on this server.
    _servers[0].clearRequests();
    _receiver.events.clear();

    int rankingId = 0;
    vxTrovikThreadManager *manager = vxQueryRun::createRanking(
        &_receiver, QStringLiteral("robot check"), engines, keywords, [&rankingId](int id) { rankingId = id; });
    QVERIFY(manager);
    QVERIFY(QTest::qWaitFor([this] { return _receiver.ended(); }, 180000));
    manager->wait();
    delete manager;
    _servers[0].route("/search", pages);

    // The ranking itself is created although its only job fails; its id keeps the counts below
    // apart from the first ranking's rows.
    QVERIFY(rankingId > 0);
    QCOMPARE(_receiver.count(1002), 0);
    QCOMPARE(_receiver.count(1003), 1);
    // Page 1 and page 2 once each: page 2 is not asked again and page 3 not at all.
    QCOMPARE(_servers[0].requestCount(), 2);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings WHERE ranking_id=?"), { rankingId })
                 .toInt(),
        0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM result_items WHERE ranking_id=?"), { rankingId })
                 .toInt(),
        0);
}

// An engine whose definition is neither downloaded nor shipped, while the
// update server gives no answer at all: the job fails and says why.
void tst_QueryRunE2E::unreachableUpdateServer()
{
    quint16 port = 0;
    {
        // Listening on a port the system picks and then closing the socket at the end of the block
        // gives a port where connections are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    QVERIFY(trovikKeys::updateHost.setValue(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const int engines = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Nowhere"), 5);
    const int keywords = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Lost"), 4);
    QVERIFY(_project.addEngine(4242, QStringLiteral("Nowhere"), engines, 1));
    QVERIFY(_project.addKeyword(QStringLiteral("lost keyword"), keywords, 1));
    // The previous test left this at 1 in the shared project, which would keep the update server
    // from being asked.
    QVERIFY(_project.setOption(0, QStringLiteral("block_update"), QStringLiteral("0")));
    // Guards the premise: with a definition already in place the update server would not be
    // needed.
    QVERIFY(!QFileInfo::exists(folders->enginesPath() + QStringLiteral("4242.edf")));
    _receiver.events.clear();

    vxTrovikThreadManager *manager = vxQueryRun::createRanking(
        &_receiver, QStringLiteral("no update server"), engines, keywords, [](int) {});
    QVERIFY(manager);
    QVERIFY(QTest::qWaitFor([this] { return _receiver.ended(); }, 120000));
    manager->wait();
    delete manager;

    QCOMPARE(_receiver.count(1003), 1);
    // The count of one above guarantees a match, so the iterator can be dereferenced.
    const auto failed = std::find_if(_receiver.events.cbegin(), _receiver.events.cend(),
        [](const tRunEvent &event) { return event.type == 1003; });
    QCOMPARE(failed->exitCode, 5);
    QCOMPARE(failed->updateServer, QStringLiteral("127.0.0.1:%1").arg(port));
    // The event is rebuilt from what the receiver recorded, to check the text a user would get for
    // this exit code and server.
    vxTrovikFailedEvent event(vxTrovikFailedEvent::ExitCode, 4242, failed->keywordId, 5);
    event._updateServer = failed->updateServer;
    QCOMPARE(vxTaskCheckPositions::failureText(event),
        QStringLiteral("Failed: engine definition not available: update server 127.0.0.1:%1 not reachable")
            .arg(port));
    QVERIFY(_log.count(QStringLiteral("rk:Update server not reachable: 127.0.0.1:%1").arg(port)) == 1);
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_QueryRunE2E)
#include "tst_queryrune2e.moc"
