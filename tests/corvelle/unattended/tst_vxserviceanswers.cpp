// The service's answers read from a project whose read of the ranks ends in
// an error at a later row: the title search fails and the answer holds none
// of the ranks read before it, as when its statement did not run. The title
// phrase's keyword id and the count of stored rankings, read from a project
// whose tables fail or with no project at all: a read that failed is no
// missing keyword and no query without results.

#include <QTemporaryDir>
#include <QtTest>

#include "aanswer.h"
#include "rrequest.h"
#include "trkproject.h"
#include "vxdatabaselock.h"
#include "vxserviceanswers.h"
#include "vxservicerun.h"

class tst_vxServiceAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleSearchReadFails_data();
    void titleSearchReadFails();
    void runReads_data();
    void runReads();

private:
    QTemporaryDir _dir;
};

void tst_vxServiceAnswers::initTestCase()
{
    QVERIFY(_dir.isValid());
}

void tst_vxServiceAnswers::titleSearchReadFails_data()
{
    QTest::addColumn<int>("failingRank"); // 0: none
    QTest::newRow("no rank fails") << 0;
    QTest::newRow("rank 30 fails") << 30;
}

// 45 ranks of one engine for the title keyword, read in rank order through
// an index (no sort ahead of the first row), through a view whose date of
// rank 30 is a title read as JSON, which is none.
void tst_vxServiceAnswers::titleSearchReadFails()
{
    QFETCH(int, failingRank);
    tRkProject project;
    QVERIFY2(project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(project.error()));
    QVERIFY(project.exec(QStringLiteral("INSERT INTO rankings (name, started) VALUES ('Service', '2025-01-02T03:04:05')")));
    QVERIFY(project.exec(QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES "
                                        "(1, '\"Title\"', 1)")));
    QVERIFY(project.exec(QStringLiteral("INSERT INTO engine_rankings (ranking_id, ranking_keyword_id, engine_id, "
                                        "started, total_pages, total_natural, total_engine) VALUES "
                                        "(1, 1, 100, '2025-01-02T03:04:05', 5, 45, '1000')")));
    for (int rank = 1; rank <= 45; ++rank)
        QVERIFY(project.exec(QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, "
                                            "item_rank, item_title, item_date, item_source) VALUES "
                                            "(1, 100, 1, ?, ?, ?, 'Agency')"),
            { rank, QStringLiteral("Title %1").arg(rank), QStringLiteral("%1 hours ago").arg(rank) }));
    QVERIFY(project.exec(QStringLiteral("ALTER TABLE result_items RENAME TO result_items_stored")));
    QVERIFY(project.exec(QStringLiteral("CREATE INDEX ix_ranks ON result_items_stored (ranking_keyword_id, "
                                        "engine_id, item_rank)")));
    QVERIFY(project.exec(QStringLiteral("CREATE VIEW result_items AS SELECT ranking_id, page_id, engine_id, "
                                        "ranking_keyword_id, set_type, item_rank, item_page, item_position, "
                                        "item_url, item_title, item_description, item_host, item_body, item_href, "
                                        "item_source, CASE WHEN item_rank = %1 THEN json(item_title) ELSE "
                                        "item_date END AS item_date, item_listing_type FROM result_items_stored")
                             .arg(failingRank)));

    rRequest request;
    request.rPressRelease._AddTitleSearch = 1;
    aAnswer answer;
    vxServiceAnswers answers(request, answer);
    if (failingRank == 0) {
        QCOMPARE(answers.extractTitleSearch(1), 0);
        QCOMPARE(answer.aPressRelease.aTitleSearchResults.size(), size_t(1));
        const aTitleSearchResult &result = answer.aPressRelease.aTitleSearchResults.front();
        QCOMPARE(result._Engine, 100);
        QCOMPARE(result.aSERPS.size(), size_t(45));
        QCOMPARE(result.aSERPS.back()._Age, QStringLiteral("45 hours ago"));
        return;
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("extractTitleSearch\\(\\).*malformed JSON")));
    const int code = answers.extractTitleSearch(1);
    size_t ranks = 0;
    for (const aTitleSearchResult &result : answer.aPressRelease.aTitleSearchResults)
        ranks += result.aSERPS.size();
    QVERIFY2(code != 0, qPrintable(QStringLiteral("the answer took %1 ranks as all of them").arg(ranks)));
    QCOMPARE(ranks, size_t(0));
}

void tst_vxServiceAnswers::runReads_data()
{
    // Statements run on the project; "close": no project; "fail <table>
    // <column>": that column cannot be read.
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<int>("titleKeywordId"); // -1: could not be read
    QTest::addColumn<int>("storedRankings"); // -1: could not be counted

    QTest::newRow("readable") << QStringList() << 2 << 1;
    QTest::newRow("title phrase not a keyword of the query")
        << QStringList { "UPDATE ranking_keywords SET keyword = 'other' WHERE ranking_keyword_id = 2" } << 0
        << 1;
    QTest::newRow("keywords gone") << QStringList {
        "ALTER TABLE ranking_keywords RENAME TO ranking_keywords_gone"
    } << -1 << 1;
    QTest::newRow("keyword not computed at its row")
        << QStringList { "fail ranking_keywords keyword" } << -1 << 1;
    QTest::newRow("rankings gone") << QStringList {
        "ALTER TABLE engine_rankings RENAME TO engine_rankings_gone"
    } << 2 << -1;
    QTest::newRow("no project open") << QStringList { "close" } << -1 << -1;
}

// What the run answers with: -1 is the failed read that ends the run without
// an answer (exit codes 30 and 31).
void tst_vxServiceAnswers::runReads()
{
    QFETCH(QStringList, damage);
    QFETCH(int, titleKeywordId);
    QFETCH(int, storedRankings);
    tRkProject project;
    QVERIFY2(project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(project.error()));
    QVERIFY(project.exec(
        QStringLiteral("INSERT INTO rankings (name, started) VALUES ('Service', '2025-01-02T03:04:05')")));
    QVERIFY(project.exec(
        QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES "
                       "(1, 'alpha', 1), (1, '\"Title\"', 2)")));
    QVERIFY(
        project.exec(QStringLiteral("INSERT INTO engine_rankings (ranking_id, ranking_keyword_id, engine_id, "
                                    "started, total_pages, total_natural, total_engine) VALUES "
                                    "(1, 1, 100, '2025-01-02T03:04:05', 1, 10, '1000')")));
    for (const QString &statement : damage) {
        const QStringList words = statement.split(QLatin1Char(' '));
        if (statement == QLatin1String("close"))
            project.close();
        else if (words.first() == QLatin1String("fail"))
            QVERIFY2(project.failReads(words.at(1), { words.at(2) }), qPrintable(project.error()));
        else
            QVERIFY2(project.exec(statement), qPrintable(statement));
    }

    rRequest request;
    request.rPressRelease._AddTitleSearch = 1;
    request.rPressRelease.rDocument._Title = QStringLiteral("Title");
    aAnswer answer;
    vxServiceRun run(request, answer, QString(), vxServiceRun::Host());
    if (titleKeywordId < 0)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^titleKeywordID\\(\\) failed extracting id")));
    else if (titleKeywordId == 0)
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^titleKeywordID\\(\\) failed extracting id : no such keyword")));
    QCOMPARE(run.titleKeywordID(), titleKeywordId);
    if (storedRankings < 0)
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^doPressRelease\\(\\) failed counting stored rankings")));
    QCOMPARE(run.storedRankings(), storedRankings);
}

QTEST_MAIN(tst_vxServiceAnswers)
#include "tst_vxserviceanswers.moc"
