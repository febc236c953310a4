// The client libraries of PostgreSQL and MariaDB are bound only from what
// Qt's driver loaded. Here a driver stands in for Qt's PostgreSQL or MySQL
// driver built on another client library: it hands out a handle of the type
// Qt's driver names, and this process has loaded neither libpq nor
// libmariadb, so the binding fails for real. Nothing may then reach the
// handle; the Project Browser says why it cannot run a statement, the reports
// keep a PostgreSQL text to one statement, and the failure is told once.

#include <dlfcn.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtTest>

#include "vxquerycontrol.h"
#include "vxsqldialect.h"
#include "vxsqlnative.h"
#include "vxsqlstatement.h"
#include "vxstatementcursor.h"

struct pg_conn;
struct st_mysql;
using PGconn = pg_conn;
using MYSQL = st_mysql;
Q_DECLARE_OPAQUE_POINTER(PGconn *)
Q_DECLARE_METATYPE(PGconn *)
Q_DECLARE_OPAQUE_POINTER(MYSQL *)
Q_DECLARE_METATYPE(MYSQL *)

namespace {

// What reached the stand-in drivers.
QStringList sent;
QStringList warnings;

// Never read: a handle that is used at all crashes the test or fails it.
alignas(64) char handleMemory[4096];

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

class ForeignResult : public QSqlResult
{
public:
    explicit ForeignResult(const QSqlDriver *driver)
        : QSqlResult(driver)
    { }

protected:
    bool reset(const QString &query) override { return refuse(query); }
    bool prepare(const QString &query) override
    {
        sent << query;
        return true;
    }
    bool exec() override { return refuse(QString()); }
    QVariant data(int) override { return QVariant(); }
    bool isNull(int) override { return true; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
    QSqlRecord record() const override { return QSqlRecord(); }

private:
    bool refuse(const QString &query)
    {
        if (!query.isEmpty())
            sent << query;
        setLastError(QSqlError(QString(), QStringLiteral("stand-in driver"), QSqlError::StatementError));
        return false;
    }
};

template <typename Handle> class ForeignDriver : public QSqlDriver
{
public:
    bool hasFeature(DriverFeature feature) const override { return feature == PreparedQueries; }
    bool open(
        const QString &, const QString &, const QString &, const QString &, int, const QString &) override
    {
        setOpen(true);
        setOpenError(false);
        return true;
    }
    void close() override { setOpen(false); }
    QSqlResult *createResult() const override { return new ForeignResult(this); }
    QVariant handle() const override { return QVariant::fromValue(reinterpret_cast<Handle>(handleMemory)); }
};

} // namespace

class tst_vxSqlClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unbound_data();
    void unbound();
    void postgresStatementOfReports();
};

void tst_vxSqlClient::initTestCase()
{
    // Qt's plugins are never loaded for these names in this process.
    QSqlDatabase::registerSqlDriver(QStringLiteral("QPSQL"), new QSqlDriverCreator<ForeignDriver<PGconn *>>);
    QSqlDatabase::registerSqlDriver(
        QStringLiteral("QMARIADB"), new QSqlDriverCreator<ForeignDriver<MYSQL *>>);
    for (const char *library : { "libpq.so.5", "libmariadb.so.3" })
        QVERIFY2(!dlopen(library, RTLD_LAZY | RTLD_NOLOAD), library);
    qInstallMessageHandler(collect);
}

void tst_vxSqlClient::unbound_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("library");
    QTest::newRow("PostgreSQL") << "QPSQL"
                                << "libpq.so.5";
    QTest::newRow("MariaDB") << "QMARIADB"
                             << "libmariadb.so.3";
}

// The Project Browser's cursor, the version its reading asks for and a stop
// reach no handle; the cursor says the client library is missing while the
// connection is open and that the connection is not open once it is closed.
void tst_vxSqlClient::unbound()
{
    QFETCH(QString, driver);
    QFETCH(QString, library);
    sent.clear();
    warnings.clear();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, driver);
        QVERIFY(db.open());
        QCOMPARE(QString::fromLatin1(vxSqlNative::unboundLibrary(db)), library);
        QVERIFY(!vxSqlNative::postgres(db));
        QVERIFY(!vxSqlNative::mysql(db));
        const vxSqlServer server = vxSqlServerOf(db);
        QCOMPARE(server.dialect, vxSqlDialectOf(driver));
        QCOMPARE(server.version, 0);

        for (int run = 0; run < 2; ++run) {
            const std::unique_ptr<vxStatementCursor> cursor = vxStatementCursor::create(db);
            QVERIFY(!cursor->exec(QStringLiteral("SELECT 1")));
            QCOMPARE(cursor->error().text(),
                QStringLiteral(
                    "Statements cannot run here: the connection's driver has not loaded the client library "
                    "%1 that they run through.")
                    .arg(library));
            cursor->finish();
            QVERIFY(!cursor->beginReadOnly());
        }

        vxQueryControl control;
        control.arm();
        control.attach(db, 0);
        control.cancel();
        control.detach();
        control.finish();
        vxQueryControl::watchClient(db);
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));

        // Told once, however often it is asked for.
        QCOMPARE(warnings.filter(library).size(), 1);
        QVERIFY2(
            warnings.filter(library).constFirst().contains(QLatin1String("the Project Browser cannot run")),
            qPrintable(warnings.join(QLatin1Char('\n'))));

        db.close();
        const std::unique_ptr<vxStatementCursor> cursor = vxStatementCursor::create(db);
        QVERIFY(!cursor->exec(QStringLiteral("SELECT 1")));
        QCOMPARE(cursor->error().text(), QStringLiteral("The connection to the project is not open."));
    }
    QSqlDatabase::removeDatabase(driver);
}

// Without libpq a report's statement goes through Qt's driver, which would
// run every statement of its text: one with a ";" never reaches it.
void tst_vxSqlClient::postgresStatementOfReports()
{
    sent.clear();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("reports"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QString error;
        QVERIFY(!vxSqlStatement::execOne(query, QStringLiteral("SELECT 1; DELETE FROM urls"), &error));
        QVERIFY2(error.contains(QLatin1String("libpq.so.5")), qPrintable(error));
        QVERIFY(!vxSqlStatement::execOne(query, QStringLiteral("SELECT 1 --\r; DELETE FROM urls"), &error));
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
        // A text of one statement goes on to the driver.
        vxSqlStatement::execOne(query, QStringLiteral("SELECT ';' -- ;\n"), &error);
        QCOMPARE(sent, QStringList { QStringLiteral("SELECT ';' -- ;\n") });
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reports"));
}

QTEST_GUILESS_MAIN(tst_vxSqlClient)
#include "tst_vxsqlclient.moc"
