// The thirteen quick reports of the keywords, domains and search engines
// tasks on a small fixed project (SQLite, and the PostgreSQL and MariaDB test
// servers when they run), read back as a page: subtitles, groups, headings and
// cells, orphans, empty categories, escaped names, and the engine columns.

#include <QTemporaryDir>
#include <QtTest>

#include "qrkeywords.h"
#include "qrsearchengines.h"
#include "qrurls.h"
#include "re_report.h"
#include "tqrpage.h"
#include "trkproject.h"
#include "vxcodetables.h"

namespace {

using Rows = QList<QStringList>;

// One expected group of a grouped page. The heading is empty for the group that gathers categories
// without entries, and the rows hold data cells only, as the column headings are passed to
// sameGroups() separately.
struct tGroup
{
    QString heading;
    Rows rows;
};

// Shared by the three _data slots, so a report test runs once for each backend and T_OPEN can
// fetch the name from the "backend" column.
void backends()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// Compares a grouped page: its title lines, the columns of every group and the groups.
bool sameGroups(
    const QString &html, const QString &subtitle, const QStringList &columns, const QList<tGroup> &expected)
{
    const tQrPage page = tQrPage::parse(html);
    bool ok = true;
    // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which a function
    // returning bool cannot compile. The lambda returns void, so a failed check ends the lambda
    // and the result is worked out after it.
    [&] {
        // value(0) gives an empty string when the page has no paragraph, so an empty page fails
        // here as a normal mismatch instead of an index error.
        QCOMPARE(page.paragraphs().value(0), subtitle);
        const QList<tQrPage::Group> groups = page.groups();
        // The sizes must match before the loop, because it indexes expected with positions taken
        // from the parsed groups.
        QCOMPARE(groups.size(), expected.size());
        for (int i = 0; i < groups.size(); ++i) {
            QCOMPARE(groups.at(i).heading, expected.at(i).heading);
            QVERIFY(!groups.at(i).bold);
            QCOMPARE(groups.at(i).columns, columns);
            QCOMPARE(groups.at(i).rows, expected.at(i).rows);
        }
        ok = !QTest::currentTestFailed();
    }();
    // A check that fails inside the lambda returns before ok is assigned, so ok is still true
    // then; asking currentTestFailed() again is what catches that case.
    return ok && !QTest::currentTestFailed();
}

// Compares a flat page: its title lines and its one table (headings first).
bool sameTable(const QString &html, const QString &subtitle, const Rows &expected)
{
    const tQrPage page = tQrPage::parse(html);
    [&] {
        QCOMPARE(page.paragraphs().value(0), subtitle);
        const QList<Rows> tables = page.tables();
        // This also guards at(1) below: a page with a single table stops here.
        QCOMPARE(tables.size(), 2); // the legend, the report
        QCOMPARE(tables.at(1), expected);
    }();
    // The flag belongs to the running test function and data row, not to this call. Callers
    // therefore wrap the helper in QVERIFY, which stops the test at the first page that differs.
    return !QTest::currentTestFailed();
}

} // namespace

// Each report test opens a project, adds categories and entries with known dates, then runs one
// report object through its reports and compares every returned page. The report tests run per
// backend; the test of failing queries has no data slot and uses SQLite alone.
class tst_qrWebsite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keywordReports_data() { backends(); }
    void keywordReports();
    void domainReports_data() { backends(); }
    void domainReports();
    void engineReports_data() { backends(); }
    void engineReports();
    void failedQueryGivesNoPage();

private:
    // Shared by the tests as the folder their projects are opened in; QTemporaryDir removes it
    // when the test object is destroyed.
    QTemporaryDir _dir;
};

void tst_qrWebsite::initTestCase()
{
    QVERIFY(_dir.isValid());
    // The expected cells use the short US date form, month first: 2024-01-02 has to read 1/2/24.
    // Without a fixed default locale they would depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Opens the backend's project (or skips the test), with fixed category dates.
#define T_OPEN(project)                                                                                      \
    do {                                                                                                     \
        QFETCH(QString, backend);                                                                            \
        if (!(project).open(backend, _dir.path())) {                                                         \
            if (!(project).skipReason().isEmpty() && !tRkProject::serversRequired())                         \
                QSKIP(qPrintable((project).skipReason()));                                                   \
            QFAIL(qPrintable((project).skipReason() + (project).error()));                                   \
        }                                                                                                    \
        for (const char *table : { "keywords_category", "urls_category", "se_category" })                    \
            QVERIFY((project).exec(                                                                          \
                QStringLiteral("UPDATE %1 SET date_created='2024-01-01'").arg(QLatin1String(table))));       \
    } while (false)

void tst_qrWebsite::keywordReports()
{
    tRkProject project;
    // T_OPEN has to be a macro, since QSKIP and QFAIL must return from this function. An
    // unavailable server skips the row, unless serversRequired() turns that into a failure.
    T_OPEN(project);
    const int brand = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Brand"), 2);
    const int empty = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Empty"), 3);
    QVERIFY(brand > 0 && empty > 0);
    // Category 1 is the Library. These calls are what puts the three keywords there, as the insert
    // below links to Brand alone.
    QVERIFY(project.addKeyword(QStringLiteral("boots"), 1, 1));
    QVERIFY(project.addKeyword(QStringLiteral("shoes"), 1, 2));
    QVERIFY(project.addKeyword(QStringLiteral("socks & <b>"), 1, 3));
    // Links shoes and socks, but not boots, to Brand. The keyword id doubles as display order, so
    // they keep the order in which they were added.
    QVERIFY(project.exec(
        QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, "
                       "date_created) SELECT keyword_id, ?, keyword_id, '2024-01-01' FROM keywords "
                       "WHERE name<>'boots'"),
        { brand }));
    // Every keyword gets its own date, different from the 2024-01-01 of the links. The Added On
    // cells thus show which date a report reads: shoes must give 1/3/24 under Brand too, so it is
    // the keyword's date and not the link's.
    for (const auto &[name, date] : { std::pair { "boots", "2024-01-02" },
             std::pair { "shoes", "2024-01-03" }, std::pair { "socks & <b>", "2024-01-04" } })
        QVERIFY(project.exec(QStringLiteral("UPDATE keywords SET date_created=? WHERE name=?"),
            { QString::fromLatin1(date), QString::fromLatin1(name) }));

    // The title given here comes back as the first line of each subtitle. The same object runs the
    // five reports in turn.
    qrKeywords report(QStringLiteral("Website Keywords Report"), nullptr);
    const QStringList boots { "boots", "1/2/24" }, shoes { "shoes", "1/3/24" },
        socks { "socks & <b>", "1/4/24" };
    // A category without keywords still gets a group, with one row of blank cells. The name "socks
    // & <b>" must come back as plain text; put into the page unescaped, its end would be read as a
    // tag.
    QVERIFY(sameGroups(report.byCategory(), "Website Keywords Report\nBy Category/Keyword",
        { "Keyword", "Added On" },
        { { "Library", { boots, shoes, socks } }, { "Brand", { shoes, socks } },
            { "Empty", { { "", "" } } } }));
    // The root describes the report that ran last, so it is checked before the next call: here it
    // says "by Category", after byKeyword() it says "by Keyword".
    QCOMPARE(report.reportRoot()->value_at(0).toString(), QStringLiteral("Keyword Report by Category"));
    // The grouping is turned round: shoes has two links and so lists two categories. Empty has no
    // keyword to stand under and appears in a last group with a blank heading and a blank date.
    QVERIFY(sameGroups(report.byKeyword(), "Website Keywords Report\nBy Keyword/Category",
        { "Category", "Added On" },
        { { "boots", { { "Library", "1/2/24" } } },
            { "shoes", { { "Library", "1/3/24" }, { "Brand", "1/3/24" } } },
            { "socks & <b>", { { "Library", "1/4/24" }, { "Brand", "1/4/24" } } },
            { "", { { "Empty", "" } } } }));
    QCOMPARE(report.reportRoot()->value_at(0).toString(), QStringLiteral("Keyword Report by Keyword"));
    // The flat list goes by keyword, not by link: shoes and socks appear once although each is in
    // two categories.
    QVERIFY(sameTable(report.byKeywordsOnly(), "Website Keywords Report\nBy Keywords Only",
        { { "Keyword", "Added On" }, boots, shoes, socks }));
    // The ids of the added categories are taken from addCategory() instead of being written out.
    // T_OPEN set the dates before these two categories existed, so its update accounts for the
    // Library's date but not for theirs.
    QVERIFY(sameTable(report.byCategoriesOnly(), "Website Keywords Report\nBy Categories Only",
        { { "ID", "Category", "Added On" }, { "1", "Library", "1/1/24" },
            { QString::number(brand), "Brand", "1/1/24" }, { QString::number(empty), "Empty", "1/1/24" } }));
    // boots is in the library only: an orphan, listed once.
    QVERIFY(sameTable(report.byOrphanedKeywords(), "Website Keywords Report\nBy Orphaned Keywords Only",
        { { "Orphaned Keyword", "Added On" }, boots }));
    QCOMPARE(report.reportRoot()->value_at(0).toString(),
        QStringLiteral("Keyword Report by Orphaned Keywords Only"));
    project.close();
}

void tst_qrWebsite::domainReports()
{
    tRkProject project;
    T_OPEN(project);
    // The project domain (1) is in the library and the main domain category.
    QVERIFY(project.exec(QStringLiteral("UPDATE urls SET date_created='2024-02-01' WHERE url_id=1")));
    // The project already has two domain categories, Library (1) and Main Domain (2), so the new
    // ones follow at 3 and 4.
    const int rivals = project.addCategory(QStringLiteral("urls_category"), QStringLiteral("Competitors"), 3);
    const int empty = project.addCategory(QStringLiteral("urls_category"), QStringLiteral("Empty"), 4);
    const int shop = project.addDomain(QStringLiteral("shop.example.org"));
    const int solo = project.addDomain(QStringLiteral("solo.example.net"));
    QVERIFY(rivals > 0 && empty > 0 && shop > 0 && solo > 0);
    // The placeholders are domain, category and display order. With the calls below, shop is
    // second in the Library and first in Competitors, and solo is third in the Library.
    const QString link = QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order, "
                                        "date_created) VALUES (?, ?, ?, '2024-01-01')");
    QVERIFY(project.exec(link, { shop, 1, 2 }) && project.exec(link, { solo, 1, 3 })
        && project.exec(link, { shop, rivals, 1 }));
    // The domain dates differ from the link date 2024-01-01, so a report showing the link's date
    // would not match the expected rows.
    QVERIFY(
        project.exec(QStringLiteral("UPDATE urls SET date_created='2024-02-02' WHERE url_id=?"), { shop }));
    QVERIFY(
        project.exec(QStringLiteral("UPDATE urls SET date_created='2024-02-03' WHERE url_id=?"), { solo }));

    qrUrls report(QStringLiteral("Website Domains Report"), nullptr);
    const QStringList home { "example.com", "2/1/24" }, shopRow { "shop.example.org", "2/2/24" },
        soloRow { "solo.example.net", "2/3/24" };
    // The project domain is expected in two groups and shop in two others, one row per link, while
    // the category without domains gives a blank row.
    QVERIFY(sameGroups(report.byCategory(), "Website Domains Report\nBy Category/Domain Name",
        { "Domain Name", "Added On" },
        { { "Library", { home, shopRow, soloRow } }, { "Main Domain", { home } },
            { "Competitors", { shopRow } }, { "Empty", { { "", "" } } } }));
    // Empty again closes the page under a blank heading, as in the keyword report. The date beside
    // a category is that of the domain: both rows of shop show 2/2/24.
    QVERIFY(sameGroups(report.byUrl(), "Website Domains Report\nBy Domain Name/Category",
        { "Category", "Added On" },
        { { "example.com", { { "Library", "2/1/24" }, { "Main Domain", "2/1/24" } } },
            { "shop.example.org", { { "Library", "2/2/24" }, { "Competitors", "2/2/24" } } },
            { "solo.example.net", { { "Library", "2/3/24" } } }, { "", { { "Empty", "" } } } }));
    // The caption in the report tree is a text of its own and differs from the page's subtitle, so
    // the two are checked separately.
    QCOMPARE(report.reportRoot()->value_at(0).toString(), QStringLiteral("Domain Name Report by Url"));
    QVERIFY(sameTable(report.byUrlsOnly(), "Website Domains Report\nBy Domain Name Only",
        { { "Domain Name", "Added On" }, home, shopRow, soloRow }));
    QVERIFY(sameTable(report.byCategoriesOnly(), "Website Domains Report\nBy Categories Only",
        { { "ID", "Category", "Added On" }, { "1", "Library", "1/1/24" }, { "2", "Main Domain", "1/1/24" },
            { QString::number(rivals), "Competitors", "1/1/24" },
            { QString::number(empty), "Empty", "1/1/24" } }));
    // The project domain is in no category above the main domain: an orphan,
    // listed once although it has two links; shop.example.org is a
    // competitor, not an orphan.
    QVERIFY(sameTable(report.byOrphanedUrl(), "Website Domains Report\nBy Orphaned Domain Name Only",
        { { "Orphaned Domain Name", "Added On" }, home, soloRow }));
    QCOMPARE(report.reportRoot()->value_at(0).toString(),
        QStringLiteral("Domain Name Report by Orphaned Domain Names Only"));
    project.close();
}

void tst_qrWebsite::engineReports()
{
    tRkProject project;
    T_OPEN(project);
    // The date_inactive value for an engine in use, in the form the backend needs. Gamma gets a
    // real date instead.
    const QString inUse = project.isMySql() ? QStringLiteral("0000-00-00") : QString(QLatin1String(""));
    // Seven values are bound, in this order: id, type, short name, name, locale, home URL and
    // inactive date. The ids are chosen here so that linkEngine() can refer to them below.
    const QString engine = QStringLiteral(
        "INSERT INTO se (engine_id, engine_type, engine_set, short_name, name, locale, home_url, no_delete, "
        "date_inactive, date_created) VALUES (?, ?, 'natural', ?, ?, ?, ?, 1, ?, '2024-03-01')");
    QVERIFY(project.exec(engine,
        { 10, int(vxEngineNatural), "alpha", "Alpha", "en_US", "http://www.alpha.example.com/search",
            inUse }));
    // An engine without a locale must give blank country and language cells, and its name checks
    // the escaping as in the keyword test.
    QVERIFY(project.exec(
        engine, { 20, int(vxEngineNews), "beta", "Beta & <Co>", "", "https://www.beta-news.com/", inUse }));
    QVERIFY(project.exec(engine,
        { 30, int(vxEngineNatural), "gamma", "Gamma", "de_DE", "http://gamma.example.de", "2024-02-03" }));
    const int mine = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    const int nothing = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Nothing"), 4);
    // Arguments are engine, category and order. Alpha and Beta go to the Active Library (1), Gamma
    // to the Inactive Library (2), and Beta to Mine as well.
    QVERIFY(project.linkEngine(10, 1, 1) && project.linkEngine(20, 1, 2) && project.linkEngine(30, 2, 1)
        && project.linkEngine(20, mine, 1));

    qrSearchEngines report(QStringLiteral("Website Search Engines Report"), nullptr);
    const QStringList alpha { "Alpha", "example.com", "US", "English", "Natural" },
        beta { "Beta & <Co>", "beta-news.com", "", "", "News" },
        gamma { "Gamma", "example.de", "DE", "German", "Natural" };
    // Unlike the keyword and domain reports, the category without entries is expected with no rows
    // at all, not with a blank one.
    QVERIFY(sameGroups(report.byCategory(), "Website Search Engines Report\nBy Category",
        { "Search Engine", "Domain", "Coutry", "Language", "Type" },
        { { "Active Library", { alpha, beta } }, { "Inactive Library", { gamma } }, { "Mine", { beta } },
            { "Nothing", {} } }));
    QCOMPARE(report.reportRoot()->value_at(0).toString(), QStringLiteral("Search Engine Report by Category"));
    // An engine category without engines is a group without rows, which the
    // page shows as its heading over the column headings.
    QCOMPARE(report.reportRoot()->_children.size(), 4);
    QCOMPARE(report.reportRoot()->_children.last()->value_at(0).toString(), QStringLiteral("Nothing"));
    QVERIFY(report.reportRoot()->_children.last()->get_group()->_children.isEmpty());
    // Gamma is missing here because the list leaves out the inactive engine, and Beta appears once
    // despite its two links.
    QVERIFY(sameTable(report.bySearchEnginesOnly(), "Website Search Engines Report\nBy Search Engines Only",
        { { "ID", "Search Engine", "Domain", "Coutry", "Language", "Type" }, QStringList { "10" } + alpha,
            QStringList { "20" } + beta }));
    // The ID column shows the id, the Category column the name.
    QVERIFY(sameTable(report.byCategoriesOnly(), "Website Search Engines Report\nBy Categories Only",
        { { "ID", "Category", "Added On" }, { "1", "Active Library", "1/1/24" },
            { "2", "Inactive Library", "1/1/24" }, { QString::number(mine), "Mine", "1/1/24" },
            { QString::number(nothing), "Nothing", "1/1/24" } }));
    QCOMPARE(report.reportRoot()->value_at(0).toString(),
        QStringLiteral("Search Engine Report by Categories Only"));
    project.close();
}

void tst_qrWebsite::failedQueryGivesNoPage()
{
    tRkProject project;
    // There is no data slot here, so T_OPEN cannot be used: its QFETCH needs a backend column.
    QVERIFY2(project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(project.error()));
    // Takes away the table that ties keywords to categories, so the reports that need it fail in
    // the database.
    QVERIFY(project.exec(QStringLiteral("DROP TABLE keywords_link")));
    qrKeywords report(QStringLiteral("Website Keywords Report"), nullptr);
    // The expected warning must be registered before the call that prints it. Each registration
    // covers one message, and the test fails if the message does not come, so this also proves
    // that the error is logged.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(qrBase::byCategory\\): ")));
    // A failed query has to give an empty string, not a page with headings and no rows.
    QVERIFY(report.byCategory().isEmpty());
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^SQLError\\(qrBase::byOrphanedKeywords\\): ")));
    QVERIFY(report.byOrphanedKeywords().isEmpty());
    project.close();
}

QTEST_MAIN(tst_qrWebsite)
#include "tst_qrwebsite.moc"
