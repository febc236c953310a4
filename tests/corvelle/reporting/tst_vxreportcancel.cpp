// Cancel in the report window, on the sample project on SQLite, PostgreSQL
// and MariaDB: a Position Change whose statement would never end (SQLite:
// every read of result_items first counts to 10^12; the servers: the table
// locked by another connection) stops when the progress dialog's Cancel is
// pressed while the SQL runs, shows the cancel page, and the next run, once
// the table is free again, shows the report.

#include <memory>

#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "tmanagerfixture.h"
#include "tsampleproject.h"
#include "vxrankingreportfactory.h"
#include "vxreportbuilder.h"
#include "vxreportkeys.h"
#include "vxreportslistview.h"
#include "vxstandardreportitem.h"

namespace {

const vxRankingReportFactory kFactory;
const QString kCanceledPage = QStringLiteral("Report Canceled");

// Presses the progress dialog's Cancel once its label reads label and ready()
// says the statement is under way. Should the dialog offer no Cancel there,
// it gives up after a while and stops the run as Cancel would, so that the
// test ends (and fails).
class tStatementCanceller : public QObject
{
public:
    tStatementCanceller(const QString &label, std::function<bool()> ready)
        : _label(label)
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
                vxReportBuilder::setCanceled(true);
            }
        });
        _timer.start();
    }
    bool pressed() const { return _pressed; }

private:
    QString _label;
    std::function<bool()> _ready;
    QTimer _timer;
    QElapsedTimer _seen;
    bool _done = false;
    bool _pressed = false;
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
    QTest::addColumn<QString>("backend");
    for (const char *backend : { "sqlite", "postgresql", "mariadb" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

void tst_vxReportCancel::statement()
{
    QFETCH(QString, backend);
    QVERIFY(QDir().mkpath(_dir.filePath(backend)));
    if (!_sample.open(backend, _dir.filePath(backend))) {
        if (!_sample.skipReason().isEmpty() && !tRkProject::serversRequired())
            QSKIP(qPrintable(_sample.skipReason()));
        QFAIL(qPrintable(_sample.error() + _sample.skipReason()));
    }
    tRkProject &project = _sample.project();

    // What keeps the statement from ending, and what the test sees of it.
    QSqlDatabase other;
    std::function<bool()> waiting;
    QStringList release;
    if (backend == QLatin1String("sqlite")) {
        QVERIFY(project.exec(QStringLiteral("ALTER TABLE result_items RENAME TO result_items_stored")));
        QVERIFY(project.exec(QStringLiteral(
            "CREATE VIEW result_items AS SELECT * FROM result_items_stored WHERE (WITH RECURSIVE c(n) AS "
            "(SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000000000000) SELECT MAX(n) FROM c) > 0")));
        QElapsedTimer since;
        waiting = [since]() mutable {
            if (!since.isValid())
                since.start();
            return since.hasExpired(500);
        };
        release = QStringList { QStringLiteral("DROP VIEW result_items"),
            QStringLiteral("ALTER TABLE result_items_stored RENAME TO result_items") };
    } else {
        other = QSqlDatabase::cloneDatabase(
            QSqlDatabase::database(QStringLiteral("project"), false), QStringLiteral("other program"));
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QSqlQuery hold(other);
        QString probe;
        if (backend == QLatin1String("postgresql")) {
            QVERIFY(hold.exec(QStringLiteral("BEGIN")));
            QVERIFY2(hold.exec(QStringLiteral("LOCK TABLE result_items IN ACCESS EXCLUSIVE MODE")),
                qPrintable(hold.lastError().text()));
            probe = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'");
            release = QStringList { QStringLiteral("ROLLBACK") };
        } else {
            QVERIFY2(hold.exec(QStringLiteral("LOCK TABLES result_items WRITE")), qPrintable(hold.lastError().text()));
            probe = QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE 'Waiting for table%'");
            release = QStringList { QStringLiteral("UNLOCK TABLES") };
        }
        // The report's statement is there, waiting for the table.
        waiting = [other, probe] {
            QSqlQuery query(other);
            return query.exec(probe) && query.next() && query.value(0).toInt() > 0;
        };
    }

    tManagerHost host;
    host.window.show();
    host.manager->fillReportTreeWithCustomReports(QStringLiteral("rk_"), &kFactory);
    vxStandardReportItem *change = host.manager->findStandardItem(12, 1);
    QVERIFY(change);
    host.manager->listView()->setCurrentItem(change);
    QVERIFY(vxReportBuilder::progressDialog);

    {
        tStatementCanceller canceller(QStringLiteral("Running SQL Query (pass 1 of 4)"), waiting);
        host.manager->runAsHTML();
        QVERIFY(canceller.pressed());
    }
    QVERIFY(vxReportBuilder::canceled);
    QVERIFY2(host.browser->toPlainText().contains(kCanceledPage), qPrintable(host.browser->toPlainText()));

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
    QVERIFY(!vxReportBuilder::canceled);
    const QString shown = host.browser->toPlainText();
    QVERIFY2(!shown.contains(kCanceledPage) && shown.contains(QStringLiteral("Position Change")), qPrintable(shown));
    QVERIFY2(shown.contains(tSampleProject::keywords().constFirst()), qPrintable(shown));
}

QTEST_MAIN(tst_vxReportCancel)
#include "tst_vxreportcancel.moc"
