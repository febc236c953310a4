// The one row of a statement that gives at most one, read where the
// statement failed for real: a table gone, a value SQLite cannot compute at
// the row, a statement never run, a MariaDB connection killed by the server.
// Each failure is told apart from no row, with the database's own message.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "vxsqlsinglerow.h"

// Feeds statements with a known outcome to vxSqlSingleRow and checks that a found row, no row and
// a failed read stay three different answers. initTestCase() fills a two-row table in a temporary
// SQLite file under the connection name "single"; sqlite() then fetches that connection by name,
// once for each line of sqlite_data(), and cleanupTestCase() unregisters it. mariadbKilled()
// shares none of this: it opens two server connections of its own, lets one kill the other and
// reads through the dead one.
class tst_vxSqlSingleRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sqlite_data();
    void sqlite();
    void mariadbKilled();

private:
    QTemporaryDir _dir;
};

void tst_vxSqlSingleRow::initTestCase()
{
    QVERIFY(_dir.isValid());
    // The connection is registered by name and the local handle dies with this function, so
    // cleanupTestCase() can remove it with no handle left in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("single"));
    db.setDatabaseName(_dir.filePath(QStringLiteral("single.db")));
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'one'), (2, 'two')")));
}

void tst_vxSqlSingleRow::cleanupTestCase()
{
    QSqlDatabase::removeDatabase(QStringLiteral("single"));
}

void tst_vxSqlSingleRow::sqlite_data()
{
    QTest::addColumn<QString>("sql"); // empty: prepared, never run
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("error"); // part of the message; empty: none

    QTest::newRow("a row") << "SELECT name FROM t WHERE id = 2" << true << "";
    QTest::newRow("no row") << "SELECT name FROM t WHERE id = 3" << false << "";
    // COUNT over no rows still yields one row holding 0, so this counts as found, unlike the line
    // above.
    QTest::newRow("a count of nothing") << "SELECT COUNT(*) FROM t WHERE id = 3" << true << "";
    QTest::newRow("table gone") << "SELECT name FROM t_gone WHERE id = 1" << false << "no such table";
    // The name of row 1 is 'one', which is not JSON: the statement is well formed and fails when
    // the row's value is computed.
    QTest::newRow("value not computed at the row")
        << "SELECT json(name) FROM t WHERE id = 1" << false << "malformed JSON";
    // For id 2 this is abs(0 - 9223372036854775807 - 1), the smallest 64-bit integer, whose
    // positive counterpart does not fit. Using id ties the value to the row.
    QTest::newRow("integer overflow at the row")
        << "SELECT abs(id * 0 - 9223372036854775807 - 1) FROM t WHERE id = 2" << false << "integer overflow";
    QTest::newRow("never run") << "" << false << "did not run";
}

void tst_vxSqlSingleRow::sqlite()
{
    QFETCH(QString, sql);
    QFETCH(bool, found);
    QFETCH(QString, error);
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("single")));
    query.setForwardOnly(true);
    if (sql.isEmpty())
        QVERIFY(query.prepare(QStringLiteral("SELECT name FROM t")));
    else
        query.exec(sql);
    // The result of exec() above is left unchecked, because the row object has to learn of a
    // failure from the query itself.
    const vxSqlSingleRow row(query);
    QCOMPARE(row.found(), found);
    QCOMPARE(row.failed(), !error.isEmpty());
    QVERIFY2(row.error().text().contains(error), qPrintable(row.error().text()));
    // Just the "a row" case is both found and names the column. The value is read without a next()
    // here, so the query already stands on its row.
    if (found && sql.contains(QLatin1String("name")))
        QCOMPARE(query.value(0).toString(), QStringLiteral("two"));
}

// The server ends the connection (KILL from another one) between two
// statements: the next single-row read fails with the server's message.
void tst_vxSqlSingleRow::mariadbKilled()
{
    if (qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST").isEmpty()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL("the MariaDB test server is not there");
        QSKIP("No MariaDB test server (source scripts/test-servers.sh; start_test_servers)");
    }
    // Gives back whether the connection opened and drops its handle; the queries below look the
    // connection up by name.
    const auto connect = [](const QString &name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST"));
        db.setPort(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PORT").toInt());
        db.setUserName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"));
        db.setPassword(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD"));
        return db.open();
    };
    {
        QVERIFY(connect(QStringLiteral("killed")));
        QVERIFY(connect(QStringLiteral("killer")));
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("killed")));
        query.exec(QStringLiteral("SELECT CONNECTION_ID()"));
        const vxSqlSingleRow id(query);
        QVERIFY(id.found() && !id.failed());
        // The id is copied out now, since the same query is executed again after the KILL.
        const QString victim = query.value(0).toString();
        QSqlQuery killer(QSqlDatabase::database(QStringLiteral("killer")));
        QVERIFY2(killer.exec(QStringLiteral("KILL ") + victim), qPrintable(killer.lastError().text()));

        query.exec(QStringLiteral("SELECT 1"));
        const vxSqlSingleRow row(query);
        QVERIFY(!row.found());
        QVERIFY2(row.failed(), "a killed connection was taken for no row");
        QVERIFY(!row.error().text().isEmpty());
    }
    // The block above has ended, so the queries and handles on both connections are gone, as
    // removeDatabase() requires.
    QSqlDatabase::removeDatabase(QStringLiteral("killed"));
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));
}

QTEST_GUILESS_MAIN(tst_vxSqlSingleRow)
#include "tst_vxsqlsinglerow.moc"
