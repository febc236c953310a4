// Storing one job's results (vxTrovikThread::storeResults) on SQLite,
// PostgreSQL and MariaDB: ranks, positions and totals, the matching-only
// filter, page texts, values byte for byte, fields without a column, the
// empty document, an abort in the middle, a row the database refuses for its
// content, a MariaDB deadlock in the middle that ends the job's transaction,
// and statements the server stops (a lock or statement time limit, KILL
// QUERY), which keep nothing of the job.

#include <memory>
#include <random>
#include <thread>

#include <QElapsedTimer>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include "cvheaviersession.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "vxdatabaselock.h"
#include "vxglobals.h"
#include "vxproject.h"
#include "vxtld.h"
#include "vxtrovikthread.h"

namespace {

QStringList warnings;
QMutex warningsMutex;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker guard(&warningsMutex);
        warnings << message;
    }
}

constexpr int kRanking = 3;
constexpr int kKeyword = 11;
constexpr int kEngine = 7;

eoSearchEngine job()
{
    eoSearchEngine options;
    options._EngineID = kEngine;
    options._RankingID = kRanking;
    options._RankingKeywordID = kKeyword;
    options.setKeyword(QStringLiteral("red apples"));
    return options;
}

} // namespace

class tst_vxQueryStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ranksTotalsAndPages_data() { backends(); }
    void ranksTotalsAndPages();
    void matchingOnly();
    void valuesByteForByte_data() { backends(); }
    void valuesByteForByte();
    void fieldsWithoutColumn();
    void emptyDocument();
    void abortDuringStore_data() { backends(); }
    void abortDuringStore();
    void refusedRowLeftOut_data();
    void refusedRowLeftOut();
    void deadlockKeepsNothing();
    void stoppedStoreKeepsNothing_data();
    void stoppedStoreKeepsNothing();
    void killedQueryAllOrNothing();

private:
    void backends();
    bool openProject(const QString &backend);
    // Runs the store as the worker does, under the lock; -1 without a project.
    int store(vxTrovikThread &worker);
    int count(const QString &table) { return _project.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    QTemporaryDir _dir;
    tRkProject _project;
    tCaptureLog _log;
    tRunReceiver _receiver;
};

#define OPEN_PROJECT(backend)                                                                                   \
    do {                                                                                                        \
        if (!openProject(backend)) {                                                                            \
            if (!_project.error().isEmpty())                                                                    \
                QFAIL(qPrintable(_project.error()));                                                            \
            if (tRkProject::serversRequired())                                                                  \
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + _project.skipReason()));    \
            QSKIP(qPrintable(_project.skipReason()));                                                           \
        }                                                                                                       \
    } while (false)

void tst_vxQueryStore::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    vxTLD::setListFile(QStringLiteral(CORVELLE_BIN_DIR "/tld-subs.txt"));
    mainLog = &_log;
    qInstallMessageHandler(captureWarnings);
}

void tst_vxQueryStore::init()
{
    _log.clear();
    _log.onWrite = nullptr;
    QMutexLocker guard(&warningsMutex);
    warnings.clear();
}

void tst_vxQueryStore::cleanup()
{
    vxTrovikThread::setAbort(false);
    _project.close();
}

void tst_vxQueryStore::backends()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

bool tst_vxQueryStore::openProject(const QString &backend)
{
    return _project.open(backend, _dir.path());
}

int tst_vxQueryStore::store(vxTrovikThread &worker)
{
    worker.db = databaseLock.database();
    const int id = worker.db ? worker.storeResults() : -1;
    worker.db = nullptr;
    databaseLock.unlock();
    return id;
}

void tst_vxQueryStore::ranksTotalsAndPages()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);

    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._options._SendPages = 1;
    worker._startTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    reSearchEngine &results = worker._results;
    results._EngineID = kEngine;
    results._Locale = QStringLiteral("en-US,en;q=0.9");
    results._UserAgent = QStringLiteral("Mozilla/5.0 (test)");
    results._TotalSeconds = 12.3456789;
    // The home page: stored, never counted.
    rePageResults &home = results.rePages[0];
    home._PageData = QStringLiteral("<html>home</html>");
    home.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("555"));
    home.reResultSets[QStringLiteral("featured")].push_back(resultItem({ { "url", "https://feature.com/" } }));
    rePageResults &first = results.rePages[1];
    first._DownloadSeconds = 1.5;
    first._ProcessSeconds = 0.000012345;
    first._PageData = QStringLiteral("<html>page 1</html>");
    first.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("1,234,567"));
    first.rePageItems.emplace(QStringLiteral("spelling_suggestion"), QStringLiteral("red apple"));
    first.reResultSets[QStringLiteral("natural")] = naturalResults(1, 10);
    first.reResultSets[QStringLiteral("sponsored_top")] = naturalResults(100, 2);
    rePageResults &second = results.rePages[2];
    second.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("9.999"));
    second.reResultSets[QStringLiteral("natural")] = naturalResults(11, 10);
    second.reResultSets[QStringLiteral("sponsored_top")] = naturalResults(102, 1);

    const int engineRanking = store(worker);
    QVERIFY(engineRanking > 0);

    QCOMPARE(_project.rows(QStringLiteral("SELECT engine_ranking_id, ranking_id, ranking_keyword_id, engine_id, "
                                          "locale, user_agent, started, total_pages, total_natural, total_engine "
                                          "FROM engine_rankings")),
        QStringList { QStringLiteral("%1|3|11|7|en-US,en;q=0.9|Mozilla/5.0 (test)|2024-05-06T07:08:09|2|20|1234567")
                          .arg(engineRanking) });
    QCOMPARE(_project.scalar(QStringLiteral("SELECT total_time FROM engine_rankings")).toDouble(), 12.3457);

    // Pages in order, seconds with six significant digits.
    const QStringList pages = _project.rows(
        QStringLiteral("SELECT page_num, ranking_id, engine_ranking_id FROM pages ORDER BY page_num"));
    QCOMPARE(pages,
        (QStringList { QStringLiteral("0|3|%1").arg(engineRanking), QStringLiteral("1|3|%1").arg(engineRanking),
            QStringLiteral("2|3|%1").arg(engineRanking) }));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT download_seconds FROM pages WHERE page_num=1")).toDouble(), 1.5);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT process_seconds FROM pages WHERE page_num=1")).toDouble(),
        1.2345e-05);
    QCOMPARE(count(QStringLiteral("page_text")), 3);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT t.page_text FROM page_text t, pages p WHERE "
                                            "t.page_id=p.page_id AND p.page_num=1"))
                 .toString(),
        QStringLiteral("<html>page 1</html>"));

    // Attributes by code; the total without its separators.
    QCOMPARE(_project.rows(QStringLiteral("SELECT p.page_num, i.item_name, i.item_text FROM page_items i, pages p "
                                          "WHERE i.page_id=p.page_id ORDER BY p.page_num, i.item_name")),
        (QStringList { "0|0|555", "1|0|1234567", "1|2|red apple", "2|0|9999" }));

    // Ranks run on over the pages per result type; positions restart.
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("%1|%2|%3|https://site%4.com/p|site%4.com|Title %4")
                        .arg(i <= 10 ? 1 : 2)
                        .arg(i)
                        .arg(i <= 10 ? i : i - 10)
                        .arg(i);
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_page, item_rank, item_position, item_url, item_host, "
                                          "item_title FROM result_items WHERE set_type=0 ORDER BY item_rank")),
        expected);
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_page, item_rank, item_position FROM result_items WHERE "
                                          "set_type=2 ORDER BY item_rank")),
        (QStringList { "1|1|1", "1|2|2", "2|3|1" }));
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_page, item_rank, set_type, ranking_id, engine_id, "
                                          "ranking_keyword_id FROM result_items WHERE set_type=7")),
        QStringList { "0|1|7|3|7|11" });
    QCOMPARE(count(QStringLiteral("result_items")), 24);

    // Without "keep pages": no page texts, everything else.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM engine_rankings")));
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM pages")));
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM page_text")));
    worker._options._SendPages = 0;
    QVERIFY(store(worker) > 0);
    QCOMPARE(count(QStringLiteral("pages")), 3);
    QCOMPARE(count(QStringLiteral("page_text")), 0);
    QCOMPARE(count(QStringLiteral("result_items")), 48);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_vxQueryStore::matchingOnly()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._options._MatchingOnly = 1;
    worker._options.eoDomains.insert(QStringLiteral("mine.com"));
    worker._options.eoDomains.insert(QStringLiteral("Other.com"));
    reResults &natural = worker._results.rePages[1].reResultSets[QStringLiteral("natural")];
    natural = naturalResults(1, 2);
    natural.push_back(resultItem({ { "url", "https://www.mine.com/a" }, { "host", "mine.com" } }));
    // No URL: a title that reads as an address stands in, with its domain.
    natural.push_back(resultItem({ { "title", "http://www.Mine.com/b" } }));
    natural.push_back(resultItem({ { "title", "" } }));
    natural.push_back(resultItem({ { "body", "no address at all" } }));
    // Exact comparison: "other.com" is not "Other.com".
    natural.push_back(resultItem({ { "url", "https://other.com/" }, { "host", "other.com" } }));

    QVERIFY(store(worker) > 0);
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_rank, item_position, item_url, item_host FROM result_items "
                                          "ORDER BY item_rank")),
        (QStringList { "3|3|https://www.mine.com/a|mine.com", "4|4|http://www.Mine.com/b|mine.com" }));
    // The totals count every natural item.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT total_natural FROM engine_rankings")).toInt(), 7);

    // Without the filter every item is stored; the title stands in for the
    // URL only when there is none.
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM result_items")));
    worker._options._MatchingOnly = 0;
    QVERIFY(store(worker) > 0);
    QCOMPARE(count(QStringLiteral("result_items")), 7);
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_rank, item_url, item_host FROM result_items WHERE "
                                          "item_rank>=4 ORDER BY item_rank")),
        (QStringList { "4|http://www.Mine.com/b|mine.com", "5||", "6||", "7|https://other.com/|other.com" }));
}

void tst_vxQueryStore::valuesByteForByte()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    // Web text goes in as it came: quotes, backslashes, SQL, format markers, any script.
    const QString hostile = QStringLiteral("it's \"quoted\" \\' \\\\ \\n '); DROP TABLE result_items; -- %1 %s "
                                           "\u00e4\u00df\u20ac \U0001F600 <b>&amp;</b>");
    // Numbers do not follow the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._options._SendPages = 1;
    worker._results._Locale = QStringLiteral("de'DE");
    worker._results._UserAgent = hostile;
    worker._results._TotalSeconds = 1234567.891;
    rePageResults &page = worker._results.rePages[1];
    page._PageData = hostile + QString(5000, QLatin1Char('x'));
    page._DownloadSeconds = 0.25;
    page.rePageItems.emplace(QStringLiteral("main_category"), hostile);
    page.reResultSets[QStringLiteral("natural")].push_back(
        resultItem({ { "url", "https://a.com/?q='x'" }, { "title", hostile }, { "body", hostile } }));

    const int stored = store(worker);
    QLocale::setDefault(QLocale::c());
    QVERIFY(stored > 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT user_agent FROM engine_rankings")).toString(), hostile);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT locale FROM engine_rankings")).toString(), QStringLiteral("de'DE"));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT total_time FROM engine_rankings")).toDouble(), 1234570.0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT download_seconds FROM pages")).toDouble(), 0.25);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT page_text FROM page_text")).toString(),
        hostile + QString(5000, QLatin1Char('x')));
    QCOMPARE(_project.scalar(QStringLiteral("SELECT item_text FROM page_items")).toString(), hostile);
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_url, item_title, item_body FROM result_items")),
        QStringList { QStringLiteral("https://a.com/?q='x'|%1|%1").arg(hostile) });
    QCOMPARE(count(QStringLiteral("result_items")), 1);
}

void tst_vxQueryStore::fieldsWithoutColumn()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    reResults &natural = worker._results.rePages[1].reResultSets[QStringLiteral("natural")];
    for (int i = 1; i <= 3; ++i)
        natural.push_back(resultItem(
            { { "url", QStringLiteral("https://s%1.com/").arg(i) }, { "title", QStringLiteral("T%1").arg(i) },
                { "thumbnail", "x.png" }, { "bad-name", "y" }, { "rank", "99" }, { "odd%1name", "z" } }));

    QVERIFY(store(worker) > 0);
    // The rest of each row is stored; the rank is the store's own.
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_rank, item_url, item_title FROM result_items ORDER BY "
                                          "item_rank")),
        (QStringList { "1|https://s1.com/|T1", "2|https://s2.com/|T2", "3|https://s3.com/|T3" }));
    // Each dropped field is logged once per job.
    QCOMPARE(_log.count(QStringLiteral("'thumbnail'")), 1);
    QCOMPARE(_log.count(QStringLiteral("'bad-name'")), 1);
    QCOMPARE(_log.count(QStringLiteral("'rank'")), 1);
    // A "%1" in the page's field name is text, not a place for the next value.
    QVERIFY2(_log.lines().contains(QStringLiteral(
                 "rk:Result field 'odd%1name' has no column in result_items, not stored: 7, 11")),
        qPrintable(_log.lines().join(QLatin1Char('\n'))));
    QVERIFY(_log.lines().first().startsWith(QLatin1String("rk:")));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

    // A further job logs them again.
    QVERIFY(store(worker) > 0);
    QCOMPARE(_log.count(QStringLiteral("'thumbnail'")), 2);
}

void tst_vxQueryStore::emptyDocument()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._startTime = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    QVERIFY(store(worker) > 0);
    // The row carries the job's engine, so the keyword's results can be found and deleted.
    QCOMPARE(_project.rows(QStringLiteral("SELECT ranking_id, ranking_keyword_id, engine_id, locale, user_agent, "
                                          "total_time, started, total_pages, total_natural, total_engine FROM "
                                          "engine_rankings")),
        QStringList { "3|11|7|||0|2024-01-02T03:04:05|0|0|" });
    QVERIFY(_project.scalar(QStringLiteral("SELECT locale FROM engine_rankings")).toString().isNull() == false);
    QCOMPARE(count(QStringLiteral("pages")), 0);
    QCOMPARE(count(QStringLiteral("result_items")), 0);
}

void tst_vxQueryStore::abortDuringStore()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._options._SendPages = 1;
    for (int number = 1; number <= 3; ++number) {
        rePageResults &page = worker._results.rePages[number];
        page._PageData = QStringLiteral("page");
        page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("1000"));
        page.reResultSets[QStringLiteral("natural")] = naturalResults(number * 10, 10);
    }
    // The user stops the run while page 1's results are being stored.
    worker._results.rePages[1].reResultSets[QStringLiteral("natural")][2].emplace(
        QStringLiteral("no_such_column"), QStringLiteral("x"));
    _log.onWrite = [](const QString &line) {
        if (line.contains(QLatin1String("no_such_column")))
            vxTrovikThread::setAbort(true);
    };

    store(worker);
    QVERIFY(vxTrovikThread::isAborted());
    for (const char *table : { "engine_rankings", "pages", "page_text", "page_items", "result_items" })
        QVERIFY2(count(QString::fromLatin1(table)) == 0, table);

    // The same job stores whole once the flag is down.
    _log.onWrite = nullptr;
    vxTrovikThread::setAbort(false);
    QVERIFY(store(worker) > 0);
    QCOMPARE(count(QStringLiteral("pages")), 3);
    QCOMPARE(count(QStringLiteral("result_items")), 30);
}

void tst_vxQueryStore::refusedRowLeftOut_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("check"); // a CHECK constraint on page_text, else a trigger on result_items
    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        QTest::addRow("%s: a CHECK constraint", backend) << QString::fromLatin1(backend) << true;
        QTest::addRow("%s: a trigger", backend) << QString::fromLatin1(backend) << false;
    }
}

// The database refuses one row for its content: a page text its CHECK
// constraint refuses, or an item a trigger refuses with a constraint error.
// That row is left out and every other one is stored (on PostgreSQL too,
// where a failed statement spoils its transaction).
void tst_vxQueryStore::refusedRowLeftOut()
{
    QFETCH(QString, backend);
    QFETCH(bool, check);
    OPEN_PROJECT(backend);
    if (check) {
        QVERIFY2(_project.exec(QStringLiteral("DROP TABLE page_text")), qPrintable(_project.error()));
        QVERIFY2(_project.exec(QStringLiteral("CREATE TABLE page_text (page_id INTEGER NOT NULL DEFAULT 0, "
                                              "ranking_id INTEGER NOT NULL DEFAULT 0, page_text TEXT, CONSTRAINT "
                                              "no_refused CHECK (page_text <> 'refused'))")),
            qPrintable(_project.error()));
    } else {
        QVERIFY2(_project.refuse(QStringLiteral("no_refused"), QStringLiteral("INSERT"),
                     QStringLiteral("result_items"), QStringLiteral("NEW.item_url = 'https://site21.com/p'")),
            qPrintable(_project.error()));
    }
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._options._SendPages = 1;
    for (int number = 1; number <= 2; ++number) {
        rePageResults &page = worker._results.rePages[number];
        page._PageData = number == 2 ? QStringLiteral("refused") : QStringLiteral("page");
        page.reResultSets[QStringLiteral("natural")] = naturalResults(number * 10, 5);
    }

    QVERIFY(store(worker) > 0);
    QCOMPARE(count(QStringLiteral("engine_rankings")), 1);
    QCOMPARE(count(QStringLiteral("pages")), 2);
    QCOMPARE(count(QStringLiteral("page_text")), check ? 1 : 2);
    QCOMPARE(count(QStringLiteral("result_items")), check ? 10 : 9);
    QMutexLocker guard(&warningsMutex);
    QCOMPARE(warnings.size(), 1);
    const QString where = check ? QStringLiteral("SQLError(vxTrovikThread::insertPageTextRecord): ")
                                : QStringLiteral("SQLError(vxTrovikThread::insertResultItems::1): ");
    QVERIFY2(warnings.at(0).startsWith(where), qPrintable(warnings.at(0)));
}

// In the middle of the store MariaDB ends the job's transaction: the job and
// a heavier session deadlock, and InnoDB rolls the lighter one, the job,
// back. The job's remaining statements are refused, nothing of it stays on
// the server, and the store reports it instead of committing what would
// follow on its own.
void tst_vxQueryStore::deadlockKeepsNothing()
{
    OPEN_PROJECT(QStringLiteral("mariadb"));
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._options._SendPages = 1;
    for (int number = 1; number <= 3; ++number) {
        rePageResults &page = worker._results.rePages[number];
        page._PageData = QStringLiteral("page");
        page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("1000"));
        page.reResultSets[QStringLiteral("natural")] = naturalResults(number * 10, 10);
    }
    // Logged while page 1's items are stored: the moment the other session comes in.
    worker._results.rePages[1].reResultSets[QStringLiteral("natural")][2].emplace(
        QStringLiteral("no_such_column"), QStringLiteral("x"));

    const QString database = currentProject.database();
    const QString observerName = QStringLiteral("observer");
    {
        QSqlDatabase observer = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), observerName);
        observer.setHostName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST"));
        observer.setPort(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PORT").toInt());
        observer.setUserName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"));
        observer.setPassword(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD"));
        observer.setDatabaseName(database);
        QVERIFY(observer.open());
    }
    const auto closeObserver = qScopeGuard([&observerName] { QSqlDatabase::removeDatabase(observerName); });
    std::unique_ptr<cvHeavierSession> heavier;
    bool waiting = false;
    _log.onWrite = [&](const QString &line) {
        if (heavier || !line.contains(QLatin1String("no_such_column")))
            return;
        // It holds the gap where the job's next page goes, then waits for
        // the job's engine ranking.
        heavier = std::make_unique<cvHeavierSession>(database,
            QStringList { QStringLiteral("SELECT page_id FROM pages WHERE page_id > 2000000000 FOR UPDATE") },
            QStringLiteral("SELECT engine_ranking_id FROM engine_rankings FOR UPDATE"));
        waiting = heavier->waitLocked()
            && cvHeavierSession::someoneWaits(QSqlDatabase::database(observerName, false));
    };

    QCOMPARE(store(worker), 0);
    _log.onWrite = nullptr;
    QVERIFY(heavier);
    QVERIFY(waiting);
    QVERIFY2(heavier->finished(), "the other session was the deadlock's victim");
    heavier.reset();

    for (const char *table : { "engine_rankings", "pages", "page_text", "page_items", "result_items" })
        QVERIFY2(count(QString::fromLatin1(table)) == 0, table);
    QVERIFY2(_log.count(QStringLiteral("Results not stored: 7, 11: The database ended the transaction")) == 1,
        qPrintable(_log.lines().join(QLatin1Char('\n'))));
    QMutexLocker guard(&warningsMutex);
    QVERIFY2(
        !warnings.filter(QStringLiteral("Deadlock")).isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    // Nothing ran after the deadlock: the store stopped at once.
    QVERIFY2(
        warnings.filter(QStringLiteral("Not run")).isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_vxQueryStore::stoppedStoreKeepsNothing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("limit"); // the store's session setting
    QTest::addColumn<QString>("table"); // the table another session holds

    QTest::newRow("postgresql: lock_timeout, pages held") << "postgresql"
                                                          << "SET lock_timeout = '1s'"
                                                          << "pages";
    QTest::newRow("postgresql: statement_timeout, pages held") << "postgresql"
                                                               << "SET statement_timeout = '1s'"
                                                               << "pages";
    QTest::newRow("postgresql: lock_timeout, result_items held") << "postgresql"
                                                                 << "SET lock_timeout = '1s'"
                                                                 << "result_items";
    QTest::newRow("mariadb: lock wait time-out, gap of pages held") << "mariadb"
                                                                    << "SET innodb_lock_wait_timeout = 1"
                                                                    << "pages";
    QTest::newRow("mariadb: lock wait time-out, gap of result_items held")
        << "mariadb"
        << "SET innodb_lock_wait_timeout = 1"
        << "result_items";
    QTest::newRow("mariadb: max_statement_time, gap of pages held") << "mariadb"
                                                                    << "SET max_statement_time = 1"
                                                                    << "pages";
    QTest::newRow("mariadb: max_statement_time, gap of result_items held") << "mariadb"
                                                                           << "SET max_statement_time = 1"
                                                                           << "result_items";
}

// Another session holds a table the store writes (PostgreSQL: LOCK TABLE in
// SHARE MODE; MariaDB: the gap at the end of its index) from just before the
// store, and the store's session has a lock or statement time limit of 1 s:
// the server stops a statement (on PostgreSQL the prepare of the page
// insert) and keeps the transaction open. Nothing of the job is kept, and
// the store says why; no statement whose prepare failed runs.
void tst_vxQueryStore::stoppedStoreKeepsNothing()
{
    QFETCH(QString, backend);
    QFETCH(QString, limit);
    QFETCH(QString, table);
    OPEN_PROJECT(backend);
    const bool postgres = backend == QLatin1String("postgresql");
    QVERIFY2(_project.exec(limit), qPrintable(_project.error()));
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    worker._options._SendPages = 1;
    for (int number = 1; number <= 3; ++number) {
        rePageResults &page = worker._results.rePages[number];
        page._PageData = QStringLiteral("page");
        page.rePageItems.emplace(QStringLiteral("total_natural"), QStringLiteral("1000"));
        page.reResultSets[QStringLiteral("natural")] = naturalResults(number * 10, 20);
    }

    const QString holderName = QStringLiteral("holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(
            postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), holderName);
        const QString prefix = postgres ? QStringLiteral("CORVELLE_TEST_PG_") : QStringLiteral("CORVELLE_TEST_MYSQL_");
        holder.setHostName(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST"))));
        holder.setPort(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PORT"))).toInt());
        holder.setUserName(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER"))));
        holder.setPassword(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD"))));
        holder.setDatabaseName(currentProject.database());
        QVERIFY(holder.open());
        QSqlQuery query(holder);
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        const QString lock = postgres ? QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(table)
            : table == QLatin1String("pages")
            ? QStringLiteral("SELECT page_id FROM pages WHERE page_id > 2000000000 FOR UPDATE")
            : QStringLiteral("SELECT page_id FROM result_items WHERE page_id > 2000000000 FOR UPDATE");
        QVERIFY2(query.exec(lock), qPrintable(query.lastError().text()));
    }
    const auto release = qScopeGuard([&holderName] {
        {
            QSqlDatabase holder = QSqlDatabase::database(holderName, false);
            QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
            holder.close();
        }
        QSqlDatabase::removeDatabase(holderName);
    });

    QCOMPARE(store(worker), 0);
    for (const char *name : { "engine_rankings", "pages", "page_text", "page_items", "result_items" })
        QVERIFY2(count(QString::fromLatin1(name)) == 0, name);
    QVERIFY2(_log.count(QStringLiteral("Results not stored: 7, 11: ")) == 1,
        qPrintable(_log.lines().join(QLatin1Char('\n'))));
    QMutexLocker guard(&warningsMutex);
    // The statement whose prepare failed did not run in its place.
    QVERIFY2(warnings.filter(QStringLiteral("syntax"), Qt::CaseInsensitive).isEmpty(),
        qPrintable(warnings.join(QLatin1Char('\n'))));
}

// KILL QUERY from another session at a random moment of a store of 1,000
// items (a burst of them, as one that finds the session between statements
// does nothing), 30 rounds: each store is either kept whole and reported stored, or
// kept not at all and reported failed. Never reported stored with a part
// missing.
void tst_vxQueryStore::killedQueryAllOrNothing()
{
    OPEN_PROJECT(QStringLiteral("mariadb"));
    const QString connection = _project.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
    QVERIFY(!connection.isEmpty());
    vxTrovikThread worker(&_receiver);
    worker._options = job();
    for (int number = 1; number <= 10; ++number)
        worker._results.rePages[number].reResultSets[QStringLiteral("natural")]
            = naturalResults(number * 100, 100);
    const QStringList tables { "engine_rankings", "pages", "page_items", "result_items" };
    const auto clear = [this, &tables] {
        for (const QString &table : tables) {
            if (!_project.exec(QStringLiteral("DELETE FROM ") + table))
                return false;
        }
        return true;
    };

    // An undisturbed store first, for the span the kills fall into.
    QElapsedTimer took;
    took.start();
    QVERIFY(store(worker) > 0);
    const qint64 span = std::max<qint64>(took.elapsed() * 5 / 4, 20);
    QCOMPARE(count(QStringLiteral("result_items")), 1000);

    std::mt19937 random(20240607);
    std::uniform_int_distribution<qint64> moment(0, span);
    int stopped = 0;
    for (int round = 0; round < 30; ++round) {
        QVERIFY2(clear(), qPrintable(_project.error()));
        _log.clear();
        const qint64 after = moment(random);
        std::thread killer([&connection, after, round] {
            const QString name = QStringLiteral("killer%1").arg(round);
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                other.setHostName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST"));
                other.setPort(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PORT").toInt());
                other.setUserName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"));
                other.setPassword(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD"));
                if (other.open()) {
                    // A kill that finds the session between two statements
                    // does nothing: a few in a row from that moment on.
                    QThread::msleep(static_cast<unsigned long>(after));
                    QSqlQuery kill(other);
                    for (int i = 0; i < 20; ++i) {
                        kill.exec(QStringLiteral("KILL QUERY ") + connection);
                        QThread::usleep(500);
                    }
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
        const int id = store(worker);
        killer.join();
        const QString counts = QStringLiteral("%1 %2 %3").arg(count(QStringLiteral("engine_rankings")))
                                   .arg(count(QStringLiteral("pages")))
                                   .arg(count(QStringLiteral("result_items")));
        if (id > 0) {
            QVERIFY2(counts == QLatin1String("1 10 1000"),
                qPrintable(QStringLiteral("round %1, kill after %2 ms: reported stored, kept %3")
                               .arg(round)
                               .arg(after)
                               .arg(counts)));
        } else {
            ++stopped;
            QVERIFY2(counts == QLatin1String("0 0 0"),
                qPrintable(QStringLiteral("round %1, kill after %2 ms: reported failed, kept %3")
                               .arg(round)
                               .arg(after)
                               .arg(counts)));
            QVERIFY2(_log.count(QStringLiteral("Results not stored: 7, 11: ")) == 1,
                qPrintable(_log.lines().join(QLatin1Char('\n'))));
        }
    }
    qInfo("%d of 30 stores were stopped", stopped);
    // The kills met statements: the rounds tried what they are for.
    QVERIFY(stopped > 0);
}

QTEST_GUILESS_MAIN(tst_vxQueryStore)
#include "tst_vxquerystore.moc"
