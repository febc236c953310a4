// Text compares as stored on every back-end: two URLs that differ only in
// letter case and two keywords that differ only in an accent stay apart in
// the reports' rows, groups, filters and cross-tabs and in the lists'
// duplicate check, on SQLite, PostgreSQL and MariaDB. On MariaDB both in a
// project the program makes (the database by its database creator, the
// tables by the module scripts) and in one made before the project's text
// was binary (the server's default collation, which ignores case and
// accents).

#include <algorithm>
#include <memory>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "trkproject.h"
#include "vxdatabaselocker.h"
#include "vxlistsupport.h"
#include "vxrankingreportfactory.h"
#include "vxrankingstandardreport.h"

namespace {

std::unique_ptr<vxRankingStandardReport> create(int id)
{
    const vxRankingReportFactory factory;
    return std::unique_ptr<vxRankingStandardReport>(
        static_cast<vxRankingStandardReport *>(factory.create(1, id)));
}

// The report's CSV lines without the header, fields joined by "|"; rows
// whose sort keys tie come in no fixed order, so sorted when asked.
QStringList csvLines(vxRankingStandardReport &report, bool sorted = false)
{
    const QString csv = report.run(2);
    if (report.runFailed())
        return { QStringLiteral("failed: ") + report.failureText() };
    QStringList lines;
    for (const QString &line : csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.mid(1, line.size() - 2).split(QStringLiteral("\",\"")).join(QLatin1Char('|'));
    lines.removeFirst();
    if (sorted)
        lines.sort();
    return lines;
}

} // namespace

class tst_TextCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textStaysApart_data();
    void textStaysApart();

private:
    QTemporaryDir _dir;
};

void tst_TextCompare::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale::c());
}

void tst_TextCompare::textStaysApart_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("older");
    QTest::newRow("sqlite") << "sqlite" << false;
    QTest::newRow("postgresql") << "postgresql" << false;
    QTest::newRow("mariadb") << "mariadb" << false;
    QTest::newRow("mariadb, made before") << "mariadb" << true;
}

void tst_TextCompare::textStaysApart()
{
    QFETCH(QString, backend);
    QFETCH(bool, older);
    tRkProject project;
    project.viaDatabaseCreator = true;
    if (!project.open(backend, _dir.path())) {
        if (!project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(project.skipReason()));
        QFAIL(qPrintable(project.error() + project.skipReason()));
    }
    if (project.isMySql()) {
        const auto nonBinary = [&project] {
            return project.scalar(QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                "COLLATION_NAME IS NOT NULL AND COLLATION_NAME <> 'utf8mb4_bin'"));
        };
        if (older) {
            // What the scripts made before: the server's default collation.
            QVERIFY(project.exec(QStringLiteral("ALTER DATABASE COLLATE utf8mb4_general_ci")));
            for (const QString &table : project.rows(QStringLiteral(
                     "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")))
                QVERIFY2(
                    project.exec(QStringLiteral("ALTER TABLE %1 CONVERT TO CHARACTER SET utf8mb4 COLLATE "
                                                "utf8mb4_general_ci")
                                     .arg(table)),
                    qPrintable(project.error()));
            QVERIFY(nonBinary().toInt() > 0);
        } else {
            QCOMPARE(nonBinary().toInt(), 0);
            QCOMPARE(
                project
                    .scalar(QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                           "WHERE SCHEMA_NAME = DATABASE()"))
                    .toString(),
                QStringLiteral("utf8mb4_bin"));
        }
    }

    // Two keywords that differ in an accent, the accented one in a category
    // of its own; under "café" two URLs that differ in case, under "cafe"
    // one of them.
    QVERIFY2(project.addEngine(10, QStringLiteral("Alpha Search"), 1, 1), qPrintable(project.error()));
    QVERIFY(project.exec(QStringLiteral("INSERT INTO urls (name, date_created) VALUES ('example.com', '')")));
    QVERIFY(project.exec(QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order) SELECT "
                                        "url_id, 1, 1 FROM urls")));
    const int accented
        = project.addCategory(QStringLiteral("keywords_category"), QStringLiteral("Accented"), 2);
    QVERIFY(accented > 0);
    QVERIFY(project.exec(QStringLiteral("INSERT INTO rankings (name, started, imported_from) VALUES ('Only', "
                                        "'2024-01-10T09:00:00', 0)")));
    int order = 1;
    for (const QString &keyword : { QStringLiteral("café"), QStringLiteral("cafe") }) {
        QVERIFY(project.exec(
            QStringLiteral("INSERT INTO keywords (name, date_created) VALUES (?, '')"), { keyword }));
        const QVariant id = project.scalar(QStringLiteral("SELECT MAX(keyword_id) FROM keywords"));
        QList<int> categories { 1 };
        if (order == 1)
            categories << accented;
        for (int category : categories)
            QVERIFY(project.exec(
                QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order) "
                               "VALUES (?, ?, ?)"),
                { id, category, order }));
        QVERIFY(
            project.exec(QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) "
                                        "VALUES (1, ?, ?)"),
                { keyword, order }));
        ++order;
    }
    QVERIFY(project.exec(QStringLiteral(
        "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (1, 10, 1)")));
    const QList<QVariantList> items { { QStringLiteral("café"), 1,
                                          QStringLiteral("http://example.com/Page") },
        { QStringLiteral("café"), 2, QStringLiteral("http://example.com/page") },
        { QStringLiteral("cafe"), 3, QStringLiteral("http://example.com/Page") } };
    for (const QVariantList &item : items) {
        const QVariant keyword = project.scalar(
            QStringLiteral("SELECT ranking_keyword_id FROM ranking_keywords WHERE display_order = ?"),
            { item.at(0).toString() == QStringLiteral("café") ? 1 : 2 });
        QVERIFY2(project.exec(
                     QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, "
                                    "set_type, item_rank, item_page, item_position, item_url, item_title, "
                                    "item_host) VALUES (1, 10, ?, 0, ?, 1, ?, ?, ?, 'example.com')"),
                     { keyword, item.at(1), item.at(1), item.at(2), item.at(2).toString().section('/', -1) }),
            qPrintable(project.error()));
    }

    // Grouped by engine and keyword, a row per result.
    auto summary = create(1);
    const QStringList all { "Alpha Search|cafe|3|1|3|http://example.com/Page",
        "Alpha Search|café|1|1|1|http://example.com/Page",
        "Alpha Search|café|2|1|2|http://example.com/page" };
    QCOMPARE(csvLines(*summary), all);

    // A URL counted per keyword (a GROUP BY on the URL).
    auto indexed = create(6);
    QCOMPARE(csvLines(*indexed, true),
        QStringList({ "Alpha Search|cafe|1|http://example.com/Page",
            "Alpha Search|café|1|http://example.com/Page", "Alpha Search|café|1|http://example.com/page" }));

    // The keywords of a category; a URL named in a column filter.
    crReportFilters filters = summary->filters();
    filters.crKeywords._UseSelection = 0;
    filters.crKeywords.crCategories.insert(accented);
    summary->setFilters(filters);
    summary->setStale(true);
    QCOMPARE(csvLines(*summary), all.mid(1));
    summary = create(1);
    crPositionSummary rc = summary->columns();
    crCondition page;
    page._EqualTo = QStringLiteral("http://example.com/page");
    rc.crColumns.at(5).crField.crFilter.push_back(page);
    summary->setColumns(rc);
    QCOMPARE(csvLines(*summary), all.mid(2));

    // A cross-tab: a row per title, the best rank of each date.
    auto change = create(12);
    QCOMPARE(csvLines(*change, true),
        QStringList({ "cafe|Alpha Search|Page|3", "café|Alpha Search|Page|1", "café|Alpha Search|page|2" }));

    // The lists' duplicate check, for a keyword typed again.
    {
        vxDatabaseLocker locker;
        QVERIFY(locker);
        QSqlQuery query(*locker.database());
        QVERIFY(query.prepare(QStringLiteral("SELECT COUNT(*) FROM keywords WHERE ")
            + vxListSql::nameEquals(*locker.database())));
        for (const char *typed : { "cafe", "CAFE", "café" }) {
            query.addBindValue(QString::fromUtf8(typed));
            QVERIFY(query.exec() && query.next());
            QCOMPARE(query.value(0).toInt(), typed[0] == 'C' ? 0 : 1);
        }
    }
    // The project's own text keeps them apart too, as the Project Browser shows it.
    if (!older)
        QCOMPARE(
            project.rows(QStringLiteral("SELECT item_url FROM result_items GROUP BY item_url")).size(), 2);
}

QTEST_MAIN(tst_TextCompare)
#include "tst_textcompare.moc"
