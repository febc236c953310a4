// A transaction that knows when the back-end ended it, on SQLite (also on a
// real small disk), PostgreSQL and MariaDB. A statement that ends the
// transaction on the server (SQLite's OR ROLLBACK, a full disk, a MariaDB
// deadlock whose victim it is, a PostgreSQL connection the server ends)
// leaves nothing of it: later statements are refused without running and
// commit() is false with the reason. A row the database refuses for its
// content (a duplicate key, a CHECK constraint, a trigger that raises a
// constraint error) while it stays open is missing and the rest is kept (on
// PostgreSQL under a savepoint; without one the server refuses the rest,
// and commit() says so). Any other failure that the server lets the
// transaction outlive (a lock wait or statement time limit, KILL QUERY, a
// statement that could not be prepared) ends it all the same. What a second
// connection reads afterwards counts.

#include <memory>
#include <thread>

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "cvheaviersession.h"
#include "cvsmalldisk.h"
#include "vxsqltransaction.h"

namespace {

// Drives a vxSqlTransaction on the connection kTx into different failures, then reads through a
// second connection, kObserver, what the database kept. Each test begins with OPEN, which gives
// both connections a fresh database; insert() sends rows through the transaction object, while
// run() goes straight to a connection for preparing, locking or interfering. After commit(),
// names() lists the surviving rows. The backend and database name are remembered in the test
// object, so that closeAll(), run after every test and before every open, can drop a server
// database once both connections are closed.
const QString kTx = QStringLiteral("tx");
const QString kObserver = QStringLiteral("observer");

// Reads one setting of the test server: for "mariadb" and "HOST" it is CORVELLE_TEST_MYSQL_HOST.
// Whatever is not "postgresql" gets the MySQL prefix.
QString env(const QString &backend, const char *name)
{
    const QString prefix = backend == QLatin1String("postgresql") ? QStringLiteral("CORVELLE_TEST_PG_")
                                                                  : QStringLiteral("CORVELLE_TEST_MYSQL_");
    return qEnvironmentVariable(qPrintable(prefix + QLatin1String(name)));
}

// A connection named name to database on the backend's test server.
QSqlDatabase serverConnection(const QString &backend, const QString &name, const QString &database)
{
    // The connection is returned configured but not open, so the caller decides how a failed
    // open() is reported.
    QSqlDatabase db = QSqlDatabase::addDatabase(
        backend == QLatin1String("postgresql") ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), name);
    db.setHostName(env(backend, "HOST"));
    db.setPort(env(backend, "PORT").toInt());
    db.setUserName(env(backend, "USER"));
    db.setPassword(env(backend, "PASSWORD"));
    db.setDatabaseName(database);
    return db;
}

// Runs sql directly on a connection, past any transaction object. The false given to database()
// keeps Qt from opening a closed connection on its own. error is written on failure alone.
bool run(const QString &connection, const QString &sql, QString *error = nullptr)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

QStringList names(const QString &connection)
{
    QStringList rows;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    // A failed read comes back as a one-element list with the message, so that it can never pass
    // for the empty list by which the tests prove that nothing was kept.
    if (!query.exec(QStringLiteral("SELECT name FROM items ORDER BY name")))
        return { QStringLiteral("read failed: ") + query.lastError().text() };
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

// Inserts name through tx on query (of tx's connection).
bool insert(vxSqlTransaction &tx, const QString &name, QSqlQuery &query)
{
    // The prepare goes to the query itself and the execution through tx, so a refusal by the
    // transaction shows up in exec(). The query belongs to the caller, who can read its
    // lastError() afterwards.
    query.prepare(QStringLiteral("INSERT INTO items (name) VALUES (?)"));
    query.addBindValue(name);
    return tx.exec(query);
}

// For callers that need the outcome but not the message, as the query is gone on return.
bool insert(vxSqlTransaction &tx, const QString &name)
{
    QSqlQuery query(QSqlDatabase::database(kTx, false));
    return insert(tx, name, query);
}

} // namespace

// Qt Test calls the _data() function first, then the test once per row, with cleanup() after each
// row, even one that failed or was skipped. No database is carried from one row to the next.
class tst_vxSqlTransaction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void endedByTheServer_data();
    void endedByTheServer();
    void failureLeavesItOpen_data();
    void failureLeavesItOpen();
    void stoppedStatementEndsIt_data();
    void stoppedStatementEndsIt();
    void sqliteRefusesStatementsBeside();

private:
    // Opens the connections kTx and kObserver on a fresh database of backend
    // holding the table items; false with a skip or failure made.
    bool open(const QString &backend, const QString &folder = QString());
    void closeAll();

    QTemporaryDir _dir;
    // Set by open(); closeAll() and the KILL QUERY thread use it to reach the same server again.
    QString _backend;
    QString _database; // on a server, to drop at the end
    // Counts the calls of open() and is never reset, so no two databases of a run share a name.
    int _serial = 0;
};

// A macro because the test function itself has to return: a failure or skip recorded inside open()
// does not stop its caller. The do-while makes it a single statement, and ## drops the comma when
// no folder is given.
#define OPEN(backend, ...)                                                                                   \
    do {                                                                                                     \
        if (!open(backend, ##__VA_ARGS__))                                                                   \
            return;                                                                                          \
    } while (false)

void tst_vxSqlTransaction::initTestCase()
{
    QVERIFY(_dir.isValid());
}

void tst_vxSqlTransaction::cleanup()
{
    closeAll();
}

void tst_vxSqlTransaction::closeAll()
{
    for (const QString &name : { kTx, kObserver }) {
        {
            // The handle lives in its own block because removeDatabase() must not run while a
            // handle to the connection still exists.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (!_database.isEmpty()) {
        const QString admin = QStringLiteral("admin");
        {
            // The drop needs a connection to somewhere else: PostgreSQL refuses to drop the
            // database one is connected to, or one with other sessions in it. That is also why kTx
            // and kObserver are closed first. On MariaDB no database is selected.
            QSqlDatabase db = serverConnection(_backend, admin,
                _backend == QLatin1String("postgresql") ? QStringLiteral("postgres") : QString());
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + _database);
        }
        QSqlDatabase::removeDatabase(admin);
        // With the name cleared, the next call, from open() or cleanup(), does not try to drop the
        // database again.
        _database.clear();
    }
}

// Closes what an earlier call left, then takes one of two ways: for SQLite a new file, in folder
// if one is given, for a server a new database made through a short-lived admin connection. Both
// end with the tables created through kTx outside any transaction, so that kObserver sees them.
bool tst_vxSqlTransaction::open(const QString &backend, const QString &folder)
{
    closeAll();
    _backend = backend;
    // The first call gets "1", giving the file 1.db or a database such as cv_txn_4711_1 for
    // process 4711.
    const QString serial = QString::number(++_serial);
    if (backend == QLatin1String("sqlite")) {
        const QString file
            = QDir(folder.isEmpty() ? _dir.path() : folder).filePath(serial + QStringLiteral(".db"));
        for (const QString &name : { kTx, kObserver }) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            if (!db.open()) {
                // QTest::qFail() is called directly because the QFAIL macro returns without a
                // value, which does not fit a function returning bool.
                QTest::qFail(qPrintable(db.lastError().text()), __FILE__, __LINE__);
                return false;
            }
        }
        if (!run(kTx, QStringLiteral("CREATE TABLE items (name TEXT PRIMARY KEY, data BLOB)"))) {
            QTest::qFail("no table", __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    // Without a configured host the test is skipped, unless CORVELLE_TEST_SERVERS is set: then the
    // servers were promised and their absence is a failure.
    if (env(backend, "HOST").isEmpty()) {
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QTest::qFail(
                qPrintable(backend + QStringLiteral(" test server is not there")), __FILE__, __LINE__);
        else
            QTest::qSkip(
                "No test server (source scripts/test-servers.sh; start_test_servers)", __FILE__, __LINE__);
        return false;
    }
    const bool postgres = backend == QLatin1String("postgresql");
    // The process id keeps test runs going on at the same time on one server apart, the serial the
    // databases within a run.
    const QString database
        = QStringLiteral("cv_txn_%1_%2").arg(QString::number(QCoreApplication::applicationPid()), serial);
    QString error;
    {
        QSqlDatabase admin = serverConnection(
            backend, QStringLiteral("admin"), postgres ? QStringLiteral("postgres") : QString());
        // The added text makes error non-empty even when the connection itself holds no message,
        // and a non-empty error is what the check below goes by.
        if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + database))
            error = admin.lastError().text() + QStringLiteral(" (CREATE DATABASE)");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    if (!error.isEmpty()) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return false;
    }
    // Noted as soon as the database exists and before the connections are opened, so that
    // closeAll() drops it even when a step below fails.
    _database = database;
    for (const QString &name : { kTx, kObserver }) {
        QSqlDatabase db = serverConnection(backend, name, database);
        if (!db.open()) {
            QTest::qFail(qPrintable(db.lastError().text()), __FILE__, __LINE__);
            return false;
        }
    }
    // items takes the rows under test and held is the table another session locks. t, with its two
    // rows to lock crosswise, serves the deadlock and exists on MariaDB alone. InnoDB is named
    // because the tests depend on rollback and row locks.
    const QStringList tables = postgres
        ? QStringList { QStringLiteral("CREATE TABLE items (name VARCHAR(40) PRIMARY KEY, data BYTEA)"),
              QStringLiteral("CREATE TABLE held (name VARCHAR(40) PRIMARY KEY)") }
        : QStringList { QStringLiteral(
                            "CREATE TABLE items (name VARCHAR(40) PRIMARY KEY, data BLOB) ENGINE=InnoDB"),
              QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, v INT) ENGINE=InnoDB"),
              QStringLiteral("INSERT INTO t VALUES (1, 0), (2, 0)"),
              QStringLiteral("CREATE TABLE held (name VARCHAR(40) PRIMARY KEY) ENGINE=InnoDB") };
    for (const QString &sql : tables) {
        if (!run(kTx, sql, &error)) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

void tst_vxSqlTransaction::endedByTheServer_data()
{
    QTest::addColumn<QString>("backend");
    // Picks the branch in endedByTheServer(). There the last else stands for "terminated", so a
    // new kind of ending needs a branch of its own.
    QTest::addColumn<QString>("how");

    QTest::newRow("sqlite: a constraint that rolls back") << "sqlite"
                                                          << "or rollback";
    QTest::newRow("sqlite: the disk is full") << "sqlite"
                                              << "disk full";
    QTest::newRow("mariadb: a deadlock whose victim it is") << "mariadb"
                                                            << "deadlock";
    QTest::newRow("postgresql: the server ends the connection") << "postgresql"
                                                                << "terminated";
}

// Begins a transaction, inserts 'a' successfully, then makes the database end the transaction in
// the way how names. The checks after that are the same for every backend: further work is
// refused, commit() is false with a reason, and the observer finds no row.
void tst_vxSqlTransaction::endedByTheServer()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    std::unique_ptr<cvSmallDisk> disk;
    if (how == QLatin1String("disk full")) {
        disk = std::make_unique<cvSmallDisk>(1024 * 1024);
        if (!disk->isValid()) {
            if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
                QFAIL(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        }
        OPEN(backend, disk->path());
        // The page cache spills at once, so the statement itself meets the full disk.
        QVERIFY(run(kTx, QStringLiteral("PRAGMA cache_size = 8")));
        // The table and the setting come first, while there is still room. The 40 KiB then left
        // cannot hold the 300,000 bytes inserted below.
        QVERIFY(disk->leaveFree(40 * 1024));
    } else {
        OPEN(backend);
    }
    QSqlDatabase db = QSqlDatabase::database(kTx);
    QString pid;
    // The backend's process id has to be asked on the very connection that is to be ended; it is
    // done before the transaction starts, to keep that query out of it.
    if (how == QLatin1String("terminated")) {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next());
        pid = query.value(0).toString();
    }

    vxSqlTransaction tx(db);
    QVERIFY2(tx.isActive(), qPrintable(tx.why()));
    QVERIFY(insert(tx, QStringLiteral("a")));
    QVERIFY(tx.why().isEmpty());

    QSqlQuery ending(db);
    std::unique_ptr<cvHeavierSession> heavier;
    if (how == QLatin1String("or rollback")) {
        // 'a' is already there from the insert above, so the conflict makes SQLite roll back the
        // whole transaction and not just this statement.
        QVERIFY(!tx.exec(ending, QStringLiteral("INSERT OR ROLLBACK INTO items (name) VALUES ('a')")));
    } else if (how == QLatin1String("disk full")) {
        QVERIFY(!tx.exec(
            ending, QStringLiteral("INSERT INTO items (name, data) VALUES ('b', randomblob(300000))")));
        QVERIFY2(
            ending.lastError().text().contains(QLatin1String("full")), qPrintable(ending.lastError().text()));
    } else if (how == QLatin1String("deadlock")) {
        // This lock on row 1 comes first: the other session has to run into it for the cycle to
        // form.
        QVERIFY(tx.exec(ending, QStringLiteral("UPDATE t SET v = 1 WHERE id = 1")));
        // The other session holds row 2 and waits for row 1, which this one holds.
        heavier = std::make_unique<cvHeavierSession>(_database,
            QStringList { QStringLiteral("UPDATE t SET v = 2 WHERE id = 2") },
            QStringLiteral("UPDATE t SET v = 2 WHERE id = 1"));
        QVERIFY(heavier->waitLocked());
        // The other session must already be waiting before the next statement. Then this
        // transaction, holding row 1 and asking for row 2, closes the cycle at once; otherwise it
        // would merely wait its turn.
        QVERIFY(cvHeavierSession::someoneWaits(QSqlDatabase::database(kObserver)));
        QVERIFY(!tx.exec(ending, QStringLiteral("UPDATE t SET v = 1 WHERE id = 2")));
        // 1213 is MariaDB's error for a deadlock, which tells it from a lock wait that timed out.
        QCOMPARE(ending.lastError().nativeErrorCode(), QStringLiteral("1213"));
        // The heavier session got its lock: it was not the victim.
        QVERIFY(heavier->finished());
    } else {
        // The end comes from outside, between two statements, so the transaction object meets it
        // with its next insert.
        QVERIFY(run(kObserver, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
        QVERIFY(!insert(tx, QStringLiteral("b")));
    }

    // Nothing more runs in it, and nothing of it is kept.
    QVERIFY(!tx.isActive());
    QVERIFY(tx.hasEnded());
    QVERIFY2(tx.why().contains(QLatin1String("nothing of it is kept")), qPrintable(tx.why()));
    QSqlQuery refused(db);
    QVERIFY(!insert(tx, QStringLiteral("c"), refused));
    // The prefix marks a refusal by the transaction object, as opposed to an error sent by the
    // database.
    QVERIFY2(refused.lastError().text().startsWith(QLatin1String("Not run: ")),
        qPrintable(refused.lastError().text()));
    QVERIFY(!tx.savepoint(QStringLiteral("late")));
    QVERIFY(!tx.commit());
    QVERIFY2(!tx.why().isEmpty(), "commit() false without a reason");
    // The insert of 'a' had succeeded, so an empty list shows that it was undone and that 'c' was
    // never run.
    QCOMPARE(names(kObserver), QStringList());
    if (how == QLatin1String("deadlock")) {
        // items alone would not show the fate of the UPDATE. The first row is id 1, which this
        // transaction had set to 1; reading 0 proves that change is gone too.
        QSqlQuery rows(QSqlDatabase::database(kObserver));
        QVERIFY(rows.exec(QStringLiteral("SELECT v FROM t ORDER BY id")));
        QVERIFY(rows.next() && rows.value(0).toInt() == 0);
    }
}

void tst_vxSqlTransaction::failureLeavesItOpen_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("refusal"); // what refuses the second row
    QTest::addColumn<bool>("savepoint"); // the failing statement runs under one
    QTest::addColumn<QStringList>("kept"); // empty: commit() false

    // Three backends, three refusals, with and without a savepoint: 18 rows. In the three
    // PostgreSQL rows without a savepoint nothing is kept; in the other 15 it is 'a' and 'c'.
    for (const char *backend : { "sqlite", "mariadb", "postgresql" }) {
        for (const char *refusal : { "a duplicate key", "a CHECK constraint", "a trigger" }) {
            for (const bool savepoint : { false, true }) {
                // After an error PostgreSQL refuses every further statement of a transaction until
                // it is rolled back, wholly or to a savepoint. SQLite and MariaDB undo the failed
                // statement alone.
                const bool aborts = !savepoint && qstrcmp(backend, "postgresql") == 0;
                QTest::addRow("%s: %s%s", backend, refusal, savepoint ? " under a savepoint" : "")
                    << QString::fromLatin1(backend) << QString::fromLatin1(refusal) << savepoint
                    << (aborts ? QStringList() : QStringList { QStringLiteral("a"), QStringLiteral("c") });
            }
        }
    }
}

// Inserts 'a', a row the database refuses and then 'c', and expects the transaction object to stay
// active after the refusal. Whether 'c' and commit() succeed depends on the database, as the kept
// column says.
void tst_vxSqlTransaction::failureLeavesItOpen()
{
    QFETCH(QString, backend);
    QFETCH(QString, refusal);
    QFETCH(bool, savepoint);
    QFETCH(QStringList, kept);
    OPEN(backend);
    QSqlDatabase db = QSqlDatabase::database(kTx);
    // The second row's name is refused for its content.
    QString refused = QStringLiteral("a");
    if (refusal != QLatin1String("a duplicate key")) {
        refused = QStringLiteral("refused");
        QStringList setUp;
        if (refusal == QLatin1String("a CHECK constraint")) {
            // SQLite adds no constraint to a table that is there.
            setUp << (backend == QLatin1String("sqlite")
                    ? QStringLiteral("CREATE TABLE checked (name TEXT PRIMARY KEY CHECK (name <> 'refused'))")
                    : QStringLiteral("ALTER TABLE items ADD CONSTRAINT no_refused CHECK (name <> 'refused')"));
            // The table is rebuilt instead: the new one with the constraint takes the name items
            // after the old one is dropped. It has no data column, which insert() does not need.
            if (backend == QLatin1String("sqlite"))
                setUp << QStringLiteral("DROP TABLE items") << QStringLiteral("ALTER TABLE checked RENAME TO items");
        } else if (backend == QLatin1String("sqlite")) {
            // RAISE(ABORT) undoes the statement and leaves the transaction open, and SQLite
            // reports it as a constraint error.
            setUp << QStringLiteral("CREATE TRIGGER no_refused BEFORE INSERT ON items WHEN NEW.name = 'refused' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused by the trigger'); END");
        } else if (backend == QLatin1String("mariadb")) {
            // SQLSTATE class 23 stands for integrity constraint violations, so the trigger's error
            // counts as a refusal of the row's content.
            setUp << QStringLiteral("CREATE TRIGGER no_refused BEFORE INSERT ON items FOR EACH ROW BEGIN IF "
                                    "NEW.name = 'refused' THEN SIGNAL SQLSTATE '23000' SET MESSAGE_TEXT = "
                                    "'refused by the trigger'; END IF; END");
        } else {
            // The error code check_violation puts the trigger's error in the same class as a real
            // CHECK. RETURN NEW lets the other rows through; a BEFORE trigger returning NULL would
            // silently drop them.
            setUp << QStringLiteral("CREATE FUNCTION no_refused() RETURNS trigger AS $$ BEGIN IF NEW.name = "
                                    "'refused' THEN RAISE EXCEPTION 'refused by the trigger' USING ERRCODE = "
                                    "'check_violation'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                  << QStringLiteral("CREATE TRIGGER no_refused BEFORE INSERT ON items FOR EACH ROW EXECUTE "
                                    "FUNCTION no_refused()");
        }
        // Done before the transaction begins: on MariaDB such statements commit implicitly and
        // would end it.
        for (const QString &sql : std::as_const(setUp)) {
            QString error;
            QVERIFY2(run(kTx, sql, &error), qPrintable(error));
        }
    }

    vxSqlTransaction tx(db);
    QVERIFY(tx.isActive());
    QVERIFY(insert(tx, QStringLiteral("a")));
    // Set after 'a' and before the refused row, so that going back to it loses the refused row and
    // keeps 'a'.
    if (savepoint)
        QVERIFY(tx.savepoint(QStringLiteral("one_row")));
    QSqlQuery failed(db);
    QVERIFY(!insert(tx, refused, failed));
    // Makes sure the intended rule refused the row. The triggers' message and the constraint name
    // no_refused contain "refused"; SQLite's own message speaks of a CHECK constraint.
    if (refusal != QLatin1String("a duplicate key"))
        QVERIFY2(failed.lastError().text().contains(QLatin1String("refused"))
                || failed.lastError().text().contains(QLatin1String("CHECK"), Qt::CaseInsensitive),
            qPrintable(failed.lastError().text()));
    // The statement did reach the database: the error is not the transaction object's own refusal.
    QVERIFY(!failed.lastError().text().startsWith(QLatin1String("Not run")));
    if (savepoint)
        QVERIFY(tx.rollbackToSavepoint(QStringLiteral("one_row")));
    // Holds in the PostgreSQL rows without a savepoint as well: the object goes on passing
    // statements to the server, and it is the server that turns them down.
    QVERIFY2(tx.isActive(), qPrintable(tx.why()));

    // The next statement runs: on PostgreSQL without a savepoint the server
    // itself refuses it.
    QSqlQuery next(db);
    QCOMPARE(insert(tx, QStringLiteral("c"), next), !kept.isEmpty());
    QVERIFY(!next.lastError().text().startsWith(QLatin1String("Not run")));
    // On SQLite this commits 'a' and 'c'. On PostgreSQL without a savepoint it has to be false,
    // although the object was still active, and why() names the server's refusal.
    QCOMPARE(tx.commit(), !kept.isEmpty());
    if (kept.isEmpty())
        QVERIFY2(tx.why().contains(QLatin1String("refuses the rest")), qPrintable(tx.why()));
    else
        QVERIFY(tx.why().isEmpty());
    QCOMPARE(names(kObserver), kept);
}

void tst_vxSqlTransaction::stoppedStatementEndsIt_data()
{
    QTest::addColumn<QString>("backend");
    // Compared word for word in the test, apart from the two kinds starting with "prepare", which
    // share the branch that calls tx.prepare().
    QTest::addColumn<QString>("how");

    QTest::newRow("sqlite: a table that is not there") << "sqlite"
                                                       << "missing table";
    QTest::newRow("sqlite: a statement that does not prepare") << "sqlite"
                                                               << "prepare";
    QTest::newRow("mariadb: a lock wait time-out") << "mariadb"
                                                   << "lock wait";
    QTest::newRow("mariadb: the statement time limit") << "mariadb"
                                                       << "statement time";
    QTest::newRow("mariadb: KILL QUERY") << "mariadb"
                                         << "kill query";
    QTest::newRow("mariadb: a statement that does not prepare") << "mariadb"
                                                                << "prepare";
    QTest::newRow("postgresql: lock_timeout") << "postgresql"
                                              << "lock wait";
    QTest::newRow("postgresql: statement_timeout") << "postgresql"
                                                   << "statement time";
    QTest::newRow("postgresql: lock_timeout at the prepare") << "postgresql"
                                                             << "prepare under a lock";
    QTest::newRow("postgresql: a statement that does not prepare") << "postgresql"
                                                                   << "prepare";
}

// A statement fails for another reason than the content of its row and the
// server keeps the transaction open: it ends all the same, nothing more runs
// in it and nothing of it is kept. A statement whose prepare failed never
// runs.
void tst_vxSqlTransaction::stoppedStatementEndsIt()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    OPEN(backend);
    QSqlDatabase db = QSqlDatabase::database(kTx);
    const bool postgres = backend == QLatin1String("postgresql");
    // These four kinds need a statement that is kept waiting, so another session has to hold a
    // lock. The others fail at once.
    const bool held = how == QLatin1String("lock wait") || how == QLatin1String("statement time")
        || how == QLatin1String("kill query") || how == QLatin1String("prepare under a lock");
    QString connectionId;
    // KILL QUERY needs the id of the connection that runs the statement, so it is asked on kTx,
    // before the transaction begins.
    if (how == QLatin1String("kill query")) {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT CONNECTION_ID()")) && query.next());
        connectionId = query.value(0).toString();
    }
    // One limit is set per kind, so the failure can be put down to it. It is set before the
    // transaction because PostgreSQL takes back a SET when the transaction around it is rolled
    // back.
    if (how == QLatin1String("lock wait"))
        QVERIFY(run(kTx,
            postgres ? QStringLiteral("SET lock_timeout = '1s'") : QStringLiteral("SET innodb_lock_wait_timeout = 1")));
    if (how == QLatin1String("statement time"))
        QVERIFY(run(kTx,
            postgres ? QStringLiteral("SET statement_timeout = '1s'") : QStringLiteral("SET max_statement_time = 1")));
    // On PostgreSQL, preparing an INSERT already locks its table, so the prepare itself runs into
    // this limit.
    if (how == QLatin1String("prepare under a lock"))
        QVERIFY(run(kTx, QStringLiteral("SET lock_timeout = '1s'")));

    // The other session holds the table the stopped statement writes (on
    // MariaDB the gap at its end).
    if (held) {
        // An explicit transaction, because a lock taken outside one would be released as soon as
        // its statement ends.
        QVERIFY(run(kObserver, QStringLiteral("BEGIN")));
        QVERIFY(run(kObserver,
            postgres ? QStringLiteral("LOCK TABLE held IN SHARE MODE")
                     : QStringLiteral("SELECT name FROM held WHERE name > 'zzz' FOR UPDATE")));
    }
    // QVERIFY returns from the function when it fails, so the lock is given back by a guard.
    // Declared before tx, it runs after the transaction object is gone.
    const auto release = qScopeGuard([held] {
        if (held)
            run(kObserver, QStringLiteral("ROLLBACK"));
    });
    vxSqlTransaction tx(db);
    QVERIFY(tx.isActive());
    QVERIFY(insert(tx, QStringLiteral("a")));
    std::thread killer;
    if (!connectionId.isEmpty()) {
        // The KILL has to come from a second thread, as this one is blocked inside the waiting
        // INSERT. The thread opens its own connection because a Qt connection may be used only in
        // the thread that created it.
        killer = std::thread([this, connectionId] {
            const QString name = QStringLiteral("killer");
            {
                QSqlDatabase other = serverConnection(_backend, name, _database);
                // Gives the main thread time to reach the INSERT: KILL QUERY stops the statement
                // that is running and leaves the connection itself open.
                QThread::msleep(500);
                if (other.open())
                    QSqlQuery(other).exec(QStringLiteral("KILL QUERY ") + connectionId);
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    // A std::thread destroyed while still joinable ends the program, so it is joined on every way
    // out. Declared after killer, this guard runs before the thread object is destroyed.
    const auto joinKiller = qScopeGuard([&killer] {
        if (killer.joinable())
            killer.join();
    });

    QSqlQuery stopped(db);
    if (how.startsWith(QLatin1String("prepare"))) {
        // The plain kind fails because the table does not exist, the one under a lock because held
        // is locked by the observer until the time-out.
        const QString table = how == QLatin1String("prepare") ? QStringLiteral("no_such_table") : QStringLiteral("held");
        QVERIFY(!tx.prepare(stopped, QStringLiteral("INSERT INTO %1 (name) VALUES (?)").arg(table)));
        QVERIFY(!stopped.isActive());
        // Not run: a nameless statement run in its place would fail as a syntax error.
        QVERIFY2(!stopped.lastError().text().contains(QLatin1String("syntax"), Qt::CaseInsensitive),
            qPrintable(stopped.lastError().text()));
    } else if (how == QLatin1String("missing table")) {
        QVERIFY(!tx.exec(stopped, QStringLiteral("INSERT INTO no_such_table (name) VALUES ('b')")));
    } else {
        // 'zzzz' sorts after 'zzz', so on MariaDB the row falls into the range the observer locked
        // and the INSERT waits. On PostgreSQL the SHARE lock on the table holds up any INSERT.
        QVERIFY(!tx.exec(stopped, QStringLiteral("INSERT INTO held (name) VALUES ('zzzz')")));
        QVERIFY2(!stopped.lastError().text().startsWith(QLatin1String("Not run")),
            qPrintable(stopped.lastError().text()));
    }

    // The server would have let the transaction go on in these cases; it is the object that ends
    // it.
    QVERIFY(!tx.isActive());
    QVERIFY(tx.hasEnded());
    QVERIFY2(tx.why().contains(QLatin1String("nothing of")), qPrintable(tx.why()));
    QSqlQuery refused(db);
    QVERIFY(!insert(tx, QStringLiteral("c"), refused));
    QVERIFY2(refused.lastError().text().startsWith(QLatin1String("Not run: ")),
        qPrintable(refused.lastError().text()));
    QVERIFY(!tx.commit());
    // 'a' was inserted without error before the stopped statement, so an empty table shows that
    // the whole transaction was given up.
    QCOMPARE(names(kObserver), QStringList());
}

// On SQLite even a statement run beside the transaction object, on its
// connection, neither hides the end nor commits anything until the
// transaction is rolled back.
void tst_vxSqlTransaction::sqliteRefusesStatementsBeside()
{
    OPEN(QStringLiteral("sqlite"));
    QSqlDatabase db = QSqlDatabase::database(kTx);
    {
        // The block ends the life of tx before the last insert, which must find the connection
        // free again.
        vxSqlTransaction tx(db);
        QVERIFY(insert(tx, QStringLiteral("a")));
        // Goes past tx on its own connection: the duplicate 'a' makes SQLite roll back without tx
        // having executed anything. hasEnded() must notice it all the same.
        QVERIFY(!run(kTx, QStringLiteral("INSERT OR ROLLBACK INTO items (name) VALUES ('a')")));
        QVERIFY(tx.hasEnded());
        QString error;
        // 'b' duplicates nothing, as the table is empty again, so the constraint error does not
        // come from the row itself. Without this refusal the statement would commit on its own,
        // outside any transaction.
        QVERIFY(!run(kTx, QStringLiteral("INSERT INTO items (name) VALUES ('b')"), &error));
        QVERIFY2(error.contains(QLatin1String("constraint failed")), qPrintable(error));
        QVERIFY(!insert(tx, QStringLiteral("c")));
        QVERIFY(!tx.commit());
        QCOMPARE(names(kObserver), QStringList());
    }
    // Once it is rolled back the connection commits again.
    QVERIFY(run(kTx, QStringLiteral("INSERT INTO items (name) VALUES ('d')")));
    // 'd' alone is there: the rows refused earlier, 'b' and 'c', were not held back and written
    // later.
    QCOMPARE(names(kObserver), QStringList { QStringLiteral("d") });
}

// Supplies a main() with a QCoreApplication and no GUI, so the tests run without a display. The
// moc file below is included because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_vxSqlTransaction)
#include "tst_vxsqltransaction.moc"
