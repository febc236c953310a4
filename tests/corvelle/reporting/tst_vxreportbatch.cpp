// Batch reports in the process: the scheduling file's "report" option run by
// the report manager on the sample project (three real query runs of the
// demo engine), saved in each format and as a chart picture, the lookups and
// their log lines, and every way it fails.

#include <csignal>
#include <memory>

#include <sys/resource.h>

#include <QImage>
#include <QImageReader>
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
    void stockSqlKeepsTypes_data();
    void stockSqlKeepsTypes();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }

    QTemporaryDir _dir;
    tSampleProject _sample;
    std::unique_ptr<tManagerHost> _host;
    tCaptureLog _log;
    vxLog *_previousLog = nullptr;
    int _chartId = 0;
    int _brokenId = 0;
    int _unlistedId = 0;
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

    _host = std::make_unique<tManagerHost>();
    _host->manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    // Stored after the tree was filled: the tree does not know it.
    std::unique_ptr<vxReportBuilder> unlisted(kFactory.create(1, 1));
    QVERIFY(vxReportBuilder::insertCustomReport(unlisted.get()));
    _unlistedId = unlisted->customReportId();
}

void tst_vxReportBatch::cleanupTestCase()
{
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
    QCOMPARE(_log.lines(), QStringList { QStringLiteral("Failed saving report: '%1'").arg(kept) });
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
        bool ok = true;
        for (int i = 0; i < from.size(); ++i)
            ok = project.exec(QStringLiteral("UPDATE ranking_keywords SET keyword=? WHERE keyword=?"),
                     { to.at(i), from.at(i) })
                && ok;
        return ok;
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
    QVERIFY(dump.contains("INSERT INTO Position_Summary"));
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

void tst_vxReportBatch::stockSqlKeepsTypes_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("id");
    for (const int id : { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12 })
        QTest::addRow("%d", id) << 1 << id;
    QTest::newRow("100") << 2 << 100;
}

// Each stock report saved as SQL loads in sqlite3 without an error, and
// its table has the types the report's columns give (a cross-tab: those of
// its row columns, then its data column's for every column it made).
void tst_vxReportBatch::stockSqlKeepsTypes()
{
    QFETCH(int, group);
    QFETCH(int, id);
    std::unique_ptr<vxReportBuilder> report(kFactory.create(group, id));
    QVERIFY(report);
    crPositionSummary columns;
    QVERIFY(columns.fromString(report->reportColumnsXml()));
    QStringList expected;
    QString data;
    const int count = columns.ownColumnCount();
    for (int i = 0; i < int(columns.crColumns.size()); ++i) {
        const crColumn &column = columns.crColumns.at(size_t(i));
        const crPositionSummary::Role role
            = i < count ? columns.columnRole(i + 1, count) : crPositionSummary::ColumnRole;
        if (role == crPositionSummary::DataRole)
            data = column.crField._Type;
        else if (column._Hidden == 0 && role != crPositionSummary::CrosstabRole)
            expected << column.crField._Type;
    }
    QVERIFY(!expected.isEmpty());

    const QString target = path(QStringLiteral("stock-%1.sql").arg(id));
    QCOMPARE(_host->manager->runBatchReport(reportOption({ { "group_id", QString::number(group) },
                                                { "standard_id", QString::number(id) }, { "action", "save" },
                                                { "format", "sql" }, { "filename", target } }),
                 QStringLiteral("rk_")),
        int(vxReportManager::BatchOk));
    const QString db = path(QStringLiteral("stock-%1.sqlite").arg(id));
    bool ok = false;
    cvSqlClients::loadInSqlite(db, readAll(target), &ok);
    QVERIFY(ok);
    QStringList types
        = QString::fromUtf8(cvSqlClients::run(QStringLiteral("sqlite3"),
                                { db,
                                    QStringLiteral("SELECT t.type FROM sqlite_master m, "
                                                   "pragma_table_info(m.name) t ORDER BY t.cid") }))
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!data.isEmpty()) {
        QVERIFY2(types.size() > expected.size(), qPrintable(types.join(QLatin1Char(' '))));
        for (qsizetype i = expected.size(); i < types.size(); ++i)
            QCOMPARE(types.at(i), data);
        types = types.mid(0, expected.size());
    }
    QCOMPARE(types, expected);
}

QTEST_MAIN(tst_vxReportBatch)
#include "tst_vxreportbatch.moc"
