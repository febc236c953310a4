// Hostile report files in the reports folder, end to end: the real corvelle
// opens a project (in the auto mode, which quits by itself) with definitions
// that nest elements 200,000 deep or hold 100,000 columns beside a good one.
// The open ends promptly with the good report imported and each hostile file
// refused in the log, saying why; the next open skips them unread.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "aautooptions.h"
#include "crcustomreport.h"
#include "trkproject.h"
#include "tschedule.h"
#include "tunattendedhome.h"
#include "vxxmlbinding.h"

namespace {

// A whole ".cr" file of the text: compressed with its terminating zero.
QByteArray crFile(const QString &text)
{
    return vxXml::compress(text, true);
}

QString definition(const QString &inside)
{
    return QStringLiteral("<!DOCTYPE crCustomReport>\n<crCustomReport _ModuleID=\"2000\" _StandardReportID=\"1\" "
                          "_GroupID=\"1\">%1</crCustomReport>\n")
        .arg(inside);
}

bool makeProject(const QString &path)
{
    tRkProject project;
    if (!project.open(QStringLiteral("sqlite"), QFileInfo(path).path())) {
        qWarning().noquote() << project.error();
        return false;
    }
    const QString file = currentProject.database();
    project.close();
    return QFile::rename(file, path);
}

// The names of the project's custom reports.
QStringList customReports(const QString &path)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT name FROM rk_custom_reports ORDER BY custom_report_id"), db);
            while (query.next())
                names << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return names;
}

} // namespace

class tst_ReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileFilesAtProjectOpen();
};

void tst_ReportFiles::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(CORVELLE_BIN_DIR "/corvelle")), "corvelle must be built");
    QVERIFY2(tRkProject::prepareFolders(), "the sql folder must be beside the test");
}

void tst_ReportFiles::hostileFilesAtProjectOpen()
{
    tUnattendedHome home;
    const QString project = home.path(QStringLiteral("reports.cvl"));
    QVERIFY(makeProject(project));

    const QString folder = home.dataPath() + QStringLiteral("custom reports/");
    const QString nested = folder + QStringLiteral("nested.cr");
    const QString columns = folder + QStringLiteral("columns.cr");
    QVERIFY(tWriteFile(nested,
        crFile(definition(QStringLiteral("<a>").repeated(200000) + QStringLiteral("</a>").repeated(200000)))));
    QVERIFY(QFileInfo(nested).size() < 4096);
    QVERIFY(tWriteFile(columns,
        crFile(definition(QStringLiteral("<crPositionSummary><crColumns>%1</crColumns></crPositionSummary>")
                              .arg(QStringLiteral("<vector/>").repeated(100000))))));
    crCustomReport good;
    good._ModuleID = 2000;
    good._StandardReportID = 1;
    good._GroupID = 1;
    good.crReportSettings._Name = QStringLiteral("Good one");
    QVERIFY(good.writeFile(folder + QStringLiteral("good.cr")));

    aTask task;
    task._Name = QStringLiteral("1200");
    QVERIFY(!tSaveOneTaskSchedule(home, task, project).isEmpty());

    // Twice: the second open finds the refusals remembered.
    for (const bool again : { false, true }) {
        // The limit only guards against a hang: the open takes seconds.
        const tRunResult result = home.run({ "-debug", "-auto", home.path(QStringLiteral("schedule.xml")) },
            QStringLiteral(CORVELLE_BIN_DIR "/corvelle"), 120000);
        T_VERIFY_EXIT(result, 0);
        const QStringList log = tUnattendedHome::logMessages(home.debugLog());
        const QString shown = log.join(QLatin1Char('\n'));
        if (!again) {
            QVERIFY2(log.contains(QStringLiteral("Warning: Refused custom report %1: elements nested deeper than "
                                                 "%2 levels")
                                      .arg(nested)
                                      .arg(vxXml::depthOf<crCustomReport>())),
                qPrintable(shown));
            QVERIFY2(log.contains(QStringLiteral("Warning: Refused custom report %1: more than %2 columns")
                                      .arg(columns)
                                      .arg(crCustomReport::maxColumns)),
                qPrintable(shown));
        } else {
            for (const QString &file : { nested, columns })
                QVERIFY2(log.contains(QStringLiteral("Debug: Custom report refused before, not read again: ") + file),
                    qPrintable(shown));
            QVERIFY2(log.filter(QStringLiteral("Refused custom report")).isEmpty(), qPrintable(shown));
        }
        QCOMPARE(customReports(project), QStringList { QStringLiteral("Good one") });
    }
}

QTEST_GUILESS_MAIN(tst_ReportFiles)
#include "tst_reportfiles.moc"
