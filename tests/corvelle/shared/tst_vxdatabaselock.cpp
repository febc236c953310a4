/*
 * Checks that databaseLock gives each thread a connection of its own to the current project and
 * lets one thread at a time use it. A test opens a project with openProject() and then works
 * through small helpers, each of which holds a vxDatabaseLocker for its own scope. They run on the
 * test's thread, on a short-lived std::thread or on a WorkerThread that can outlast several
 * projects. cleanup() closes the project and fails the test on any warning or connection left
 * over, so a test that expects warnings must clear them itself.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTcpServer>
#include <QtTest>

#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxproject.h"

namespace {

QStringList warnings;
// Qt calls the message handler on the thread that logs, so several threads may append to the list.
QMutex warningsMutex;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker guard(&warningsMutex);
        warnings.append(message);
    }
}

// A thread that stays alive between jobs, like a pool worker, and runs each
// job to its end before the caller goes on.
class WorkerThread
{
public:
    WorkerThread()
    {
        _thread.start();
        // Calls queued to this object run on the thread it belongs to, which is what makes run()
        // execute its job there.
        _context.moveToThread(&_thread);
    }
    ~WorkerThread()
    {
        _thread.quit();
        // A QThread must not be destroyed while it runs. Once the wait is over, _context can be
        // destroyed from this thread as well.
        _thread.wait();
    }
    // Runs the job on the worker and returns its result, whose type must have a default value. The
    // caller must not hold the database lock if the job takes it: the job would wait for the lock
    // and the caller for the job, without end. A call from the worker itself would block in the
    // same way.
    template <typename F>
    auto run(F job)
    {
        decltype(job()) result{};
        // The blocking connection holds the caller until the job has ended, so capturing the
        // locals by reference is valid.
        QMetaObject::invokeMethod(&_context, [&] { result = job(); }, Qt::BlockingQueuedConnection);
        return result;
    }

private:
    QThread _thread;
    QObject _context;
};

// False means either that no project is open or that the statement failed.
bool exec(const QString &sql)
{
    // Declared before the query, so that the query is destroyed first, while the lock is still
    // held. The other helpers keep the same order.
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlQuery query(*locker.database());
    return query.exec(sql);
}

bool insertValue(int value)
{
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlQuery query(*locker.database());
    query.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)"));
    query.addBindValue(value);
    return query.exec();
}

// Values of t, or {-1} when the statement fails, {-2} without a project.
QList<int> values()
{
    vxDatabaseLocker locker;
    if (!locker)
        return {-2};
    QSqlQuery query(*locker.database());
    if (!query.exec(QStringLiteral("SELECT v FROM t ORDER BY v")))
        return {-1};
    QList<int> result;
    while (query.next())
        result.append(query.value(0).toInt());
    return result;
}

// The name belongs to the calling thread's connection, so the answer depends on where this runs.
// Without a project it is empty.
QString connectionName()
{
    vxDatabaseLocker locker;
    return locker ? locker.database()->connectionName() : QString();
}

// Rows of t in the file, read past the lock through a connection of its own.
QList<int> valuesInFile(const QString &path)
{
    QList<int> result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (!db.open())
            return {-1};
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT v FROM t ORDER BY v")))
            return {-1};
        while (query.next())
            result.append(query.value(0).toInt());
    }
    // Qt warns if a connection is removed while a database or query object still uses it, and
    // cleanup() would fail on that warning. The block above ends their lives first.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

vxProject fileProject(const QString &path)
{
    vxProject project;
    project.setFileDriver();
    project.setDatabase(path);
    return project;
}

} // namespace

class tst_vxDatabaseLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noProjectGivesNullAndKeepsTheLock();
    void lockIsExclusiveAcrossThreads();
    void threadsNeverInterleaveTransactions();
    void workerSeesCommittedRows();
    void temporaryProjectIsOneDatabaseForEveryThread();
    void cloneOfClosedProjectIsNeverReused();
    void endedThreadLeavesNoConnection();
    void driverIds_data();
    void driverIds();
    void mysqlSessionMode();
    void silentServer_data();
    void silentServer();

private:
    void openProject(const vxProject &project);

    std::unique_ptr<QTemporaryDir> _dir;
};

void tst_vxDatabaseLock::init()
{
    // A new folder for each test, so that "a.cvl" always starts as a new database.
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    warnings.clear();
    qInstallMessageHandler(captureWarnings);
}

void tst_vxDatabaseLock::cleanup()
{
    // Done while the handler is still installed, so that any complaint about closing the
    // connections is captured for the check below.
    databaseLock.removeProject();
    currentProject.clear();
    qInstallMessageHandler(nullptr);
    // Qt's own complaints about connections used across threads or removed
    // while in use would show here.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    // The list covers the whole process, so connections made by other threads show up here too.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// As the project life cycle does: add, open, create the table.
void tst_vxDatabaseLock::openProject(const vxProject &project)
{
    currentProject = project;
    // The thread that calls this gets the connection named "project"; other threads get theirs
    // when they first ask.
    QSqlDatabase db = databaseLock.addProject(project);
    QVERIFY(vxDatabaseLock::openConnection(db));
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v INTEGER)")));
}

void tst_vxDatabaseLock::noProjectGivesNullAndKeepsTheLock()
{
    // A null result still leaves the lock held by this thread, so the call has to be matched by
    // the unlock() further down.
    QVERIFY(databaseLock.database() == nullptr);
    // Starts as true, so that only a try that really failed can pass the check.
    std::atomic<bool> gotIt{true};
    // The try comes from another thread because the lock excludes threads from each other, not a
    // thread from itself.
    std::thread other([&] {
        gotIt = databaseLock.tryLock();
        if (gotIt)
            databaseLock.unlock();
    });
    other.join();
    QVERIFY(!gotIt);
    databaseLock.unlock();

    vxDatabaseLocker locker;
    QVERIFY(!locker);
    QVERIFY(!locker.database());
}

void tst_vxDatabaseLock::lockIsExclusiveAcrossThreads()
{
    openProject(fileProject(_dir->filePath(QStringLiteral("a.cvl"))));
    std::atomic<bool> entered{false};
    // Declared outside the block, so that it can be joined after the locker is gone. A join inside
    // would wait forever for a thread that is waiting for this one's lock.
    std::thread other;
    {
        vxDatabaseLocker locker;
        QVERIFY(locker);
        other = std::thread([&] {
            vxDatabaseLocker inner;
            entered = true;
        });
        // Gives the thread time to reach the lock; without the pause the check could pass only
        // because the thread had not started yet.
        QTest::qWait(100);
        QVERIFY(!entered); // waits while the section runs
    }
    other.join();
    QVERIFY(entered);
}

void tst_vxDatabaseLock::threadsNeverInterleaveTransactions()
{
    openProject(fileProject(_dir->filePath(QStringLiteral("a.cvl"))));
    // The automatic number records the order in which rows were written, across all threads.
    // Reading by it later shows whether one transaction cut into another.
    QVERIFY(exec(QStringLiteral("CREATE TABLE log (seq INTEGER PRIMARY KEY AUTOINCREMENT, who INTEGER, txn "
                                "INTEGER, step INTEGER)")));
    constexpr int kTransactions = 25;
    constexpr int kSteps = 3;
    std::atomic<int> failures{0};
    // Each thread appends only to its own entry, and the lists are read after the joins, so they
    // need no lock.
    QStringList names[3];

    auto work = [&](int who) {
        for (int txn = 0; txn < kTransactions; ++txn) {
            vxDatabaseLocker locker;
            if (!locker || !locker.database()->transaction()) {
                ++failures;
                continue;
            }
            // One entry for each transaction. If a thread keeps its connection, its 25 names are
            // equal and removing duplicates takes away 24, which the check below expects.
            names[who].append(locker.database()->connectionName());
            QSqlQuery query(*locker.database());
            query.prepare(QStringLiteral("INSERT INTO log (who, txn, step) VALUES (?, ?, ?)"));
            for (int step = 0; step < kSteps; ++step) {
                // After each exec() the binding starts again at the first placeholder, so the
                // statement is prepared only once.
                query.addBindValue(who);
                query.addBindValue(txn);
                query.addBindValue(step);
                if (!query.exec())
                    ++failures;
                QThread::usleep(300); // give the others every chance to cut in
            }
            // Ends the insert, so that no statement is still active when the transaction commits.
            query.finish();
            if (!locker.database()->commit())
                ++failures;
        }
    };
    std::thread first(work, 1);
    std::thread second(work, 2);
    work(0); // the thread that added the project takes part too
    // Both joins come before the first check: a failing QCOMPARE returns, and destroying a thread
    // that was not joined ends the program.
    first.join();
    second.join();
    QCOMPARE(failures.load(), 0);

    // Each thread had one connection of its own, the adding thread "project".
    for (QStringList &list : names)
        QCOMPARE(list.removeDuplicates(), kTransactions - 1);
    QCOMPARE(names[0].first(), QStringLiteral("project"));
    QVERIFY(names[1].first() != names[2].first() && names[1].first() != QStringLiteral("project"));

    vxDatabaseLocker locker;
    QSqlQuery query(*locker.database());
    QVERIFY(query.exec(QStringLiteral("SELECT who, txn, step FROM log ORDER BY seq")));
    int rows = 0;
    int who = -1, txn = -1;
    while (query.next()) {
        const int step = query.value(2).toInt();
        // Rows 0, 1 and 2 must carry steps 0, 1 and 2, and row 3 starts again at 0. A row from
        // another transaction in between would break the count.
        QCOMPARE(step, rows % kSteps);
        if (step == 0) {
            // The first step names the transaction that the next two rows must belong to.
            who = query.value(0).toInt();
            txn = query.value(1).toInt();
        } else {
            // Every row of a transaction follows the one before it.
            QCOMPARE(query.value(0).toInt(), who);
            QCOMPARE(query.value(1).toInt(), txn);
        }
        ++rows;
    }
    // 3 threads with 25 transactions of 3 steps make 225 rows, so none was lost.
    QCOMPARE(rows, 3 * kTransactions * kSteps);
}

void tst_vxDatabaseLock::workerSeesCommittedRows()
{
    openProject(fileProject(_dir->filePath(QStringLiteral("a.cvl"))));
    WorkerThread worker;
    // This opens the worker's connection before any row exists, so the later reads show that an
    // already open connection sees new commits.
    QCOMPARE(worker.run(values), QList<int>());

    {
        // The locker's block has to end before the next worker.run(), whose job needs the lock.
        vxDatabaseLocker locker;
        QVERIFY(locker.database()->transaction());
        QSqlQuery query(*locker.database());
        QVERIFY(query.exec(QStringLiteral("INSERT INTO t (v) VALUES (1)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO t (v) VALUES (2)")));
        QVERIFY(locker.database()->commit());
    }
    QCOMPARE(worker.run(values), (QList<int>{1, 2}));
    QVERIFY(worker.run([] { return insertValue(3); }));
    // The other direction: a row the worker inserted is visible on this thread's connection.
    QCOMPARE(values(), (QList<int>{1, 2, 3}));
    QVERIFY(worker.run(connectionName) != QStringLiteral("project"));
}

void tst_vxDatabaseLock::temporaryProjectIsOneDatabaseForEveryThread()
{
    vxProject temporary;
    temporary.setTemporary();
    openProject(temporary);
    {
        vxDatabaseLocker locker;
        // A name beginning with "file:" is SQLite's URI form, by which several connections can
        // name one database.
        QVERIFY(locker.database()->databaseName().startsWith(QStringLiteral("file:")));
    }
    QVERIFY(insertValue(1));
    WorkerThread worker;
    WorkerThread other;
    QCOMPARE(worker.run(values), QList<int>{1});
    QVERIFY(worker.run([] { return insertValue(2); }));
    // Together with the two inserts before it, this makes one row from each of three threads, and
    // each thread must then see all three.
    QVERIFY(other.run([] { return insertValue(3); }));
    QCOMPARE(values(), (QList<int>{1, 2, 3}));
    QCOMPARE(other.run(values), (QList<int>{1, 2, 3}));

    // The data lives while the project does, even when "project" itself is
    // closed for a moment.
    QSqlDatabase::database(QStringLiteral("project"), false).close();
    QCOMPARE(worker.run(values), (QList<int>{1, 2, 3}));

    // A new temporary project is a new, empty database for every thread.
    databaseLock.removeProject();
    openProject(temporary);
    QCOMPARE(values(), QList<int>());
    // This worker still had a connection to the previous temporary project, whose rows must not
    // appear again.
    QCOMPARE(worker.run(values), QList<int>());
}

void tst_vxDatabaseLock::cloneOfClosedProjectIsNeverReused()
{
    const QString a = _dir->filePath(QStringLiteral("a.cvl"));
    const QString b = _dir->filePath(QStringLiteral("b.cvl"));
    // Lives through both projects, so it is the thread that could still hold a connection to the
    // first one.
    WorkerThread worker;

    openProject(fileProject(a));
    const int generationA = databaseLock.generation();
    QVERIFY(worker.run([] { return insertValue(1); }));
    const QString cloneA = worker.run(connectionName);
    QVERIFY(QSqlDatabase::connectionNames().contains(cloneA));

    // The next project takes the place of the last without a word to the worker.
    openProject(fileProject(b));
    // The generation grows when another project is added, which tells a connection of the old
    // project from one of the new.
    QVERIFY(databaseLock.generation() > generationA);
    QVERIFY(!QSqlDatabase::connectionNames().contains(cloneA)); // closed and removed at once
    QVERIFY(worker.run([] { return insertValue(2); }));
    QVERIFY(worker.run(connectionName) != cloneA);

    // The files are read directly. A reused connection would have put the 2 into the first file
    // and left the second without it.
    QCOMPARE(valuesInFile(a), QList<int>{1});
    QCOMPARE(valuesInFile(b), QList<int>{2});

    // Closed with no successor: the worker gets no connection at all.
    databaseLock.removeProject();
    // -2 is what values() returns when its locker has no database.
    QCOMPARE(worker.run(values), QList<int>{-2});
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_vxDatabaseLock::endedThreadLeavesNoConnection()
{
    openProject(fileProject(_dir->filePath(QStringLiteral("a.cvl"))));
    QString clone;
    // Both calls run on the one thread, so the name is that of the connection the insert used.
    std::thread([&] {
        insertValue(1);
        clone = connectionName();
    }).join();
    QVERIFY(!clone.isEmpty());
    // By the time join() returns, the thread's connection must be gone from Qt's list, without any
    // call to remove it.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QStringLiteral("project")});
    QCOMPARE(values(), QList<int>{1});
}

void tst_vxDatabaseLock::driverIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("qt");
    QTest::newRow("sqlite") << "QSQLITE" << "QSQLITE";
    QTest::newRow("mysql") << "QMYSQL3" << "QMYSQL";
    QTest::newRow("postgresql") << "QPSQL7" << "QPSQL";
    QTest::newRow("odbc") << "QODBC3" << "QODBC";
    QTest::newRow("oracle") << "QOCI8" << "QOCI";
    // A name not in the table passes through unchanged in both directions.
    QTest::newRow("unknown") << "QTDS7" << "QTDS7";
}

void tst_vxDatabaseLock::driverIds()
{
    QFETCH(QString, id);
    QFETCH(QString, qt);
    QCOMPARE(vxDatabaseLock::qtDriverName(id), qt);
    QCOMPARE(vxDatabaseLock::driverId(qt), id);
    // Two Qt drivers share one id, so the way back is not unique: "QMARIADB" gives "QMYSQL3",
    // which maps to "QMYSQL".
    QCOMPARE(vxDatabaseLock::driverId(QStringLiteral("QMARIADB")), QStringLiteral("QMYSQL3"));
}

void tst_vxDatabaseLock::mysqlSessionMode()
{
    const QString host = qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST");
    if (host.isEmpty()) {
        // With this variable set, a missing server is a failure instead of a skip, so that a run
        // meant to cover the servers can't pass without them.
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL("CORVELLE_TEST_SERVERS is set but no MariaDB server was given");
        QSKIP("No MariaDB test server (run through test.sh)");
    }
    vxProject project;
    project.setDriver(QStringLiteral("QMYSQL3"));
    // The server's own system database exists on every installation, so none has to be created.
    // openProject() is not used here because it would create a table in it.
    project.setDatabase(QStringLiteral("mysql"));
    project.setHost(host);
    project.setPort(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PORT"));
    project.setUser(qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"));
    project.setPassword(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD"));
    currentProject = project;
    QSqlDatabase db = databaseLock.addProject(project);
    QCOMPARE(db.driverName(), QStringLiteral("QMYSQL"));
    QVERIFY2(vxDatabaseLock::openConnection(db), qPrintable(db.lastError().text()));

    auto sqlMode = [] {
        vxDatabaseLocker locker;
        QSqlQuery query(*locker.database());
        return query.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && query.next() ? query.value(0).toString()
                                                                                       : QStringLiteral("failed");
    };
    QCOMPARE(sqlMode(), QStringLiteral("NO_ENGINE_SUBSTITUTION"));
    WorkerThread worker;
    // The SQL mode belongs to a session, so the worker's separate connection has to be set up as
    // well.
    QCOMPARE(worker.run(sqlMode), QStringLiteral("NO_ENGINE_SUBSTITUTION"));
}

void tst_vxDatabaseLock::silentServer_data()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow("MariaDB") << QStringLiteral("QMYSQL3");
    QTest::newRow("PostgreSQL") << QStringLiteral("QPSQL7");
}

// A server that takes the connection and never says a word, as a hung one
// does: opening the project on it fails within a bounded time, and the error
// logged names the server. The open runs on a thread of its own, so that a
// wait without end fails the test instead of holding it.
void tst_vxDatabaseLock::silentServer()
{
    QFETCH(QString, driver);
    QTcpServer server;
    // With no port given, the system picks a free one. It also completes incoming connections for
    // a listening socket, so the client connects although this test never accepts or answers.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    vxProject project;
    project.setDriver(driver);
    project.setDatabase(QStringLiteral("project"));
    project.setHost(QStringLiteral("127.0.0.1"));
    project.setPort(QString::number(server.serverPort()));
    project.setUser(QStringLiteral("someone"));
    project.setPassword(QStringLiteral("secret"));

    struct Outcome
    {
        std::atomic<bool> done { false };
        // Starts as true, so that only an open that really returned false passes the check.
        bool opened = true;
    };
    // Shared and captured by value, because a detached thread may still use it after this function
    // has returned.
    const auto outcome = std::make_shared<Outcome>();
    std::thread opener([project, outcome] {
        const QString name = QStringLiteral("silent");
        {
            // Held in a block of its own, so that the handle is gone before the connection is
            // removed by name.
            QSqlDatabase db = vxDatabaseLock::addConnection(project, name);
            outcome->opened = vxDatabaseLock::openConnection(db);
        }
        QSqlDatabase::removeDatabase(name);
        // Set last, so that the waiting loop ends only when the connection has been removed too.
        outcome->done = true;
    });
    constexpr int kLimitMs = 45000;
    QElapsedTimer waited;
    waited.start();
    // Polled instead of joined, since a join could not be given up after the limit.
    while (!outcome->done && !waited.hasExpired(kLimitMs))
        QThread::msleep(50);
    if (!outcome->done) {
        // Blocked for good in the client library: left to the process's end.
        opener.detach();
        QFAIL(qPrintable(QStringLiteral("the open still waits on the silent server %1 after %2 s")
                             .arg(address, QString::number(kLimitMs / 1000))));
    }
    opener.join();
    QVERIFY(!outcome->opened);
    QMutexLocker guard(&warningsMutex);
    const QString logged = warnings.join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(address), qPrintable(logged));
    // The warnings were expected here; left in the list, they would make cleanup() fail the test.
    warnings.clear();
}

// No window is needed, but the application object is still created, which Qt's plugin loading and
// event handling rely on.
QTEST_GUILESS_MAIN(tst_vxDatabaseLock)
#include "tst_vxdatabaselock.moc"
