// The stored queries of the Query Engines task on SQLite, PostgreSQL and
// MariaDB (whose list statement uses CONCAT instead of ||): the chooser,
// the engine and keyword rows with their totals, the search status, and
// deleting a query with all its results, or the results of one job, in one
// transaction that a failure rolls back.

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "aautooptions.h"
#include "trkfixtures.h"
#include "trkproject.h"
#include "vxenginelistviewitem.h"
#include "vxglobals.h"
#include "vxkeywordlistviewitem.h"
#include "vxmessagebox.h"
#include "vxtaskcheckpositions.h"

namespace {

// Tables that hold what a run stored. Each has a ranking_id column, which count() filters by, so a
// table added here needs one too.
const QStringList kResultTables { "result_items", "page_items", "page_text", "pages", "engine_rankings" };
// Tables that describe the query itself. Deleting a whole query empties these as well, while
// deleting the results of one job leaves ranking_keywords and rankings as they were.
const QStringList kQueryTables { "ranking_keywords", "ranking_engines", "rankings" };

} // namespace

// A test opens a project through OPEN_PROJECT, which seeds three queries, and then puts a window
// on it and calls postOpenTables() to fill it. The window is a local of the test, so it is gone
// before cleanup() closes the project. Expected values in the tests are worked out from the rows
// that open() seeds, so a change there shifts counts throughout.
class tst_vxStoredQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls the _data slot first and then runs the test once for each row it made, with
    // init() and cleanup() around each run.
    void listsQueriesWithTheirRows_data() { backends(); }
    void listsQueriesWithTheirRows();
    void deletesAQueryWithItsResults_data() { backends(); }
    void deletesAQueryWithItsResults();
    void deletesTheResultsOfOneJob_data() { backends(); }
    void deletesTheResultsOfOneJob();
    // The tests from here on have no _data slot and name SQLite themselves, so they run once and
    // need no database server.
    void failedDeleteRollsBack();
    void noQueries();
    void unattendedOpenBuildsTheListWhenShown();

private:
    void backends();
    bool open(const QString &backend);
    // A query with its engines and keywords; returns its id (0 on failure)
    // and the ranking keyword ids in keywordIds.
    int addQuery(const QString &name, const QString &started, const QList<int> &engines,
        const QStringList &keywords, QList<int> *keywordIds);
    // One job's stored results: an engine ranking with two pages, their
    // texts and items, and two result items.
    bool addResults(int rankingId, int engineId, int keywordId, int pages, int natural, const QString &total,
        double seconds);
    // Number of rows the query has in the table.
    int count(const QString &table, int rankingId);
    QStringList texts(QTreeWidgetItem *item) const
    {
        // The five columns are the name, the pages, the results, the total and the seconds, in
        // that order.
        QStringList list;
        for (int column = 0; column < 5; ++column)
            list << item->text(column);
        return list;
    }

    QTemporaryDir _dir;
    tRkProject _project;
    tCaptureLog _log;
    // Message boxes answered since init(), oldest first.
    QList<vxMessageRequest> _boxes;
    // What the responder returns for a box. In the delete question 0 goes ahead and 1 keeps the
    // query.
    int _answer = 0;
    QList<int> _k3; // keywords of the third query
};

// Runs once before the tests and sets the process-wide state they share: folders, log, locale and
// the answers to message boxes.
void tst_vxStoredQueries::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(tRkProject::prepareFolders());
    // The window's messages land in _log, where the tests count them by their text.
    mainLog = &_log;
    // The expected texts hold grouped digits and a decimal point ("1,234,567", "12.3457"), which
    // would differ under another locale of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Records the request and answers it at once, so a click that raises a question returns
    // without anybody at the screen. The captured object outlives the tests.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        return _answer;
    });
}

// Clears what the last test or data row left. The answer goes back to 0, which lets a delete go
// ahead unless the test sets something else.
void tst_vxStoredQueries::init()
{
    _log.clear();
    _boxes.clear();
    _answer = 0;
}

// Also runs after a failed or skipped test, so the next one can open its project anew.
void tst_vxStoredQueries::cleanup()
{
    _project.close();
}

// Shared data function: one row per database, named after it, so that a failure report tells which
// one it was.
void tst_vxStoredQueries::backends()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// Opens the project and seeds it. False can mean a real error or a database that is not available
// here; OPEN_PROJECT tells the two apart by whether _project.error() has a text.
bool tst_vxStoredQueries::open(const QString &backend)
{
    if (!_project.open(backend, _dir.path()))
        return false;
    const int mine = _project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    // Gamma gets the extra true and is listed as "Gamma (Inactive)". It still takes part in the
    // third query and has results there.
    if (!_project.addEngine(10, QStringLiteral("Alpha"), mine, 1) || !_project.addEngine(20, QStringLiteral("Beta"), mine, 2)
        || !_project.addEngine(30, QStringLiteral("Gamma"), mine, 3, true))
        return false;
    // Three queries; the second and the third have results.
    QList<int> k2;
    // The tests use the ids 1, 2 and 3 for these queries, so the order of insertion matters. The
    // second names engine 20 before 10 to tell display order from id order, and the third has both
    // kinds of quotes in its name.
    if (!addQuery(QStringLiteral("First"), QStringLiteral("2024-03-01T10:00:00"), { 10 }, { "a" }, nullptr)
        || !addQuery(QStringLiteral("Second"), QStringLiteral("2024-03-02T10:00:00"), { 20, 10 }, { "b", "c" }, &k2)
        || !addQuery(QStringLiteral("Bob's \"third\""), QStringLiteral("2024-03-03T10:30:00"), { 10, 20, 30 },
            { "k1", "k2" }, &_k3))
        return false;
    // The second query gets 1 of its 2 x 2 jobs stored and the third 3 of its 3 x 2, which gives
    // "1 of 4" and "3 of 6" in the status. The job of engine 20 has no pages and a null total, to
    // show that it still counts as completed.
    return addResults(2, 20, k2.at(0), 1, 5, QStringLiteral("100"), 1.5)
        && addResults(3, 10, _k3.at(0), 2, 7, QStringLiteral("1234567"), 12.3456789)
        && addResults(3, 20, _k3.at(1), 0, 0, QString(), 2.5)
        && addResults(3, 30, _k3.at(0), 1, 4, QStringLiteral("40"), 3.0);
}

// Inserts the query first and then its engines and keywords, which refer to its id. It returns at
// the first failed statement, and 0 is free to mean failure since callers test the id with "!".
int tst_vxStoredQueries::addQuery(const QString &name, const QString &started, const QList<int> &engines,
    const QStringList &keywords, QList<int> *keywordIds)
{
    if (!_project.exec(QStringLiteral("INSERT INTO rankings (name, started, keywords_category_id, se_category_id) "
                                      "VALUES (?, ?, 1, 1)"),
            { name, started }))
        return 0;
    // The newest id is read back with MAX, which works alike on the three databases. It relies on
    // ids that grow and on nobody else inserting in between.
    const int id = _project.scalar(QStringLiteral("SELECT MAX(ranking_id) FROM rankings")).toInt();
    // Display order counts from 1 in the order of the list, whatever the engine ids are.
    for (int i = 0; i < engines.size(); ++i) {
        if (!_project.exec(
                QStringLiteral("INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (?, ?, ?)"),
                { id, engines.at(i), i + 1 }))
            return 0;
    }
    for (int i = 0; i < keywords.size(); ++i) {
        if (!_project.exec(QStringLiteral(
                               "INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES (?, ?, ?)"),
                { id, keywords.at(i), i + 1 }))
            return 0;
        // The ids are appended in the order of the keywords, so at(0) belongs to the first one. A
        // caller that does not need them passes nullptr.
        if (keywordIds)
            *keywordIds << _project.scalar(QStringLiteral("SELECT MAX(ranking_keyword_id) FROM ranking_keywords"))
                               .toInt();
    }
    return id;
}

// Stores one job. The pages argument only becomes the total_pages value: two page rows are written
// whatever it says. One call therefore adds 1 row to engine_rankings and 2 each to pages,
// page_text, page_items and result_items.
bool tst_vxStoredQueries::addResults(
    int rankingId, int engineId, int keywordId, int pages, int natural, const QString &total, double seconds)
{
    if (!_project.exec(QStringLiteral("INSERT INTO engine_rankings (ranking_id, ranking_keyword_id, engine_id, "
                                      "total_time, total_pages, total_natural, total_engine) VALUES (?, ?, ?, ?, ?, "
                                      "?, ?)"),
            { rankingId, keywordId, engineId, seconds, pages, natural,
                total.isNull() ? QString(QLatin1String("")) : total }))
        return false;
    // The pages below hang on this id, so it has to be read before anything else is inserted into
    // engine_rankings.
    const int engineRanking = _project.scalar(QStringLiteral("SELECT MAX(engine_ranking_id) FROM engine_rankings")).toInt();
    // Pages are numbered 0 and 1, and their result items get the ranks 1 and 2.
    for (int number = 0; number < 2; ++number) {
        if (!_project.exec(QStringLiteral("INSERT INTO pages (engine_ranking_id, ranking_id, page_num) VALUES (?, ?, ?)"),
                { engineRanking, rankingId, number }))
            return false;
        const int page = _project.scalar(QStringLiteral("SELECT MAX(page_id) FROM pages")).toInt();
        if (!_project.exec(QStringLiteral("INSERT INTO page_text (page_id, ranking_id, page_text) VALUES (?, ?, ?)"),
                { page, rankingId, QStringLiteral("<html></html>") })
            || !_project.exec(
                QStringLiteral("INSERT INTO page_items (page_id, ranking_id, item_name, item_text) VALUES (?, ?, 0, ?)"),
                { page, rankingId, total })
            || !_project.exec(QStringLiteral("INSERT INTO result_items (ranking_id, page_id, engine_id, "
                                             "ranking_keyword_id, item_rank, item_url) VALUES (?, ?, ?, ?, ?, ?)"),
                { rankingId, page, engineId, keywordId, number + 1, QStringLiteral("https://a.example/") }))
            return false;
    }
    return true;
}

int tst_vxStoredQueries::count(const QString &table, int rankingId)
{
    // A table name cannot be bound as a value, so it is put into the text; the id is bound.
    return _project.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ranking_id=?").arg(table), { rankingId }).toInt();
}

// A macro and not a function, because QFAIL and QSKIP return from the function they stand in and
// must end the test itself. An error fails the test; a database that is not available skips it, or
// fails it when the servers are required. The do-while makes it a single statement.
#define OPEN_PROJECT(backend)                                                                                   \
    do {                                                                                                        \
        if (!open(backend)) {                                                                                   \
            if (!_project.error().isEmpty())                                                                    \
                QFAIL(qPrintable(_project.error()));                                                            \
            if (tRkProject::serversRequired())                                                                  \
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + _project.skipReason()));    \
            QSKIP(qPrintable(_project.skipReason()));                                                           \
        }                                                                                                       \
    } while (false)

// Reads the seeded project into the window and checks the chooser, the tree, the status and the
// buttons, and then the same view after another query is chosen.
void tst_vxStoredQueries::listsQueriesWithTheirRows()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    vxTaskCheckPositions task;
    QVERIFY(task.postOpenTables());

    // Newest first, the newest chosen.
    QCOMPARE(task.rankingComboBox->count(), 3);
    QCOMPARE(task.rankingComboBox->currentIndex(), 0);
    // Built with the same default locale as the window's text, so the test does not depend on how
    // the short date format looks.
    const QString started
        = QLocale().toString(QDateTime(QDate(2024, 3, 3), QTime(10, 30)), QLocale::ShortFormat);
    // The name is put between quotes as it is, so its own quotes simply stand inside them.
    QCOMPARE(task.rankingComboBox->itemText(0), QStringLiteral("3 : \"Bob's \"third\"\"  (%1)").arg(started));
    QVERIFY(task.rankingComboBox->itemText(1).startsWith(QStringLiteral("2 : \"Second\"  (")));
    QVERIFY(task.rankingComboBox->itemText(2).startsWith(QStringLiteral("1 : \"First\"  (")));
    QCOMPARE(task.rankingID(), 3);

    // Engines and keywords in display order, stored or not.
    QTreeWidget *list = task.lvRanking;
    QCOMPARE(list->topLevelItemCount(), 3);
    QStringList engines;
    // Every engine shows both keywords although only 3 of the 6 pairs have results: the tree comes
    // from the query's engines and keywords, not from the stored results.
    for (int i = 0; i < 3; ++i) {
        engines << list->topLevelItem(i)->text(0);
        QCOMPARE(list->topLevelItem(i)->childCount(), 2);
        QCOMPARE(list->topLevelItem(i)->child(0)->text(0), QStringLiteral("k1"));
        QCOMPARE(list->topLevelItem(i)->child(1)->text(0), QStringLiteral("k2"));
        QVERIFY(list->topLevelItem(i)->isExpanded());
    }
    QCOMPARE(engines, (QStringList { "Alpha", "Beta", "Gamma (Inactive)" }));
    QVERIFY(static_cast<vxEngineListViewItem *>(list->topLevelItem(2))->_inactive);

    // Rows are looked up by engine id and ranking keyword id, not by their place in the tree.
    const auto row = [&task](int engine, int keyword) { return task.keywordItem(engine, keyword); };
    QVERIFY(row(10, _k3.at(0)) && row(10, _k3.at(1)) && row(20, _k3.at(0)) && row(30, _k3.at(1)));
    QCOMPARE(row(10, _k3.at(0)), list->topLevelItem(0)->child(0));
    // 12.3456789 seconds appear with six significant digits as 12.3457, and the total 1234567 gets
    // its separators.
    QCOMPARE(texts(row(10, _k3.at(0))), (QStringList { "k1", "2", "7", "1,234,567", "12.3457" }));
    QCOMPARE(row(10, _k3.at(0))->iconName(), QStringLiteral("bullet_16.png"));
    QCOMPARE(texts(row(10, _k3.at(1))), (QStringList { "k2", "", "", "", "" }));
    QCOMPARE(row(10, _k3.at(1))->iconName(), QStringLiteral("blank_16x16.png"));
    // Stored with no pages: the blank icon, and "--" for a missing total.
    QCOMPARE(texts(row(20, _k3.at(1))), (QStringList { "k2", "0", "0", "--", "2.5" }));
    QCOMPARE(row(20, _k3.at(1))->iconName(), QStringLiteral("blank_16x16.png"));
    QCOMPARE(row(30, _k3.at(0))->iconName(), QStringLiteral("bullet_16.png"));

    // 3 engines x 2 keywords make 6 searches. The one stored with no pages is among the 3
    // completed.
    QCOMPARE(task.searchStatusLabel->text(), QStringLiteral("3 of 6 searches successfully completed"));
    QVERIFY(task._queryButton->isEnabled());
    QVERIFY(task._requeryButton->isEnabled());
    QVERIFY(!task._stopButton->isEnabled());
    QVERIFY(task.deleteRankingButton->isEnabled());

    // Another query chosen; engines closed stay closed in a new list.
    task.collapseAll();
    // Setting the index in code does not send activated(), which Qt keeps for a choice by the
    // user, so the test sends it itself.
    task.rankingComboBox->setCurrentIndex(1);
    emit task.rankingComboBox->activated(1);
    QCOMPARE(task.rankingID(), 2);
    QCOMPARE(list->topLevelItemCount(), 2);
    // Beta comes first because the second query gave it display order 1, although its id is the
    // higher one.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Beta"));
    QVERIFY(!list->topLevelItem(0)->isExpanded());
    QCOMPARE(list->topLevelItem(0)->child(0)->text(2), QStringLiteral("5"));
    QCOMPARE(task.searchStatusLabel->text(), QStringLiteral("1 of 4 searches successfully completed"));
    QCOMPARE(task.timerLabel->text(), QStringLiteral("00:00:00"));
    // The lookup belongs to the query on show: a keyword id of the third query finds nothing once
    // the second is chosen.
    QVERIFY(task.keywordItem(10, _k3.at(0)) == nullptr);
}

// Deletes the newest query by the button, first refused and then confirmed, and afterwards the
// other two by calling deleteResults() until the project is empty.
void tst_vxStoredQueries::deletesAQueryWithItsResults()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    vxTaskCheckPositions task;
    QVERIFY(task.postOpenTables());

    // "No" keeps it.
    _answer = 1;
    QTest::mouseClick(task.deleteRankingButton, Qt::LeftButton);
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.first().caption, QStringLiteral("Query Engines"));
    QVERIFY(_boxes.first().beep);
    QCOMPARE(count(QStringLiteral("rankings"), 3), 1);

    _answer = 0;
    QTest::mouseClick(task.deleteRankingButton, Qt::LeftButton);
    for (const QString &table : kResultTables + kQueryTables)
        QVERIFY2(count(table, 3) == 0, qPrintable(table));
    // The other queries keep everything.
    QCOMPARE(count(QStringLiteral("engine_rankings"), 2), 1);
    // The second query has one stored job, hence 1 engine ranking with 2 pages and 2 result items,
    // and its two keywords b and c.
    QCOMPARE(count(QStringLiteral("result_items"), 2), 2);
    QCOMPARE(count(QStringLiteral("pages"), 2), 2);
    QCOMPARE(count(QStringLiteral("ranking_keywords"), 2), 2);
    QCOMPARE(count(QStringLiteral("rankings"), 1), 1);

    QCOMPARE(task.rankingComboBox->count(), 2);
    // The newest of the remaining queries takes the place of the deleted one, and the list and
    // status follow it.
    QCOMPARE(task.rankingID(), 2);
    QCOMPARE(task.lvRanking->topLevelItemCount(), 2);
    QCOMPARE(task.searchStatusLabel->text(), QStringLiteral("1 of 4 searches successfully completed"));

    // The last ones: an empty view.
    QVERIFY(task.deleteResults(2, -1, -1));
    // With -1 for both engine and keyword the whole query goes, its rows in kQueryTables included.
    QVERIFY(task.deleteResults(1, -1, -1));
    QVERIFY(task.postOpenTables());
    QCOMPARE(task.rankingComboBox->count(), 0);
    QCOMPARE(task.lvRanking->topLevelItemCount(), 0);
    QVERIFY(!task._requeryButton->isEnabled());
    QVERIFY(!task.deleteRankingButton->isEnabled());
    QCOMPARE(task.searchStatusLabel->text(), QStringLiteral("0 of 0 searches successfully completed"));
    // Counted without a ranking_id, so a row left behind under any id would show.
    for (const QString &table : kResultTables + kQueryTables)
        QVERIFY2(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt() == 0, qPrintable(table));
    // With no query left, filling the window logs this once for the list and once for the status.
    QCOMPARE(_log.count(QStringLiteral("ranking_id not found")), 2);
}

// Deletes one engine and keyword pair of the third query, then the rest of another engine, and
// checks that the query itself stays.
void tst_vxStoredQueries::deletesTheResultsOfOneJob()
{
    QFETCH(QString, backend);
    OPEN_PROJECT(backend);
    vxTaskCheckPositions task;
    QVERIFY(task.postOpenTables());
    // One of three stored jobs goes: engine rankings fall from 3 to 2, and the tables with two
    // rows per job from 6 to 4.
    QVERIFY(task.deleteResults(3, 10, _k3.at(0)));
    QCOMPARE(count(QStringLiteral("engine_rankings"), 3), 2);
    QCOMPARE(count(QStringLiteral("result_items"), 3), 4);
    QCOMPARE(count(QStringLiteral("pages"), 3), 4);
    QCOMPARE(count(QStringLiteral("page_text"), 3), 4);
    QCOMPARE(count(QStringLiteral("page_items"), 3), 4);
    QCOMPARE(count(QStringLiteral("ranking_keywords"), 3), 2);
    // The same keyword of another engine keeps its results.
    QCOMPARE(_project
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM result_items WHERE engine_id=30 AND ranking_keyword_id=?"),
                     { _k3.at(0) })
                 .toInt(),
        2);
    // The row stays in the tree. Reading it again from the database empties its columns and gives
    // it the blank icon.
    vxKeywordListViewItem *item = task.keywordItem(10, _k3.at(0));
    task.updateKeywordListViewItem(item);
    QCOMPARE(texts(item), (QStringList { "k1", "", "", "", "" }));
    QCOMPARE(item->iconName(), QStringLiteral("blank_16x16.png"));

    // All keywords of one engine.
    QVERIFY(task.deleteResults(3, 30, -1));
    // Engine 30 had one stored job, so the one of engine 20 is left.
    QCOMPARE(count(QStringLiteral("engine_rankings"), 3), 1);
    QCOMPARE(count(QStringLiteral("rankings"), 3), 1);
}

// Makes one delete of the series fail by taking its table away, and checks that the transaction
// brings the others back.
void tst_vxStoredQueries::failedDeleteRollsBack()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    vxTaskCheckPositions task;
    QVERIFY(task.postOpenTables());
    QVERIFY(_project.exec(QStringLiteral("DROP TABLE page_text")));
    // Has to be announced before the call that prints it. Qt Test also fails the test if the
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQLError\\(vxTaskCheckPositions::Delete from page_text failed\\): ")));
    QVERIFY(!task.deleteResults(3, -1, -1));
    // Nothing of the query went, not even what was deleted before the failure.
    QCOMPARE(count(QStringLiteral("result_items"), 3), 6);
    QCOMPARE(count(QStringLiteral("page_items"), 3), 6);
    QCOMPARE(count(QStringLiteral("engine_rankings"), 3), 3);
    QCOMPARE(count(QStringLiteral("rankings"), 3), 1);
    QCOMPARE(_log.count(QStringLiteral("Delete from page_text failed")), 1);
}

// Opens the project directly and not through open(), which would seed the three queries.
void tst_vxStoredQueries::noQueries()
{
    QVERIFY(_project.open(QStringLiteral("sqlite"), _dir.path()));
    vxTaskCheckPositions task;
    QVERIFY(task.postOpenTables());
    // -1 stands for no query chosen.
    QCOMPARE(task.rankingID(), -1);
    QCOMPARE(task.lvRanking->topLevelItemCount(), 0);
    QVERIFY(!task._requeryButton->isEnabled());
    QVERIFY(!task.deleteRankingButton->isEnabled());
    QVERIFY(task._queryButton->isEnabled());
    QCOMPARE(task.searchStatusLabel->text(), QStringLiteral("0 of 0 searches successfully completed"));
    QCOMPARE(_log.count(QStringLiteral("cp:Failed initializing ranking list, ranking_id not found.")), 1);
    QCOMPARE(_log.count(QStringLiteral("cp:Failed initializing ranking search status, ranking_id not found.")), 1);
}

// Nobody looks at the list during an unattended run: opening the project
// leaves it empty, and showing the task builds it.
void tst_vxStoredQueries::unattendedOpenBuildsTheListWhenShown()
{
    OPEN_PROJECT(QStringLiteral("sqlite"));
    aAutoOptions schedule;
    autoOptions = &schedule;
    // The global points to a local object, so it must be reset on every way out, also when a check
    // returns early. The window is declared after the guard and is therefore destroyed while the
    // options are still set.
    const auto restore = qScopeGuard([] { autoOptions = nullptr; });
    vxTaskCheckPositions task;
    QVERIFY(task.postOpenTables());
    QCOMPARE(task.rankingID(), 3);
    QCOMPARE(task.lvRanking->topLevelItemCount(), 0);
    QVERIFY(task.keywordItem(10, _k3.at(0)) == nullptr);
    // The status is read at once, only the tree waits.
    QCOMPARE(task.searchStatusLabel->text(), QStringLiteral("3 of 6 searches successfully completed"));

    task.show();
    QCOMPARE(task.lvRanking->topLevelItemCount(), 3);
    QVERIFY(task.keywordItem(10, _k3.at(0)));
    QVERIFY(task._requeryButton->isEnabled());
}

// The widgets need the QApplication that this main function creates. The moc file is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(tst_vxStoredQueries)
#include "tst_vxstoredqueries.moc"
