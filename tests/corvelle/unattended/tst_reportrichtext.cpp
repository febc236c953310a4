// Report definitions whose notes, header, footer, title, legend and column
// headings name files (a FIFO nobody writes to, /dev/zero, a picture outside
// the program's folders, by path, by URL and relative to the working folder),
// dropped into the custom reports folder or stored in the project: the real
// corvelle opens the project (the Run Reports task imports the files and
// selects a report by itself, its notes shown), in the window or in the auto
// mode, whose batch runs and saves a page and a chart. The open and the run
// end promptly, no named file is opened, and the chart shows no outside
// picture. The FIFO lets a reader go at once (cvFifo), so a program that
// opens it fails the test instead of hanging it.

#include <memory>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include "aautooptions.h"
#include "crcustomreport.h"
#include "cvopenwatch.h"
#include "cvpixels.h"
#include "treportcolumns.h"
#include "trkproject.h"
#include "tschedule.h"
#include "tunattendedhome.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"

namespace {

const QRgb kSecretColour = qRgb(255, 0, 255);

QString hostileHtml(const QString &fifo, const QString &secret)
{
    // The FIFO first: a program that opens it stops there, before the 2 GB
    // that /dev/zero would cost it.
    return QStringLiteral("<p>Read me<img src=\"%1\"><img src=\"%2\"><img src=\"secret.png\">"
                          "<img src=\"file:///dev/zero\"><img src=\"%3\"></p>"
                          "<table background=\"%2\"><tr><td style=\"background-image:url(%1)\">x</td></tr>"
                          "</table><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
        .arg(fifo, secret, QUrl::fromLocalFile(secret).toString());
}

// A copy of Position Summary whose every rich text is html: a page, or a
// chart of ranks per keyword (grouped: its first heading above the chart,
// its second the legend's title).
crCustomReport definitionNaming(const QString &name, const QString &html, bool chart)
{
    std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
    crCustomReport document;
    document._ModuleID = 2000;
    document._GroupID = 1;
    document._StandardReportID = 1;
    document.crReportSettings.fromString(stock->reportSettingsXml());
    crReportSettings &settings = document.crReportSettings;
    settings._Name = name;
    settings._Title = html;
    settings._SubTitle = html;
    settings._Header = html;
    settings._Footer = html;
    settings.crNotes._Position = 3;
    settings.crNotes._Text = html;
    crLegendItem line;
    line._Prompt = html;
    line._Content = html;
    settings.crLegend.push_back(line);
    document.crReportFilters.fromString(stock->reportFiltersXml());
    document.crPositionSummary.fromString(stock->reportColumnsXml());
    if (chart) {
        crPositionSummary &columns = document.crPositionSummary;
        columns._Type = 2;
        columns._ChartStyle = 1;
        columns.crColumns.clear();
        for (crColumn column : { tKeyword(), tKeyword(QStringLiteral("rk_keyword2")), tRank() }) {
            column._Name = html;
            columns.crColumns.push_back(column);
        }
    } else {
        for (crColumn &column : document.crPositionSummary.crColumns)
            column._Name = html;
    }
    return document;
}

// One engine's ranks of one keyword, for the chart to draw.
bool addRanking(tRkProject &project)
{
    return project.addEngine(10, QStringLiteral("Alpha Search"), 1, 1)
        && project.exec(
            QStringLiteral("INSERT INTO urls_link (url_id, category_id, display_order) VALUES (?, 1, 1)"),
            { project.addDomain(QStringLiteral("example.com")) })
        && project.exec(QStringLiteral("INSERT INTO rankings (name, started, imported_from) VALUES ('Only', "
                                       "'2024-01-10T09:00:00', 0)"))
        && project.exec(
            QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) VALUES "
                           "(1, 'widgets', 1)"))
        && project.exec(QStringLiteral(
            "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) VALUES (1, 10, 1)"))
        && project.exec(
            QStringLiteral("INSERT INTO result_items (ranking_id, engine_id, ranking_keyword_id, "
                           "set_type, item_rank, item_page, item_position, item_url, item_title, "
                           "item_host) VALUES (1, 10, 1, 0, 3, 1, 3, 'http://example.com/', 'Example', "
                           "'example.com')"));
}

// CPU time a process has used so far, in clock ticks; -1 when it is gone.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // utime and stime, the 14th and 15th fields; the 2nd (the command) may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Waits until a process has used no CPU time for two seconds: a window that
// opened a project and has nothing more to do.
bool waitUntilIdle(qint64 pid, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    qint64 last = -1;
    int stillFor = 0; // quarter seconds
    while (waited.elapsed() < timeoutMs) {
        QTest::qWait(250);
        const qint64 ticks = cpuTicks(pid);
        if (ticks < 0)
            return false;
        stillFor = ticks == last ? stillFor + 1 : 0;
        if (stillFor == 8)
            return true;
        last = ticks;
    }
    return false;
}

aOption reportOption(int customId, const QString &format, const QString &fileName)
{
    aOption report;
    report._Name = QStringLiteral("report");
    for (const auto &[key, value] : QList<QPair<QString, QString>> { { "group_id", "1" },
             { "standard_id", "1" }, { "custom_id", QString::number(customId) }, { "action", "save" },
             { "format", format }, { "filename", fileName } })
        report.aParams.emplace(key, value);
    return report;
}

} // namespace

class tst_ReportRichText : public QObject
{
    Q_OBJECT

private slots:
    void hostileDefinition_data();
    void hostileDefinition();
};

void tst_ReportRichText::hostileDefinition_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("stored"); // in the project, else in the custom reports folder

    QTest::newRow("auto mode, reports folder") << false << false;
    QTest::newRow("auto mode, stored in the project") << false << true;
    QTest::newRow("window, reports folder") << true << false;
    QTest::newRow("window, stored in the project") << true << true;
}

void tst_ReportRichText::hostileDefinition()
{
    QFETCH(bool, window);
    QFETCH(bool, stored);
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/corvelle")), "corvelle must be built");
    tUnattendedHome home;
    const QString fifo = home.path(QStringLiteral("pipe.png"));
    const cvFifo pipe(fifo);
    QVERIFY(pipe.isValid());
    // Also where "secret.png" alone leads: the program runs in the home.
    const QString secret = home.path(QStringLiteral("secret.png"));
    QImage outside(40, 40, QImage::Format_RGB32);
    outside.fill(kSecretColour);
    QVERIFY(outside.save(secret, "PNG"));

    const QString html = hostileHtml(fifo, secret);
    const crCustomReport page = definitionNaming(QStringLiteral("Hostile page"), html, false);
    const crCustomReport chart = definitionNaming(QStringLiteral("Hostile chart"), html, true);
    QString projectFile;
    {
        tRkProject project;
        QDir().mkpath(home.path(QStringLiteral("project")));
        QVERIFY2(project.open(QStringLiteral("sqlite"), home.path(QStringLiteral("project"))),
            qPrintable(project.error()));
        QVERIFY2(addRanking(project), qPrintable(project.error()));
        projectFile = currentProject.database();
        // Custom reports 1 and 2, stored or imported in this order.
        for (const crCustomReport *document : { &page, &chart }) {
            if (stored) {
                std::unique_ptr<vxReportBuilder> report(vxRankingReportFactory().create(1, 1));
                report->setSettings(document->crReportSettings);
                QVERIFY(report->setReportFiltersXml(document->crReportFilters.toString()));
                QVERIFY(report->setReportColumnsXml(document->crPositionSummary.toString()));
                QString error;
                QVERIFY2(vxReportBuilder::insertCustomReport(report.get(), &error), qPrintable(error));
            } else {
                const QString file
                    = document == &page ? QStringLiteral("a-page.cr") : QStringLiteral("b-chart.cr");
                QVERIFY(QDir().mkpath(home.dataPath() + QStringLiteral("custom reports")));
                QVERIFY(document->writeFile(home.dataPath() + QStringLiteral("custom reports/") + file));
            }
        }
        project.close();
    }

    const cvOpenWatch secretWatch(secret);
    const cvOpenWatch fifoWatch(fifo);
    QVERIFY(secretWatch.isValid() && fifoWatch.isValid());
    const QString pageFile = home.path(QStringLiteral("page.html"));
    const QString chartFile = home.path(QStringLiteral("chart.png"));
    if (window) {
        // The window stays open on the project: once it idles, the project
        // is open and the notes of the report it selected are shown.
        QProcess process;
        process.setProcessEnvironment(home.environment());
        process.setWorkingDirectory(home.path(QStringLiteral(".")));
        process.start(
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), { QStringLiteral("-debug"), projectFile });
        QVERIFY(process.waitForStarted(10000));
        const auto end = qScopeGuard([&] {
            process.terminate();
            if (!process.waitForFinished(10000)) {
                process.kill();
                process.waitForFinished(10000);
            }
        });
        QVERIFY2(waitUntilIdle(process.processId(), 60000), "the window did not finish opening the project");
        QCOMPARE(process.state(), QProcess::Running);
    } else {
        aTask task;
        task._Name = QStringLiteral("1200");
        task.aOptions.push_back(reportOption(1, QStringLiteral("html"), pageFile));
        task.aOptions.push_back(reportOption(2, QStringLiteral("chart"), chartFile));
        QVERIFY(!tSaveOneTaskSchedule(home, task, projectFile).isEmpty());
        // A hung or crashed run fails here; the work itself takes a few seconds.
        const cvRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
        CV_VERIFY_EXIT(result, 0);
    }
    QVERIFY2(!fifoWatch.opened(), "the FIFO a definition names was opened");
    QVERIFY2(!secretWatch.opened(), "the outside picture a definition names was read");
    QCOMPARE(pipe.released(), 0);
    if (window)
        return;

    const QStringList lines = tUnattendedHome::logMessages(home.path(QStringLiteral("auto.log")));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    // The report ran with the definition's texts: they are saved as written.
    const QByteArray saved = tReadFile(pageFile);
    QVERIFY2(
        saved.contains("Read me") && saved.contains(QFile::encodeName(fifo)), saved.left(2000).constData());
    const QImage drawn(chartFile);
    QCOMPARE(drawn.size(), QSize(800, 600));
    QVERIFY2(!cvHasPixel(drawn, kSecretColour), "the chart shows the outside picture");
}

QTEST_MAIN(tst_ReportRichText)
#include "tst_reportrichtext.moc"
