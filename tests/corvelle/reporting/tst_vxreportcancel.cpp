// Cancel in the report window, on the sample project on SQLite, PostgreSQL
// and MariaDB, pressed at every point of a Position Change run (a cross-tab:
// its rows go into a work table by INSERT ... SELECT): before its first
// statement, while a statement is parsed (it waits for a lock that another
// connection holds), while one executes (it would run for minutes), and
// between two statements. The run stops, shows the cancel page, sends no
// statement after the Cancel, and the next run, once the project is free
// again, shows the report. A time limit of the run bounds every wait; a run
// that lasts until then fails the test.

#include <atomic>
#include <memory>

#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include "tmanagerfixture.h"
#include "tsampleproject.h"
#include "vxproject.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportslistview.h"
#include "vxreportstatements.h"
#include "vxstandardreportitem.h"

namespace {

using Step = vxReportStatements::Step;

const vxRankingReportFactory kFactory;
const QString kCanceledPage = QStringLiteral("Report Canceled");
// Below SQLite's wait for another program's lock (30 s), which Cancel must cut short.
constexpr qint64 kRunLimitMs = 25000;

// Presses the progress dialog's Cancel once its label reads label and ready()
// says the run is at the point. Should the dialog offer no Cancel there, it
// gives up after a while and stops the run as Cancel would, so that the test
// ends (and fails).
class tStatementCanceller : public QObject
{
public:
    tStatementCanceller(vxReportBuilder *report, const QString &label, std::function<bool()> ready)
        : _report(report)
        , _label(label)
        , _ready(std::move(ready))
    {
        _timer.setInterval(20);
        connect(&_timer, &QTimer::timeout, this, [this] {
            QProgressDialog *dialog = vxReportBuilder::progressDialog;
            if (_done || !dialog || dialog->labelText() != _label)
                return;
            if (!_seen.isValid())
                _seen.start();
            if (!_ready())
                return;
            if (auto *button = dialog->findChild<QPushButton *>(); button && button->isVisible()) {
                _done = _pressed = true;
                button->click();
            } else if (_seen.hasExpired(10000)) {
                _done = true;
                _report->setCanceled(true);
            }
        });
        _timer.start();
    }
    bool pressed() const { return _pressed; }

private:
    vxReportBuilder *_report;
    QString _label;
    std::function<bool()> _ready;
    QTimer _timer;
    QElapsedTimer _seen;
    bool _done = false;
    bool _pressed = false;
};

// What the statement thread does (vxReportStatements' steps), and a Cancel
// asked for at one of them: the thread then waits there until the run knows
// it was told to stop.
class tStatementSteps
{
public:
    // Cancel at the count-th step of the kind at (0: never).
    tStatementSteps(Step at, int count)
        : _at(at)
        , _count(count)
    {
        vxReportStatements::setObserver([this](Step step) { observe(step); });
    }
    ~tStatementSteps() { vxReportStatements::setObserver({}); }

    // Called on the statement thread at each step, before the Cancel's wait.
    std::function<void(Step)> onStep;

    bool wantsCancel() const { return _wantsCancel; }
    int sent() const { return _sent; }
    // Statements sent once the Cancel was asked for.
    int sentAfterCancel() const { return _sentAfterCancel; }

private:
    void observe(Step step)
    {
        if (onStep)
            onStep(step);
        if (step == Step::Sent) {
            ++_sent;
            if (_wantsCancel)
                ++_sentAfterCancel;
        }
        if (step != _at || ++_seen != _count)
            return;
        _wantsCancel = true;
        const QDeadlineTimer deadline(10000);
        while (!vxReportStatements::stopRequested() && !deadline.hasExpired())
            QThread::msleep(5);
    }

    const Step _at;
    const int _count;
    int _seen = 0; // statement thread
    std::atomic<bool> _wantsCancel { false };
    std::atomic<int> _sent { 0 };
    std::atomic<int> _sentAfterCancel { 0 };
};

} // namespace

class tst_vxReportCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void statement_data();
    void statement();

private:
    QTemporaryDir _dir;
    tSampleProject _sample;
};

void tst_vxReportCancel::initTestCase()
{
    QVERIFY(_dir.isValid());
    QLocale::setDefault(QLocale::c());
    // The size check's estimate would read the endless table before the run.
    vxReportKeys::crosstabThreshold.setValue(0);
    vxReportKeys::columnarThreshold.setValue(0);
}

void tst_vxReportCancel::cleanup()
{
    _sample.close();
    QSqlDatabase::removeDatabase(QStringLiteral("other program"));
}

void tst_vxReportCancel::statement_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("backend");
    for (const char *point : { "before", "parse", "execution", "between" })
        for (const char *backend : { "sqlite", "postgresql", "mariadb" })
            QTest::addRow("%s, %s", point, backend)
                << QString::fromLatin1(point) << QString::fromLatin1(backend);
    // A server that takes no new connection of the project's login (its
    // connections all taken, or its password changed since): the cancel
    // request still reaches the statement.
    QTest::newRow("parse without a new login, postgresql")
        << QStringLiteral("parse without a new login") << QStringLiteral("postgresql");
}

void tst_vxReportCancel::statement()
{
    QFETCH(QString, point);
    QFETCH(QString, backend);
    const QString folder = _dir.filePath(point + QLatin1Char('-') + backend);
    QVERIFY(QDir().mkpath(folder));
    if (!_sample.open(backend, folder)) {
        if (!_sample.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(_sample.skipReason()));
        QFAIL(qPrintable(_sample.error() + _sample.skipReason()));
    }
    tRkProject &project = _sample.project();
    const bool sqlite = backend == QLatin1String("sqlite");
    const bool postgres = backend == QLatin1String("postgresql");

    // Where the Cancel comes: at a step of the statement thread, or once what
    // keeps the statement from ending shows.
    std::unique_ptr<tStatementSteps> steps;
    std::function<bool()> ready;
    QSqlDatabase other;
    QStringList release; // on other, or on the project
    sqlite3 *locker = nullptr; // SQLite: holds the file locked, from the statement thread
    bool locked = false;
    if (point == QLatin1String("before")) {
        steps = std::make_unique<tStatementSteps>(Step::Begin, 1);
    } else if (point == QLatin1String("between")) {
        steps = std::make_unique<tStatementSteps>(Step::Ended, 1);
    } else if (sqlite && point == QLatin1String("parse")) {
        // Another program takes the file before the first statement reads
        // its schema, which then waits for the lock.
        steps = std::make_unique<tStatementSteps>(Step::Sent, 0);
        const QByteArray file = currentProject.database().toUtf8();
        steps->onStep = [&locker, &locked, file](Step step) {
            if (step != Step::Sent || locker)
                return;
            if (sqlite3_open_v2(file.constData(), &locker, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                locked = sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        };
        QElapsedTimer since;
        ready = [&steps, since]() mutable {
            if (steps->sent() == 0)
                return false;
            if (!since.isValid())
                since.start();
            return since.hasExpired(300);
        };
    } else if (sqlite) {
        // Every read of result_items first counts to 10^12.
        QVERIFY(project.exec(QStringLiteral("ALTER TABLE result_items RENAME TO result_items_stored")));
        QVERIFY(project.exec(QStringLiteral(
            "CREATE VIEW result_items AS SELECT * FROM result_items_stored WHERE (WITH RECURSIVE c(n) AS "
            "(SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000000000000) SELECT MAX(n) FROM c) > 0")));
        QElapsedTimer since;
        ready = [since]() mutable {
            if (!since.isValid())
                since.start();
            return since.hasExpired(500);
        };
        release = QStringList { QStringLiteral("DROP VIEW result_items"),
            QStringLiteral("ALTER TABLE result_items_stored RENAME TO result_items") };
    } else if (point == QLatin1String("execution")) {
        // Every read of result_items first sleeps for ten minutes.
        QVERIFY(
            project.exec(postgres ? QStringLiteral("ALTER TABLE result_items RENAME TO result_items_stored")
                                  : QStringLiteral("RENAME TABLE result_items TO result_items_stored")));
        QVERIFY(project.exec(postgres
                ? QStringLiteral("CREATE VIEW result_items AS SELECT * FROM result_items_stored "
                                 "WHERE (SELECT COUNT(*) FROM pg_sleep(600)) > 0")
                : QStringLiteral("CREATE VIEW result_items AS SELECT * FROM result_items_stored "
                                 "WHERE (SELECT SLEEP(600)) = 0")));
        release = QStringList { QStringLiteral("DROP VIEW result_items"),
            postgres ? QStringLiteral("ALTER TABLE result_items_stored RENAME TO result_items")
                     : QStringLiteral("RENAME TABLE result_items_stored TO result_items") };
    } else {
        if (point == QLatin1String("parse without a new login")) {
            currentProject.setPassword(QStringLiteral("not the password"));
            point = QStringLiteral("parse");
        }
        // The table locked by another connection: parsing a statement that
        // reads it waits.
        other = QSqlDatabase::cloneDatabase(
            QSqlDatabase::database(QStringLiteral("project"), false), QStringLiteral("other program"));
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QSqlQuery hold(other);
        if (postgres) {
            QVERIFY(hold.exec(QStringLiteral("BEGIN")));
            QVERIFY2(hold.exec(QStringLiteral("LOCK TABLE result_items IN ACCESS EXCLUSIVE MODE")),
                qPrintable(hold.lastError().text()));
            release = QStringList { QStringLiteral("ROLLBACK") };
        } else {
            QVERIFY2(hold.exec(QStringLiteral("LOCK TABLES result_items WRITE")),
                qPrintable(hold.lastError().text()));
            release = QStringList { QStringLiteral("UNLOCK TABLES") };
        }
    }
    if (!ready && !steps) {
        // The server shows the report's statement waiting (a lock, or its sleep) in this project's database.
        const QString probe = postgres
            ? (point == QLatin1String("parse")
                    ? QStringLiteral(
                        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                        "AND wait_event_type = 'Lock'")
                    : QStringLiteral(
                        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                        "AND wait_event = 'PgSleep'"))
            : (point == QLatin1String("parse")
                    ? QStringLiteral(
                        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                        "AND STATE LIKE 'Waiting for table%'")
                    : QStringLiteral(
                        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                        "AND STATE = 'User sleep'"));
        // Never on the connection that holds the lock: PostgreSQL shows a
        // transaction the activity it saw first, all through.
        ready = [probe] {
            QSqlQuery query(QSqlDatabase::database(QStringLiteral("project"), false));
            return query.exec(probe) && query.next() && query.value(0).toInt() > 0;
        };
    }
    if (steps && !ready)
        ready = [&steps] { return steps->wantsCancel(); };

    tManagerHost host;
    host.window.show();
    host.manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    vxStandardReportItem *change = host.manager->findStandardItem(12, 1);
    QVERIFY(change);
    host.manager->listView()->setCurrentItem(change);
    QVERIFY(vxReportBuilder::progressDialog);
    vxReportBuilder *report = host.manager->currentReport();
    QVERIFY(report);

    report->setTimeLimit(kRunLimitMs);
    QElapsedTimer ran;
    ran.start();
    {
        tStatementCanceller canceller(report, QStringLiteral("Running SQL Query (pass 1 of 4)"), ready);
        host.manager->runAsHTML();
        QVERIFY(canceller.pressed());
    }
    // A cancelled run is past its time limit's reach: the limit only bounds the test.
    QVERIFY2(
        ran.elapsed() < kRunLimitMs, qPrintable(QStringLiteral("the run took %1 ms").arg(ran.elapsed())));
    report->setTimeLimit(0);
    currentProject.setPassword(QSqlDatabase::database(QStringLiteral("project"), false).password());
    if (locker) {
        QVERIFY2(locked, sqlite3_errmsg(locker));
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(locker);
    }
    QVERIFY(report->canceled());
    QVERIFY2(!report->timedOut(), "only the run's time limit stopped it");
    QVERIFY2(host.browser->toPlainText().contains(kCanceledPage), qPrintable(host.browser->toPlainText()));
    if (steps)
        QCOMPARE(steps->sentAfterCancel(), 0);
    steps.reset();

    for (const QString &statement : std::as_const(release)) {
        if (other.isValid()) {
            QSqlQuery query(other);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        } else {
            QVERIFY2(project.exec(statement), qPrintable(project.error()));
        }
    }
    if (other.isValid())
        other.close();
    other = QSqlDatabase();

    host.manager->runAsHTML();
    QVERIFY(!report->canceled());
    const QString shown = host.browser->toPlainText();
    QVERIFY2(!shown.contains(kCanceledPage) && shown.contains(QStringLiteral("Position Change")),
        qPrintable(shown));
    QVERIFY2(shown.contains(tSampleProject::keywords().constFirst()), qPrintable(shown));
}

QTEST_MAIN(tst_vxReportCancel)
#include "tst_vxreportcancel.moc"
