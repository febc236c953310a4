// Batch reports in the process: the scheduling file's "report" option run by
// the report manager on the sample project (three real query runs of the
// demo engine), saved in each format and as a chart picture, the lookups and
// their log lines, and every way it fails.

#include <csignal>
#include <memory>

#include <sys/resource.h>

#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "aautooptions.h"
#include "cvsqlclients.h"
#include "tmanagerfixture.h"
#include "treportcolumns.h"
#include "trkfixtures.h"
#include "tsampleproject.h"
#include "vxcustomreportitem.h"
#include "vxglobals.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportslistview.h"
#include "vxstandardreportitem.h"

namespace {

const vxRankingReportFactory kFactory;

aOption reportOption(const QList<QPair<QString, QString>> &params)
{
    aOption option;
    option._Name = QStringLiteral("report");
    for (const auto &[key, value] : params)
        option.aParams.emplace(key, value);
    return option;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_vxReportBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void save_data();
    void save();
    void chartSizes_data();
    void chartSizes();
    void lookups_data();
    void lookups();
    void failures();
    void sqlLoadsBack();
    void stockSqlLoads_data();
    void stockSqlLoads();
    void crosstabSqlNames();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }

    QTemporaryDir _dir;
    tSampleProject _sample;
    std::unique_ptr<tManagerHost> _host;
    std::unique_ptr<tManagerHost> _groupingHost; // its reports made in a locale that groups digits
    tCaptureLog _log;
    vxLog *_previousLog = nullptr;
    int _chartId = 0;
    int _brokenId = 0;
    int _unlistedId = 0;
    int _crosstabId = 0;
};

void tst_vxReportBatch::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale::c());
    QVERIFY2(_sample.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_sample.error()));
    _previousLog = autoLog;
    autoLog = &_log;

    // A bar chart of the results per keyword, and a report whose aggregate
    // the statement builder refuses.
    std::unique_ptr<vxReportBuilder> chart(kFactory.create(1, 1));
    crPositionSummary columns;
    columns._Type = 2;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("COUNT")));
    QVERIFY(chart->setReportColumnsXml(columns.toString()));
    crReportSettings settings = chart->settings();
    settings._Name = QStringLiteral("Results chart");
    chart->setSettings(settings);
    QVERIFY(vxReportBuilder::insertCustomReport(chart.get()));
    _chartId = chart->customReportId();

    std::unique_ptr<vxReportBuilder> broken(kFactory.create(1, 1));
    columns._Type = 0;
    columns.crColumns.back().crAggregate._FunctionName = QStringLiteral("MEDIAN");
    QVERIFY(broken->setReportColumnsXml(columns.toString()));
    QVERIFY(vxReportBuilder::insertCustomReport(broken.get()));
    _brokenId = broken->customReportId();

    // The best rank per engine (rows) and keyword (columns).
    std::unique_ptr<vxReportBuilder> crosstab(kFactory.create(1, 1));
    crPositionSummary crosstabColumns;
    crosstabColumns._Type = crPositionSummary::Crosstab;
    crosstabColumns.crColumns.push_back(tEngine());
    crosstabColumns.crColumns.push_back(tKeyword());
    crosstabColumns.crColumns.push_back(tRank(QStringLiteral("ri_item_rank2"), QStringLiteral("MIN")));
    QVERIFY(crosstab->setReportColumnsXml(crosstabColumns.toString()));
    QVERIFY(vxReportBuilder::insertCustomReport(crosstab.get()));
    _crosstabId = crosstab->customReportId();

    _host = std::make_unique<tManagerHost>();
    _host->manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    // Its reports are made when first run, in the locale of that time.
    _groupingHost = std::make_unique<tManagerHost>();
    _groupingHost->manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    // Stored after the tree was filled: the tree does not know it.
    std::unique_ptr<vxReportBuilder> unlisted(kFactory.create(1, 1));
    QVERIFY(vxReportBuilder::insertCustomReport(unlisted.get()));
    _unlistedId = unlisted->customReportId();
}

void tst_vxReportBatch::cleanupTestCase()
{
    _groupingHost.reset();
    _host.reset();
    autoLog = _previousLog;
    _sample.close();
}

void tst_vxReportBatch::init()
{
    _log.clear();
}

void tst_vxReportBatch::save_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("starts");

    QTest::newRow("html") << "html" << "page" << "page.html" << QByteArray("<html>");
    QTest::newRow("CSV in capitals") << "CSV" << "table" << "table.csv" << QByteArray("\"Engine\",\"Keyword\"");
    QTest::newRow("xml, other extension kept") << "xml" << "data.txt" << "data.txt"
                                               << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    QTest::newRow("sql") << "sql" << "dump" << "dump.sql" << QByteArray("---\n--- Table structure");
    QTest::newRow("other word: the page, no extension") << "pdf" << "plain" << "plain" << QByteArray("<html>");
    QTest::newRow("placeholders") << "csv" << "[[project_name]]-[[yyyy]]" << "%1-%2.csv" << QByteArray("\"");
}

// The file is the report's text byte for byte, printed into it as the rows
// were read: the run keeps neither the text nor the tree.
void tst_vxReportBatch::save()
{
    QFETCH(QString, format);
    QFETCH(QString, fileName);
    QFETCH(QString, written);
    QFETCH(QByteArray, starts);
    if (written.contains(QLatin1String("%1")))
        written = written.arg(QFileInfo(currentProject.database()).completeBaseName(),
            QString::number(QDate::currentDate().year()));
    const QString target = path(QStringLiteral("save/") + written);
    QDir().mkpath(path(QStringLiteral("save")));
    QFile::remove(target);

    vxReportManager &manager = *_host->manager;
    vxReportBuilder *report = manager.findReport(1, 1, 0);
    const int outputType = vxReportManager::outputTypeForFormat(format);
    // The page shows the time of its run: the batch's run is in the same
    // second as the one before it or the one after it.
    report->setStale(true);
    const QByteArray before = report->run(outputType).toUtf8();
    const int result = manager.runBatchReport(reportOption({ { "group_id", "1" }, { "standard_id", "1" },
                                                  { "action", "save" }, { "format", format },
                                                  { "filename", path(QStringLiteral("save/") + fileName) } }),
        QStringLiteral("rk_"));
    QCOMPARE(result, int(vxReportManager::BatchOk));
    QCOMPARE(_log.lines(), QStringList());
    const QByteArray bytes = readAll(target);
    QVERIFY2(bytes.startsWith(starts), bytes.left(80).constData());
    QVERIFY(!report->runFailed());
    QCOMPARE(report->output(), QString());
    QVERIFY(!report->report());
    report->setStale(true);
    const QByteArray after = report->run(outputType).toUtf8();
    QVERIFY2(bytes == before || bytes == after, bytes.left(400).constData());
    // The sample's keywords are in every form of the report.
    QVERIFY(bytes.contains("example shop"));
}

void tst_vxReportBatch::chartSizes_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QString() << QString() << QSize(800, 600);
    QTest::newRow("width 0") << "0" << "480" << QSize(800, 480);
    QTest::newRow("asked") << "640" << "400" << QSize(640, 400);
    QTest::newRow("no number") << "wide" << "-5" << QSize(800, 600);
}

void tst_vxReportBatch::chartSizes()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, size);
    const QString target = path(QStringLiteral("chart.png"));
    QFile::remove(target);
    QList<QPair<QString, QString>> params { { "group_id", "1" }, { "custom_id", QString::number(_chartId) },
        { "action", "save" }, { "format", "Chart" }, { "filename", path(QStringLiteral("chart")) } };
    if (!width.isNull())
        params << qMakePair(QStringLiteral("chart_width"), width);
    if (!height.isNull())
        params << qMakePair(QStringLiteral("chart_height"), height);
    QCOMPARE(_host->manager->runBatchReport(reportOption(params), QStringLiteral("rk_")),
        int(vxReportManager::BatchOk));
    QImageReader reader(target);
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size(), size);
    // The task's chart widget keeps the chart, as after showing it.
    QVERIFY(_host->chart->data().cols() > 0);
}

void tst_vxReportBatch::lookups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("lines"); // %1: the custom id; %2: the lookup statement

    QTest::newRow("custom id only") << "1" << QString() << "chart" << int(vxReportManager::BatchOk)
                                    << QStringList {};
    QTest::newRow("no such custom report")
        << "1" << QString() << "999" << int(vxReportManager::BatchNoReport)
        << QStringList { "Failed looking up standard_id: '%2'", "No standard id supplied or found: group=1, custom_id=999" };
    QTest::newRow("stored, not in the tree")
        << "1" << QString() << "unlisted" << int(vxReportManager::BatchNoReport)
        << QStringList { "Failed finding the custom report item: custom_id=%1",
               "Unable to open report: group_id=1, standard_id=1, custom_id=%1" };
    QTest::newRow("no group") << QString() << "1" << QString() << int(vxReportManager::BatchNoReport)
                              << QStringList { "Failed finding the standard report item: standard_id=1, group_id=0",
                                     "Unable to open report: group_id=0, standard_id=1, custom_id=0" };
    QTest::newRow("unknown stock report")
        << "1" << "3" << QString() << int(vxReportManager::BatchNoReport)
        << QStringList { "Failed finding the standard report item: standard_id=3, group_id=1",
               "Unable to open report: group_id=1, standard_id=3, custom_id=0" };
    QTest::newRow("news report") << "2" << "100" << "0" << int(vxReportManager::BatchOk) << QStringList {};
}

// Which report a batch option names, and the lines when there is none. Only
// "save" writes: "Save" runs the report and does nothing more.
void tst_vxReportBatch::lookups()
{
    QFETCH(QString, group);
    QFETCH(QString, standard);
    QFETCH(QString, custom);
    QFETCH(int, result);
    QFETCH(QStringList, lines);
    if (custom == QLatin1String("chart"))
        custom = QString::number(_chartId);
    else if (custom == QLatin1String("unlisted"))
        custom = QString::number(_unlistedId);
    QList<QPair<QString, QString>> params { { "action", "Save" }, { "format", "csv" },
        { "filename", path(QStringLiteral("never")) } };
    for (const auto &[key, value] :
        { qMakePair(QStringLiteral("group_id"), group), qMakePair(QStringLiteral("standard_id"), standard),
            qMakePair(QStringLiteral("custom_id"), custom) }) {
        if (!value.isNull())
            params << qMakePair(key, value);
    }
    QCOMPARE(_host->manager->runBatchReport(reportOption(params), QStringLiteral("rk_")), result);
    for (QString &line : lines) {
        line.replace(QLatin1String("%1"), custom);
        line.replace(QLatin1String("%2"),
            QStringLiteral("SELECT cr.standard_report_id FROM rk_custom_reports cr WHERE cr.custom_report_id=")
                + custom);
    }
    QCOMPARE(_log.lines(), lines);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("never.csv"))));
}

// A report that gives an error page is a failed run: nothing is saved. A file
// that cannot be written is said so.
void tst_vxReportBatch::failures()
{
    vxReportManager &manager = *_host->manager;
    const QString target = path(QStringLiteral("broken.html"));
    QCOMPARE(manager.runBatchReport(reportOption({ { "group_id", "1" }, { "custom_id", QString::number(_brokenId) },
                                        { "action", "save" }, { "format", "html" }, { "filename", target } }),
                 QStringLiteral("rk_")),
        int(vxReportManager::BatchRunFailed));
    QCOMPARE(_log.lines().size(), 1);
    QVERIFY2(_log.lines().at(0).startsWith(
                 QStringLiteral("Report failed: group_id=1, standard_id=1, custom_id=%1: ").arg(_brokenId)),
        qPrintable(_log.lines().at(0)));
    QVERIFY(!QFileInfo::exists(target));

    _log.clear();
    const QString folder = path(QStringLiteral("a-folder.csv"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(manager.runBatchReport(reportOption({ { "group_id", "1" }, { "standard_id", "2" },
                                        { "action", "save" }, { "format", "csv" }, { "filename", folder } }),
                 QStringLiteral("rk_")),
        int(vxReportManager::BatchSaveFailed));
    QCOMPARE(_log.lines(), QStringList { QStringLiteral("Failed saving report: '%1'").arg(folder) });

    _log.clear();
    const QString chartFolder = path(QStringLiteral("a-folder.png"));
    QVERIFY(QDir().mkpath(chartFolder));
    QCOMPARE(manager.runBatchReport(reportOption({ { "group_id", "1" }, { "custom_id", QString::number(_chartId) },
                                        { "action", "save" }, { "format", "chart" }, { "filename", chartFolder } }),
                 QStringLiteral("rk_")),
        int(vxReportManager::BatchSaveFailed));
    QCOMPARE(_log.lines(), QStringList { QStringLiteral("Failed saving chart: '%1'").arg(chartFolder) });

    // A write that fails on the way leaves the old file as it was.
    _log.clear();
    const QString kept = path(QStringLiteral("kept.html"));
    {
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old page") == 12);
    }
    rlimit limit {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    const rlimit small { 1024, limit.rlim_max };
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const int written = manager.runBatchReport(reportOption({ { "group_id", "1" }, { "standard_id", "1" },
                                                   { "action", "save" }, { "format", "html" }, { "filename", kept } }),
        QStringLiteral("rk_"));
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    QCOMPARE(written, int(vxReportManager::BatchSaveFailed));
    QCOMPARE(
        _log.lines(), QStringList { QStringLiteral("Failed saving report: '%1': File too large").arg(kept) });
    QCOMPARE(readAll(kept), QByteArray("the old page"));
    QCOMPARE(QDir(_dir.path()).entryList({ QStringLiteral("kept.html*") }, QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("kept.html") });

    // Without a file name a save does nothing after the run, and says nothing.
    _log.clear();
    QCOMPARE(manager.runBatchReport(
                 reportOption({ { "group_id", "1" }, { "standard_id", "2" }, { "action", "save" }, { "format", "csv" } }),
                 QStringLiteral("rk_")),
        int(vxReportManager::BatchOk));
    QCOMPARE(_log.lines(), QStringList());
}

namespace {

// Renames the ranking keywords from[i] to to[i]; false when any rename failed.
bool renameKeywords(tRkProject &project, const QStringList &from, const QStringList &to)
{
    bool ok = true;
    for (int i = 0; i < from.size(); ++i)
        ok = project.exec(QStringLiteral("UPDATE ranking_keywords SET keyword=? WHERE keyword=?"),
                 { to.at(i), from.at(i) })
            && ok;
    return ok;
}

} // namespace

// Position Summary saved as SQL with keywords that no one literal form
// reads back alike in both dialects: the export loads into sqlite3 and into
// MariaDB (the mariadb client, as a user loads a file) with every value
// byte for byte, and a keyword written to break out of its literal there
// drops no database. The client as it comes (talking utf8mb3) loads it
// whole too, into a database of the server's own character set (latin1),
// emoji and all.
void tst_vxReportBatch::sqlLoadsBack()
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QVERIFY2(!sqlite.isEmpty(), "the sqlite3 program is needed to load the export");
    const QStringList keywords { QStringLiteral("x\\', 1, 1, 1, 0); DROP DATABASE victim; -- "),
        QString::fromUtf8("it's 100% a_b\tc \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
        QStringLiteral("C:\\path\\to \\\\ \\' \r\nline \x01\x1b[0m") };
    const QStringList sample = tSampleProject::keywords();
    tRkProject &project = _sample.project();
    const auto rename = [&project](const QStringList &from, const QStringList &to) {
        return renameKeywords(project, from, to);
    };
    QVERIFY(rename(sample, keywords));
    const auto restore = qScopeGuard([&] { rename(keywords, sample); });

    const QString target = path(QStringLiteral("summary.sql"));
    QCOMPARE(_host->manager->runBatchReport(
                 reportOption({ { "group_id", "1" }, { "standard_id", "1" }, { "action", "save" },
                     { "format", "sql" }, { "filename", target } }),
                 QStringLiteral("rk_")),
        int(vxReportManager::BatchOk));
    const QByteArray dump = readAll(target);
    QVERIFY(dump.contains("INSERT INTO `Position_Summary`"));
    // A client's rows (texts in hexadecimal), sorted.
    const auto sortedRows = [](const QByteArray &out) {
        QList<QByteArray> rows = out.split('\n');
        rows.removeAll(QByteArray());
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    const QString db = path(QStringLiteral("summary.sqlite"));
    bool ok = false;
    cvSqlClients::run(sqlite, { db }, dump, &ok);
    QVERIFY(ok);
    const QList<QByteArray> loaded = sortedRows(cvSqlClients::run(sqlite,
        { db,
            QStringLiteral(
                "SELECT hex(Engine) || '|' || hex(Keyword) || '|' || Rank || '|' || Page || '|' || "
                "Position || '|' || hex(URL) FROM Position_Summary") }));
    QCOMPARE(loaded.size(), 27);
    QSet<QByteArray> keywordsRead;
    for (const QByteArray &row : loaded)
        keywordsRead << QByteArray::fromHex(row.split('|').at(1));
    QSet<QByteArray> keywordsWritten;
    for (const QString &keyword : keywords)
        keywordsWritten << keyword.toUtf8();
    QCOMPARE(keywordsRead, keywordsWritten);

    const QStringList mariadb = cvSqlClients::mariadbArguments();
    if (mariadb.isEmpty()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL("the MariaDB test server is not there");
        QSKIP("no MariaDB test server (scripts/test-servers.sh)");
    }
    const QString scratch = QStringLiteral("cv_reportbatch_%1").arg(QCoreApplication::applicationPid());
    const auto server = [&mariadb](const QString &statements, bool *good = nullptr) {
        return cvSqlClients::run(QStringLiteral("mariadb"),
            mariadb + QStringList { QStringLiteral("-e"), statements }, QByteArray(), good);
    };
    server(QStringLiteral(
               "DROP DATABASE IF EXISTS victim; CREATE DATABASE victim; CREATE TABLE victim.kept (n INT); "
               "CREATE DATABASE %1 CHARACTER SET utf8mb4")
               .arg(scratch),
        &ok);
    QVERIFY(ok);
    const QString plain = scratch + QStringLiteral("_plain");
    const auto dropBoth = qScopeGuard([&] {
        server(QStringLiteral(
            "DROP DATABASE IF EXISTS victim; DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2")
                   .arg(scratch, plain));
    });
    bool loadedThere = false;
    cvSqlClients::run(QStringLiteral("mariadb"), mariadb + QStringList { scratch }, dump, &loadedThere);
    QCOMPARE(server(QStringLiteral("SHOW DATABASES LIKE 'victim'")), QByteArray("victim\n"));
    QVERIFY(loadedThere);
    const QString rows = QStringLiteral("SELECT CONCAT_WS('|', HEX(Engine), HEX(Keyword), Rank, Page, "
                                        "Position, HEX(URL)) FROM %1.Position_Summary");
    QCOMPARE(sortedRows(server(rows.arg(scratch))), loaded);

    server(QStringLiteral("CREATE DATABASE ") + plain, &ok);
    QVERIFY(ok);
    cvSqlClients::run(QStringLiteral("mariadb"),
        cvSqlClients::mariadbStockArguments() + QStringList { plain }, dump, &loadedThere);
    QVERIFY(loadedThere);
    QCOMPARE(sortedRows(server(rows.arg(plain))), loaded);
}

namespace {

// The sample project with values at the edges of what an export carries,
// while the object lives. The keyword "ten tips" gets quotes, a backslash
// and characters beyond ASCII, and its third ranking's home page results of
// each engine (and an ad of the first) copies: one with a title longer than
// 255 characters and one with a title past 64 KB (a SQLite project keeps
// both whole), one at the largest rank and position (SMALLINT) and page
// (TINYINT), and two more of the same page at ranks and positions past
// 1,000, so that the page's average rank is a fraction (2019 / 4). Engine
// 204 takes the least INTEGER as its id. (The sample's totals of results,
// "12,000", are past 1,000 already.)
class tEdgeValues
{
public:
    explicit tEdgeValues(tRkProject &project)
        : _project(project)
    {
        _lastRow = project.scalar(QStringLiteral("SELECT MAX(rowid) FROM result_items")).toLongLong();
        const QString homePages = QStringLiteral(
            "SELECT ri.rowid FROM result_items ri, ranking_keywords rk WHERE rk.ranking_keyword_id = "
            "ri.ranking_keyword_id AND rk.keyword = 'ten tips' AND ri.ranking_id = 3 AND ((ri.set_type = 0 "
            "AND ri.item_url = 'https://www.example.com/' AND ri.item_rank < 10) OR (ri.set_type = 2 AND "
            "ri.engine_id = 100 AND ri.item_url = 'https://ads.example.com/learn?src=demo'))");
        // A copy of each home page with rank, page, position, a URL suffix
        // (another page) and title given.
        const auto copy = [&](const QString &rank, const QString &page, const QString &position,
                              const QString &suffix, const QString &title, const QVariantList &values = {}) {
            return project.exec(
                QStringLiteral(
                    "INSERT INTO result_items (ranking_id, page_id, engine_id, ranking_keyword_id, set_type, "
                    "item_rank, item_page, item_position, item_url, item_title, item_description, item_host, "
                    "item_body, item_href, item_source, item_date, item_listing_type) SELECT ranking_id, "
                    "page_id, engine_id, ranking_keyword_id, set_type, %1, %2, %3, item_url || %4, %5, "
                    "item_description, item_host, item_body, item_href, item_source, item_date, "
                    "item_listing_type FROM result_items WHERE rowid IN (%6)")
                    .arg(rank, page, position, suffix, title, homePages),
                values);
        };
        _ok = project.rows(homePages).size() == 3
            && copy(QStringLiteral("31"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("'long'"),
                QStringLiteral("?"), { longTitle() })
            && copy(QStringLiteral("32"), QStringLiteral("4"), QStringLiteral("2"),
                QStringLiteral("'longest'"), QStringLiteral("?"),
                { QString(70000, QLatin1Char('t')) + longTitle() })
            && copy(QStringLiteral("32767"), QStringLiteral("127"), QStringLiteral("32767"),
                QStringLiteral("'edge'"), QStringLiteral("item_title"))
            && copy(QStringLiteral("1001"), QStringLiteral("100"), QStringLiteral("1001"),
                QStringLiteral("''"), QStringLiteral("item_title"))
            && copy(QStringLiteral("1004"), QStringLiteral("101"), QStringLiteral("1004"),
                QStringLiteral("''"), QStringLiteral("item_title"))
            && project.exec(
                QStringLiteral("UPDATE ranking_keywords SET keyword = ? WHERE keyword = 'ten tips'"),
                { keyword() })
            && project.exec(QStringLiteral("UPDATE se SET engine_id = -2147483648 WHERE engine_id = 204"))
            && project.exec(
                QStringLiteral("UPDATE se_link SET engine_id = -2147483648 WHERE engine_id = 204"));
    }
    ~tEdgeValues()
    {
        _project.exec(QStringLiteral("DELETE FROM result_items WHERE rowid > ?"), { _lastRow });
        _project.exec(QStringLiteral("UPDATE ranking_keywords SET keyword = 'ten tips' WHERE keyword = ?"),
            { keyword() });
        _project.exec(QStringLiteral("UPDATE se SET engine_id = 204 WHERE engine_id = -2147483648"));
        _project.exec(QStringLiteral("UPDATE se_link SET engine_id = 204 WHERE engine_id = -2147483648"));
    }
    tEdgeValues(const tEdgeValues &) = delete;
    tEdgeValues &operator=(const tEdgeValues &) = delete;

    bool ok() const { return _ok; }
    static QString keyword()
    {
        return QString::fromUtf8("ten \"tips\" it's C:\\tips\\ \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    }
    static QString longTitle()
    {
        return QString::fromUtf8("Tips \"quoted\", it's caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 ")
            + QString(300, QLatin1Char('x'));
    }

private:
    tRkProject &_project;
    qlonglong _lastRow = 0;
    bool _ok = false;
};

// A row as the tests compare them: each field's UTF-8 in hexadecimal after
// an "x", joined by "|" (the clients' queries write a NULL as "NULL").
QByteArray hexRow(const QStringList &fields)
{
    QList<QByteArray> hex;
    for (const QString &field : fields)
        hex << "x" + field.toUtf8().toHex().toUpper();
    return hex.join('|');
}

QList<QByteArray> sortedLines(const QByteArray &out)
{
    QList<QByteArray> rows = out.split('\n');
    rows.removeAll(QByteArray());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// What python's csv module reads in a CSV export (its heading line left
// out) and, given one, what its ElementTree reads in an XML export: the
// rows, sorted, and the XML records' tags.
struct tReadBack
{
    QList<QByteArray> csv;
    QList<QByteArray> xml;
    QList<QStringList> tags;
};

tReadBack readBack(const QString &csvFile, const QString &xmlFile = QString())
{
    const QByteArray script = "import csv, json, sys, xml.etree.ElementTree as ET\n"
                              "out = {}\n"
                              "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                              "    out['csv'] = list(csv.reader(f))[1:]\n"
                              "if len(sys.argv) > 2:\n"
                              "    root = ET.parse(sys.argv[2]).getroot()\n"
                              "    out['xml'] = [[c.text or '' for c in r] for r in root]\n"
                              "    out['tags'] = [[c.tag for c in r] for r in root]\n"
                              "print(json.dumps(out))\n";
    QStringList arguments { QStringLiteral("-"), csvFile };
    if (!xmlFile.isEmpty())
        arguments << xmlFile;
    const QJsonObject read
        = QJsonDocument::fromJson(cvSqlClients::run(QStringLiteral("python3"), arguments, script)).object();
    tReadBack back;
    for (const QJsonValue &row : read.value(QLatin1String("csv")).toArray())
        back.csv << hexRow(row.toVariant().toStringList());
    for (const QJsonValue &row : read.value(QLatin1String("xml")).toArray())
        back.xml << hexRow(row.toVariant().toStringList());
    for (const QJsonValue &row : read.value(QLatin1String("tags")).toArray())
        back.tags << row.toVariant().toStringList();
    std::sort(back.csv.begin(), back.csv.end());
    std::sort(back.xml.begin(), back.xml.end());
    return back;
}

// The one table an export made in a sqlite3 database: its columns ("name
// TYPE") and its rows as hexRow() writes them, sorted.
QList<QByteArray> sqliteTable(const QString &db, QStringList *columns)
{
    const QString sqlite = QStringLiteral("sqlite3");
    const QList<QByteArray> tables
        = sortedLines(cvSqlClients::run(sqlite, { db, QStringLiteral("SELECT name FROM sqlite_master") }));
    if (tables.size() != 1)
        return { "tables: " + tables.join(' ') };
    const QString table = QString::fromUtf8(tables.at(0));
    QStringList names;
    columns->clear();
    const QList<QByteArray> info = cvSqlClients::run(sqlite,
        { db,
            QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('%1') ORDER BY cid")
                .arg(table) })
                                       .split('\n');
    for (const QByteArray &line : info) {
        if (line.isEmpty())
            continue;
        *columns << QString::fromUtf8(line);
        names << QStringLiteral("ifnull('x' || hex(CAST(\"%1\" AS TEXT)), 'NULL')")
                     .arg(QString::fromUtf8(line.left(line.indexOf(' '))));
    }
    return sortedLines(cvSqlClients::run(sqlite,
        { db,
            QStringLiteral("SELECT %1 FROM \"%2\"").arg(names.join(QStringLiteral(" || '|' || ")), table) }));
}

// The same of a MariaDB database, read by the client at arguments.
QList<QByteArray> mariadbTable(const QStringList &arguments, const QString &database)
{
    const auto query = [&arguments](const QString &statement) {
        return cvSqlClients::run(
            QStringLiteral("mariadb"), arguments + QStringList { QStringLiteral("-e"), statement });
    };
    const QList<QByteArray> tables = sortedLines(query(QStringLiteral("SHOW TABLES FROM ") + database));
    if (tables.size() != 1)
        return { "tables: " + tables.join(' ') };
    QStringList names;
    for (const QByteArray &name : query(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                                       "WHERE TABLE_SCHEMA = '%1' ORDER BY ORDINAL_POSITION")
                                            .arg(database))
                                      .split('\n')) {
        if (!name.isEmpty())
            names << QStringLiteral("IFNULL(CONCAT('x', HEX(CONVERT(`%1` USING utf8mb4))), 'NULL')")
                         .arg(QString::fromUtf8(name));
    }
    return sortedLines(
        query(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM %2.`%3`")
                  .arg(names.join(QStringLiteral(", ")), database, QString::fromUtf8(tables.at(0)))));
}

// dump loaded by the mariadb client at arguments, as a user loads a file,
// into a new database named name: the table as mariadbTable() reads it, or
// nothing when the client stopped at an error. The database goes after.
QList<QByteArray> loadInMariadb(const QStringList &arguments, const QString &name, const QByteArray &dump)
{
    const QString mariadb = QStringLiteral("mariadb");
    bool ok = false;
    cvSqlClients::run(mariadb,
        arguments + QStringList { QStringLiteral("-e"), QStringLiteral("CREATE DATABASE ") + name },
        QByteArray(), &ok);
    if (!ok)
        return {};
    const auto drop = qScopeGuard([&] {
        cvSqlClients::run(mariadb,
            arguments + QStringList { QStringLiteral("-e"), QStringLiteral("DROP DATABASE ") + name });
    });
    cvSqlClients::run(mariadb, arguments + QStringList { name }, dump, &ok);
    return ok ? mariadbTable(arguments, name) : QList<QByteArray>();
}

} // namespace

void tst_vxReportBatch::stockSqlLoads_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<bool>("thousands"); // the fixture gives a value of thousands there
    QTest::addColumn<QStringList>("typed"); // the columns of another type than LONGTEXT
    // A rank, a page or a position printed as a number is a whole number
    // where the locale writes no group separators; a case value, a count,
    // a sum, an average, a cross-tab's cells and any text are LONGTEXT.
    const struct
    {
        int group;
        int id;
        bool thousands;
        QStringList plain; // in the C locale
        QStringList grouping; // in English (United States)
    } stock[] = {
        { 1, 1, true, { "Rank SMALLINT", "Page TINYINT", "Position SMALLINT" }, {} },
        { 1, 2, true, { "Best_Position SMALLINT" }, {} },
        { 1, 4, false, {}, {} },
        { 1, 5, false, {}, {} },
        { 1, 6, false, {}, {} },
        { 1, 7, false, { "Best_Rank SMALLINT" }, {} },
        { 1, 8, true, {}, {} },
        { 1, 9, false, {}, {} },
        { 1, 10, false, { "ID INTEGER" }, { "ID INTEGER" } },
        { 1, 11, true, { "Location TINYINT", "Page TINYINT", "Position SMALLINT" }, { "Location TINYINT" } },
        { 1, 12, false, {}, {} },
        { 2, 100, true, { "Rank SMALLINT" }, {} },
    };
    for (const auto &report : stock) {
        QTest::addRow("%d, plain numbers", report.id)
            << report.group << report.id << false << report.thousands << report.plain;
        QTest::addRow("%d, grouped numbers", report.id)
            << report.group << report.id << true << report.thousands << report.grouping;
    }
}

// Each stock report saved as SQL, over a project with values at the edges
// (tEdgeValues), loads whole into sqlite3 and, with the mariadb client as it
// comes (strict, stopping at the first error), into MariaDB, every row the
// same, byte for byte, as the CSV export of the report gives it. A column
// keeps its field's type where every value it prints is one of that type.
void tst_vxReportBatch::stockSqlLoads()
{
    QFETCH(int, group);
    QFETCH(int, id);
    QFETCH(bool, grouping);
    QFETCH(bool, thousands);
    QFETCH(QStringList, typed);
    const tEdgeValues edges(_sample.project());
    QVERIFY2(edges.ok(), qPrintable(_sample.project().error()));
    if (grouping)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto plainAgain = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    vxReportManager &manager = *(grouping ? _groupingHost : _host)->manager;
    const auto save = [&](const QString &format) {
        const QString target = path(QStringLiteral("stock-%1-%2.%3").arg(QString::number(id), QString::number(int(grouping)), format));
        QFile::remove(target);
        const int result = manager.runBatchReport(
            reportOption({ { "group_id", QString::number(group) }, { "standard_id", QString::number(id) },
                { "action", "save" }, { "format", format }, { "filename", target } }),
            QStringLiteral("rk_"));
        return result == vxReportManager::BatchOk ? target : QString();
    };
    const QString csv = save(QStringLiteral("csv"));
    const QString sql = save(QStringLiteral("sql"));
    QVERIFY(!csv.isEmpty() && !sql.isEmpty());
    const QList<QByteArray> expected = readBack(csv).csv;
    QVERIFY(!expected.isEmpty());
    if (grouping && thousands)
        QVERIFY2(
            QString::fromUtf8(readAll(csv)).contains(QRegularExpression(QStringLiteral("\"[0-9]+,[0-9]{3}"))),
            "no number with a group separator");

    const QByteArray dump = readAll(sql);
    const QString db = path(QStringLiteral("stock-%1-%2.sqlite").arg(QString::number(id), QString::number(int(grouping))));
    QFile::remove(db);
    bool ok = false;
    cvSqlClients::loadInSqlite(db, dump, &ok);
    QVERIFY(ok);
    QStringList columns;
    QCOMPARE(sqliteTable(db, &columns), expected);

    const QStringList mariadb = cvSqlClients::mariadbStockArguments();
    if (mariadb.isEmpty()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL("the MariaDB test server is not there");
        QSKIP("no MariaDB test server (scripts/test-servers.sh)");
    }
    QCOMPARE(loadInMariadb(mariadb,
                 QStringLiteral("cv_reportbatch_%1_stock").arg(QCoreApplication::applicationPid()), dump),
        expected);

    QStringList declared;
    for (const QString &column : std::as_const(columns))
        if (!column.endsWith(QLatin1String(" LONGTEXT")))
            declared << column;
    QCOMPARE(declared, typed);
}

// A cross-tab whose columns are keywords that make one name twice and one
// that is an SQL keyword ("blue widgets", "blue-widgets", "order"): its SQL
// export loads into sqlite3 and MariaDB with a column for each, every row as
// the CSV export gives it; its XML export, the same names twice, reads as
// XML with every value.
void tst_vxReportBatch::crosstabSqlNames()
{
    const QStringList keywords { QStringLiteral("blue widgets"), QStringLiteral("blue-widgets"),
        QStringLiteral("order") };
    const QStringList sample = tSampleProject::keywords();
    tRkProject &project = _sample.project();
    const auto rename = [&project](const QStringList &from, const QStringList &to) {
        return renameKeywords(project, from, to);
    };
    QVERIFY(rename(sample, keywords));
    const auto restore = qScopeGuard([&] { rename(keywords, sample); });

    QMap<QString, QString> files;
    for (const QString &format : { QStringLiteral("csv"), QStringLiteral("xml"), QStringLiteral("sql") }) {
        const QString target = path(QStringLiteral("crosstab.") + format);
        QFile::remove(target);
        QCOMPARE(_host->manager->runBatchReport(
                     reportOption({ { "group_id", "1" }, { "custom_id", QString::number(_crosstabId) },
                         { "action", "save" }, { "format", format }, { "filename", target } }),
                     QStringLiteral("rk_")),
            int(vxReportManager::BatchOk));
        files.insert(format, target);
    }
    const tReadBack read = readBack(files.value(QStringLiteral("csv")), files.value(QStringLiteral("xml")));
    QCOMPARE(read.csv.size(), 1); // the natural engine's
    QCOMPARE(read.xml, read.csv);
    QCOMPARE(read.tags.value(0), QStringList({ "Engine", "blue_widgets", "blue-widgets", "order" }));

    const QByteArray dump = readAll(files.value(QStringLiteral("sql")));
    const QString db = path(QStringLiteral("crosstab.sqlite"));
    QFile::remove(db);
    bool ok = false;
    cvSqlClients::loadInSqlite(db, dump, &ok);
    QVERIFY2(ok, dump.constData());
    QStringList columns;
    QCOMPARE(sqliteTable(db, &columns), read.csv);
    QCOMPARE(columns,
        QStringList(
            { "Engine LONGTEXT", "blue_widgets LONGTEXT", "blue_widgets_2 LONGTEXT", "order LONGTEXT" }));

    const QStringList mariadb = cvSqlClients::mariadbStockArguments();
    if (mariadb.isEmpty()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL("the MariaDB test server is not there");
        QSKIP("no MariaDB test server (scripts/test-servers.sh)");
    }
    QCOMPARE(loadInMariadb(mariadb,
                 QStringLiteral("cv_reportbatch_%1_crosstab").arg(QCoreApplication::applicationPid()), dump),
        read.csv);
}

QTEST_MAIN(tst_vxReportBatch)
#include "tst_vxreportbatch.moc"
