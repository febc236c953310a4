/*
 * Runs the vxRanking module against live databases. A test that needs a project opens it through
 * OPEN_PROJECT, which prepares currentProject for a backend and adds the connection to
 * databaseLock; the helpers then find that connection by its name, "project". The upgrade tests
 * build an old engine_options table, fill it, call upgradeEngineOptions() and compare the return
 * value, the columns and the rows. The connection, the global project, the database and the script
 * folder are shared by the tests, so cleanup() resets them after each one, and a test may
 * overwrite rk.sql freely.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include "cvtestdatabase.h"
#include "vxdatabaselock.h"
#include "vxengineoptions.h"
#include "vxfolders.h"
#include "vxproject.h"
#include "vxranking.h"
#include "vxsqlscript.h"
#include "vxtaskwindow.h"

// The Project Tools module: its tasks, the tables of a new project, and the
// engine options table of an older project brought up to date on SQLite,
// PostgreSQL and MariaDB without losing a row. The scripts come from the
// "sql" folder beside this test, a copy of the installed one.

namespace {

// The false argument keeps Qt from opening a closed connection as a side effect, so a test that
// forgot OPEN_PROJECT fails instead of working on a connection nobody prepared.
QSqlDatabase project()
{
    return QSqlDatabase::database(QStringLiteral("project"), false);
}


// Names are lowered so that the comparison does not depend on the case a backend reports. A table
// that does not exist has an empty record and gives an empty list.
QStringList columnsOf(const QString &table)
{
    const QSqlRecord record = project().record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toLower();
    return names;
}

// engine_options as an older release made it (the first count columns).
QString oldTable(int count)
{
    // The key column is written out because it alone has another type, so the loop below starts at
    // the second name. With count 19 it adds the names at index 1 to 18, which makes 19 columns
    // together with engine_id.
    QStringList columns { QStringLiteral("engine_id INTEGER NOT NULL PRIMARY KEY") };
    for (const QString &name : vxEngineOptions::columns().mid(1, count - 1))
        columns << name + QStringLiteral(" VARCHAR(255) DEFAULT ''");
    return QStringLiteral("CREATE TABLE engine_options (%1)").arg(columns.join(QStringLiteral(", ")));
}

} // namespace

// Qt Test runs initTestCase() once and cleanup() after each test function or data row. A slot
// ending in _data fills the table that the slot of the same name fetches its values from.
class tst_vxRanking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void tasks();
    void newProject();
    void upgrade_data();
    void upgrade();
    void upgradeNeedsOneCreateStatement_data();
    void upgradeNeedsOneCreateStatement();

private:
    void exec(const QString &sql);
    void restoreScripts();

    std::unique_ptr<vxFolders> _folders;
    QTemporaryDir _dir;
    // The folder the module reads its scripts from; restoreScripts() deletes and refills it, so
    // nothing else may be kept there.
    QString _sql;
    cvTestDatabase _database;
};

void tst_vxRanking::initTestCase()
{
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    _sql = _folders->path(QStringLiteral("app")) + QStringLiteral("sql");
    restoreScripts();
}

void tst_vxRanking::restoreScripts()
{
    // The folder is emptied first because QFile::copy() refuses to overwrite: a script left from
    // the last test would fail the copy below.
    QDir(_sql).removeRecursively();
    QVERIFY(QDir().mkpath(_sql));
    const QDir installed(QStringLiteral(CORVELLE_BIN_DIR "/sql"));
    for (const QString &name : installed.entryList({ QStringLiteral("*.sql") }, QDir::Files))
        QVERIFY(QFile::copy(installed.filePath(name), QDir(_sql).filePath(name)));
}

void tst_vxRanking::cleanup()
{
    // The connection is removed before the database is dropped, since a server can refuse to drop
    // a database that is still in use.
    databaseLock.removeProject();
    currentProject.clear();
    _database.drop();
    restoreScripts();
}

// The project of the row's backend, open; skips the test when the backend is not there.
#define OPEN_PROJECT(backend)                                                                                \
    do {                                                                                                     \
        CV_PREPARE_BACKEND(_database, (backend), _dir.path(), currentProject);                               \
        QSqlDatabase db = databaseLock.addProject(currentProject);                                           \
        QVERIFY2(vxDatabaseLock::openConnection(db), qPrintable(db.lastError().text()));                     \
    } while (false)

// A failed check returns from this helper only. The failure is recorded, but the calling test goes
// on with its next statement.
void tst_vxRanking::exec(const QString &sql)
{
    QSqlQuery query(project());
    QVERIFY2(query.exec(sql), qPrintable(sql + QStringLiteral(": ") + query.lastError().text()));
}

void tst_vxRanking::tasks()
{
    vxRanking module(nullptr);
    QCOMPARE(module.createTasks(), 2);
    QCOMPARE(module.moduleId(), 2000);
    QCOMPARE(module.moduleNumber(), 1);
    QCOMPARE(module.name(), QStringLiteral("Project Tools"));
    QCOMPARE(module.menuText(), QStringLiteral("&Project Tools"));
    QCOMPARE(module.color(), QColor(221, 229, 247));
    // The range does not cover every task of the module: 8000 is the id of its second task and
    // still lies outside. To ask whether the module has a task, look it up instead.
    QVERIFY(module.inTaskRange(1000));
    QVERIFY(!module.inTaskRange(8000));

    QCOMPARE(module.taskIdAt(0), 1000);
    QCOMPARE(module.taskIdAt(1), 8000);
    QCOMPARE(module.taskAt(0)->objectName(), QStringLiteral("vxTaskEngineOptions"));
    QCOMPARE(module.task(8000)->objectName(), QStringLiteral("vxTaskProjectBrowser"));
    QCOMPARE(module.taskAt(0)->taskName(), QStringLiteral("engineproperties"));
    QCOMPARE(module.task(8000)->taskName(), QStringLiteral("projectbrowser"));
    QCOMPARE(module.taskCaption(1000), QStringLiteral("  Engine Properties"));
    QCOMPARE(module.taskIconTextAt(1), QStringLiteral("SQL Project Browser"));
    QCOMPARE(QFileInfo(module.taskHelpFile(1000)).fileName(), QStringLiteral("rk_engine_options.html"));
    QCOMPARE(QFileInfo(module.taskHelpFileAt(1)).fileName(), QStringLiteral("spt_pb.html"));
    // Both tasks have offset 0: the one registered last holds it.
    QCOMPARE(module.taskOffsetAt(0), 0);
    QCOMPARE(module.taskByOffset(0), module.task(8000));
    // An unknown id and an index below zero both give a null window, and the count at the end
    // shows that such lookups register nothing.
    QVERIFY(!module.task(1100));
    QVERIFY(!module.taskAt(-1));
    QVERIFY(!module.taskIconSetAt(1).isNull());
    QCOMPARE(module.taskCount(), 2);
}

void tst_vxRanking::newProject()
{
    // OPEN_PROJECT has to be a macro: its skip or failed check must return from the test function
    // itself, which a helper function could not do.
    OPEN_PROJECT(QStringLiteral("sqlite"));
    vxRanking module(nullptr);
    module.createTasks();
    QSqlDatabase db = project();
    db.transaction();
    QVERIFY(module.addTables());
    QVERIFY(db.commit());

    // The tables to look for are taken from the script itself, so a table added to rk.sql is
    // checked without a change to the loop.
    QStringList statements;
    readSqlScript(statements, QStringLiteral("rk.sql"), QStringLiteral("QSQLITE"));
    int tables = 0;
    static const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+)"));
    for (const QString &statement : std::as_const(statements)) {
        const QRegularExpressionMatch match = create.match(statement);
        if (match.hasMatch()) {
            ++tables;
            QVERIFY2(!db.record(match.captured(1)).isEmpty(), qPrintable(match.captured(1)));
        }
    }
    // Pins the number of matches. Without it a script that came back empty would pass, because the
    // loop would have checked nothing.
    QCOMPARE(tables, 16);
    QCOMPARE(columnsOf(QStringLiteral("engine_options")), vxEngineOptions::columns());
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, matching_only FROM engine_options")),
        QStringList { QStringLiteral("0|") });
    QCOMPARE(cvRows(QStringLiteral("SELECT COUNT(*) FROM rk_standard_reports")), QStringList { QStringLiteral("12") });

    // An opened project that is current is left as it is.
    db.transaction();
    QVERIFY(module.openTables());
    QVERIFY(db.commit());
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, matching_only FROM engine_options")),
        QStringList { QStringLiteral("0|") });
}

void tst_vxRanking::upgrade_data()
{
    QTest::addColumn<QString>("backend");
    // columns is the number of leading columns the old table gets, upgraded the value
    // upgradeEngineOptions() must return, and expectedColumns the number of columns the table must
    // have afterwards.
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("expectedColumns");

    const QStringList current { QStringLiteral("(engine_id, timeout, matching_only) VALUES (0, '7', '1')") };
    // Each text is the tail of an INSERT statement. The doubled quotes store Agent 'x', a value
    // that a copy made without escaping would break.
    const QStringList older { QStringLiteral("(engine_id, timeout, log_activity) VALUES (0, '20', '1')"),
        QStringLiteral("(engine_id, page_limit, hdr_user_agent) VALUES (5, '3', 'Agent ''x''')") };
    // The added matching_only is the last field. Engine 0 gets 0 there, while engine 5 gets an
    // empty value: "0|20||1|0" against "5||3||".
    const QStringList olderExpected { QStringLiteral("0|20||1|0"), QStringLiteral("5||3||") };
    for (const QString &backend : cvTestDatabase::backends(false)) {
        const QByteArray b = backend.toLatin1();
        // SELECT engine_id, timeout, page_limit, log_activity, matching_only
        QTest::newRow(b + ": current, left alone") << backend << 20 << current << true
                                                   << QStringList { QStringLiteral("0|7|||1") } << 20;
        QTest::newRow(b + ": older, rows kept") << backend << 19 << older << true << olderExpected << 20;
        QTest::newRow(b + ": older and empty") << backend << 19 << QStringList() << true << QStringList() << 20;
        QTest::newRow(b + ": current and empty, re-created")
            << backend << 20 << QStringList() << true << QStringList() << 20;
        // The copy back cannot take these rows: the table and its rows stay.
        QTest::newRow(b + ": unknown layout, rows survive")
            << backend << 18
            << QStringList({ QStringLiteral("(engine_id, timeout, block_update) VALUES (0, '20', '1')"),
                   QStringLiteral("(engine_id, page_limit) VALUES (5, '3')") })
            << false << QStringList({ QStringLiteral("0|20||1"), QStringLiteral("5||3|") }) << 18;
    }
}

void tst_vxRanking::upgrade()
{
    QFETCH(QString, backend);
    QFETCH(int, columns);
    QFETCH(QStringList, inserts);
    QFETCH(bool, upgraded);
    QFETCH(QStringList, expected);
    QFETCH(int, expectedColumns);

    OPEN_PROJECT(backend);
    exec(oldTable(columns));
    for (const QString &values : inserts)
        exec(QStringLiteral("INSERT INTO engine_options ") + values);

    vxRanking module(nullptr);
    QSqlDatabase db = project();
    // As the opening of a project runs it: inside the caller's transaction,
    // which a failure rolls back.
    QVERIFY(db.transaction());
    QCOMPARE(module.upgradeEngineOptions(), upgraded);
    // The test plays the caller and ends the transaction itself. MariaDB commits implicitly at
    // statements that create or drop tables, so on that backend the rollback alone cannot bring
    // lost rows back.
    QVERIFY(upgraded ? db.commit() : db.rollback());

    // The order of the columns counts too: after a refused upgrade the first 18 names must still
    // stand in their old places.
    QCOMPARE(columnsOf(QStringLiteral("engine_options")), vxEngineOptions::columns().mid(0, expectedColumns));
    const QString select = expectedColumns == 20
        ? QStringLiteral("SELECT engine_id, timeout, page_limit, log_activity, matching_only FROM engine_options "
                         "ORDER BY engine_id")
        : QStringLiteral("SELECT engine_id, timeout, page_limit, block_update FROM engine_options ORDER BY engine_id");
    QCOMPARE(cvRows(select), expected);
    // Only the row "older, rows kept" has 19 columns and inserts, and it is the one that stores a
    // text with quotes.
    if (columns == 19 && !inserts.isEmpty())
        QCOMPARE(cvRows(QStringLiteral("SELECT hdr_user_agent FROM engine_options WHERE engine_id=5")),
            QStringList { QStringLiteral("Agent 'x'") });
    // No copy is left behind.
    QVERIFY(project().record(QStringLiteral("cp_engine_options")).isEmpty());
}

void tst_vxRanking::upgradeNeedsOneCreateStatement_data()
{
    // The number of CREATE TABLE engine_options statements written to rk.sql before the upgrade
    // runs.
    QTest::addColumn<int>("statements");
    QTest::newRow("none") << 0;
    QTest::newRow("two") << 2;
}

void tst_vxRanking::upgradeNeedsOneCreateStatement()
{
    QFETCH(int, statements);
    QString script;
    // A blank line ends each statement. With 0 the script is an empty file, with 2 it holds the
    // same full layout twice.
    for (int i = 0; i < statements; ++i)
        script += oldTable(20) + QStringLiteral("\n\n");
    {
        // The inner scope closes the file, which flushes the text to disk before the module reads
        // the script.
        QFile file(QDir(_sql).filePath(QStringLiteral("rk.sql")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script.toUtf8());
    }
    OPEN_PROJECT(QStringLiteral("sqlite"));
    exec(oldTable(19));
    exec(QStringLiteral("INSERT INTO engine_options (engine_id, timeout) VALUES (0, '9')"));

    vxRanking module(nullptr);
    // Without exactly one statement to build the new table from, the upgrade reports success and
    // changes nothing: the table keeps its 19 columns and its row.
    QVERIFY(module.upgradeEngineOptions());
    QCOMPARE(columnsOf(QStringLiteral("engine_options")).size(), 19);
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, timeout FROM engine_options")), QStringList { QStringLiteral("0|9") });
}

QTEST_MAIN(tst_vxRanking)
#include "tst_vxranking.moc"
