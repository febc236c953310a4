/*
 * Runs the import of old project files against SQLite, PostgreSQL and MariaDB, then compares the
 * stored rows, the logged warnings and what is left after a Cancel or a failure. The tests share a
 * temporary folder, which initTestCase() fills with the worked example, and one project object
 * that openProject() opens anew and cleanup() closes. Some tests hand a file to run(); others
 * parse a document themselves and call the steps by hand, domains first, then keywords, engine
 * selection and rankings, inside a vxImportTransaction of their own. The progress object given to
 * the import is how a test watches it or cancels it, and snapshot() taken before and after shows
 * whether the project changed.
 */
#include <dirent.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "elenginefile.h"
#include "timportfixtures.h"
#include "trkproject.h"
#include "vximportstore.h"
#include "vxmaindocument.h"
#include "vxoldprojectimport.h"
#include "vxprocessfolder.h"
#include "wqprojectfile.h"

// Importing old project files into a new project on SQLite, PostgreSQL and
// MariaDB (the servers of scripts/test-servers.sh): the worked example's
// rows, the steps' rules, Cancel anywhere leaving the project as it was, and
// a thousand damaged files; its scratch file in the process's own folder.

namespace {

// The date expected in the date_created columns. The start of a ranking is different: it comes
// from the file, so it is compared with fixed text.
QDate today()
{
    return QDate::currentDate();
}

// Adds to the global engineFile, which cleanup() does not touch, so an engine added once stays
// known to the tests that follow. An engine id absent from this list is left out of the imported
// selection.
void addCatalogueEngine(int id, const QString &name)
{
    elEngine engine;
    engine._EngineID = id;
    engine._Name = name;
    engineFile.emplace(id, engine);
}

// The folders of the files without a name (open, their name gone) that the
// process holds, looked at whenever the import asks about Cancel.
class tUnnamedFiles : public vxImportProgress
{
public:
    // A set, because the same open file is met again at one poll after another. It holds folders
    // rather than file names, as an unnamed file's own name means nothing to the test.
    QSet<QString> folders;

    // The answer is false on every path, so the import runs to its end and the poll serves purely
    // as a moment to look. A file opened and closed between two polls is not seen. If /proc cannot
    // be read the set stays empty, and the test fails for lack of the expected folder.
    bool cancelled() override
    {
        // On Linux each entry here is a symbolic link to what the descriptor has open, and the
        // kernel adds " (deleted)" to the target of a file that no longer has a name.
        DIR *dir = ::opendir("/proc/self/fd");
        if (!dir)
            return false;
        const QString gone = QStringLiteral(" (deleted)");
        while (const dirent *entry = ::readdir(dir)) {
            char target[4096];
            // readlinkat() writes no terminating zero, so the returned size alone bounds the text.
            // For "." and "..", which are no links, it gives -1 and the path stays empty.
            const ssize_t size = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target);
            const QString path = size > 0 ? QFile::decodeName(QByteArray(target, int(size))) : QString();
            // The leading slash leaves out pipes and sockets, whose targets look like
            // "pipe:[123]". With the ending cut off, "/a/b/#77 (deleted)" becomes "/a/b/#77" and
            // the folder "/a/b" is stored.
            if (path.startsWith(QLatin1Char('/')) && path.endsWith(gone))
                folders.insert(QFileInfo(path.chopped(gone.size())).path());
        }
        ::closedir(dir);
        return false;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared here, initTestCase() once before
// them and cleanup() after each test or data row. A slot ending in _data supplies the rows for the
// test of the same name, so renaming one without the other cuts that link.
class tst_OldProjectImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void workedExample_data();
    void workedExample();
    void steps();
    void unreadable_data();
    void unreadable();
    void cancelAnywhere_data();
    void cancelAnywhere();
    void failedStatementGoesOn();
    void failedKeywordReadFailsImport_data();
    void failedKeywordReadFailsImport();
    void fuzz();
    void streamedAsWhole();
    void scratchFileInTheProcessFolder();

private:
    bool openProject(const QString &backend);
    // Rows and counts that tell whether anything was imported.
    QStringList snapshot();

    // Declared ahead of _project and therefore destroyed after it: the folder passed to open()
    // outlives the project that uses it.
    QTemporaryDir _dir;
    tRkProject _project;
};

// A failed check here makes Qt Test skip the remaining tests, which suits them, since several read
// worked.rkp from this folder. runRkpFixtures() reports success as an empty string and otherwise
// gives the text to show.
void tst_OldProjectImport::initTestCase()
{
    QVERIFY(_dir.isValid());
    const QString failed = runRkpFixtures({ QStringLiteral("worked"), _dir.path() });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The engine list knows 131 and 224, not 77777.
    addCatalogueEngine(131, QStringLiteral("Google"));
    addCatalogueEngine(224, QStringLiteral("MSN"));
}

// Also runs after a test that failed or was skipped, so a check that returns early needs no
// closing code of its own.
void tst_OldProjectImport::cleanup()
{
    _project.close();
}

// False has two meanings that callers must tell apart. With a skip reason, and servers not
// required, the backend is merely unavailable: nothing is printed and the caller skips. Otherwise
// the reason is printed as a warning and the caller fails. The tests expect ids counted from 1, so
// they depend on each call giving a fresh project.
bool tst_OldProjectImport::openProject(const QString &backend)
{
    if (!_project.open(backend, _dir.path())) {
        if (!_project.skipReason().isEmpty() && !tRkProject::serversRequired())
            return false;
        qWarning("%s", qPrintable(_project.error() + _project.skipReason()));
        return false;
    }
    // The project's engines, as the website module keeps them.
    return _project.addEngine(131, QStringLiteral("Google"), 1, 1)
        && _project.addEngine(224, QStringLiteral("MSN"), 1, 2);
}

// One text per fact, such as "urls 1", so that a failed comparison names the table that differs.
// Take it once before the import and again after; equal lists mean that no row was added or
// removed in these twelve tables.
QStringList tst_OldProjectImport::snapshot()
{
    QStringList rows;
    // A table name cannot be a bound value in SQL, so it is put into the statement's text. The
    // names are the literals of this list.
    for (const char *table : { "urls", "urls_link", "keywords", "keywords_link", "se_category", "se_link",
             "rankings", "ranking_keywords", "ranking_engines", "engine_rankings", "pages", "result_items" })
        rows << QStringLiteral("%1 %2")
                    .arg(QLatin1String(table))
                    .arg(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                             .toInt());
    // Counts miss rows that are changed in place. The import renames url 1 and points
    // engine_selections at its new category, so these values are read as well.
    rows << _project.rows(QStringLiteral("SELECT name FROM urls WHERE url_id=1"));
    rows << _project.rows(
        QStringLiteral("SELECT keywords_category_id, se_category_id FROM engine_selections"));
    return rows;
}

// One row per backend with the same expected results, so the SQL of the import must give equal
// ids, orders and date texts on all three.
void tst_OldProjectImport::workedExample_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
    QTest::newRow("mariadb") << "mariadb";
}

void tst_OldProjectImport::workedExample()
{
    // A server that is absent skips the row, but a real error, or an absent server when servers
    // are required, fails it. The check must come before QSKIP, which would otherwise hide the
    // error.
    QFETCH(QString, backend);
    if (!openProject(backend)) {
        QVERIFY2(_project.error().isEmpty() && !tRkProject::serversRequired(), qPrintable(_project.error()));
        QSKIP(qPrintable(_project.skipReason()));
    }
    // Made without a number of polls, this progress does not cancel; it collects the texts that
    // the import shows.
    tCancelAfter progress;
    vxOldProjectImport import(progress);
    QVERIFY(import.run(_dir.filePath(QStringLiteral("worked.rkp"))));
    QVERIFY(!import.cancelled());
    // The whole list is compared, so a step that is missing, repeated or out of order fails as
    // much as a changed word. The texts hold markup, and the total of 7 stands in each of them.
    QCOMPARE(progress.texts,
        (QStringList { QStringLiteral("Reading Corvelle project... (Step 1 of 7)"),
            QStringLiteral(
                "Reformatting project data for import... (Step 2 of 7)<br>(<i>Cancel may not respond "
                "immediately</i>)"),
            QStringLiteral("Parsing project data for import... (Step 3 of 7)<br>(<i>Cancel may not respond "
                           "immediately</i>)"),
            QStringLiteral("Adding domains to the project... (Step 4 of 7)"),
            QStringLiteral("Adding keywords to the project... (Step 5 of 7)"),
            QStringLiteral("Adding engine selections to the project... (Step 6 of 7)"),
            QStringLiteral("Adding rankings to the project... (Step 7 of 7)") }));

    // Read after the import has run and in the form in which the date_created columns are compared
    // below.
    const QString day = today().toString(QStringLiteral("yyyy-MM-dd"));
    // The registered domain that sorts first renames the project's own domain.
    QCOMPARE(_project.rows(QStringLiteral("SELECT url_id, name, no_delete FROM urls ORDER BY url_id")),
        (QStringList { "1|a-example.com|1", "2|b-example.com|0" }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT url_id, display_order, no_delete, date_created FROM urls_link "
                                     "WHERE category_id=1 ORDER BY url_id")),
        (QStringList { QStringLiteral("1|1|1|") + day, QStringLiteral("2|2|0|") + day }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT keyword_id, name, no_delete, date_created FROM keywords ORDER "
                                     "BY keyword_id")),
        (QStringList { QStringLiteral("1|blue widget|0|") + day, QStringLiteral("2|o'neil|0|") + day }));
    // The display order starts at 2 here, not at 1, and the same 2 and 3 appear again in
    // ranking_keywords further down.
    QCOMPARE(_project.rows(QStringLiteral("SELECT keyword_id, category_id, display_order, no_delete FROM "
                                          "keywords_link ORDER BY keyword_id")),
        (QStringList { "1|1|2|0", "2|1|3|0" }));
    // The filter passes over categories 1 and 2; the import's own category gets id 3, the number
    // that the selection, the engine links and the ranking refer to below.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT category_id, name, no_delete, is_library, display_fixed, "
                                     "display_order, date_created FROM se_category WHERE category_id > 2")),
        (QStringList { QStringLiteral("3|Corvelle|0|0|0|3|") + day }));
    // The existing selection now points at the new category 3, with no second row beside it.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT keywords_category_id, se_category_id FROM engine_selections")),
        (QStringList { "1|3" }));
    // 77777 is not in the engine list.
    QCOMPARE(_project.rows(QStringLiteral("SELECT engine_id, display_order, no_delete FROM se_link WHERE "
                                          "category_id=3 ORDER BY display_order")),
        (QStringList { "131|1|0", "224|2|0" }));
    // The ranking stores the names of its two categories next to their ids. Its start is the date
    // from the file at midnight, not the day of the import.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT ranking_id, name, started, imported_from, keywords_category_id, "
                                     "keywords_category_name, se_category_id, se_category_name, total_time "
                                     "FROM rankings")),
        (QStringList { "1|Corvelle|2007-03-15T00:00:00|2|1|Library|3|Corvelle|0" }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT ranking_keyword_id, ranking_id, keyword, display_order FROM "
                                     "ranking_keywords ORDER BY ranking_keyword_id")),
        (QStringList { "1|1|blue widget|2", "2|1|o'neil|3" }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT ranking_id, engine_id, display_order FROM ranking_engines ORDER "
                                     "BY display_order")),
        (QStringList { "1|131|1", "1|224|2" }));
    // The totals count results, not ranks: the three results have ranks 1, 2 and 11, which gives 3
    // and not 11. They lie on pages 1, 1 and 2, which gives 2 pages. Only the first keyword with
    // engine 131 has a row here.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT engine_ranking_id, ranking_id, ranking_keyword_id, engine_id, "
                                     "total_pages, total_natural, total_engine, total_time, started FROM "
                                     "engine_rankings")),
        (QStringList { "1|1|1|131|2|3|3|0|2007-03-15T00:00:00" }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT page_id, engine_ranking_id, ranking_id, page_num FROM pages "
                                     "ORDER BY page_id")),
        (QStringList { "1|1|1|1", "2|1|1|2" }));
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT ranking_id, page_id, engine_id, ranking_keyword_id, set_type, "
                                     "item_rank, item_page, item_position, item_title, item_url, item_href, "
                                     "item_host FROM result_items ORDER BY item_rank")),
        (QStringList {
            "1|1|131|1|0|1|1|1|T1|www.a-example.com|http://www.a-example.com/1|a-example.com",
            "1|1|131|1|0|2|1|2|T2|www.a-example.com|http://www.a-example.com/2|a-example.com",
            "1|2|131|1|0|11|2|1|T3|www.a-example.com|http://www.a-example.com/3|a-example.com",
        }));
}

// Calls the steps one by one on a small document made of edge cases, without a file or run(), so
// that each rule can be seen in the rows it leaves.
void tst_OldProjectImport::steps()
{
    if (!openProject(QStringLiteral("sqlite")))
        QFAIL(qPrintable(_project.error()));
    VXMainDocument document;
    // The input is mixed on purpose: addresses with spaces around them, two hosts of one domain, a
    // blank entry, a host without a domain, an engine the list does not know, and numbers that are
    // not numbers. The archive's key is 9, yet the ranking is dated by _FDate, so 20240102 becomes
    // 2024-01-02T00:00:00.
    QVERIFY(document.fromString(QStringLiteral(
        "<VXMainDocument>"
        "<JTUrls><std::list value='  http://www.z-site.com/ '/><std::list value='http://shop.a-site.com/x'/>"
        "<std::list value='http://www.a-site.com/'/><std::list value='   '/><std::list "
        "value='nohost'/></JTUrls>"
        "<JTSearchTerms><std::list value=' k '/><std::list value='two  words'/></JTSearchTerms>"
        "<JTEngineSelection><std::list value='224'/><std::list value='77777'/><std::list value='131'/>"
        "</JTEngineSelection>"
        "<JTArchive><std::map first='9'><JTTerms>"
        "<std::map first='k'><JTEngines><std::map first='131'><JTResults>"
        "<std::map first='1'><JTResult><_FRank>1</_FRank><_FPageNum>1</_FPageNum><_FPagePos>1</_FPagePos>"
        "<_FMatchingText>www.r.com</_FMatchingText></JTResult></std::map>"
        "</JTResults></std::map></JTEngines></std::map>"
        // Trims to the same keyword and comes later: its results win.
        "<std::map first='k '><JTEngines><std::map first='131'><JTResults>"
        "<std::map first='1'><JTResult><_FRank>1</_FRank><_FPageNum>0</_FPageNum><_FPagePos>1</_FPagePos>"
        "<_FTitle>on page 0</_FTitle></JTResult></std::map>"
        "<std::map first='2'><JTResult><_FRank>2</_FRank><_FPageNum>1</_FPageNum><_FPagePos>1</_FPagePos>"
        "</JTResult></std::map>"
        "<std::map first='3'><JTResult><_FRank>3</_FRank><_FPageNum>1</_FPageNum><_FPagePos>2</_FPagePos>"
        "</JTResult></std::map>"
        "<std::map first='4'><JTResult><_FRank>x' OR "
        "1=1</_FRank><_FPageNum>2</_FPageNum><_FPagePos>1</_FPagePos>"
        "</JTResult></std::map>"
        "<std::map first='5'><JTResult><_FRank>5</_FRank><_FPageNum>2</_FPageNum><_FPagePos>2</_FPagePos>"
        "<_FTitle>it's</_FTitle></JTResult></std::map>"
        "<std::map first='6'><JTResult><_FRank>6</_FRank><_FPageNum>two</_FPageNum><_FPagePos>3</_FPagePos>"
        "</JTResult></std::map>"
        "</JTResults></std::map></JTEngines></std::map>"
        "<_FDate>20240102</_FDate></JTTerms></std::map></JTArchive>"
        "</VXMainDocument>")));

    tCancelAfter progress;
    vxOldProjectImport import(progress);
    {
        // The steps are called without run(), so the test opens the transaction itself and commits
        // it before it compares rows. The inner braces end its life there.
        vxImportTransaction transaction;
        QVERIFY(transaction.isActive());
        import.wqAddDomain(document.JTUrls);
        import.wqAddKeywords(document.JTSearchTerms, document.JTArchive);
        import.wqAddEngineSelection(document.JTEngineSelection);
        // The ranking step runs after the selection step has made the category, whose id is then
        // known to the import object.
        QCOMPARE(import.engineCategoryId(), 3);
        // Rank, page and position are numbers from the file, never SQL: the
        // rows that hold none are left out and logged.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^SQLError\\(wqAddRankings::10 - k, \"INSERT INTO result_items .*"
                               "'x'' OR 1=1'.*\"\\) rank, page and position must be whole numbers$")));
        // An expected message must be announced before the call that logs it, and Qt Test fails
        // the test if it does not come. These two therefore also prove that exactly the rows with
        // a bad rank and a bad page were reported.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^SQLError\\(wqAddRankings::10 - k, .*'two'.*must be whole numbers$")));
        import.wqAddRankings(document.JTArchive);
        QVERIFY(transaction.commit());
    }

    // Hosts with the same registered domain give one row; one without a
    // registered domain gives none.
    QCOMPARE(_project.rows(QStringLiteral("SELECT u.name, l.display_order FROM urls u, urls_link l WHERE "
                                          "l.url_id=u.url_id AND l.category_id=1 ORDER BY l.display_order")),
        (QStringList { "a-site.com|1", "z-site.com|2" }));
    // Spaces around a keyword are trimmed, so " k " is stored as "k", while the two spaces inside
    // "two  words" stay.
    QCOMPARE(_project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY keyword_id")),
        (QStringList { "k", "two  words" }));
    // The order is that of the file, not of the ids: 224 comes first. The unknown 77777 between
    // the two leaves no gap in the numbers.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT engine_id, display_order FROM se_link WHERE category_id=3 ORDER "
                                     "BY display_order")),
        (QStringList { "224|1", "131|2" }));
    // The totals count the results of the file, including the two that were refused: 6 here,
    // although 4 rows are stored below.
    QCOMPARE(_project.rows(QStringLiteral("SELECT started, total_pages, total_natural, total_engine FROM "
                                          "engine_rankings")),
        (QStringList { "2024-01-02T00:00:00|2|6|6" }));
    // Page 0 starts no page; pages 1, 1, 2 make two.
    QCOMPARE(_project.rows(QStringLiteral("SELECT page_id, page_num FROM pages ORDER BY page_id")),
        (QStringList { "1|1", "2|2" }));
    // Ranks 4 and 6 are missing because their rank or page was no whole number. The result on page
    // 0 is kept with page_id 0, as it has no row in pages. The apostrophe in "it's" arrives
    // unchanged.
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT item_rank, page_id, item_page, item_position, item_title FROM "
                                     "result_items ORDER BY item_rank")),
        (QStringList { "1|0|0|1|on page 0", "2|1|1|1|", "3|1|1|2|", "5|2|2|2|it's" }));

    // A keyword the ranking lacks: its rows carry ranking keyword 0.
    VXMainDocument other;
    // This goes in through the same import object and becomes ranking 2, since the first document
    // made one ranking. The result is still stored under engine 224 although its keyword cannot be
    // matched.
    QVERIFY(other.fromString(QStringLiteral(
        "<VXMainDocument><JTArchive><std::map first='1'><JTTerms><std::map first='unknown'><JTEngines>"
        "<std::map first='224'><JTResults><std::map "
        "first='1'><JTResult><_FRank>1</_FRank><_FPageNum>1</_FPageNum>"
        "<_FPagePos>1</_FPagePos></JTResult></std::map></JTResults></std::map></JTEngines></std::map>"
        "<_FDate>20240103</_FDate></JTTerms></std::map></JTArchive></VXMainDocument>")));
    import.wqAddRankings(other.JTArchive);
    QCOMPARE(_project.rows(QStringLiteral("SELECT ranking_keyword_id, engine_id FROM result_items WHERE "
                                          "ranking_id=2")),
        (QStringList { "0|224" }));
}

// Both contents can be opened and read as files, so the refusal has to come from what is in them.
void tst_OldProjectImport::unreadable_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("not a container") << QByteArray("<VXMainDocument/>");
    // A container whose damaged chunk leaves no text: no old project.
    QFile worked(_dir.filePath(QStringLiteral("worked.rkp")));
    QVERIFY(worked.open(QIODevice::ReadOnly));
    QByteArray damaged = worked.readAll();
    // Exclusive or with a value other than zero is sure to change the byte, whatever it was. The
    // file keeps its length, so the damage is in the content alone.
    damaged[40] = char(damaged[40] ^ 0x55);
    QTest::newRow("damaged chunk") << damaged;
}

// A refused file must look different from a cancelled one: run() is false in both cases, and
// cancelled() tells them apart. Nothing may have changed in the project.
void tst_OldProjectImport::unreadable()
{
    QFETCH(QByteArray, content);
    if (!openProject(QStringLiteral("sqlite")))
        QFAIL(qPrintable(_project.error()));
    const QStringList before = snapshot();
    const QString file = _dir.filePath(QStringLiteral("unreadable.rkp"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
    // Closing writes out what is still buffered; the import opens the file by its path and would
    // otherwise read less than was written.
    out.close();
    tCancelAfter progress;
    vxOldProjectImport import(progress);
    QVERIFY(!import.run(file));
    QVERIFY(!import.cancelled());
    QCOMPARE(snapshot(), before);
    // A path where no file exists ends in the same plain false.
    QVERIFY(!import.run(_dir.filePath(QStringLiteral("missing.rkp"))));
}

// Two backends are enough to see the rollback both in a local file and on a server.
void tst_OldProjectImport::cancelAnywhere_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
}

// Cancel at every poll of the import, one run each: every run ends false and
// leaves the project exactly as it was; the first run that sees no Cancel
// imports.
void tst_OldProjectImport::cancelAnywhere()
{
    QFETCH(QString, backend);
    if (!openProject(backend)) {
        QVERIFY2(_project.error().isEmpty() && !tRkProject::serversRequired(), qPrintable(_project.error()));
        QSKIP(qPrintable(_project.skipReason()));
    }
    const QStringList before = snapshot();
    QSet<QString> stepsCancelled;
    // The number is how many polls are answered with no before Cancel comes. If a full import
    // polls N times, runs 0 to N-1 are cancelled and run N imports. The limit of 1000 turns an
    // import that never finishes into a failure instead of an endless loop.
    for (int polls = 0;; ++polls) {
        QVERIFY2(polls < 1000, "the import never ran to its end");
        tCancelAfter progress(polls);
        vxOldProjectImport import(progress);
        const bool imported = import.run(_dir.filePath(QStringLiteral("worked.rkp")));
        // No more polls than were allowed means that Cancel was not given in this run, so it must
        // have imported, and the loop ends.
        if (progress.polls <= polls) {
            QVERIFY(imported);
            break;
        }
        QVERIFY2(!imported, qPrintable(QStringLiteral("cancelled at poll %1").arg(polls)));
        QVERIFY(import.cancelled());
        // All runs use the same project, so a row left behind by one cancelled run would show here
        // and not be lost in the next.
        QCOMPARE(snapshot(), before);
        // The last text shown names the step in which Cancel came, and its first 40 characters are
        // enough to tell the seven texts apart. A Cancel before the first text belongs to no step.
        if (!progress.texts.isEmpty())
            stepsCancelled.insert(progress.texts.last().left(40));
    }
    // Shows that the polls reach into every step: one that never asked about Cancel would be
    // missing from the set.
    QCOMPARE(stepsCancelled.size(), 7);
    // The completed import does change the snapshot, so the equal snapshots above were a real
    // comparison.
    QVERIFY(snapshot() != before);
}

// On PostgreSQL a failed statement would abort the whole transaction; the
// import still writes every other row and commits.
void tst_OldProjectImport::failedStatementGoesOn()
{
    if (!openProject(QStringLiteral("postgresql"))) {
        QVERIFY2(_project.error().isEmpty() && !tRkProject::serversRequired(), qPrintable(_project.error()));
        QSKIP(qPrintable(_project.skipReason()));
    }
    // Longer than the name column takes on PostgreSQL. SQLite does not enforce a declared text
    // length, so the same statement would not fail there.
    const QString tooLong(300, QLatin1Char('w'));
    VXMainDocument document;
    // The failing keyword stands between two good ones: "a" shows that earlier rows are kept, "z"
    // that statements after the failure still work.
    QVERIFY(document.fromString(QStringLiteral("<VXMainDocument><JTSearchTerms><std::list value='a'/>"
                                               "<std::list value='%1'/><std::list value='z'/></JTSearchTerms>"
                                               "</VXMainDocument>")
                                    .arg(tooLong)));
    tCancelAfter progress;
    vxOldProjectImport import(progress);
    // wqAddKeywords() is called directly, so the test supplies the transaction whose survival it
    // wants to see.
    vxImportTransaction transaction;
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(wqAddKeywords::A\\) ")));
    import.wqAddKeywords(document.JTSearchTerms, document.JTArchive);
    QVERIFY(transaction.commit());
    QCOMPARE(
        _project.rows(QStringLiteral("SELECT name FROM keywords ORDER BY name")), (QStringList { "a", "z" }));
}

// The worked example has two keywords, so rows 0 and 1 are the first and the last that the import
// reads back.
void tst_OldProjectImport::failedKeywordReadFailsImport_data()
{
    QTest::addColumn<int>("failingRow"); // of the keywords read back, from 0
    // SQLite computes the first row as the statement runs: its exec fails.
    QTest::newRow("at the statement") << 0;
    QTest::newRow("at the second row") << 1;
}

// The read of a ranking's keywords back from the project ends in an error (a
// keyword read as JSON, which it is not), as its statement runs or at its
// second row: the import fails and takes back every row, rather than storing
// the results of the keywords not read under no keyword and calling the file
// imported.
void tst_OldProjectImport::failedKeywordReadFailsImport()
{
    QFETCH(int, failingRow);
    QVERIFY(openProject(QStringLiteral("sqlite")));
    // Taken before the table is replaced. The later snapshot counts through the view that has the
    // same name.
    const QStringList before = snapshot();
    // The real table moves aside so that a view can take its name; the import's own statements
    // then meet the failure without being changed.
    QVERIFY(_project.exec(QStringLiteral("ALTER TABLE ranking_keywords RENAME TO ranking_keywords_stored")));
    // The failing row is found by its id: with ids 1 and 2, a failingRow of 1 selects id 2, and
    // json('{' || keyword) then receives "{o'neil". CASE evaluates just the branch it takes, so
    // the other keyword reads normally.
    QVERIFY(_project.exec(QStringLiteral("CREATE VIEW ranking_keywords AS SELECT ranking_keyword_id, "
                                         "ranking_id, CASE WHEN ranking_keyword_id = "
                                         "(SELECT MIN(ranking_keyword_id) + %1 FROM ranking_keywords_stored) "
                                         "THEN json('{' || keyword) ELSE keyword "
                                         "END "
                                         "AS keyword, display_order FROM ranking_keywords_stored")
                              .arg(failingRow)));
    // SQLite refuses an INSERT into a view without such a trigger, and the import would then fail
    // at writing the keywords, before the read that is meant to fail. The id is left out so that
    // the real table assigns it.
    QVERIFY(_project.exec(QStringLiteral(
        "CREATE TRIGGER ranking_keywords_insert INSTEAD OF INSERT ON ranking_keywords BEGIN INSERT INTO "
        "ranking_keywords_stored (ranking_id, keyword, display_order) VALUES (NEW.ranking_id, NEW.keyword, "
        "NEW.display_order); END")));
    tCancelAfter progress;
    vxOldProjectImport import(progress);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(wqAddRankings::4\\) .*malformed JSON")));
    QVERIFY2(!import.run(_dir.filePath(QStringLiteral("worked.rkp"))), "the import was taken as complete");
    // The text for the user speaks of the project as a whole; the SQL error itself goes to the
    // log, as expected above.
    QCOMPARE(import.failure(), QStringLiteral("The new project could not be written."));
    QCOMPARE(snapshot(), before);
}

namespace {
// Global because a Qt message handler is a plain function pointer and cannot carry any state of
// its own.
int fuzzMessages = 0;
// Counts the message and prints nothing, which keeps the warnings of a thousand damaged files out
// of the test's output.
void countMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++fuzzMessages;
}
} // namespace

// A thousand damaged files (containers and documents) end without a crash or
// a hang; whatever they give is imported or refused as a whole.
void tst_OldProjectImport::fuzz()
{
    const QString folder = _dir.filePath(QStringLiteral("fuzz"));
    const QString failed
        = runRkpFixtures({ QStringLiteral("fuzz"), folder, QStringLiteral("1000"), QStringLiteral("24") });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    if (!openProject(QStringLiteral("sqlite")))
        QFAIL(qPrintable(_project.error()));

    const QStringList files
        = QDir(folder).entryList({ QStringLiteral("fuzz-*.rkp") }, QDir::Files, QDir::Name);
    // Without this count an empty folder would let the loop pass without importing anything.
    QCOMPARE(files.size(), 1000);
    int imported = 0;
    // The loop holds no check that could return early, so the previous handler is sure to be put
    // back after it.
    QtMessageHandler previous = qInstallMessageHandler(countMessage);
    for (const QString &name : files) {
        // Each file gets its own progress and import object, but all go into the same project, so
        // later files meet the rows of earlier ones.
        tCancelAfter progress;
        vxOldProjectImport import(progress);
        if (import.run(QDir(folder).filePath(name)))
            ++imported;
    }
    // Put back before qInfo(), whose line would otherwise be counted and not printed.
    qInstallMessageHandler(previous);
    // The number of imported files is reported and not checked: a damaged file may still hold
    // enough to import.
    qInfo("%d of 1000 damaged files imported; %d log lines", imported, fuzzMessages);
    // The project is still whole.
    QCOMPARE(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM urls WHERE url_id=1")).toInt(), 1);
}

// The rows of a ranking go in by engine, keyword and result, which is not
// the file's order: read piece by piece, they are stored with the ids and in
// the order that the import of the whole document gives.
void tst_OldProjectImport::streamedAsWhole()
{
    const QString folder = _dir.filePath(QStringLiteral("documents"));
    QVERIFY(runRkpFixtures({ QStringLiteral("documents"), folder }).isEmpty());
    const QString file = QDir(folder).filePath(QStringLiteral("doc-order-3.rkp"));
    // arg() replaces both places of %1, so each row begins with its table's name. Sorting by
    // rowid, which exists in SQLite, gives the order of storage, and the ids are part of the
    // compared text.
    const auto rows = [this] {
        QStringList all;
        for (const char *table : { "keywords", "rankings", "ranking_keywords", "ranking_engines",
                 "engine_rankings", "pages", "result_items" })
            all << _project.rows(
                QStringLiteral("SELECT '%1', * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        return all;
    };

    if (!openProject(QStringLiteral("sqlite")))
        QFAIL(qPrintable(_project.error()));
    tCancelAfter progress;
    vxOldProjectImport streamed(progress);
    QVERIFY(streamed.run(file));
    const QStringList streamedRows = rows();
    // Sorted by id, this shows the order of storage: ranking, then engine, then keyword. A keyword
    // without results still has its row, as "2|224|a|0|0" shows. The left join keeps a row even if
    // its keyword is not found.
    QCOMPARE(
        _project.rows(QStringLiteral(
            "SELECT e.ranking_id, e.engine_id, k.keyword, e.total_natural, e.total_pages FROM "
            "engine_rankings e LEFT JOIN ranking_keywords k ON k.ranking_keyword_id=e.ranking_keyword_id "
            "ORDER BY e.engine_ranking_id")),
        (QStringList { "1|131|b|2|1", "2|131|a|2|1", "2|131|b|3|4", "2|131|c|2|1", "2|224|a|0|0",
            "2|224|b|2|3", "2|224|c|4|2" }));
    // The 15 titles follow the rows above: 2 for the first, then 2, 3 and 2 for engine 131, then
    // 0, 2 and 4 for engine 224.
    QCOMPARE(_project.rows(QStringLiteral("SELECT item_title FROM result_items ORDER BY rowid")).join(u' '),
        QStringLiteral("b1 b2 a1 a2 b1 b3 b7 c1 c2 b5 b6 c1 c2 c3 c4"));

    // A new project lets the ids start again from 1; without it the two sets of rows could not be
    // equal.
    QVERIFY(openProject(QStringLiteral("sqlite")));
    QString text;
    QVERIFY(wqReadProjectFile(file, text));
    // Changes the text in place and has to come before fromString(), the same order as steps 2 and
    // 3 of the import.
    wqReformat(text);
    VXMainDocument document;
    QVERIFY(document.fromString(text));
    vxOldProjectImport whole(progress);
    vxImportTransaction transaction;
    // The same order of calls as in steps(), with the whole document in memory, so the rankings
    // are not read in pieces.
    whole.wqAddDomain(document.JTUrls);
    whole.wqAddKeywords(document.JTSearchTerms, document.JTArchive);
    whole.wqAddEngineSelection(document.JTEngineSelection);
    whole.wqAddRankings(document.JTArchive);
    QVERIFY(transaction.commit());
    QCOMPARE(streamedRows, rows());
}

// The results of a ranking wait in a file without a name while they are
// put in order: in the process's own folder of the cache, never in /tmp,
// whatever TMPDIR says (std::tmpfile() would use /tmp all the same).
void tst_OldProjectImport::scratchFileInTheProcessFolder()
{
    // A folder that differs both from /tmp and from the process's own, so the place of a file
    // tells which rule chose it.
    const QString tmp = QDir::homePath() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tmp));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    // A guard is needed because a failed QVERIFY returns from the function at once. A null value
    // means that the variable was not set, which is different from set but empty, so it is removed
    // again in that case.
    const auto restore = qScopeGuard([&oldTmp] {
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    });
    QVERIFY(openProject(QStringLiteral("sqlite")));
    const QString own = vxProcessFolder::path();
    QVERIFY(!own.isEmpty());

    tUnnamedFiles progress;
    vxOldProjectImport import(progress);
    QVERIFY(import.run(_dir.filePath(QStringLiteral("worked.rkp"))));
    // Makes sure that results were really stored; a ranking without any would say nothing about
    // where they wait.
    QVERIFY(_project.scalar(QStringLiteral("SELECT COUNT(*) FROM result_items")).toInt() > 0);
    // The path is cleaned because the folders taken from /proc have no trailing slash or doubled
    // separators, and the comparison is by text.
    QVERIFY2(progress.folders.contains(QDir::cleanPath(own)), qPrintable(progress.folders.values().join(u' ')));
    // SQLite's own scratch files follow TMPDIR.
    progress.folders -= { QDir::cleanPath(own), tmp };
    // What remains after the two expected folders are taken out is a file in the wrong place, such
    // as /tmp, and the message names its folder.
    QVERIFY2(progress.folders.isEmpty(), qPrintable(progress.folders.values().join(u' ')));
}

// The main function creates a QCoreApplication, so the tests run without a display. The .moc file
// is included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_OldProjectImport)
#include "tst_oldprojectimport.moc"
