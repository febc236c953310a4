// The service's answers read from a project whose read of the ranks ends in
// an error at a later row: the title search fails and the answer holds none
// of the ranks read before it, as when its statement did not run.

#include <QTemporaryDir>
#include <QtTest>

#include "aanswer.h"
#include "rrequest.h"
#include "trkproject.h"
#include "vxserviceanswers.h"

class tst_vxServiceAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleSearchReadFails_data();
    void titleSearchReadFails();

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

QTEST_MAIN(tst_vxServiceAnswers)
#include "tst_vxserviceanswers.moc"
