// The quick report base: its error check, the page it prints (header,
// legend, groups of consecutive keys, escaped data), an empty and a failed
// report, and the progress dialog it drives.

#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "qrbase.h"
#include "qrprogress.h"
#include "re_report.h"
#include "tqrpage.h"
#include "trkproject.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"

namespace {

// A report whose query and heading list the test chooses.
class tReport : public qrBase
{
public:
    using qrBase::qrBase;

    const QString &run(const QString &sql, bool grouped)
    {
        return runReport({ rePrinterHeading(QStringLiteral("Group"), -1, false, -1, -1),
                             rePrinterHeading(QStringLiteral("Name"), -1, false, -1, -1),
                             rePrinterHeading(QStringLiteral("Added On"), 64, false, -1, -1) },
            QStringLiteral("By Test"), QStringLiteral("Test Report"), grouped, sql, QStringLiteral("run"),
            [grouped](const QSqlQuery &query) {
                QStringList cells;
                if (!grouped)
                    cells << html(query.value(0).toString());
                cells << nobr(query.value(1).toString()) << shortDate(query.value(2));
                return Row { query.value(0).toString(), cells };
            });
    }
};

// Records what the visitor reports.
class tProgress : public reProgress
{
public:
    void step() override { ++steps; }
    void set_total(int value) override { total = value; }
    void finished() override { done = true; }
    int steps = 0;
    int total = -1;
    bool done = false;
};

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

class tst_qrBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void checkSqlError();
    void pageOfAGroupedReport();
    void emptyAndFailedReports();
    void readFailsAtLaterRow();
    void flatReportAndProgress();
    void progressDialogCannotCancel();

private:
    QString insertRows(const QStringList &rows);

    QTemporaryDir _dir;
    tRkProject _project;
};

void tst_qrBase::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY2(_project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(_project.error()));
    QVERIFY(_project.exec(QStringLiteral("CREATE TABLE t (k TEXT, name TEXT, added TEXT, n INTEGER)")));
    previousHandler = qInstallMessageHandler(recordMessage);
}

void tst_qrBase::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
    _project.close();
}

void tst_qrBase::init()
{
    warnings.clear();
    QVERIFY(_project.exec(QStringLiteral("DELETE FROM t")));
}

// Rows "key|name|date" in the order given.
QString tst_qrBase::insertRows(const QStringList &rows)
{
    int n = 0;
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        if (!_project.exec(
                QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"), { f.at(0), f.at(1), f.at(2), ++n }))
            return QStringLiteral("insert failed");
    }
    return QString();
}

void tst_qrBase::checkSqlError()
{
    tReport report(QStringLiteral("Title"), nullptr);
    vxDatabaseLocker locker;
    QSqlQuery good(*locker.database());
    QVERIFY(good.exec(QStringLiteral("SELECT 1")));
    QVERIFY(report.checkSqlError(good, QStringLiteral("byCategory")));
    QVERIFY(warnings.isEmpty());

    QSqlQuery bad(*locker.database());
    QVERIFY(!bad.exec(QStringLiteral("SELECT * FROM \"no_table_%d_%1\"")));
    QVERIFY(!report.checkSqlError(bad, QStringLiteral("byKeyword")));
    QCOMPARE(warnings.size(), 1);
    // The error text comes through as it is, '%' and all.
    QVERIFY2(warnings.first().startsWith(QStringLiteral("SQLError(qrBase::byKeyword): ")),
        qPrintable(warnings.first()));
    QVERIFY2(warnings.first().contains(QStringLiteral("no_table_%d_%1")), qPrintable(warnings.first()));
}

void tst_qrBase::pageOfAGroupedReport()
{
    // Equal keys that follow each other share a group; the same key later
    // opens another. The first row opens a group even with an empty key.
    QCOMPARE(insertRows({ "|lonely|2024-03-05", "a|one|2024-01-02", "a|two|2024-01-03T10:11:12",
                 "<b>b</b>|<i>three</i>|", "a|four|not a date" }),
        QString());
    currentProject.setDatabase(QStringLiteral("/tmp/Shop & <Co>.cvl"));
    tReport report(QStringLiteral("Website Keywords Report"), nullptr);
    currentProject.setDatabase(QString());
    const QString text = report.run(QStringLiteral("SELECT k, name, added FROM t ORDER BY n"), true);
    QVERIFY(!text.isEmpty());
    QCOMPARE(report.text(), text);
    QCOMPARE(report.reportRoot()->value_at(0).toString(), QStringLiteral("Test Report"));

    const tQrPage page = tQrPage::parse(text);
    QCOMPARE(page.paragraphs().first(), QStringLiteral("Website Keywords Report\nBy Test"));
    // The legend: project and date.
    const QList<QStringList> legend = page.tables().first();
    QCOMPARE(legend.size(), 2);
    QCOMPARE(legend.at(0).first(), QStringLiteral("Project Name: Shop & <Co>"));
    QCOMPARE(legend.at(1).first(),
        QStringLiteral("Report Date: ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));

    const QList<tQrPage::Group> groups = page.groups();
    QCOMPARE(groups.size(), 4);
    const QStringList columns { "Name", "Added On" };
    QCOMPARE(groups.at(0).heading, QString()); // an empty key keeps its (empty) heading line
    QCOMPARE(groups.at(0).rows, QList<QStringList>({ { "lonely", "3/5/24" } }));
    QCOMPARE(groups.at(1).heading, QStringLiteral("a"));
    QCOMPARE(groups.at(1).columns, columns);
    QCOMPARE(groups.at(1).rows, QList<QStringList>({ { "one", "1/2/24" }, { "two", "1/3/24" } }));
    // Markup in the data is shown as text.
    QCOMPARE(groups.at(2).heading, QStringLiteral("<b>b</b>"));
    QCOMPARE(groups.at(2).rows, QList<QStringList>({ { "<i>three</i>", "" } }));
    QCOMPARE(groups.at(3).heading, QStringLiteral("a"));
    QCOMPARE(groups.at(3).rows, QList<QStringList>({ { "four", "" } }));
    QVERIFY(!text.contains(QStringLiteral("<i>three")));

    // A second run replaces the tree and gives the same page.
    const QString first = text;
    QCOMPARE(report.run(QStringLiteral("SELECT k, name, added FROM t ORDER BY n"), true), first);
}

void tst_qrBase::emptyAndFailedReports()
{
    tReport report(QStringLiteral("Title"), nullptr);
    const tQrPage empty = tQrPage::parse(report.run(QStringLiteral("SELECT k, name, added FROM t"), true));
    QCOMPARE(empty.paragraphs().first(), QStringLiteral("Title\nBy Test"));
    QCOMPARE(empty.tables().size(), 1); // the legend only
    QVERIFY(empty.groups().isEmpty());
    QVERIFY(warnings.isEmpty());

    QVERIFY(report.run(QStringLiteral("SELECT k, name, added FROM missing"), true).isEmpty());
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("SQLError(qrBase::run): ")));
}

// A value that fails at the third row (a name that is no JSON, read as JSON)
// ends the read in an error: the report is a failed one, as when its
// statement did not run, never the page of the rows before it.
void tst_qrBase::readFailsAtLaterRow()
{
    QCOMPARE(insertRows({ "x|one|2024-01-02", "x|two|2024-01-03", "y|three|2024-01-04", "y|four|" }),
        QString());
    tReport report(QStringLiteral("Title"), nullptr);
    const QString text
        = report.run(QStringLiteral("SELECT k, CASE WHEN n = 3 THEN json(name) ELSE name END, added FROM t"), true);
    QVERIFY2(text.isEmpty(), qPrintable(text));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith(QStringLiteral("SQLError(qrBase::run): ")), qPrintable(warnings.first()));
    QVERIFY2(warnings.first().contains(QStringLiteral("malformed JSON")), qPrintable(warnings.first()));
}

void tst_qrBase::flatReportAndProgress()
{
    QCOMPARE(insertRows({ "x|one|2024-01-02", "x|two|2024-01-03", "y|three|2024-01-04" }), QString());
    tProgress progress;
    tReport report(QStringLiteral("Flat"), &progress);
    const tQrPage page
        = tQrPage::parse(report.run(QStringLiteral("SELECT k, name, added FROM t ORDER BY n"), false));
    const QList<QList<QStringList>> tables = page.tables();
    QCOMPARE(tables.size(), 2);
    QCOMPARE(tables.at(1),
        QList<QStringList>({ { "Group", "Name", "Added On" }, { "x", "one", "1/2/24" },
            { "x", "two", "1/3/24" }, { "y", "three", "1/4/24" } }));
    QCOMPARE(progress.total, 3);
    QCOMPARE(progress.steps, 3);
    QVERIFY(progress.done);
}

void tst_qrBase::progressDialogCannotCancel()
{
    QWidget task;
    qrProgress progress(&task);
    QCOMPARE(progress.dialog()->parentWidget(), &task);
    QVERIFY(!progress.dialog()->isModal());
    QCOMPARE(progress.dialog()->labelText(), QStringLiteral("Generating report..."));
    progress.set_total(4);
    QCOMPARE(progress.totalSteps(), 4);
    QCOMPARE(progress.dialog()->maximum(), 4);
    const QList<QPushButton *> buttons = progress.dialog()->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    QVERIFY(buttons.first()->isHidden());
    progress.step();
    progress.step();
    QCOMPARE(progress.steps(), 2);
    QCOMPARE(progress.dialog()->value(), 2);
    progress.finished();
    // Finished: the dialog reached its end (and reset itself).
    QVERIFY(progress.dialog()->value() == 4 || progress.dialog()->value() == -1);
}

QTEST_MAIN(tst_qrBase)
#include "tst_qrbase.moc"
