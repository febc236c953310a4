// A report definition whose notes, header, footer and legend name files
// (/dev/zero, a FIFO nobody writes to, a file outside the program) dropped
// into the custom reports folder: the real corvelle opens a project, the Run
// Reports task imports the file and selects the report by itself (its notes
// shown), and a batch runs and saves it. The run must end promptly and no
// named file may be opened: the FIFO would block the opener for good.

#include <sys/stat.h>

#include <memory>

#include <QTest>

#include "aautooptions.h"
#include "crcustomreport.h"
#include "cvopenwatch.h"
#include "trkproject.h"
#include "tschedule.h"
#include "tunattendedhome.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"

namespace {

QString hostileHtml(const QString &fifo, const QString &secret)
{
    const QString fifoUrl = QUrl::fromLocalFile(fifo).toString();
    const QString secretUrl = QUrl::fromLocalFile(secret).toString();
    // The FIFO first: a program that opens it stops there, before the 2 GB
    // that /dev/zero would cost it.
    return QStringLiteral("<p>Read me<img src=\"%1\"><img src=\"file:///dev/zero\"><img src=\"%2\">"
                          "<table background=\"%1\"><tr><td style=\"background-image:url(%2)\">x</td></tr>"
                          "</table></p>")
        .arg(fifoUrl, secretUrl);
}

} // namespace

class tst_ReportRichText : public QObject
{
    Q_OBJECT

private slots:
    void hostileDefinitionInTheReportsFolder();
};

void tst_ReportRichText::hostileDefinitionInTheReportsFolder()
{
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/corvelle")), "corvelle must be built");
    tUnattendedHome home;
    const QString fifo = home.path(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString secret = home.path(QStringLiteral("secret.png"));
    QVERIFY(tWriteFile(secret, QByteArray("not a picture")));

    QString projectFile;
    {
        tRkProject project;
        QDir().mkpath(home.path(QStringLiteral("project")));
        QVERIFY2(project.open(QStringLiteral("sqlite"), home.path(QStringLiteral("project"))),
            qPrintable(project.error()));
        projectFile = currentProject.database();
        project.close();
    }

    // A copy of Position Summary whose every rich text names the files.
    const QString html = hostileHtml(fifo, secret);
    std::unique_ptr<vxReportBuilder> stock(vxRankingReportFactory().create(1, 1));
    crCustomReport document;
    document._ModuleID = 2000;
    document._GroupID = 1;
    document._StandardReportID = 1;
    document.crReportSettings.fromString(stock->reportSettingsXml());
    document.crReportSettings._Name = QStringLiteral("Hostile notes");
    document.crReportSettings._Header = html;
    document.crReportSettings._Footer = html;
    document.crReportSettings.crNotes._Position = 3;
    document.crReportSettings.crNotes._Text = html;
    crLegendItem line;
    line._Prompt = html;
    line._Content = html;
    document.crReportSettings.crLegend.push_back(line);
    document.crReportFilters.fromString(stock->reportFiltersXml());
    document.crPositionSummary.fromString(stock->reportColumnsXml());
    QVERIFY(QDir().mkpath(home.dataPath() + QStringLiteral("custom reports")));
    QVERIFY(document.writeFile(home.dataPath() + QStringLiteral("custom reports/hostile.cr")));

    aOption report;
    report._Name = QStringLiteral("report");
    const QString out = home.path(QStringLiteral("page.html"));
    for (const auto &[key, value] :
        QList<QPair<QString, QString>> { { "group_id", "1" }, { "standard_id", "1" }, { "custom_id", "1" },
            { "action", "save" }, { "format", "html" }, { "filename", out } })
        report.aParams.emplace(key, value);
    aTask task;
    task._Name = QStringLiteral("1200");
    task.aOptions.push_back(report);
    QVERIFY(!tSaveOneTaskSchedule(home, task, projectFile).isEmpty());

    const cvOpenWatch watch(secret);
    QVERIFY(watch.isValid());
    // A hung or crashed run fails here; the work itself takes a few seconds.
    const tRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
        QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 60000);
    T_VERIFY_EXIT(result, 0);
    QVERIFY2(!watch.opened(), "a file named by the report was opened");

    const QStringList lines = tUnattendedHome::logMessages(home.path(QStringLiteral("auto.log")));
    QCOMPARE(lines.last(), QStringLiteral("Batch Ended"));
    // The report ran with the definition's texts: they are saved as written.
    const QByteArray page = tReadFile(out);
    QVERIFY2(page.contains("Read me") && page.contains(QFile::encodeName(fifo)), page.left(2000).constData());
}

QTEST_MAIN(tst_ReportRichText)
#include "tst_reportrichtext.moc"
