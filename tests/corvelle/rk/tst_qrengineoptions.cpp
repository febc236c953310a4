// The engine options quick reports on a small fixed project (SQLite, and the
// PostgreSQL and MariaDB test servers when they run): groups per engine and
// link, the default options, the cells each report shows, and the Quick
// Report button of the Engine Properties task, which repeats the report
// chosen last.

#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "qrengineoptions.h"
#include "re_report.h"
#include "tqrpage.h"
#include "tqrviewercloser.h"
#include "trkproject.h"
#include "vxquickreportdialog.h"
#include "vxtaskengineoptions.h"

namespace {

using Rows = QList<QStringList>;

// One expected group of a report. It is compared field by field with a parsed tQrPage::Group, so
// heading holds the text as a reader sees it ("Beta <&>"), not its escaped form.
struct tGroup
{
    QString heading;
    Rows rows;
};

} // namespace

// The reports test runs once for each pair of backend and report method, 3 x 6 = 18 rows, and
// opens a project of its own for each. The other two tests use SQLite only.
class tst_qrEngineOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reports_data();
    void reports();
    void optionsOfAMissingEngine();
    void quickReportButton();

private:
    // False when the project does not open and also when one of the fixture writes fails. The
    // caller tells a missing server from the rest by skipReason().
    bool open(tRkProject &project, const QString &backend);
    // Shared by the projects of all tests. As a member it outlives the tRkProject objects, which
    // are local to the test functions.
    QTemporaryDir _dir;
};

void tst_qrEngineOptions::initTestCase()
{
    QVERIFY(_dir.isValid());
}

// Alpha (10) and Beta (20) in the active library, Beta also in a category of
// its own at the same place; the default options, Alpha's and Beta's rows.
bool tst_qrEngineOptions::open(tRkProject &project, const QString &backend)
{
    if (!project.open(backend, _dir.path()))
        return false;
    // The id is needed for Beta's link below. A failed insert gives 0, and the mine > 0 test then
    // skips the engine inserts and, through ok, every write after them.
    const int mine = project.addCategory(QStringLiteral("se_category"), QStringLiteral("Mine"), 3);
    bool ok = mine > 0 && project.addEngine(10, QStringLiteral("Alpha"), 1, 1)
        && project.addEngine(20, QStringLiteral("Beta <&>"), mine, 2);
    // The values within a report mostly differ from each other, so swapped columns show up in the
    // comparison. The send_pages and send_redirects values "1" and "0" are expected back as "true"
    // and "false", while matching_only is expected back as the plain "1".
    const std::pair<const char *, const char *> defaults[] = { { "timeout", "30" }, { "max_attempts", "3" },
        { "page_limit", "5" }, { "max_redirects_http", "4" }, { "delay_min", "1" }, { "delay_max", "2" },
        { "max_redirects_html", "6" }, { "max_wait_html", "7" },
        { "hdr_user_agent", "Mozilla/5.0 (X11) <b>" }, { "hdr_accept", "text/html" },
        { "hdr_accept_lang", "en-US" }, { "send_pages", "1" }, { "send_redirects", "0" },
        { "block_update", "" }, { "log_activity", "1" }, { "keyword_delay", "8" }, { "matching_only", "1" } };
    // Engine id 0 stands for the defaults. Once a write has failed, ok keeps the remaining ones
    // from running.
    for (const auto &[column, value] : defaults)
        ok = ok && project.setOption(0, QLatin1String(column), QString::fromLatin1(value));
    // Alpha's zeros are values of its own and must not be shown as blanks: matching_only comes
    // back as "0" and send_pages as "false". Options that Alpha does not set are expected blank,
    // not filled in from the defaults.
    ok = ok && project.setOption(10, QStringLiteral("timeout"), QStringLiteral("15"))
        && project.setOption(10, QStringLiteral("matching_only"), QStringLiteral("0"))
        && project.setOption(10, QStringLiteral("send_pages"), QStringLiteral("0"))
        && project.setOption(20, QStringLiteral("keyword_delay"), QString(QLatin1String("")));
    return ok;
}

void tst_qrEngineOptions::reports_data()
{
    // The order of these columns is the order in which the rows below stream their values: the
    // lambda writes the first two, the table entries the other five.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<QStringList>("alpha");
    QTest::addColumn<QStringList>("beta");

    for (const char *backend : { "sqlite", "postgresql", "mariadb" }) {
        // Adds a row named like "sqlite byPageSettings" and fills in backend and method. It
        // returns the address of the row, which the test table owns, so that the entry can go on
        // streaming into it.
        const auto row = [backend](const char *method) {
            QTestData &data = QTest::addRow("%s %s", backend, method);
            data << QString::fromLatin1(backend) << QString::fromLatin1(method);
            return &data;
        };
        *row("byConnectionSettings") << "Connection Settings"
                                     << QStringList { "Timeout (sec)", "Max Attempts" }
                                     << QStringList { "30", "3" } << QStringList { "15", "" }
                                     << QStringList { "", "" };
        *row("byPageSettings") << "Page Settings"
                               << QStringList { "Max Pages", "Max Redirects", "Min Delay (sec)",
                                      "Max Delay (sec)", "Max Refreshes", "Max Refresh Wait (sec)" }
                               << QStringList { "5", "4", "1", "2", "6", "7" }
                               << QStringList { "", "", "", "", "", "" }
                               << QStringList { "", "", "", "", "", "" };
        *row("byRequestHeaderSettings")
            << "Request Header Settings" << QStringList { "User-Agent", "Accept", "Accept-Language" }
            << QStringList { "Mozilla/5.0 (X11) <b>", "text/html", "en-US" } << QStringList { "", "", "" }
            << QStringList { "", "", "" };
        *row("byKeywordSettings") << "Keyword Settings" << QStringList { "Delay Between Keywords" }
                                  << QStringList { "8" } << QStringList { "" } << QStringList { "" };
        *row("byDomainSettings") << "Domain Settings" << QStringList { "Matching Only" }
                                 << QStringList { "1" } << QStringList { "0" } << QStringList { "" };
        *row("byTroubleshooting") << "Troubleshooting"
                                  << QStringList { "Store Returned Pages", "Store Redirect Requests",
                                         "Block Update", "Log Activity" }
                                  << QStringList { "true", "false", "", "true" }
                                  << QStringList { "false", "", "", "" } << QStringList { "", "", "", "" };
    }
}

void tst_qrEngineOptions::reports()
{
    QFETCH(QString, backend);
    QFETCH(QString, method);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, defaults);
    QFETCH(QStringList, alpha);
    QFETCH(QStringList, beta);

    tRkProject project;
    // A missing server skips the row unless the servers are required. A project that opened but
    // could not be filled has no skip reason, so it fails the test instead of passing as skipped.
    if (!open(project, backend)) {
        if (!project.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(project.skipReason()));
        QFAIL(qPrintable(project.skipReason() + project.error()));
    }
    qrEngineOptions report(QStringLiteral("Engine Options Report"), nullptr);
    // The data rows carry method names as text, so this table has to list each name used in
    // reports_data.
    const std::map<QString, const QString &(qrEngineOptions::*)()> methods {
        { "byConnectionSettings", &qrEngineOptions::byConnectionSettings },
        { "byPageSettings", &qrEngineOptions::byPageSettings },
        { "byRequestHeaderSettings", &qrEngineOptions::byRequestHeaderSettings },
        { "byKeywordSettings", &qrEngineOptions::byKeywordSettings },
        { "byDomainSettings", &qrEngineOptions::byDomainSettings },
        { "byTroubleshooting", &qrEngineOptions::byTroubleshooting }
    };
    // The method returns a reference; the copy keeps this text independent of the report object. A
    // name that is not in the table makes at() throw instead of calling through a null pointer.
    const QString text = (report.*methods.at(method))();
    const tQrPage page = tQrPage::parse(text);
    QCOMPARE(page.paragraphs().first(), QStringLiteral("Engine Options Report\n") + subtitle);
    QCOMPARE(
        report.reportRoot()->value_at(0).toString(), QStringLiteral("Engine Options Report by ") + subtitle);

    // The default row has no link: it sorts where the database puts missing
    // values. Beta, in two categories, shows its options once.
    QList<tGroup> expected { { "Alpha", { alpha } }, { "Beta <&>", { beta } } };
    const tGroup defaultGroup { "Default Search Engine Options", { defaults } };
    // PostgreSQL sorts nulls last in ascending order, SQLite and MariaDB first. So the order is
    // Alpha, Beta, defaults on PostgreSQL, and defaults, Alpha, Beta on the other two.
    if (backend == QLatin1String("postgresql"))
        expected.append(defaultGroup);
    else
        expected.prepend(defaultGroup);

    const QList<tQrPage::Group> groups = page.groups();
    // QCOMPARE leaves the function on a mismatch, so the loop can index expected by the same i. A
    // second group for Beta would also be caught here, as 4 instead of 3.
    QCOMPARE(groups.size(), expected.size());
    for (int i = 0; i < groups.size(); ++i) {
        QCOMPARE(groups.at(i).heading, expected.at(i).heading);
        QVERIFY(groups.at(i).bold);
        QCOMPARE(groups.at(i).columns, columns);
        QCOMPARE(groups.at(i).rows, expected.at(i).rows);
    }
    // The user agent stays on one line.
    if (method == QLatin1String("byRequestHeaderSettings"))
        QVERIFY(text.contains(QStringLiteral("<nobr>Mozilla/5.0 (X11) &lt;b&gt;</nobr>")));
    project.close();
}

// Covers option rows without a matching engine. Each half empties engine_options and stores a
// single row, so the report must have exactly one group.
void tst_qrEngineOptions::optionsOfAMissingEngine()
{
    tRkProject project;
    // Opens the project directly rather than through the open() helper, so Alpha, Beta and the
    // fixture's defaults are not there.
    QVERIFY2(project.open(QStringLiteral("sqlite"), _dir.path()), qPrintable(project.error()));
    QVERIFY(project.exec(QStringLiteral("DELETE FROM engine_options")));
    QVERIFY(project.setOption(99, QStringLiteral("timeout"), QStringLiteral("12")));
    qrEngineOptions report(QStringLiteral("Engine Options Report"), nullptr);
    const QList<tQrPage::Group> groups = tQrPage::parse(report.byConnectionSettings()).groups();
    QCOMPARE(groups.size(), 1);
    // The options of engine 99 are still reported, but there is no engine name to show, so the
    // heading is empty. Only timeout was set, which gives the row "12" and a blank for Max
    // Attempts.
    QCOMPARE(groups.at(0).heading, QString());
    QCOMPARE(groups.at(0).rows, Rows({ { "12", "" } }));

    QVERIFY(project.exec(QStringLiteral("DELETE FROM engine_options")));
    // Id 0 gets the heading of the defaults instead of an empty one. The same report object is
    // used again, so this also checks that a second call reads the table anew.
    QVERIFY(project.setOption(0, QStringLiteral("timeout"), QStringLiteral("20")));
    const QList<tQrPage::Group> only = tQrPage::parse(report.byConnectionSettings()).groups();
    QCOMPARE(only.size(), 1);
    QCOMPARE(only.at(0).heading, QStringLiteral("Default Search Engine Options"));
    QCOMPARE(only.at(0).rows, Rows({ { "20", "" } }));
    project.close();
}

void tst_qrEngineOptions::quickReportButton()
{
    tRkProject project;
    QVERIFY(open(project, QStringLiteral("sqlite")));
    vxTaskEngineOptions task;
    task.show();
    // Collects the text of each report shown, in order, so it has to exist before the first click.
    // Index 0 is the first click, 1 the menu entry and 2 the second click.
    tQrViewerCloser viewers;
    const QList<QAction *> entries = task.quickReportMenu->actions();
    QCOMPARE(entries.size(), 6);
    // No report has been chosen from the menu of this task yet, so the button falls back to the
    // first one, Connection Settings.
    QTest::mouseClick(task.quickReportButton, Qt::LeftButton);
    QCOMPARE(viewers.texts.size(), 1);
    QCOMPARE(tQrPage::parse(viewers.texts.at(0)).paragraphs().first(),
        QStringLiteral("Engine Options Report\nConnection Settings"));

    entries.at(1)->trigger(); // Page Settings
    QTest::mouseClick(task.quickReportButton, Qt::LeftButton);
    // Triggering the menu entry shows a report by itself, and the click after it shows another: 1
    // + 1 + 1 = 3.
    QCOMPARE(viewers.texts.size(), 3);
    QCOMPARE(tQrPage::parse(viewers.texts.at(2)).paragraphs().first(),
        QStringLiteral("Engine Options Report\nPage Settings"));
    // Compares the whole text and not just the title, so the button must repeat the very report
    // that the menu entry made.
    QCOMPARE(viewers.texts.at(2), viewers.texts.at(1));
    project.close();
}

QTEST_MAIN(tst_qrEngineOptions)
#include "tst_qrengineoptions.moc"
