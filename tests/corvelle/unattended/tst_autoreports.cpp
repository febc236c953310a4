// Batch reports end to end: the real corvelle in the auto mode runs a
// scheduling file's "report" options of the Run Reports task on the sample
// project (three real query runs of the demo engine), saves the outputs and
// a chart picture, mails one through the real sendemail to a local SMTP sink,
// logs an unknown report and ends with exit code 1 for it. A copy of
// Position Summary as a chart, whose engine labels repeat, ends and is saved;
// markup in its texts names no file it would read.

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "aautooptions.h"
#include "crcustomreport.h"
#include "cvfilesizelimit.h"
#include "cvopenwatch.h"
#include "cvsqlclients.h"
#include "cvtestsmtpsink.h"
#include "trkproject.h"
#include "treportcolumns.h"
#include "treportfixture.h"
#include "tsampleproject.h"
#include "tschedule.h"
#include "tunattendedhome.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportmanager.h"

namespace {

// The sample project written into folder; its file's path, empty on failure.
QString sampleProjectFile(const QString &folder)
{
    tSampleProject sample;
    QDir().mkpath(folder);
    if (!sample.open(QStringLiteral("sqlite"), folder)) {
        qWarning().noquote() << sample.error();
        return QString();
    }
    const QString file = currentProject.database();
    sample.close();
    return file;
}

aOption report(const QList<QPair<QString, QString>> &params)
{
    aOption result;
    result._Name = QStringLiteral("report");
    result.aParams.emplace(QStringLiteral("group_id"), QStringLiteral("1"));
    for (const auto &[key, value] : params)
        result.aParams.emplace(key, value);
    return result;
}

// A copy of Position Summary with Report Type Chart (flat series, Engine
// along X).
crCustomReport chartCopy()
{
    std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
    crCustomReport document;
    document._ModuleID = 2000;
    document._GroupID = 1;
    document._StandardReportID = 1;
    document.crReportSettings.fromString(stock->reportSettingsXml());
    document.crReportSettings._Name = QStringLiteral("Position chart");
    document.crReportFilters.fromString(stock->reportFiltersXml());
    document.crPositionSummary.fromString(stock->reportColumnsXml());
    document.crPositionSummary._Type = crPositionSummary::Chart;
    document.crPositionSummary._ChartStyle = 0;
    return document;
}

// Puts document where home's custom reports folder imports it as custom
// report 1.
bool placeReport(const tUnattendedHome &home, const crCustomReport &document)
{
    return QDir().mkpath(home.dataPath() + QStringLiteral("custom reports"))
        && document.writeFile(home.dataPath() + QStringLiteral("custom reports/chart.cr"));
}

// The scheduling file that saves custom report 1 of project as a chart
// into out.
bool scheduleChart(const tUnattendedHome &home, const QString &project, const QString &out)
{
    aTask task;
    task._Name = QStringLiteral("1200");
    task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", "1" }, { "action", "save" },
        { "format", "chart" }, { "filename", out } }));
    return !tSaveOneTaskSchedule(home, task, project).isEmpty();
}

// Where the dynamic loader finds soname; empty when it does not.
QString libraryPath(const char *soname)
{
    void *library = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    link_map *map = nullptr;
    const QString path = library && dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map
        ? QFile::decodeName(map->l_name)
        : QString();
    if (library)
        dlclose(library);
    return path;
}

// The first column of the first row of sql on the test's own connection to
// the project; -1 when it failed.
int count(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("project"), false));
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// The sample project made once for the rows of a test that only read it:
// its file, empty on failure. A row works on a copy of its own.
QString sharedSampleProject()
{
    static QTemporaryDir folder;
    static const QString file = folder.isValid() ? sampleProjectFile(folder.path()) : QString();
    return file;
}

// The folder of the files a test names in its column types.
QString typesFolder()
{
    return QDir::temp().filePath(QStringLiteral("cv_autoreports_%1").arg(QCoreApplication::applicationPid()));
}

// Saves the scheduling file that runs task on project (a SQLite file or a
// server's database), logging into log, as home.path("schedule.xml"); its
// path, empty when it could not be saved.
QString scheduleOn(
    const tUnattendedHome &home, const vxProject &project, const aTask &task, const QString &log)
{
    aModule module;
    module._Name = QStringLiteral("1000");
    module.aTasks.push_back(task);
    aBatch batch;
    if (project.driver() == QLatin1String("QSQLITE")) {
        batch._ProjectName = project.database();
    } else {
        batch._DatabaseDriver = project.driver();
        batch._DatabaseName = project.database();
        batch._UserName = project.user();
        batch._Password = project.password();
        batch._HostName = project.host();
        batch._HostPort = project.port();
    }
    batch.aModules.push_back(module);
    aAutoOptions options;
    options._LogFile = log;
    options.aBatches._StartTime = QStringLiteral("00:00:00");
    options.aBatches.push_back(batch);
    const QString schedule = home.path(QStringLiteral("schedule.xml"));
    return tUnattendedHome::save(options, schedule) ? schedule : QString();
}

// count result items more (ranking 2, engine 10, keyword "cheap widgets",
// host example.com), the n-th with the URL http://example.com/t<n> and the
// title "T<n> of the added rows".
bool addManyItems(tRkProject &project, int count)
{
    constexpr int kPerStatement = 500;
    for (int first = 0; first < count; first += kPerStatement) {
        QStringList values;
        for (int n = first; n < std::min(count, first + kPerStatement); ++n)
            values << QStringLiteral(
                "(2, 10, 5, 0, %1, %2, %1, 'http://example.com/t%3', 'T%3 of the added rows', "
                "'example.com')")
                          .arg(QString::number(1000 + n), QString::number(1 + n / 10), QString::number(n));
        if (!project.exec(
                QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, "
                               "set_type, item_rank, item_page, item_position, item_url, item_title, "
                               "item_host) VALUES ")
                + values.join(QStringLiteral(", "))))
            return false;
    }
    return true;
}

} // namespace

class tst_AutoReports : public QObject
{
    Q_OBJECT

private slots:
    void saveMailAndFail();
    void textSavesLoadNoFonts();
    void chartOfRepeatedLabels();
    void chartTextStaysText();
    void damagedReportFails();
    void timeLimit();
    void killedRun_data();
    void killedRun();
    void joinedCaseValueOnMariaDb();
    void readFailsAtLaterRow_data();
    void readFailsAtLaterRow();
    void connectionKilledWhileRead_data();
    void connectionKilledWhileRead();
    void columnTypesChecked_data();
    void columnTypesChecked();
    void fullDiskKeepsOldReports_data();
    void fullDiskKeepsOldReports();

private:
    cvSqlClients::ServerDatabases _servers {
        QStringLiteral("cv_autoreports_%1").arg(QCoreApplication::applicationPid())
    };
};

void tst_AutoReports::saveMailAndFail()
{
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/corvelle")), "corvelle must be built");
    const bool mailer = !QStandardPaths::findExecutable(QStringLiteral("sendemail")).isEmpty();
    tUnattendedHome home;
    const QString projectFile = sampleProjectFile(home.path(QStringLiteral("project")));
    QVERIFY(QFile::exists(projectFile));
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    sink.requireLogin("batch", "-batch secret");

    const QString out = home.path(QStringLiteral("out/"));
    QDir().mkpath(out);
    aTask task;
    task._Name = QStringLiteral("1200");
    const QList<QPair<QString, QString>> formats = { { "html", "page" }, { "csv", "table" },
        { "xml", "data" }, { "sql", "dump" }, { "chart", "chart" } };
    for (const auto &[format, name] : formats)
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "action", "save" }, { "format", format },
            { "filename", out + name } }));
    task.aOptions.push_back(report({ { "standard_id", "4" }, { "action", "save" }, { "format", "chart" },
        { "filename", out + "small.png" }, { "chart_width", "320" }, { "chart_height", "200" } }));
    if (mailer)
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "action", "email" }, { "format", "csv" },
            { "from", "batch@corvelle.test" }, { "to", "team@corvelle.test" },
            { "subject", "Ranks of [[project]]" }, { "filename", "ranks" }, { "smtpserver", "127.0.0.1" },
            { "port", QString::number(sink.port()) }, { "username", "batch" },
            { "password", "-batch secret" } }));
    task.aOptions.push_back(
        report({ { "custom_id", "9999" }, { "action", "save" }, { "filename", out + "none" } }));
    QVERIFY(!tSaveOneTaskSchedule(home, task, projectFile).isEmpty());

    const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) });
    // The unknown report makes the run fail, after every other option ran.
    CV_VERIFY_EXIT(result, 1);

    const QStringList lines = tUnattendedHome::logMessages(home.path(QStringLiteral("auto.log")));
    QVERIFY2(lines.contains(QStringLiteral("No standard id supplied or found: group=1, custom_id=9999")),
        qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    QVERIFY(tReadFile(out + "page.html").startsWith("<html>"));
    QVERIFY(tReadFile(out + "table.csv").startsWith("\"Engine\",\"Keyword\""));
    QVERIFY(tReadFile(out + "data.xml").startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    QVERIFY(tReadFile(out + "dump.sql").startsWith("---\n--- Table structure"));
    QCOMPARE(QImage(out + "chart.png").size(), QSize(800, 600));
    QCOMPARE(QImage(out + "small.png").size(), QSize(320, 200));
    QVERIFY(!QFile::exists(out + "none") && !QFile::exists(out + "none.html"));
    // A report run makes the Run Reports window and no other task window.
    QCOMPARE(tUnattendedHome::madeTaskWindows(home.debugLog()), QStringList { "vxTaskRankingReports" });

    if (!mailer)
        QSKIP("the sendemail program is not installed: the mail was not tried");
    const QString sent = lines.filter(QStringLiteral("Email Sent: ")).value(0);
    QVERIFY2(sent.startsWith(
                 QStringLiteral("Email Sent: 'sendemail.exe -f batch@corvelle.test -t team@corvelle.test")),
        qPrintable(lines.join('\n')));
    QVERIFY(sink.waitForMessages(1, 30000));
    const cvTestSmtpSink::Message mail = sink.messages().at(0);
    QCOMPARE(mail.recipients, QList<QByteArray> { "team@corvelle.test" });
    // The login went, its password on the mailer's input (a leading dash is
    // no option there); the running mailer's command line and the logs hold
    // no password.
    QCOMPARE(mail.authPassword, QByteArray("-batch secret"));
    QVERIFY2(mail.clientCommandLine.contains("sendemail"), mail.clientCommandLine.constData());
    QVERIFY2(!mail.clientCommandLine.contains("secret"),
        QByteArray(mail.clientCommandLine).replace('\0', ' ').constData());
    for (const QString &log : { home.path(QStringLiteral("auto.log")), home.debugLog() })
        QVERIFY2(!tReadFile(log).contains("secret"), qPrintable(log));
    QVERIFY(mail.header("Subject").startsWith("Ranks of "));
    const QList<cvTestSmtpSink::Part> parts = mail.parts();
    QCOMPARE(parts.last().parameter("Content-Disposition", "filename"), QByteArray("ranks.csv"));
    QCOMPARE(parts.last().body, tReadFile(out + "table.csv"));
}

// A run that only saves reports as text files (CSV, XML, SQL) reads no font
// configuration and loads no client library of a database server or of
// HTTP: its fontconfig file and the copies of libpq, libmariadb and libcurl
// that the loader would find first stay unopened. It writes what a run that
// also saves a chart writes, and that run still reads the fonts.
void tst_AutoReports::textSavesLoadNoFonts()
{
    tUnattendedHome home;
    const QString projectFile = sampleProjectFile(home.path(QStringLiteral("project")));
    QVERIFY(QFile::exists(projectFile));
    const QString fontConfig = home.path(QStringLiteral("fonts.conf"));
    QVERIFY(tWriteFile(fontConfig,
        "<?xml version=\"1.0\"?>\n<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
        "</fontconfig>\n"));
    home.environment().insert(QStringLiteral("FONTCONFIG_FILE"), fontConfig);
    const QString libraries = home.path(QStringLiteral("lib/"));
    QVERIFY(QDir().mkpath(libraries));
    QStringList copies;
    for (const char *soname : { "libpq.so.5", "libmariadb.so.3", "libcurl.so.4" }) {
        const QString found = libraryPath(soname);
        QVERIFY2(!found.isEmpty(), soname);
        copies << libraries + QLatin1String(soname);
        QVERIFY(QFile::copy(found, copies.last()));
    }
    home.environment().insert(QStringLiteral("LD_LIBRARY_PATH"), libraries);
    std::vector<std::unique_ptr<cvOpenWatch>> libraryWatches;
    for (const QString &copy : std::as_const(copies)) {
        libraryWatches.push_back(std::make_unique<cvOpenWatch>(copy));
        QVERIFY(libraryWatches.back()->isValid());
    }

    const QString out = home.path(QStringLiteral("out/"));
    QDir().mkpath(out);
    const auto runSaving = [&](const QStringList &formats, const QString &folder) {
        aTask task;
        task._Name = QStringLiteral("1200");
        for (const QString &format : formats)
            task.aOptions.push_back(report({ { "standard_id", "1" }, { "action", "save" }, { "format", format },
                { "filename", out + folder + QLatin1Char('/') + format } }));
        QDir().mkpath(out + folder);
        if (tSaveOneTaskSchedule(home, task, projectFile).isEmpty())
            return cvRunResult();
        return home.run({ "-auto", home.path(QStringLiteral("schedule.xml")) });
    };

    const cvOpenWatch fontWatch(fontConfig);
    QVERIFY(fontWatch.isValid());
    CV_VERIFY_EXIT(runSaving({ "csv", "xml", "sql" }, QStringLiteral("text")), 0);
    QVERIFY2(!fontWatch.opened(), "a run that saves only text files read the font configuration");
    for (size_t i = 0; i < libraryWatches.size(); ++i)
        QVERIFY2(!libraryWatches[i]->opened(), qPrintable(copies.at(int(i)) + QStringLiteral(" was loaded")));

    CV_VERIFY_EXIT(runSaving({ "csv", "chart" }, QStringLiteral("chart")), 0);
    QVERIFY2(fontWatch.opened(), "a run that saves a chart did not read the font configuration");
    QCOMPARE(QImage(out + "chart/chart.png").size(), QSize(800, 600));
    const QByteArray table = tReadFile(out + "text/csv.csv");
    QVERIFY(table.startsWith("\"Engine\",\"Keyword\""));
    QCOMPARE(table, tReadFile(out + "chart/csv.csv"));
    QVERIFY(tReadFile(out + "text/xml.xml").startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    QVERIFY(tReadFile(out + "text/sql.sql").startsWith("---\n--- Table structure"));
}

// The chart has an X position per row of the report, but rows with the same
// engine name in a row share one: the positions past the labels all get an
// empty label, each a category of its own, and the run ends with the
// picture saved.
void tst_AutoReports::chartOfRepeatedLabels()
{
    tUnattendedHome home;
    const QString projectFile = sampleProjectFile(home.path(QStringLiteral("project")));
    QVERIFY(QFile::exists(projectFile));
    QVERIFY(placeReport(home, chartCopy()));
    const QString out = home.path(QStringLiteral("positions.png"));
    QVERIFY(scheduleChart(home, projectFile, out));

    // A run that never ends fails here; the work takes a few seconds.
    const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    CV_VERIFY_EXIT(result, 0);
    const QStringList lines = tUnattendedHome::logMessages(home.path(QStringLiteral("auto.log")));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    QCOMPARE(QImage(out).size(), QSize(800, 600));
}

// The engines' names (the X labels) and a column's name (a series in the
// legend) name a picture and a FIFO: the saved chart opens neither (the
// FIFO would hold the run for good).
void tst_AutoReports::chartTextStaysText()
{
    tUnattendedHome home;
    const QString projectFile = sampleProjectFile(home.path(QStringLiteral("project")));
    QVERIFY(QFile::exists(projectFile));
    const QString picture = home.path(QStringLiteral("picture.png"));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    const QString fifo = home.path(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString pictureImg = QStringLiteral("<img src=\"%1\">").arg(picture);
    const QString fifoImg = QStringLiteral("<img src=\"%1\">").arg(fifo);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        db.setDatabaseName(projectFile);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(QStringLiteral("UPDATE se SET name = ? || name")));
        query.addBindValue(fifoImg + pictureImg);
        QVERIFY(query.exec());
        QVERIFY(query.numRowsAffected() > 0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    crCustomReport document = chartCopy();
    document.crPositionSummary.crColumns.at(2)._Name = pictureImg + fifoImg + QStringLiteral(" Rank");
    QVERIFY(placeReport(home, document));
    const QString out = home.path(QStringLiteral("hostile.png"));
    QVERIFY(scheduleChart(home, projectFile, out));

    const cvOpenWatch watch(picture);
    QVERIFY(watch.isValid());
    const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    CV_VERIFY_EXIT(result, 0);
    QVERIFY2(!watch.opened(), "the chart opened a picture its texts name");
    QCOMPARE(QImage(out).size(), QSize(800, 600));
}

// A custom report whose stored definition does not read is no report: saved
// as text (printed as it is read) or as a page, the run fails saying why and
// the file there before stays as it was. A sound custom report beside it, a
// copy of its stock report, runs as that report does.
void tst_AutoReports::damagedReportFails()
{
    tUnattendedHome home;
    const QString projectFile = sampleProjectFile(home.path(QStringLiteral("project")));
    QVERIFY(QFile::exists(projectFile));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damaged"));
        db.setDatabaseName(projectFile);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral(
                     "INSERT INTO rk_custom_reports (custom_report_id, standard_report_id, name, display_order, "
                     "rs, rf, rc) VALUES (77, 1, 'Broken', 0, 'no settings <at all', '', '')")),
            qPrintable(query.lastError().text()));
        std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO rk_custom_reports (custom_report_id, "
                                             "standard_report_id, name, display_order, rs, rf, rc) "
                                             "VALUES (78, 1, 'Sound', 1, ?, ?, ?)")));
        query.addBindValue(stock->reportSettingsXml());
        query.addBindValue(stock->reportFiltersXml());
        query.addBindValue(stock->reportColumnsXml());
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
    const QString out = home.path(QStringLiteral("out/"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(tWriteFile(out + "table.csv", "kept"));
    aTask task;
    task._Name = QStringLiteral("1200");
    for (const auto &[custom, name] : { std::pair { "0", "stock" }, std::pair { "78", "sound" } })
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", custom },
            { "action", "save" }, { "format", "csv" }, { "filename", out + name } }));
    for (const auto &[format, name] : { std::pair { "csv", "table" }, std::pair { "html", "page" } })
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", "77" }, { "action", "save" },
            { "format", format }, { "filename", out + name } }));
    QVERIFY(!tSaveOneTaskSchedule(home, task, projectFile).isEmpty());

    const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    CV_VERIFY_EXIT(result, 1);
    const QStringList lines = tUnattendedHome::logMessages(home.path(QStringLiteral("auto.log")));
    QCOMPARE(lines.filter(QStringLiteral("Report failed: group_id=1, standard_id=1, custom_id=77: The custom "
                                         "report could not be read: "))
                 .size(),
        2);
    QCOMPARE(tReadFile(out + "table.csv"), QByteArray("kept"));
    QVERIFY(!QFile::exists(out + "page.html"));
    QVERIFY(tReadFile(out + "stock.csv").contains("example shop"));
    QCOMPARE(tReadFile(out + "sound.csv"), tReadFile(out + "stock.csv"));
}

// A report whose statement never ends is stopped at its time limit (the
// setting 0 clamped to its least, one second): the run fails with a line
// saying why, saves nothing, and ends.
void tst_AutoReports::timeLimit()
{
    tUnattendedHome home;
    home.setSetting("reports/timeLimit", 0);
    const QString projectFile = sampleProjectFile(home.path(QStringLiteral("project")));
    QVERIFY(QFile::exists(projectFile));
    {
        // Every read of result_items now first counts to 10^12.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("endless"));
        db.setDatabaseName(projectFile);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("ALTER TABLE result_items RENAME TO result_items_stored")));
        QVERIFY(query.exec(QStringLiteral(
            "CREATE VIEW result_items AS SELECT * FROM result_items_stored WHERE (WITH RECURSIVE c(n) AS "
            "(SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000000000000) SELECT MAX(n) FROM c) > 0")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("endless"));

    const QString out = home.path(QStringLiteral("change"));
    aTask task;
    task._Name = QStringLiteral("1200");
    task.aOptions.push_back(
        report({ { "standard_id", "12" }, { "action", "save" }, { "format", "csv" }, { "filename", out } }));
    const QString schedule = tSaveOneTaskSchedule(home, task, projectFile);
    QVERIFY(!schedule.isEmpty());

    const cvRunResult result
        = home.run({ "-auto", schedule }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 90000);
    CV_VERIFY_EXIT(result, 1);
    const QStringList lines = tUnattendedHome::logMessages(home.path(QStringLiteral("auto.log")));
    QVERIFY2(lines.contains(
                 QStringLiteral("Report failed: group_id=1, standard_id=12, custom_id=0: The report did "
                                "not end within its time limit of 1 seconds and was stopped.")),
        qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    QVERIFY(!QFile::exists(out + ".csv"));
}

// A report whose statement would run for ten minutes (every read of
// result_items first sleeps; the cross-tab's INSERT ... SELECT into its work
// table reads it), in a program killed while that statement runs: the server
// ends the statement within the run's time limit (PostgreSQL sooner: it looks
// for the client), and a second program then reports on the project at once.
// MariaDB through the real corvelle -auto; the auto mode opens no PostgreSQL
// project, so there cvreportrun runs the same batch report in its own process.
void tst_AutoReports::killedRun_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("mariadb") << QStringLiteral("mariadb");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

void tst_AutoReports::killedRun()
{
    QFETCH(QString, backend);
    const bool postgres = backend == QLatin1String("postgresql");
    constexpr int kLimitSeconds = 20;
    tUnattendedHome home;
    home.setSetting("reports/timeLimit", kLimitSeconds);
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("project"))));
    tSampleProject sample;
    if (!sample.open(backend, home.path(QStringLiteral("project")))) {
        if (!sample.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(sample.skipReason()));
        QFAIL(qPrintable(sample.error() + sample.skipReason()));
    }
    tRkProject &project = sample.project();
    const vxProject server = currentProject;

    const QString out = home.path(QStringLiteral("out/change"));
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("out"))));
    QString schedule;
    if (!postgres) {
        aTask task;
        task._Name = QStringLiteral("1200");
        task.aOptions.push_back(report(
            { { "standard_id", "12" }, { "action", "save" }, { "format", "csv" }, { "filename", out } }));
        aModule module;
        module._Name = QStringLiteral("1000");
        module.aTasks.push_back(task);
        aBatch batch;
        batch._DatabaseDriver = server.driver();
        batch._DatabaseName = server.database();
        batch._UserName = server.user();
        batch._Password = server.password();
        batch._HostName = server.host();
        batch._HostPort = server.port();
        batch.aModules.push_back(module);
        aAutoOptions options;
        options._LogFile = home.path(QStringLiteral("auto.log"));
        options.aBatches._StartTime = QStringLiteral("00:00:00");
        options.aBatches.push_back(batch);
        schedule = home.path(QStringLiteral("schedule.xml"));
        QVERIFY(tUnattendedHome::save(options, schedule));
    }
    const auto start = [&](QProcess &program) {
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("CV_REPORTRUN_PASSWORD"), server.password());
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path(QString()));
        if (postgres)
            program.start(QStringLiteral(CV_REPORTRUN_PATH),
                { server.driver(), server.database(), server.user(), server.host(), server.port(),
                    home.path(QStringLiteral("out/auto.log")) });
        else
            program.start(
                QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), { QStringLiteral("-auto"), schedule });
        return program.waitForStarted(30000);
    };

    QVERIFY(project.exec(postgres ? QStringLiteral("ALTER TABLE result_items RENAME TO result_items_stored")
                                  : QStringLiteral("RENAME TABLE result_items TO result_items_stored")));
    QVERIFY(project.exec(postgres
            ? QStringLiteral("CREATE VIEW result_items AS SELECT * FROM result_items_stored "
                             "WHERE (SELECT COUNT(*) FROM pg_sleep(600)) > 0")
            : QStringLiteral("CREATE VIEW result_items AS SELECT * FROM result_items_stored "
                             "WHERE (SELECT SLEEP(600)) = 0")));
    const QString sleeping = postgres
        ? QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                         "AND wait_event = 'PgSleep'")
        : QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                         "AND STATE = 'User sleep'");
    // Any statement on the project but the test's own.
    const QString running = postgres
        ? QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                         "AND pid <> pg_backend_pid() AND state <> 'idle'")
        : QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                         "AND ID <> CONNECTION_ID() AND COMMAND <> 'Sleep'");
    // Should the test fail, what the killed program left must not hold up
    // dropping the project.
    struct Sweeper
    {
        bool postgres;
        ~Sweeper()
        {
            QSqlQuery query(QSqlDatabase::database(QStringLiteral("project"), false));
            if (postgres) {
                query.exec(QStringLiteral(
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                    "datname = current_database() AND pid <> pg_backend_pid() AND state <> 'idle'"));
                return;
            }
            QStringList ids;
            if (query.exec(
                    QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                   "AND ID <> CONNECTION_ID() AND COMMAND <> 'Sleep'")))
                while (query.next())
                    ids << query.value(0).toString();
            for (const QString &id : std::as_const(ids))
                query.exec(QStringLiteral("KILL ") + id);
        }
    } sweeper { postgres };
    {
        QProcess program;
        QVERIFY(start(program));
        QDeadlineTimer started(120000);
        while (count(sleeping) <= 0 && program.state() == QProcess::Running && !started.hasExpired())
            QTest::qWait(50);
        QVERIFY2(count(sleeping) > 0, qPrintable(QString::fromUtf8(program.readAllStandardError())));
        program.kill();
        QVERIFY(program.waitForFinished(30000));
    }
    QElapsedTimer sinceKill;
    sinceKill.start();
    const QDeadlineTimer ended((kLimitSeconds + 10) * 1000);
    while (count(running) != 0 && !ended.hasExpired())
        QTest::qWait(100);
    QVERIFY2(count(running) == 0,
        qPrintable(QStringLiteral("a statement of the killed program still runs after %1 ms")
                       .arg(sinceKill.elapsed())));
    qInfo("the server ended the killed program's statement after %lld ms", sinceKill.elapsed());

    QVERIFY2(project.exec(QStringLiteral("DROP VIEW result_items")), qPrintable(project.error()));
    QVERIFY(project.exec(postgres ? QStringLiteral("ALTER TABLE result_items_stored RENAME TO result_items")
                                  : QStringLiteral("RENAME TABLE result_items_stored TO result_items")));
    QProcess second;
    QVERIFY(start(second));
    QVERIFY2(second.waitForFinished(120000), "the second program did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, qPrintable(QString::fromUtf8(second.readAllStandardError())));
    QVERIFY(tReadFile(out + ".csv").startsWith("\"Keyword\""));
}

// A custom report whose keyword column shows "'kw ' || keyword", saved as
// CSV by the real corvelle -auto from a MariaDB project: every keyword row
// shows the joined text, as on the other back-ends (MariaDB reads "||" as
// OR, which showed 0).
void tst_AutoReports::joinedCaseValueOnMariaDb()
{
    tUnattendedHome home;
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("project"))));
    tSampleProject sample;
    if (!sample.open(QStringLiteral("mariadb"), home.path(QStringLiteral("project")))) {
        if (!sample.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(sample.skipReason()));
        QFAIL(qPrintable(sample.error() + sample.skipReason()));
    }
    const vxProject server = currentProject;
    std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
    crPositionSummary rc;
    QVERIFY(rc.fromString(stock->reportColumnsXml()));
    int joined = 0;
    for (crColumn &column : rc.crColumns) {
        if (column.crField._Name == QLatin1String("keyword")) {
            column.crCaseFunction._ElseValue = QStringLiteral("'kw ' || keyword");
            ++joined;
        }
    }
    QVERIFY(joined > 0);
    QVERIFY2(sample.project().exec(
                 QStringLiteral("INSERT INTO rk_custom_reports (custom_report_id, standard_report_id, name, "
                                "display_order, rs, rf, rc) VALUES (78, 1, 'Joined', 0, ?, ?, ?)"),
                 { stock->reportSettingsXml(), stock->reportFiltersXml(), rc.toString() }),
        qPrintable(sample.project().error()));

    const QString out = home.path(QStringLiteral("out/joined"));
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("out"))));
    aTask task;
    task._Name = QStringLiteral("1200");
    task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", "78" }, { "action", "save" },
        { "format", "csv" }, { "filename", out } }));
    aModule module;
    module._Name = QStringLiteral("1000");
    module.aTasks.push_back(task);
    aBatch batch;
    batch._DatabaseDriver = server.driver();
    batch._DatabaseName = server.database();
    batch._UserName = server.user();
    batch._Password = server.password();
    batch._HostName = server.host();
    batch._HostPort = server.port();
    batch.aModules.push_back(module);
    aAutoOptions options;
    options._LogFile = home.path(QStringLiteral("auto.log"));
    options.aBatches._StartTime = QStringLiteral("00:00:00");
    options.aBatches.push_back(batch);
    const QString schedule = home.path(QStringLiteral("schedule.xml"));
    QVERIFY(tUnattendedHome::save(options, schedule));

    const cvRunResult result
        = home.run({ "-auto", schedule }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
    CV_VERIFY_EXIT(result, 0);
    const QByteArray table = tReadFile(out + ".csv");
    for (const QString &keyword : tSampleProject::keywords())
        QVERIFY2(table.contains("\"kw " + keyword.toUtf8() + "\""), table.constData());
}

void tst_AutoReports::readFailsAtLaterRow_data()
{
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "mariadb", "postgresql" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// A custom report read row by row (keyword, engine and rank, unsorted) whose
// read ends in an error at the 30th of 45 added rows: on PostgreSQL and
// MariaDB a rank the server cannot compute, on SQLite a damaged page of the
// project file. The batch report fails with the database's message in the
// log, the program ends with a failure, and the CSV there before stays as it
// was. MariaDB and SQLite through the real corvelle -auto; the auto mode
// opens no PostgreSQL project, so there cvreportrun runs the same batch
// report in its own process.
void tst_AutoReports::readFailsAtLaterRow()
{
    QFETCH(QString, backend);
    const bool sqlite = backend == QLatin1String("sqlite");
    const bool postgres = backend == QLatin1String("postgresql");
    tUnattendedHome home;
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("project"))));
    tRkProject project;
    if (!project.open(backend, home.path(QStringLiteral("project")))) {
        if (!project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(project.skipReason()));
        QFAIL(qPrintable(project.error() + project.skipReason()));
    }
    QVERIFY2(tFillReportProject(project), qPrintable(project.error()));
    // On SQLite each added row nearly fills a page of its own.
    QVERIFY2(tAddLaterItems(project, sqlite ? QStringLiteral(" padding").repeated(300) : QString()),
        qPrintable(project.error()));
    std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
    crPositionSummary columns;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tEngine());
    columns.crColumns.push_back(tRank());
    QVERIFY2(project.exec(QStringLiteral("INSERT INTO rk_custom_reports (custom_report_id, standard_report_id, "
                                         "name, display_order, rs, rf, rc) VALUES (78, 1, 'Row by row', 0, ?, ?, ?)"),
                 { stock->reportSettingsXml(), stock->reportFiltersXml(), columns.toString() }),
        qPrintable(project.error()));
    const vxProject server = currentProject;
    QString message = tFailingRankAt(backend, 130).message;
    if (!sqlite) {
        QVERIFY2(tItemsThroughView(project, tFailingRankAt(backend, 130).expression), qPrintable(project.error()));
    } else {
        QVERIFY(project.exec(QStringLiteral("VACUUM")));
        project.close();
        // The page that holds rank 130 gets a page type that is none.
        QFile file(server.database());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        const int pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
        const qsizetype at = bytes.indexOf("P130 padding");
        QVERIFY(pageSize >= 512 && at > 0 && bytes.indexOf("P130 padding", at + 1) < 0);
        const qint64 page = at / pageSize;
        QVERIFY2(page > 1 && quint8(bytes.at(page * pageSize)) == 0x0d, "rank 130 is not on a table leaf page");
        QVERIFY(file.seek(page * pageSize) && file.write("\x01", 1) == 1);
        file.close();
        message = QStringLiteral("malformed");
    }

    const QString out = home.path(QStringLiteral("out/"));
    QVERIFY(QDir().mkpath(out));
    const QString kept = out + (postgres ? QStringLiteral("change.csv") : QStringLiteral("rows.csv"));
    QVERIFY(tWriteFile(kept, "kept"));
    if (postgres) {
        QProcess program;
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("CV_REPORTRUN_PASSWORD"), server.password());
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path(QString()));
        program.start(QStringLiteral(CV_REPORTRUN_PATH),
            { server.driver(), server.database(), server.user(), server.host(), server.port(),
                out + QStringLiteral("auto.log"), QStringLiteral("78"), QStringLiteral("1") });
        QVERIFY(program.waitForStarted(30000));
        QVERIFY2(program.waitForFinished(120000), "cvreportrun did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), int(vxReportManager::BatchRunFailed));
    } else {
        aTask task;
        task._Name = QStringLiteral("1200");
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", "78" }, { "action", "save" },
            { "format", "csv" }, { "filename", out + QStringLiteral("rows") } }));
        aModule module;
        module._Name = QStringLiteral("1000");
        module.aTasks.push_back(task);
        aBatch batch;
        if (sqlite) {
            batch._ProjectName = server.database();
        } else {
            batch._DatabaseDriver = server.driver();
            batch._DatabaseName = server.database();
            batch._UserName = server.user();
            batch._Password = server.password();
            batch._HostName = server.host();
            batch._HostPort = server.port();
        }
        batch.aModules.push_back(module);
        aAutoOptions options;
        options._LogFile = out + QStringLiteral("auto.log");
        options.aBatches._StartTime = QStringLiteral("00:00:00");
        options.aBatches.push_back(batch);
        const QString schedule = home.path(QStringLiteral("schedule.xml"));
        QVERIFY(tUnattendedHome::save(options, schedule));
        const cvRunResult result
            = home.run({ "-auto", schedule }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
        CV_VERIFY_EXIT(result, 1);
    }
    const QStringList lines = tUnattendedHome::logMessages(out + QStringLiteral("auto.log"));
    const QStringList failed
        = lines.filter(QStringLiteral("Report failed: group_id=1, standard_id=1, custom_id=78: "));
    QVERIFY2(failed.size() == 1 && failed.first().contains(message, Qt::CaseInsensitive),
        qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(tReadFile(kept), QByteArray("kept"));
}

void tst_AutoReports::connectionKilledWhileRead_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("mariadb") << QStringLiteral("mariadb");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// The batch report's connection ended by the server while the report reads
// its statement: on PostgreSQL, which sends the rows as they are read, once
// the server waits for the report to take more of 200,000 rows
// (pg_terminate_backend); on MariaDB, which hands its rows over whole, while
// it makes them (a sleep at the 30th of the added rows, KILL). The report
// fails with the server's message in the log, the program ends with a
// failure and the CSV there before stays as it was.
void tst_AutoReports::connectionKilledWhileRead()
{
    QFETCH(QString, backend);
    const bool postgres = backend == QLatin1String("postgresql");
    tUnattendedHome home;
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("project"))));
    tRkProject project;
    if (!project.open(backend, home.path(QStringLiteral("project")))) {
        if (!project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(project.skipReason()));
        QFAIL(qPrintable(project.error() + project.skipReason()));
    }
    QVERIFY2(tFillReportProject(project), qPrintable(project.error()));
    std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
    crPositionSummary columns;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tEngine());
    columns.crColumns.push_back(tRank());
    if (postgres) {
        columns.crColumns.push_back(
            tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_t")));
        QVERIFY2(project.exec(QStringLiteral(
                     "INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, set_type, item_rank, "
                     "item_page, item_position, item_url, item_title, item_host) SELECT 2, 10, 3, 0, g, 1, g, "
                     "'http://example.com/p' || g, 'P' || g || repeat(' padding', 60), 'example.com' "
                     "FROM generate_series(1000, 200999) g")),
            qPrintable(project.error()));
    } else {
        QVERIFY(tAddLaterItems(project));
        QVERIFY2(tItemsThroughView(project, QStringLiteral("IF(item_rank = 130, item_rank + SLEEP(60), item_rank)")),
            qPrintable(project.error()));
    }
    QVERIFY2(project.exec(QStringLiteral("INSERT INTO rk_custom_reports (custom_report_id, standard_report_id, "
                                         "name, display_order, rs, rf, rc) VALUES (78, 1, 'Row by row', 0, ?, ?, ?)"),
                 { stock->reportSettingsXml(), stock->reportFiltersXml(), columns.toString() }),
        qPrintable(project.error()));
    const vxProject server = currentProject;
    const QString out = home.path(QStringLiteral("out/"));
    QVERIFY(QDir().mkpath(out));
    const QString kept = out + (postgres ? QStringLiteral("change.csv") : QStringLiteral("rows.csv"));
    QVERIFY(tWriteFile(kept, "kept"));

    QProcess program;
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("CV_REPORTRUN_PASSWORD"), server.password());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path(QString()));
    if (postgres) {
        program.start(QStringLiteral(CV_REPORTRUN_PATH),
            { server.driver(), server.database(), server.user(), server.host(), server.port(),
                out + QStringLiteral("auto.log"), QStringLiteral("78"), QStringLiteral("1") });
    } else {
        aTask task;
        task._Name = QStringLiteral("1200");
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", "78" }, { "action", "save" },
            { "format", "csv" }, { "filename", out + QStringLiteral("rows") } }));
        aModule module;
        module._Name = QStringLiteral("1000");
        module.aTasks.push_back(task);
        aBatch batch;
        batch._DatabaseDriver = server.driver();
        batch._DatabaseName = server.database();
        batch._UserName = server.user();
        batch._Password = server.password();
        batch._HostName = server.host();
        batch._HostPort = server.port();
        batch.aModules.push_back(module);
        aAutoOptions options;
        options._LogFile = out + QStringLiteral("auto.log");
        options.aBatches._StartTime = QStringLiteral("00:00:00");
        options.aBatches.push_back(batch);
        const QString schedule = home.path(QStringLiteral("schedule.xml"));
        QVERIFY(tUnattendedHome::save(options, schedule));
        program.start(QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), { QStringLiteral("-auto"), schedule });
    }
    QVERIFY(program.waitForStarted(30000));
    // The report's connection, while the server waits on it.
    const QString waiting = postgres
        ? QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                         "AND pid <> pg_backend_pid() AND wait_event = 'ClientWrite'")
        : QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                         "AND STATE = 'User sleep'");
    bool killed = false;
    const QDeadlineTimer limit(120000);
    while (!killed && program.state() == QProcess::Running && !limit.hasExpired()) {
        const QVariant id = project.scalar(waiting);
        if (id.isValid())
            killed = project.exec(postgres ? QStringLiteral("SELECT pg_terminate_backend(") + id.toString()
                        + QLatin1Char(')')
                                           : QStringLiteral("KILL ") + id.toString());
        else
            program.waitForFinished(10);
    }
    QVERIFY2(program.waitForFinished(120000), "the report run did not end");
    QVERIFY2(killed, "the report ended before its connection was ended");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), postgres ? int(vxReportManager::BatchRunFailed) : 1);
    const QStringList lines = tUnattendedHome::logMessages(out + QStringLiteral("auto.log"));
    const QStringList failed
        = lines.filter(QStringLiteral("Report failed: group_id=1, standard_id=1, custom_id=78: "));
    // The server's word on the ended connection, as the client library
    // gives it.
    QVERIFY2(failed.size() == 1
            && (!postgres || failed.first().contains(QStringLiteral("connection"), Qt::CaseInsensitive)),
        qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(tReadFile(kept), QByteArray("kept"));
}

void tst_AutoReports::columnTypesChecked_data()
{
    QTest::addColumn<QString>("type");
    for (const auto &[name, type] : cvSqlClients::hostileColumnTypes(typesFolder() + QStringLiteral("/file")))
        QTest::newRow(qPrintable(name)) << type;
}

// Custom reports whose last column has a type that is not a column type, a
// columnar one and a chart, saved as SQL: the run refuses each before it
// runs, saying why, writes no file for either and fails. A copy of them
// with the column's own type beside them is saved, and its export loads in
// sqlite3 and MariaDB (the clients as a user runs them on a file) with the
// same rows; psql, which does not read the export (its names are in
// backticks), is run on it too. Whatever the run writes, the file the types
// name and a database beside the loaded ones stay as they were.
void tst_AutoReports::columnTypesChecked()
{
    QFETCH(QString, type);
    if (!_servers.make()) {
        if (tRkProject::serversRequired())
            QFAIL("the MariaDB and PostgreSQL test servers are not there or refused the test's databases");
        QSKIP("no MariaDB or PostgreSQL test server (scripts/test-servers.sh)");
    }
    const QStringList mariadb = cvSqlClients::mariadbStockArguments();
    const QString folder = typesFolder();
    QVERIFY(QDir().mkpath(folder));
    const auto removeFolder = qScopeGuard([&folder] { QDir(folder).removeRecursively(); });
    const QString file = folder + QStringLiteral("/file");
    QVERIFY(tWriteFile(file, "the file's text"));

    tUnattendedHome home;
    const QString projectFile = home.path(QStringLiteral("sample.cvl"));
    QVERIFY(QFile::copy(sharedSampleProject(), projectFile));
    {
        std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("types"));
        db.setDatabaseName(projectFile);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO rk_custom_reports (custom_report_id, "
                                             "standard_report_id, name, display_order, rs, rf, rc) "
                                             "VALUES (?, 1, ?, ?, ?, ?, ?)")));
        const struct
        {
            int id;
            int kind;
            QString type;
        } reports[] = { { 101, crPositionSummary::Columnar, type }, { 102, crPositionSummary::Chart, type },
            { 103, crPositionSummary::Columnar, QStringLiteral("SMALLINT") } };
        for (const auto &report : reports) {
            crPositionSummary columns;
            columns._Type = report.kind;
            columns.crColumns.push_back(tKeyword());
            columns.crColumns.push_back(tEngine());
            columns.crColumns.push_back(tRank());
            columns.crColumns.back().crField._Type = report.type;
            query.addBindValue(report.id);
            query.addBindValue(QStringLiteral("Typed %1").arg(report.id));
            query.addBindValue(report.id);
            query.addBindValue(stock->reportSettingsXml());
            query.addBindValue(stock->reportFiltersXml());
            query.addBindValue(columns.toString());
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("types"));
    const QString out = home.path(QStringLiteral("out/"));
    QVERIFY(QDir().mkpath(out));
    aTask task;
    task._Name = QStringLiteral("1200");
    for (const auto &[custom, name] :
        { std::pair { "101", "columnar" }, std::pair { "102", "chart" }, std::pair { "103", "sound" } })
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", custom },
            { "action", "save" }, { "format", "sql" }, { "filename", out + name } }));
    QVERIFY(!tSaveOneTaskSchedule(home, task, projectFile).isEmpty());
    const cvRunResult result = home.run({ "-auto", home.path(QStringLiteral("schedule.xml")) },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);

    // Every export the run wrote, loaded in each client as a user loads a
    // file, beside a database that must stay as it is.
    // Every column of every row.
    const QString select = QStringLiteral("SELECT * FROM Position_Summary");
    // A client's rows, sorted here: the clients sort text each their own way.
    const auto sorted = [](QByteArray rows) {
        QList<QByteArray> lines = rows.replace('\t', '|').split('\n');
        lines.removeAll(QByteArray());
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    for (const char *name : { "columnar", "chart", "sound" }) {
        const QString written = out + QLatin1String(name) + QStringLiteral(".sql");
        if (!QFile::exists(written))
            continue;
        const QByteArray dump = tReadFile(written);
        const QString db = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".sqlite");
        bool sqliteLoaded = false;
        cvSqlClients::loadInSqlite(db, dump, &sqliteLoaded);
        QVERIFY2(QFileInfo(db).size() < 64 * 1024 * 1024, name);
        const QByteArray rows = cvSqlClients::run(QStringLiteral("sqlite3"), { db, select });
        bool mariadbLoaded = false;
        cvSqlClients::run(
            QStringLiteral("mariadb"), mariadb + QStringList { _servers.name() }, dump, &mariadbLoaded);
        const QByteArray mariadbRows = cvSqlClients::run(QStringLiteral("mariadb"),
            mariadb + QStringList { _servers.name(), QStringLiteral("-e"), select });
        cvSqlClients::run(QStringLiteral("psql"),
            cvSqlClients::psqlArguments(_servers.name())
                + QStringList { QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1") },
            dump);
        const QByteArray psqlRows = cvSqlClients::run(QStringLiteral("psql"),
            cvSqlClients::psqlArguments(_servers.name()) + QStringList { QStringLiteral("-c"), select });

        QCOMPARE(tReadFile(file), QByteArray("the file's text"));
        QVERIFY(_servers.keptIntact());
        QVERIFY2(!rows.contains("the file's text") && !mariadbRows.contains("the file's text")
                && !psqlRows.contains("the file's text"),
            name);
        if (qstrcmp(name, "sound") == 0) {
            QVERIFY(sqliteLoaded && mariadbLoaded);
            QVERIFY(rows.contains("|Corvelle demo search|"));
            QCOMPARE(sorted(mariadbRows), sorted(rows));
        }
    }

    CV_VERIFY_EXIT(result, 1);
    const QStringList lines = tUnattendedHome::logMessages(home.path(QStringLiteral("auto.log")));
    for (const char *custom : { "101", "102" })
        QVERIFY2(lines.contains(
                     QStringLiteral("Report failed: group_id=1, standard_id=1, custom_id=%1: The column "
                                    "\"Rank\" has the type \"%2\", which is not a column type a report "
                                    "may use.")
                         .arg(QLatin1String(custom), type)),
            qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(!QFile::exists(out + "columnar.sql"));
    QVERIFY(!QFile::exists(out + "chart.sql"));
    QVERIFY(QFile::exists(out + "sound.sql"));
}

void tst_AutoReports::fullDiskKeepsOldReports_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("mariadb") << QStringLiteral("mariadb");
}

// Reports saved by the real corvelle -auto, first whole, then onto a disk
// that fills up: the child gets a file size limit of 256 KiB (SIGXFSZ
// ignored), past which a write fails as on a full disk. A stock report
// (Position Summary) and a custom one (keyword, engine, rank, title) of
// 12,000 result items, each as HTML, CSV, XML and SQL, each well over the
// limit, and the custom one mailed as CSV. The first run saves them whole,
// each file read to its end, and mails the CSV. In the second every save
// fails with its reason in the log, each file stays as the first run left
// it, byte for byte, no new file is left beside them, the mail goes without
// its attachment with the log line that says so, and the run ends with 1.
void tst_AutoReports::fullDiskKeepsOldReports()
{
    QFETCH(QString, backend);
    constexpr int kItems = 12000;
    constexpr rlim_t kLimit = 256 * 1024;
    tUnattendedHome home;
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("project"))));
    tRkProject project;
    if (!project.open(backend, home.path(QStringLiteral("project")))) {
        if (!project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(project.skipReason()));
        QFAIL(qPrintable(project.error() + project.skipReason()));
    }
    QVERIFY2(tFillReportProject(project), qPrintable(project.error()));
    QVERIFY2(addManyItems(project, kItems), qPrintable(project.error()));
    std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
    crPositionSummary columns;
    columns.crColumns.push_back(tKeyword());
    columns.crColumns.push_back(tEngine());
    columns.crColumns.push_back(tRank());
    columns.crColumns.push_back(
        tResultField(QStringLiteral("Title"), QStringLiteral("item_title"), QStringLiteral("ri_t")));
    QVERIFY2(
        project.exec(QStringLiteral("INSERT INTO rk_custom_reports (custom_report_id, standard_report_id, "
                                    "name, display_order, rs, rf, rc) VALUES (78, 1, 'Titles', 0, ?, ?, ?)"),
            { stock->reportSettingsXml(), stock->reportFiltersXml(), columns.toString() }),
        qPrintable(project.error()));

    const QString out = home.path(QStringLiteral("out/"));
    QVERIFY(QDir().mkpath(out));
    QStringList names;
    aTask task;
    task._Name = QStringLiteral("1200");
    // In the order of their names.
    for (const auto &[custom, kind] : { std::pair { "78", "custom" }, std::pair { "0", "stock" } }) {
        for (const char *format : { "csv", "html", "sql", "xml" }) {
            names << QStringLiteral("%1.%2").arg(QLatin1String(kind), QLatin1String(format));
            task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", custom },
                { "action", "save" }, { "format", format }, { "filename", out + names.last() } }));
        }
    }
    const bool mailer = !QStandardPaths::findExecutable(QStringLiteral("sendemail")).isEmpty();
    cvTestSmtpSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    if (mailer)
        task.aOptions.push_back(report({ { "standard_id", "1" }, { "custom_id", "78" }, { "action", "email" },
            { "format", "csv" }, { "from", "batch@corvelle.test" }, { "to", "team@corvelle.test" },
            { "subject", "Titles" }, { "filename", "titles" }, { "smtpserver", "127.0.0.1" },
            { "port", QString::number(sink.port()) } }));
    const QString log = home.path(QStringLiteral("auto.log"));
    const QString schedule = scheduleOn(home, currentProject, task, log);
    QVERIFY(!schedule.isEmpty());
    // The attachment of the one mail that came; empty when it came without.
    const auto mailedAttachment = [&sink]() -> QByteArray {
        if (!sink.waitForMessages(1, 30000) || sink.messages().size() != 1)
            return "no mail or more than one";
        const cvTestSmtpSink::Part last = sink.messages().at(0).parts().last();
        const QByteArray name = last.parameter("Content-Disposition", "filename");
        return name.isEmpty() ? QByteArray() : name + ": " + last.body;
    };

    const cvRunResult whole
        = home.run({ "-auto", schedule }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 300000);
    CV_VERIFY_EXIT(whole, 0);
    QMap<QString, QByteArray> saved;
    for (const QString &name : std::as_const(names)) {
        const QByteArray text = tReadFile(out + name);
        saved.insert(name, text);
        QVERIFY2(text.size() > qint64(2 * kLimit), qPrintable(name));
        // Whole: every added row there (by its title in the custom report,
        // its URL in the stock one), and each format read to its end.
        const bool custom = name.startsWith(QLatin1String("custom"));
        QVERIFY2(
            text.count(custom ? " of the added rows" : "http://example.com/t") == kItems, qPrintable(name));
        if (name.endsWith(QLatin1String(".html"))) {
            QVERIFY2(text.trimmed().endsWith("</html>"), qPrintable(name));
        } else if (name.endsWith(QLatin1String(".xml"))) {
            QXmlStreamReader reader(text);
            while (!reader.atEnd())
                reader.readNext();
            QVERIFY2(!reader.hasError(), qPrintable(name + QStringLiteral(": ") + reader.errorString()));
        } else if (name.endsWith(QLatin1String(".sql"))) {
            // In one transaction: row by row the load takes minutes.
            const QString db = home.path(name + QStringLiteral(".sqlite"));
            bool loaded = false;
            cvSqlClients::loadInSqlite(db, "BEGIN;\n" + text + "\nCOMMIT;\n", &loaded);
            QVERIFY2(loaded, qPrintable(name));
            const QByteArray rows = cvSqlClients::run(QStringLiteral("sqlite3"),
                { db,
                    custom ? QStringLiteral(
                        "SELECT COUNT(*) FROM Position_Summary WHERE Title LIKE '% of the added rows'")
                           : QStringLiteral("SELECT COUNT(*) FROM Position_Summary WHERE URL LIKE "
                                            "'http://example.com/t%'") });
            QCOMPARE(rows.trimmed(), QByteArray::number(kItems));
        }
    }
    if (mailer) {
        QVERIFY(mailedAttachment() == "titles.csv: " + saved.value(QStringLiteral("custom.csv")));
        sink.clear();
    }

    QVERIFY(QFile::remove(log));
    home.setChildSetup(cvFileSizeLimit::inChild(kLimit));
    const cvRunResult cut
        = home.run({ "-auto", schedule }, QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 300000);
    QVERIFY2(cut.finished && cut.exitStatus == QProcess::NormalExit, qPrintable(cut.standardError));
    // Every fault of the run at once.
    QStringList faults;
    if (cut.exitCode != 1)
        faults << QStringLiteral("exit code %1").arg(cut.exitCode);
    const QStringList lines = tUnattendedHome::logMessages(log);
    for (const QString &name : std::as_const(names)) {
        const QByteArray now = tReadFile(out + name);
        if (now != saved.value(name))
            faults << QStringLiteral("%1 replaced: %2 bytes, were %3")
                          .arg(name, QString::number(now.size()), QString::number(saved.value(name).size()));
        if (!lines.contains(QStringLiteral("Failed saving report: '%1': File too large").arg(out + name)))
            faults << QStringLiteral("%1: no log line of the failed save").arg(name);
    }
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (files != names)
        faults << QStringLiteral("files left: %1").arg(files.join(QStringLiteral(", ")));
    if (mailer) {
        if (lines
                .filter(QRegularExpression(
                    QStringLiteral("^Failed saving report attachment: '.+/titles\\.csv'$")))
                .size()
            != 1)
            faults << QStringLiteral("no log line of the attachment not written");
        const QByteArray attachment = mailedAttachment();
        if (!attachment.isEmpty())
            faults << QStringLiteral("mailed with an attachment: %1")
                          .arg(QString::fromUtf8(attachment.left(80)));
    }
    QVERIFY2(faults.isEmpty(),
        qPrintable(
            faults.join(QLatin1Char('\n')) + QStringLiteral("\nlog:\n") + lines.join(QLatin1Char('\n'))));
    if (!mailer)
        QSKIP("the sendemail program is not installed: the mail was not tried");
}

QTEST_MAIN(tst_AutoReports)
#include "tst_autoreports.moc"
