// Starting a query run without the window: storing the query with its
// keywords and engines (one transaction), the jobs in display order, the
// engine options with their defaults and overrides, and the job builders for
// ranking again; on SQLite, PostgreSQL and MariaDB.

#include <QTemporaryDir>
#include <QtTest>

#include "trkfixtures.h"
#include "trkproject.h"
#include "vxglobals.h"
#include "vxqueryrun.h"

namespace {

// Writes each job as engine:keyword, such as "20:apple", so that one list comparison checks
// content, number and order of the jobs.
QStringList jobTexts(const vxTrovikJobs &jobs)
{
    QStringList texts;
    for (const eoSearchEngine &job : jobs)
        texts << QStringLiteral("%1:%2").arg(job._EngineID).arg(job._Keyword);
    return texts;
}

// Joins the job's headers as name=value in the order eoHeaders yields them; no headers give an
// empty string.
QString headers(const eoSearchEngine &job)
{
    QStringList list;
    for (const auto &[name, value] : job.eoHeaders)
        list << name + QLatin1Char('=') + value;
    return list.join(QLatin1Char(','));
}

} // namespace

// Each test opens a fresh project with OPEN_PROJECT, calls the static functions of vxQueryRun and
// compares the jobs they return with the rows read back by SQL. The project and the log are shared
// members: init() empties the log and cleanup() closes the project around every data row, so no
// test may count on what another one stored.
class tst_vxQueryRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The tests compare exact numbers of log lines, so lines of an earlier run must not remain.
    void init() { _log.clear(); }
    void cleanup();

    void newRanking_data() { backends(); }
    void newRanking();
    void newRankingStandsWholeOrNotAtAll_data() { backends(); }
    void newRankingStandsWholeOrNotAtAll();
    void engineOptions_data() { backends(); }
    void engineOptions();
    void failedReadRunsNothing();
    void jobsForRankingAgain();

private:
    void backends();
    // Keyword category "Fruit" (apple, banana, cherry) and engine category
    // "Mine" (engines 20, 10 in use; 30 inactive); returns false on failure.
    bool addFixture();

    QTemporaryDir _dir;
    tRkProject _project;
    tCaptureLog _log;
    // The ids the database gave the two categories; valid only after addFixture() has succeeded
    // for the open project.
    int _fruit = 0;
    int _mine = 0;
};

// A macro and not a function, because QFAIL and QSKIP return from the function they stand in;
// inside a helper the test would simply go on. An error from open() fails the test. Without an
// error the backend is not available: that fails too when the servers are required, and skips the
// test otherwise.
#define OPEN_PROJECT(backend)                                                                                   \
    do {                                                                                                        \
        if (!_project.open(backend, _dir.path())) {                                                             \
            if (!_project.error().isEmpty())                                                                    \
                QFAIL(qPrintable(_project.error()));                                                            \
            if (tRkProject::serversRequired())                                                                  \
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + _project.skipReason()));    \
            QSKIP(qPrintable(_project.skipReason()));                                                           \
        }                                                                                                       \
        QVERIFY2(addFixture(), qPrintable(_project.error()));                                                   \
    } while (false)

// Points the global mainLog at the member _log, which lets the tests count the messages of the
// code they call.
void tst_vxQueryRun::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    mainLog = &_log;
}

// Qt Test calls this after failed and skipped runs as well, so the next backend does not meet an
// open project.
void tst_vxQueryRun::cleanup()
{
    _project.close();
}

// The backend's name is also the row's tag, so one of them can be run alone, as in
// newRanking:mariadb.
void tst_vxQueryRun::backends()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// Keywords and engines are added out of display order (cherry, third, comes first; engine 10,
// second, comes before 20), so neither insertion order nor id order can pass for display order.
// The chain stops at the first failure, whose text the caller takes from _project.error().
bool tst_vxQueryRun::addFixture()
{
    _fruit = _project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Fruit"), 2);
    _mine = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    // Category 1 takes the keyword and the engine that must not turn up in a run, so neither new
    // category may have that id.
    return _fruit > 1 && _mine > 2 && _project.addKeyword(QStringLiteral("cherry"), _fruit, 3)
        && _project.addKeyword(QStringLiteral("apple"), _fruit, 1)
        && _project.addKeyword(QStringLiteral("banana"), _fruit, 2)
        && _project.addKeyword(QStringLiteral("not in fruit"), 1, 4)
        && _project.addEngine(10, QStringLiteral("Ten"), _mine, 2)
        && _project.addEngine(20, QStringLiteral("Twenty"), _mine, 1)
        && _project.addEngine(30, QStringLiteral("Thirty"), _mine, 3, true)
        && _project.addEngine(40, QStringLiteral("Not mine"), 1, 4);
}

void tst_vxQueryRun::newRanking()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    // Both kinds of quotes must come back unchanged from the rankings table below.
    const QString name = QStringLiteral("Bob's \"first\" run");
    int rankingId = -1;
    const vxTrovikJobs jobs = vxQueryRun::batchCreateRanking(name, _mine, _fruit, &rankingId);
    QCOMPARE(rankingId, 1);

    // Engines by display order, then keywords by display order; the
    // inactive engine takes no part.
    QCOMPARE(jobTexts(jobs), (QStringList { "20:apple", "20:banana", "20:cherry", "10:apple", "10:banana",
                                 "10:cherry" }));
    // The id in a job must lead to the stored row of the same keyword. Rows exist per keyword and
    // not per job: six jobs share three rows, one for engine 20 and one for engine 10 on each.
    for (const eoSearchEngine &job : jobs) {
        QCOMPARE(job._RankingID, 1);
        QCOMPARE(_project.scalar(QStringLiteral("SELECT keyword FROM ranking_keywords WHERE ranking_keyword_id=? "
                                                "AND ranking_id=1"),
                     { job._RankingKeywordID })
                     .toString(),
            job._Keyword);
        QCOMPARE(job._PageLimit, 1); // the options are applied
    }
    // The category names are stored beside the ids.
    QCOMPARE(_project.rows(QStringLiteral("SELECT name, keywords_category_id, keywords_category_name, "
                                          "se_category_id, se_category_name FROM rankings")),
        QStringList { QStringLiteral("%1|%2|Fruit|%3|Mine").arg(name).arg(_fruit).arg(_mine) });
    // The format has to match the whole text: an empty value, or one with milliseconds added,
    // gives an invalid date and fails.
    const QString started = _project.scalar(QStringLiteral("SELECT started FROM rankings")).toString();
    QVERIFY2(QDateTime::fromString(started, QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid(), qPrintable(started));
    QCOMPARE(_project.rows(QStringLiteral("SELECT engine_id, display_order FROM ranking_engines WHERE ranking_id=1 "
                                          "ORDER BY display_order")),
        (QStringList { "20|1", "10|2" }));
    // Sorted by id, not by display order: the rows must have been inserted as apple, banana,
    // cherry, although cherry was added to the project first.
    QCOMPARE(_project.rows(QStringLiteral("SELECT keyword, display_order FROM ranking_keywords ORDER BY "
                                          "ranking_keyword_id")),
        (QStringList { "apple|1", "banana|2", "cherry|3" }));

    // A second query gets its own id and rows.
    vxQueryRun::batchCreateRanking(QStringLiteral("Untitled"), _mine, _fruit, &rankingId);
    QCOMPARE(rankingId, 2);
    // Three keyword rows for each of the two runs.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM ranking_keywords")).toInt(), 6);

    // An engine category without engines in use: the query is stored, without jobs.
    const int empty = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Empty"), 4);
    QVERIFY(vxQueryRun::batchCreateRanking(QStringLiteral("none"), empty, _fruit, &rankingId).isEmpty());
    // An empty job list alone does not mean failure: here the id is 3, while a run that could not
    // be stored gives 0.
    QCOMPARE(rankingId, 3);
}

void tst_vxQueryRun::newRankingStandsWholeOrNotAtAll()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    int rankingId = -1;
    // Categories that do not exist: nothing is stored.
    QVERIFY(vxQueryRun::batchCreateRanking(QStringLiteral("x"), 99, _fruit, &rankingId).isEmpty());
    // Starts at -1, so the 0 shows that the call wrote it.
    QCOMPARE(rankingId, 0);

    // The engines cannot be stored: no query without them remains.
    QVERIFY(_project.exec(QStringLiteral("DROP TABLE ranking_engines")));
    QVERIFY(vxQueryRun::batchCreateRanking(QStringLiteral("x"), _mine, _fruit, &rankingId).isEmpty());
    QCOMPARE(rankingId, 0);
    // Whatever went into the other tables before the failure must have been rolled back.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rankings")).toInt(), 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM ranking_keywords")).toInt(), 0);

    // createRanking shows nothing and starts no run then.
    bool shown = false;
    // The engines table is still missing, so this fails in the same way; the callback would set
    // the flag if it were called.
    QVERIFY(!vxQueryRun::createRanking(this, QStringLiteral("x"), _mine, _fruit, [&shown](int) { shown = true; }));
    QVERIFY(!shown);
    // The two batch calls above failed with the same name 'x' and the log was not emptied since,
    // so a count of 1 also shows that they do not write this line.
    QCOMPARE(_log.count(QStringLiteral("cp:Failed creating ranking 'x'")), 1);
}

void tst_vxQueryRun::engineOptions()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    _project.addDomain(QStringLiteral("mine.org"));

    // Only the built-in defaults: the row of engine 0 has nothing set.
    vxTrovikJobs jobs = vxQueryRun::batchCreateRanking(QStringLiteral("defaults"), _mine, _fruit);
    QCOMPARE(jobs.size(), 6);
    // Refers into jobs, which is assigned anew further down: plain must not be read after that.
    const eoSearchEngine &plain = jobs.first();
    QCOMPARE((QList<int> { plain._Timeout, plain._MaxAttempts, plain._MaxRedirectsHttp, plain._MaxRedirectsHtml,
                 plain._MaxWaitHtml, plain._PageLimit }),
        (QList<int> { 15, 1, 5, 5, 3, 1 }));
    QCOMPARE((QList<int> { plain._SendPages, plain._SendRedirects, plain._DelayMin, plain._DelayMax,
                 plain._KeywordDelay, plain._BlockUpdate, plain._LogActivity, plain._MatchingOnly, plain._GetLinks,
                 plain._GetImages }),
        QList<int>(10, 0));
    QVERIFY(plain.eoHeaders.empty());
    // The project does have domains, but they are put into a job only when matching_only is set.
    QVERIFY(plain.eoDomains.empty());

    // Engine 0 for all, an engine's own row over it; an empty value is not set.
    QVERIFY(_project.setOption(0, QStringLiteral("page_limit"), QStringLiteral("3")));
    QVERIFY(_project.setOption(0, QStringLiteral("send_pages"), QStringLiteral("1")));
    QVERIFY(_project.setOption(0, QStringLiteral("get_links"), QStringLiteral("1")));
    QVERIFY(_project.setOption(0, QStringLiteral("get_images"), QStringLiteral("1")));
    QVERIFY(_project.setOption(0, QStringLiteral("hdr_user_agent"), QStringLiteral("UA 0")));
    QVERIFY(_project.setOption(0, QStringLiteral("matching_only"), QStringLiteral("1")));
    QVERIFY(_project.setOption(0, QStringLiteral("keyword_delay"), QStringLiteral("4")));
    QVERIFY(_project.setOption(10, QStringLiteral("timeout"), QStringLiteral("30")));
    // A null value, which counts as not set: engine 10 falls back to the 3 of engine 0.
    QVERIFY(_project.setOption(10, QStringLiteral("page_limit"), QVariant(QMetaType(QMetaType::QString))));
    // A "0" is a value, unlike null, and must win over the "1" of engine 0.
    QVERIFY(_project.setOption(10, QStringLiteral("send_pages"), QStringLiteral("0")));
    QVERIFY(_project.setOption(10, QStringLiteral("hdr_user_agent"), QStringLiteral("UA 10")));
    QVERIFY(_project.setOption(10, QStringLiteral("hdr_accept_lang"), QStringLiteral("de-DE")));
    QVERIFY(_project.setOption(10, QStringLiteral("delay_max"), QStringLiteral("7")));

    jobs = vxQueryRun::batchCreateRanking(QStringLiteral("options"), _mine, _fruit);
    QCOMPARE(jobs.size(), 6);
    const eoSearchEngine &twenty = jobs.at(0);
    // Three keywords per engine, engine 20 first: jobs 0 to 2 are its own, and 3 is the first of
    // engine 10.
    const eoSearchEngine &ten = jobs.at(3);
    QCOMPARE(ten._EngineID, 10);
    QCOMPARE(twenty._PageLimit, 3);
    QCOMPARE(ten._PageLimit, 3);
    QCOMPARE(twenty._Timeout, 15);
    QCOMPARE(ten._Timeout, 30);
    QCOMPARE(twenty._SendPages, 1);
    QCOMPARE(ten._SendPages, 0);
    QCOMPARE(ten._DelayMax, 7);
    QCOMPARE(twenty._KeywordDelay, 4);
    // Both options were set to 1 for engine 0, yet the job is expected to carry 0 for them.
    QCOMPARE(twenty._GetLinks + twenty._GetImages, 0);
    QCOMPARE(headers(twenty), QStringLiteral("user-agent=UA 0"));
    // Option names become header names, hdr_accept_lang turning into accept-language. Engine 10's
    // own user agent replaces the one of engine 0 instead of joining it.
    QCOMPARE(headers(ten), QStringLiteral("accept-language=de-DE,user-agent=UA 10"));
    QCOMPARE(twenty._MatchingOnly, 1);
    // Only mine.org was added by this test; example.com is in the project from the start.
    QCOMPARE(QStringList(twenty.eoDomains.begin(), twenty.eoDomains.end()),
        (QStringList { "example.com", "mine.org" }));
}

// Runs on SQLite alone, as the failing value relies on its integer arithmetic.
void tst_vxQueryRun::failedReadRunsNothing()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    // A value that cannot be computed, at the row of name: the read ends in
    // an error after the rows before it.
    const auto failAt = [this](const QString &table, const QString &key, const QString &name) {
        // The table gets another name and a view takes its place, so the code reads it unawares.
        // At the chosen row the view computes abs(-9223372036854775808), which has no 64-bit
        // result, and SQLite raises an overflow error. The id times 0 changes nothing in the
        // number but ties it to the row, so the rows before it are still delivered.
        return _project.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_whole").arg(table))
            && _project.exec(QStringLiteral("CREATE VIEW %1 AS SELECT %2, CASE WHEN name = '%3' THEN "
                                            "abs(%2 * 0 - 9223372036854775807 - 1) ELSE name END AS name, "
                                            "no_delete, date_created FROM %1_whole")
                                 .arg(table, key, name));
    };

    // The keywords read in display order: apple and banana, then cherry fails.
    QVERIFY2(failAt(QStringLiteral("keywords"), QStringLiteral("keyword_id"), QStringLiteral("cherry")),
        qPrintable(_project.error()));
    int rankingId = -1;
    // Two keywords had been read by then; a run with only those two must not be stored.
    QVERIFY(vxQueryRun::batchCreateRanking(QStringLiteral("x"), _mine, _fruit, &rankingId).isEmpty());
    QCOMPARE(rankingId, 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM rankings")).toInt(), 0);
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM ranking_keywords")).toInt(), 0);
    // The view has to go first, since the table cannot take its name back while the view holds it.
    QVERIFY(_project.exec(QStringLiteral("DROP VIEW keywords")));
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE keywords_whole RENAME TO keywords")));

    // The domains of a matching-only search: example.com, then mine.org fails.
    // No search runs with some of them.
    QVERIFY(_project.addDomain(QStringLiteral("mine.org")));
    // Without this option the domains would not be read, and the failing view would go unnoticed.
    QVERIFY(_project.setOption(0, QStringLiteral("matching_only"), QStringLiteral("1")));
    QVERIFY2(failAt(QStringLiteral("urls"), QStringLiteral("url_id"), QStringLiteral("mine.org")),
        qPrintable(_project.error()));
    QVERIFY(vxQueryRun::batchCreateRanking(QStringLiteral("y"), _mine, _fruit, &rankingId).isEmpty());
    // One line for the whole batch, not one for each of its six jobs.
    QCOMPARE(_log.count(QStringLiteral("cp:Failed reading the engine options")), 1);
    const vxRankingKeywordRow apple { 10, false, 101, QStringLiteral("apple") };
    // The way through a single keyword must fail alike; the log was not emptied, so the count
    // rises to 2.
    QVERIFY(vxQueryRun::createKeywordJobs(1, apple).isEmpty());
    QCOMPARE(_log.count(QStringLiteral("cp:Failed reading the engine options")), 2);
}

// The rows are made by hand and run 5 is never stored: its number is only carried into the jobs.
// The options, however, are read from the project, as the page limit of 2 shows.
void tst_vxQueryRun::jobsForRankingAgain()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    QVERIFY(_project.setOption(0, QStringLiteral("page_limit"), QStringLiteral("2")));
    // In order: engine id, inactive flag, id of the stored keyword row, keyword. This one becomes
    // the job "10:apple".
    const vxRankingKeywordRow a { 10, false, 101, QStringLiteral("apple") };
    const vxRankingKeywordRow b { 10, false, 102, QStringLiteral("banana") };
    // Has the same keyword as a, so only its flag can be the reason it is left out.
    const vxRankingKeywordRow gone { 30, true, 301, QStringLiteral("apple") };
    const vxRankingKeywordRow c { 20, false, 201, QStringLiteral("cherry") };

    const vxTrovikJobs engine = vxQueryRun::createEngineJobs(5, { a, b });
    QCOMPARE(jobTexts(engine), (QStringList { "10:apple", "10:banana" }));
    QCOMPARE(engine.at(1)._RankingKeywordID, 102);
    QCOMPARE(engine.at(1)._RankingID, 5);
    QCOMPARE(engine.at(1)._PageLimit, 2);
    QCOMPARE(jobTexts(vxQueryRun::createKeywordJobs(5, c)), QStringList { "20:cherry" });
    // Rows of an inactive engine get no job; the others keep their order.
    QCOMPARE(jobTexts(vxQueryRun::createRequeryJobs(5, { c, gone, a })), (QStringList { "20:cherry", "10:apple" }));
    // Calling it without rows is allowed and gives no jobs.
    QVERIFY(vxQueryRun::createEngineJobs(5, {}).isEmpty());
}

// No window is involved, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_vxQueryRun)
#include "tst_vxqueryrun.moc"
