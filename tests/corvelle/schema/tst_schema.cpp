/*
 * Checks that the four SQL scripts build the project database that SCHEMA.md describes, and that a
 * long chain of the program's statements works on it with each driver. openBackend() prepares an
 * empty database for a row's backend and opens the connection kConnection, runScripts() fills it,
 * and the tests then query it through exec() and scalar(), which leave the reason of a failure in
 * _error. cleanup() calls closeBackend() after each test, also after one that stopped early, and
 * that drops a server database again. Three tests need no connection: they compare the scripts,
 * the document and the shipped definitions as files.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include "sesearchengine.h"
#include "vxdatabaselock.h"
#include "vxfolders.h"
#include "vxproject.h"
#include "vxsqlscript.h"

// The module scripts create a project that the program's own statements work
// on, on every driver: SQLite, PostgreSQL and MariaDB (servers started by
// scripts/test-servers.sh) and ODBC to SQLite and to PostgreSQL.

namespace {

// Also the order in which runScripts() executes them.
const QStringList kScripts = { QStringLiteral("ws.sql"), QStringLiteral("ws_user.sql"),
    QStringLiteral("rk.sql"), QStringLiteral("rk_user.sql") };
const QString kConnection = QStringLiteral("schema");
// A second connection name, used to create and drop server databases, since the project's own
// connection is open on the very database to be dropped.
const QString kAdmin = QStringLiteral("schema-admin");

// Tables and their columns in table order, as SCHEMA.md lists them.
using Schema = QList<QPair<QString, QStringList>>;

// A table's columns must stand in adjoining rows: a new entry starts whenever the table name
// differs from that of the row before. Rows for a.x, a.y and b.z give a with x and y, then b with
// z. An unreadable file gives an empty schema.
Schema documentedSchema()
{
    QFile file(QStringLiteral(CORVELLE_SOURCE_DIR "/data/sql/SCHEMA.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Both cells must be in backquotes and hold only lower-case letters and underscores, so a
    // heading or separator row without them is passed over.
    static const QRegularExpression row(QStringLiteral("^\\| `([a-z_]+)` \\| `([a-z_]+)` \\|"));
    Schema schema;
    bool inTables = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Each second-level heading switches the section, so rows of the same form under another
        // heading are not taken for columns.
        if (line.startsWith(QLatin1String("## ")))
            inTables = line == QLatin1String("## Tables");
        const QRegularExpressionMatch m = row.match(line);
        if (!inTables || !m.hasMatch())
            continue;
        // A table that turns up again further down gets a second entry instead of being joined to
        // the first, which lets the test of the document notice it.
        if (schema.isEmpty() || schema.last().first != m.captured(1))
            schema.append({ m.captured(1), {} });
        schema.last().second.append(m.captured(2));
    }
    return schema;
}

// An unknown table gives an empty list, so a check for one of its columns fails instead of passing
// unseen.
QStringList documentedColumns(const QString &table)
{
    for (const auto &[name, columns] : documentedSchema())
        if (name == table)
            return columns;
    return {};
}

bool serversRequired()
{
    return qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS");
}

// The process id keeps runs side by side apart and the serial keeps the databases of one run
// apart: prefix cv_schema in process 4711 gives cv_schema_4711_1, then cv_schema_4711_2. Letters,
// digits and underscores only, so the name goes into CREATE DATABASE and DROP DATABASE unquoted.
QString uniqueName(const QString &prefix)
{
    static int serial = 0;
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++serial);
}

// An engine's catalogue row as the website module writes it.
struct Engine
{
    int id;
    QString name;
    QString inactive;
    int category;
    int order;
};

} // namespace

class tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void scriptsReadForEveryDriver_data();
    void scriptsReadForEveryDriver();
    void schemaDocumentMatchesTheScripts();
    void everyDefinitionFieldHasAColumn();

    void scriptsCreateTheProject_data();
    void scriptsCreateTheProject();
    void statementsOfTheProgram_data();
    void statementsOfTheProgram();

private:
    void backendRows();
    // Sets up a fresh, empty database for the row's backend in _project;
    // false with _skip set when the backend is not there.
    bool openBackend(const QString &backend);
    void closeBackend();
    // Runs the four scripts as the modules do (in one transaction); the
    // statements that failed, each with its error.
    QStringList runScripts();
    bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Compares the project's driver id, which carries a trailing 3, not the name of the Qt driver.
    bool isMySql() const { return _project.driver() == QLatin1String("QMYSQL3"); }

    std::unique_ptr<vxFolders> _folders;
    QTemporaryDir _dir;
    vxProject _project;
    // closeBackend() reads this to tell which server holds the database to drop.
    QString _backend;
    QString _serverDatabase; // to drop afterwards
    // Set when the backend is not available, as opposed to _error for one that is there but
    // failed. OPEN_BACKEND skips for the first and fails for the second.
    QString _skip;
    QString _error;
};

void tst_Schema::initTestCase()
{
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>();
    // The scripts are read from the "sql" folder beside the program: here,
    // the ones the build put beside the programs.
    const QString sql = _folders->path(QStringLiteral("app")) + QStringLiteral("sql");
    // A link left by an earlier run is used again. The loop below then checks that each script can
    // be reached through it.
    if (!QFileInfo::exists(sql))
        QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/sql"), sql));
    for (const QString &script : kScripts)
        QVERIFY2(QFile::exists(sql + QLatin1Char('/') + script), qPrintable(script));
}

void tst_Schema::cleanup()
{
    // Done here and not at the end of the tests, because a failed QVERIFY returns from the test at
    // once.
    closeBackend();
}

void tst_Schema::scriptsReadForEveryDriver_data()
{
    QTest::addColumn<QString>("driver");
    // These are the ids the project stores, not the names of Qt's drivers. Only text is read, so
    // no driver has to be installed.
    for (const char *driver : { "QSQLITE", "QMYSQL3", "QPSQL7", "QODBC3" })
        QTest::newRow(driver) << QString::fromLatin1(driver);
}

void tst_Schema::scriptsReadForEveryDriver()
{
    QFETCH(QString, driver);
    int engineOptions = 0;
    for (const QString &script : kScripts) {
        QStringList statements;
        // The statements are appended to the list passed in, which starts empty for each script,
        // so an empty list means that this script gave nothing.
        readSqlScript(statements, script, driver);
        QVERIFY2(!statements.isEmpty(), qPrintable(script));
        for (const QString &statement : statements) {
            // Every driver word was replaced, every comment dropped.
            QVERIFY2(!statement.contains(QLatin1String("vx")), qPrintable(statement));
            QVERIFY2(!statement.contains(QLatin1String("/*")), qPrintable(statement));
            QVERIFY2(!statement.contains(QLatin1String("IF(")), qPrintable(statement));
            // Counted over all four scripts: the total must be exactly one for each driver.
            if (statement.contains(QLatin1String("CREATE TABLE engine_options")))
                ++engineOptions;
        }
    }
    // An older project's engine_options is re-created from this one statement.
    QCOMPARE(engineOptions, 1);
}

void tst_Schema::schemaDocumentMatchesTheScripts()
{
    const Schema schema = documentedSchema();
    // A table added to or taken from SCHEMA.md needs this number changed too. Whether the scripts
    // really create these tables is checked in scriptsCreateTheProject().
    QCOMPARE(schema.size(), 25);
    QStringList tables;
    for (const auto &[table, columns] : schema) {
        // documentedSchema() makes two entries of a table whose rows are split up, and
        // documentedColumns() would then return only the first part.
        QVERIFY2(!tables.contains(table), qPrintable(table + QStringLiteral(" is listed twice")));
        tables << table;
    }
    // The engine_options columns, in the order the re-creation copies them by.
    QCOMPARE(documentedColumns(QStringLiteral("engine_options")),
        QStringLiteral("engine_id timeout send_pages send_redirects max_attempts max_redirects_http "
                       "max_redirects_html max_wait_html page_limit delay_min delay_max get_links get_images "
                       "hdr_user_agent hdr_accept hdr_accept_lang keyword_delay block_update log_activity "
                       "matching_only")
            .split(QLatin1Char(' ')));
}

void tst_Schema::everyDefinitionFieldHasAColumn()
{
    // A result field without a column of result_items is dropped when a job is
    // stored: every field that a shipped definition extracts needs one, and
    // "host", which the query program adds to every item with a "url".
    const QStringList columns = documentedColumns(QStringLiteral("result_items"));
    // "host" is no field of a definition, so the loop below would not ask for its column.
    QVERIFY(columns.contains(QLatin1String("item_host")));
    int definitions = 0;
    for (const char *folder : { "engines", "demo" }) {
        const QDir dir(QStringLiteral(CORVELLE_SOURCE_DIR "/data/") + QLatin1String(folder));
        for (const QString &name : dir.entryList({ QStringLiteral("*.xml") }, QDir::Files)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            seSearchEngine definition;
            QVERIFY2(definition.load(&file), qPrintable(name));
            ++definitions;
            for (const auto &[set, resultSet] : definition.seRanking.seResultSets) {
                for (const auto &[field, item] : resultSet.seResultItems) {
                    // A field's column is its name behind "item_": the field "url" needs item_url.
                    QVERIFY2(columns.contains(QStringLiteral("item_") + field),
                        qPrintable(
                            QStringLiteral("%1: field %2 of set %3 has no column").arg(name, field, set)));
                }
            }
        }
    }
    // With a wrong or empty folder the loops would check nothing and still pass; the minimum rules
    // that out.
    QVERIFY(definitions >= 4);
}

void tst_Schema::backendRows()
{
    QTest::addColumn<QString>("backend");
    // openBackend() reads these names by their parts: an "odbc" at the start chooses the ODBC
    // driver and a "postgresql" at the end the PostgreSQL server, so "odbc-postgresql" is both.
    for (const char *backend : { "sqlite", "postgresql", "mariadb", "odbc-sqlite", "odbc-postgresql" })
        QTest::newRow(backend) << QString::fromLatin1(backend);
}

// The file backends get a new file in the temporary folder. The others get a new database on the
// server, made over the admin connection before the project's own connection opens on it.
bool tst_Schema::openBackend(const QString &backend)
{
    _backend = backend;
    _project.clear();
    _skip.clear();
    const bool postgres = backend.endsWith(QLatin1String("postgresql"));
    const bool odbc = backend.startsWith(QLatin1String("odbc"));
    // Asked before anything is created, so a skipped row leaves nothing behind.
    if (odbc && !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        _skip = QStringLiteral("The Qt ODBC driver is not installed");
        return false;
    }

    if (backend == QLatin1String("sqlite")) {
        _project.setFileDriver();
        _project.setDatabase(_dir.filePath(uniqueName(QStringLiteral("project")) + QStringLiteral(".cvl")));
    } else if (backend == QLatin1String("odbc-sqlite")) {
        // For ODBC the whole connection string takes the place of the database name, so no host,
        // user or password is set apart.
        _project.setDriver(QStringLiteral("QODBC3"));
        _project.setDatabase(
            QStringLiteral("DRIVER={SQLite3};Database=%1")
                .arg(_dir.filePath(uniqueName(QStringLiteral("odbc")) + QStringLiteral(".db"))));
    } else {
        const QString prefix
            = postgres ? QStringLiteral("CORVELLE_TEST_PG_") : QStringLiteral("CORVELLE_TEST_MYSQL_");
        const QString host = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
        const QString port = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PORT")));
        const QString user = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER")));
        const QString password = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD")));
        if (host.isEmpty()) {
            _skip = QStringLiteral("No %1 test server (run through test.sh)")
                        .arg(postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("MariaDB"));
            return false;
        }
        // A fresh database, made with the server's defaults (MariaDB's is
        // latin1: the tables bring their own character set).
        _serverDatabase = uniqueName(QStringLiteral("cv_schema"));
        {
            // The inner block ends the admin objects before removeDatabase(). The database name is
            // already in _serverDatabase at this point, so closeBackend() tries to drop it even if
            // a later step fails.
            QSqlDatabase admin = QSqlDatabase::addDatabase(
                postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), kAdmin);
            admin.setHostName(host);
            admin.setPort(port.toInt());
            admin.setUserName(user);
            admin.setPassword(password);
            // A PostgreSQL session needs an existing database to connect to; the standard
            // "postgres" one serves while the new one is not there yet.
            if (postgres)
                admin.setDatabaseName(QStringLiteral("postgres"));
            if (!admin.open()) {
                _error = admin.lastError().text();
                return false;
            }
            QSqlQuery query(admin);
            if (!query.exec(QStringLiteral("CREATE DATABASE ") + _serverDatabase)) {
                _error = query.lastError().text();
                return false;
            }
        }
        QSqlDatabase::removeDatabase(kAdmin);

        // The ODBC row creates its database through the native PostgreSQL driver above and uses
        // ODBC only for the project's connection.
        if (odbc) {
            _project.setDriver(QStringLiteral("QODBC3"));
            _project.setDatabase(
                QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                    .arg(host, port, _serverDatabase, user, password));
        } else {
            _project.setDriver(postgres ? QStringLiteral("QPSQL7") : QStringLiteral("QMYSQL3"));
            _project.setDatabase(_serverDatabase);
            _project.setHost(host);
            _project.setPort(port);
            _project.setUser(user);
            _project.setPassword(password);
        }
    }

    // The later steps do not pass this object on; they look the connection up by the name
    // kConnection, so it must be registered under exactly that name.
    QSqlDatabase db = vxDatabaseLock::addConnection(_project, kConnection);
    if (!vxDatabaseLock::openConnection(db)) {
        _error = db.lastError().text();
        return false;
    }
    return true;
}

// May be called with nothing open: each half first checks whether there is something to undo. The
// project's connection is closed before the drop, since it is a session on the database in
// question.
void tst_Schema::closeBackend()
{
    if (QSqlDatabase::contains(kConnection)) {
        // Used as a temporary, so no QSqlDatabase copy is alive when the connection is removed.
        // The false keeps a closed connection from being opened just to be closed.
        QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    // Only server backends set this name; the files of the others go with the temporary folder.
    if (_serverDatabase.isEmpty())
        return;
    const bool postgres = _backend.endsWith(QLatin1String("postgresql"));
    const QString prefix
        = postgres ? QStringLiteral("CORVELLE_TEST_PG_") : QStringLiteral("CORVELLE_TEST_MYSQL_");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(
            postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), kAdmin);
        admin.setHostName(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST"))));
        admin.setPort(qEnvironmentVariableIntValue(qPrintable(prefix + QStringLiteral("PORT"))));
        admin.setUserName(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER"))));
        admin.setPassword(qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD"))));
        if (postgres)
            admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery query(admin);
            // FORCE makes PostgreSQL end sessions still connected to the database, which would
            // otherwise block the drop. MariaDB has no such clause and needs none.
            query.exec(QStringLiteral("DROP DATABASE ") + _serverDatabase
                + (postgres ? QStringLiteral(" WITH (FORCE)") : QString()));
        }
    }
    QSqlDatabase::removeDatabase(kAdmin);
    // Cleared so that a further call, after a test without a backend, does not try to drop the
    // database again.
    _serverDatabase.clear();
}

// Goes on after a failure, so that the ODBC row on SQLite can list the statements that do not
// apply there while the rest still build the schema. On PostgreSQL one failed statement makes the
// others of the transaction fail too, so there the first entry is the cause.
QStringList tst_Schema::runScripts()
{
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    QStringList failures;
    db.transaction();
    for (const QString &script : kScripts) {
        QStringList statements;
        readSqlScript(statements, script, _project.driver());
        QSqlQuery query(db);
        for (const QString &statement : std::as_const(statements)) {
            if (!query.exec(statement))
                failures << statement + QStringLiteral("\n    -> ") + query.lastError().text();
        }
    }
    // A failed commit counts as a failure of its own, as each statement before it may have
    // succeeded.
    if (!db.commit())
        failures << QStringLiteral("COMMIT -> ") + db.lastError().text();
    return failures;
}

// Without values the text is executed directly; with values it is prepared and they are bound in
// order to the question marks. Both ways have to work on each driver. _error is emptied on
// success, so it always belongs to the latest call.
bool tst_Schema::exec(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        // After a failed prepare() nothing is executed, so lastError() still names the reason of
        // the prepare.
        ok = ok && query.exec();
    }
    _error = ok ? QString() : sql + QStringLiteral("\n    -> ") + query.lastError().text();
    return ok;
}

// Failure and a missing row come back as marker texts and not as a null value, because null is a
// real answer here: MAX() over no rows gives it, and callers test for it. Read as a number, either
// marker gives 0, which is why ids are checked to be above 0.
QVariant tst_Schema::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(kConnection, false));
    if (!exec(query, sql, values))
        return QStringLiteral("<failed>");
    if (!query.next()) {
        _error = sql + QStringLiteral("\n    -> no row");
        return QStringLiteral("<no row>");
    }
    return query.value(0);
}

// A macro and not a function, since QFETCH, QFAIL and QSKIP must act in the test itself: the last
// two return from the function they stand in. The do-while makes it a single statement. A real
// error is reported before a missing backend is considered.
#define OPEN_BACKEND()                                                                                       \
    do {                                                                                                     \
        QFETCH(QString, backend);                                                                            \
        if (!openBackend(backend)) {                                                                         \
            if (!_error.isEmpty())                                                                           \
                QFAIL(qPrintable(_error));                                                                   \
            if (serversRequired())                                                                           \
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + _skip));                 \
            QSKIP(qPrintable(_skip));                                                                        \
        }                                                                                                    \
    } while (false)

// Takes variable arguments because the preprocessor splits a braced list of values at its commas;
// __VA_ARGS__ puts the pieces together again for exec().
#define EXEC(query, ...) QVERIFY2(exec(query, __VA_ARGS__), qPrintable(_error))

void tst_Schema::scriptsCreateTheProject_data()
{
    backendRows();
}

void tst_Schema::scriptsCreateTheProject()
{
    OPEN_BACKEND();
    const QStringList failures = runScripts();
    // SQLite knows no identity clause, so these statements fail there, and the exact number shows
    // that no other statement failed with them.
    if (_backend == QLatin1String("odbc-sqlite")) {
        // The generator statements for PostgreSQL behind ODBC, and only they.
        QCOMPARE(failures.size(), 14);
        for (const QString &failure : failures)
            QVERIFY2(
                failure.contains(QLatin1String("ADD GENERATED BY DEFAULT AS IDENTITY")), qPrintable(failure));
    } else {
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    const Schema schema = documentedSchema();
    QStringList expectedTables;
    for (const auto &[table, columns] : schema) {
        expectedTables << table;
        // A missing table gives an empty record, which the comparison catches. Names are lowered
        // because drivers may report them in another case, but the order of the columns has to
        // match.
        const QSqlRecord record = db.record(table);
        QStringList actual;
        for (int i = 0; i < record.count(); ++i)
            actual << record.fieldName(i).toLower();
        QCOMPARE(actual, columns);
    }
    // The loop above proves that each documented table exists; comparing the full lists proves
    // that no undocumented one was created. SQLite's internal tables are left out, and both lists
    // are sorted because the order of tables() is up to the driver.
    QStringList tables;
    for (const QString &table : db.tables())
        if (!table.startsWith(QLatin1String("sqlite_")))
            tables << table.toLower();
    tables.sort();
    expectedTables.sort();
    QCOMPARE(tables, expectedTables);

    // The initial rows.
    QSqlQuery query(db);
    EXEC(query,
        QStringLiteral("SELECT category_id, name, is_library, is_smart, no_delete FROM keywords_category"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(1).toString(), QStringLiteral("Library"));
    QCOMPARE(query.value(2).toInt(), 1);
    // Asking for one row more proves that there are no further initial rows; the checks below do
    // the same.
    QVERIFY(!query.next());

    EXEC(query,
        QStringLiteral("SELECT category_id, name, is_library FROM se_category ORDER BY display_order"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(1).toString(), QStringLiteral("Active Library"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 2);
    QCOMPARE(query.value(1).toString(), QStringLiteral("Inactive Library"));
    QVERIFY(!query.next());

    // Two address categories, of which only the second is tested to be a smart one.
    EXEC(query, QStringLiteral("SELECT category_id, is_smart FROM urls_category ORDER BY display_order"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 2);
    QCOMPARE(query.value(1).toInt(), 1);
    QVERIFY(!query.next());

    QCOMPARE(scalar(QStringLiteral("SELECT name FROM urls WHERE url_id=1")).toString(),
        QStringLiteral("example.com"));
    // The sample address belongs to both categories, so two link rows are expected.
    EXEC(query,
        QStringLiteral(
            "SELECT category_id, display_order FROM urls_link WHERE url_id=1 ORDER BY category_id"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 2);
    QVERIFY(!query.next());

    EXEC(query,
        QStringLiteral(
            "SELECT rg.name, rg.report_group_id, sr.name, sr.standard_report_id FROM rk_report_groups rg, "
            "rk_standard_reports sr WHERE rg.report_group_id=sr.report_group_id ORDER BY rg.display_order, "
            "sr.display_order"));
    QList<int> reports;
    while (query.next())
        reports << query.value(3).toInt();
    // The ids are in display order, groups first and then the reports within them. There is no 3,
    // and a report whose group did not exist would drop out of the join and be missed here.
    QCOMPARE(reports, (QList<int> { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100 }));

    // A single row that holds the chosen keyword category and engine category, both 1 at first.
    EXEC(query, QStringLiteral("SELECT keywords_category_id, se_category_id FROM engine_selections"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(1).toInt(), 1);
    QVERIFY(!query.next());

    // The engine options of every engine exist, every option unset; so an
    // opened project needs no upgrade of engine_options.
    EXEC(query, QStringLiteral("SELECT matching_only FROM engine_options"));
    QVERIFY(query.next());
    EXEC(query, QStringLiteral("SELECT engine_id, timeout, page_limit, matching_only FROM engine_options"));
    QVERIFY(query.next());
    // The one row belongs to engine 0. Reading its options as text lets null and empty text both
    // count as unset, since drivers may differ in which they return.
    QCOMPARE(query.value(0).toInt(), 0);
    for (int i = 1; i < 4; ++i)
        QVERIFY(query.value(i).toString().isEmpty());
    QVERIFY(!query.next());

    // Generated keys start after the initial rows.
    EXEC(query,
        QStringLiteral("INSERT INTO se_category (name, display_order, date_created) VALUES (?, ?, ?)"),
        { QStringLiteral("Mine"), 3, QStringLiteral("2024-01-01") });
    // The scripts insert categories 1 and 2 with fixed ids. A key generator that had not been
    // moved past them would hand out 1 again and the insert would collide; 3 shows that it was
    // moved. The same goes for the address, where 1 is taken and 2 must follow.
    QCOMPARE(scalar(QStringLiteral("SELECT MAX(category_id) FROM se_category")).toInt(), 3);
    EXEC(query, QStringLiteral("INSERT INTO urls (name, date_created) VALUES (?, ?)"),
        { QStringLiteral("b.example"), QStringLiteral("2024-01-01") });
    QCOMPARE(scalar(QStringLiteral("SELECT url_id FROM urls WHERE name=?"), { QStringLiteral("b.example") })
                 .toInt(),
        2);
}

void tst_Schema::statementsOfTheProgram_data()
{
    backendRows();
}

void tst_Schema::statementsOfTheProgram()
{
    OPEN_BACKEND();
    const QStringList failures = runScripts();
    // On SQLite behind ODBC the identity statements are expected to fail;
    // scriptsCreateTheProject() checks exactly which ones, so the list is not looked at again
    // here.
    if (_backend != QLatin1String("odbc-sqlite"))
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    QSqlQuery q(db);
    const QString today = QStringLiteral("2024-05-06");

    // --- The engine catalogue written into a new project, values bound with
    // their types; an engine in use has the empty inactive date.
    const QList<Engine> engines = {
        { 1, QStringLiteral("Google"), QStringLiteral(""), 1, 1 },
        { 2, QStringLiteral("O'Neil \\' search"), QStringLiteral(""), 1, 2 },
        { 3, QStringLiteral("Gone"), QStringLiteral("2019-05-01"), 2, 3 },
    };
    // Each engine gets its row and one link. Engines 1 and 2 go to category 1, and engine 3, the
    // inactive one, goes to category 2.
    for (const Engine &e : engines) {
        EXEC(q,
            QStringLiteral(
                "INSERT INTO se (engine_id, engine_type, engine_set, short_name, name, locale, home_url, "
                "add_url, notes, no_delete, date_inactive, date_created ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ? )"),
            { e.id, 0, QStringLiteral(""), e.name.left(4), e.name, QStringLiteral("en_US"),
                QStringLiteral("https://www.example.com/"), QStringLiteral(""), QStringLiteral(""), 1,
                e.inactive, QStringLiteral("2020-01-06") });
        EXEC(q,
            QStringLiteral(
                "INSERT INTO se_link ( engine_id, category_id, display_order, no_delete, date_created ) "
                "VALUES ( ?, ?, ?, ?, ? )"),
            { e.id, e.category, e.order, 1, QStringLiteral("2020-01-06") });
    }
    // The inactive engine also sits in the active library here, to show that
    // a query run leaves it out.
    EXEC(q,
        QStringLiteral(
            "INSERT INTO se_link ( engine_id, category_id, display_order, no_delete, date_created ) "
            "VALUES ( 3, 1, 3, 1, '2020-01-06' )"));
    // The name holds an apostrophe and a backslash, so equality shows that the bound value was
    // neither escaped twice nor cut.
    QCOMPARE(scalar(QStringLiteral("SELECT name FROM se WHERE engine_id=2")).toString(), engines.at(1).name);
    QCOMPARE(scalar(QStringLiteral("SELECT engine_id FROM se WHERE engine_id=3")).toInt(), 3);
    QCOMPARE(scalar(QStringLiteral("SELECT MAX(display_order) FROM se_link")).toInt(), 3);
    EXEC(q,
        QStringLiteral(
            "UPDATE se SET engine_type=?, engine_set=?, short_name=?, name=?, locale=?, home_url=?, "
            "add_url=?, notes=?, date_inactive=? WHERE engine_id=1"),
        { 0, QStringLiteral(""), QStringLiteral("G"), QStringLiteral("Google"), QStringLiteral("en_US"),
            QStringLiteral("https://www.google.com/"), QStringLiteral(""), QStringLiteral("n"),
            QStringLiteral("") });
    // Engine 9 does not exist, so this changes no row; it only has to be accepted. The category
    // counts checked further down depend on the links staying as they are.
    EXEC(q,
        QStringLiteral("UPDATE se_link SET category_id=%1 WHERE engine_id=%2 AND category_id=%3")
            .arg(2)
            .arg(9)
            .arg(1));

    // --- Keywords: name check, insert, key read back, link with the next
    // display order of its category (none yet: NULL).
    const QStringList keywords = { QStringLiteral("blue widget"), QStringLiteral("O'Brien"),
        QStringLiteral("a\\'b"), QStringLiteral("Ünïcødé 漢字") };
    for (const QString &keyword : keywords) {
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM keywords WHERE name=?"), { keyword }).toInt(), 0);
        EXEC(q, QStringLiteral("INSERT INTO keywords ( name, date_created ) VALUES( ?, ? )"),
            { keyword, today });
        // Read back by name and not taken from the driver as the last inserted id. The test for 0
        // catches a failed lookup, whose marker text reads as 0.
        const int id
            = scalar(QStringLiteral("SELECT keyword_id FROM keywords WHERE name=?"), { keyword }).toInt();
        QVERIFY2(id > 0, qPrintable(_error));
        const QVariant next
            = scalar(QStringLiteral("SELECT MAX(display_order)+1 FROM keywords_link WHERE category_id=1"));
        // MAX() over an empty category is null, and null plus 1 stays null, so the first keyword
        // gets 1. The next three find 1, 2 and 3 and get 2, 3 and 4, which the query after the
        // loop expects.
        const int order = next.isNull() ? 1 : next.toInt();
        EXEC(q,
            QStringLiteral(
                "INSERT INTO keywords_link ( keyword_id, category_id, display_order, date_created ) "
                "VALUES( ?, '1', ?, ? )"),
            { id, order, today });
    }
    EXEC(q,
        QStringLiteral(
            "SELECT name, display_order FROM keywords k, keywords_link l WHERE k.keyword_id=l.keyword_id "
            "ORDER BY display_order"));
    for (int i = 0; i < keywords.size(); ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), keywords.at(i)); // stored as typed, quotes and backslashes too
        QCOMPARE(q.value(1).toInt(), i + 1);
    }
    // This is the name check for a renamed keyword: it counts others of the same name and leaves
    // out the keyword's own id. Id 99 is not in use, so the one stored row is counted.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM keywords WHERE name=? AND keyword_id!=?"),
                 { keywords.at(1), 99 })
                 .toInt(),
        1);

    // Categories with their counts (GROUP BY the key, other columns of it
    // selected: the key must be the primary key on PostgreSQL).
    EXEC(q,
        QStringLiteral(
            "SELECT cat.name, COUNT(l.link_id), cat.category_id, cat.no_delete, cat.is_smart, "
            "cat.display_fixed, cat.display_order, cat.is_library FROM se_category cat LEFT OUTER JOIN "
            "se_link l ON cat.category_id = l.category_id GROUP BY cat.category_id ORDER BY "
            "cat.display_order"));
    QVERIFY(q.next());
    // Category 1 holds engines 1, 2 and the extra link of engine 3; category 2 holds only engine
    // 3. The outer join would also list a category without links, with a count of 0.
    QCOMPARE(q.value(1).toInt(), 3);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toInt(), 1);
    QVERIFY(!q.next());
    // Columns that both tables have, such as no_delete and date_created, need their alias, or the
    // statement would be ambiguous. Some names come back twice, so the results are read by
    // position.
    EXEC(q,
        QStringLiteral(
            "SELECT name, dtl.engine_id, link_id, category_id, display_order, dtl.date_created, "
            "lnk.date_created, dtl.no_delete, dtl.engine_type,  dtl.engine_set, dtl.locale, home_url, "
            "engine_set FROM se_link lnk, se dtl WHERE lnk.engine_id=dtl.engine_id AND category_id=1 ORDER "
            "BY lnk.display_order"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Google"));

    // A user's category, then cleared (links with no_delete kept).
    EXEC(q,
        QStringLiteral(
            "INSERT INTO keywords_category ( name, display_order, date_created ) VALUES ( ?, ?, ? )"),
        { QStringLiteral("Mine"), 2, today });
    const int mine = scalar(
        QStringLiteral("SELECT category_id FROM keywords_category WHERE name=?"), { QStringLiteral("Mine") })
                         .toInt();
    // The script's own category has id 1, so 2 again shows a key generator that starts after the
    // initial rows.
    QCOMPARE(mine, 2);
    EXEC(q,
        QStringLiteral(
            "INSERT INTO keywords_link ( keyword_id, category_id, display_order, date_created ) VALUES "
            "( 1, ?, 1, ? )"),
        { mine, today });
    // The subquery reads the same table that the statement deletes from, which a server may
    // refuse, so it is tried on each one. The link was inserted without no_delete, so the column's
    // default has to be 0 for it to go.
    EXEC(q,
        QStringLiteral("DELETE FROM keywords_link WHERE link_id IN (SELECT link_id FROM keywords_link WHERE "
                       "category_id='%1' AND no_delete='0')")
            .arg(mine));
    QCOMPARE(
        scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link WHERE category_id=?"), { mine }).toInt(),
        0);
    // The four links of the first category are untouched.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM keywords_link")).toInt(), 4);

    // --- A new query with its keywords and engines.
    EXEC(q,
        QStringLiteral(
            "SELECT kc.name, sc.name FROM keywords_category kc, se_category sc WHERE kc.category_id=%1 "
            "AND sc.category_id=%2")
            .arg(1)
            .arg(1));
    QVERIFY(q.next());
    const QString keywordCategory = q.value(0).toString();
    const QString engineCategory = q.value(1).toString();
    // The names of both categories are copied into the row beside their ids.
    EXEC(q,
        QStringLiteral("INSERT INTO rankings (name, started, keywords_category_id, keywords_category_name, "
                       "se_category_id, se_category_name) VALUES (?, ?, ?, ?, ?, ?)"),
        { QStringLiteral("Monday's run"), QStringLiteral("2024-05-06T07:08:09"), 1, keywordCategory, 1,
            engineCategory });
    const int ranking = scalar(QStringLiteral("SELECT MAX(ranking_id) FROM rankings")).toInt();
    QCOMPARE(ranking, 1);
    // Copies the keywords of category 1 as text into rows of this query. They get ids of their
    // own, and results refer to those, not to keyword_id.
    EXEC(q,
        QStringLiteral("INSERT INTO ranking_keywords (ranking_id, keyword, display_order) SELECT %1, k.name, "
                       "kl.display_order FROM keywords_link kl, keywords k WHERE kl.category_id=%2 AND "
                       "k.keyword_id=kl.keyword_id")
            .arg(ranking)
            .arg(1));
    // What marks an engine as in use depends on the driver: MariaDB is asked with its zero date,
    // the others with the empty date. With the wrong one the statement below would select no
    // engine.
    const QString inUse = isMySql() ? QStringLiteral("0000-00-00") : QString(QLatin1String(""));
    EXEC(q,
        QStringLiteral(
            "INSERT INTO ranking_engines (ranking_id, engine_id, display_order) SELECT %1, se.engine_id, "
            "sl.display_order FROM se_link sl, se WHERE sl.category_id=%2 AND se.engine_id=sl.engine_id AND "
            "se.date_inactive=?")
            .arg(ranking)
            .arg(1),
        { inUse });
    // No condition ties engines to keywords, so each engine is paired with each keyword: 2 engines
    // and 4 keywords make 8 jobs, in order of engine and then of keyword.
    EXEC(q,
        QStringLiteral(
            "SELECT e.engine_id, k.ranking_keyword_id, k.keyword, se.engine_type FROM se, ranking_engines e, "
            "ranking_keywords k WHERE e.ranking_id=%1 AND k.ranking_id=%2 AND e.engine_id = se.engine_id "
            "ORDER BY e.display_order, k.display_order")
            .arg(ranking)
            .arg(ranking));
    QList<QPair<int, QString>> jobs;
    QMap<QString, int> keywordIds;
    while (q.next()) {
        jobs.append({ q.value(0).toInt(), q.value(2).toString() });
        // Each keyword comes up once per engine with the same id, so the second insert writes the
        // value already there.
        keywordIds.insert(q.value(2).toString(), q.value(1).toInt());
    }
    QCOMPARE(jobs.size(), 8); // the inactive engine takes no part
    QCOMPARE(jobs.first(), qMakePair(1, keywords.first()));
    QCOMPARE(jobs.last(), qMakePair(2, keywords.last()));

    // The job options: engine 0 first, then the job's engine.
    const QString optionColumns = QStringLiteral("timeout, send_pages, send_redirects, max_attempts, "
                                                 "max_redirects_http, max_redirects_html, max_wait_html, "
                                                 "page_limit, delay_min, delay_max, get_links, get_images, "
                                                 "hdr_user_agent, hdr_accept, hdr_accept_lang, "
                                                 "keyword_delay, block_update, log_activity, matching_only");
    // Only the id is given, so the other columns take their defaults. The update then sets a
    // single option, as text.
    EXEC(q, QStringLiteral("INSERT INTO engine_options ( engine_id ) VALUES ( %1 )").arg(1));
    EXEC(q, QStringLiteral("UPDATE engine_options SET page_limit=? WHERE engine_id=1"),
        { QStringLiteral("3") });
    EXEC(q, QStringLiteral("SELECT %1 FROM engine_options WHERE engine_id = 0").arg(optionColumns));
    QVERIFY(q.next());
    // Column 7 of the list is page_limit and column 0 is timeout. The row of engine 0 stays unset
    // while that of engine 1 holds the 3, so the two rows are kept apart.
    QVERIFY(q.value(7).toString().isEmpty());
    EXEC(q, QStringLiteral("SELECT %1 FROM engine_options WHERE engine_id = %2").arg(optionColumns).arg(1));
    QVERIFY(q.next());
    QCOMPARE(q.value(7).toString(), QStringLiteral("3"));
    QVERIFY(q.value(0).toString().isEmpty());
    // Resets the options by writing empty text into each and keeps the row itself, so all of these
    // columns must accept text on each driver.
    EXEC(q,
        QStringLiteral(
            "UPDATE engine_options SET timeout='',send_pages='',send_redirects='',max_attempts='',"
            "max_redirects_http='',max_redirects_html='',max_wait_html='',page_limit='',delay_min='',"
            "delay_max='',get_links='',get_images='',hdr_user_agent='',hdr_accept='',hdr_accept_lang='', "
            "keyword_delay='', block_update='', log_activity='', matching_only='' WHERE engine_id=%1")
            .arg(1));
    // The outer joins keep engine 0 in the list although se has no such engine; its name and
    // locale come back null.
    EXEC(q,
        QStringLiteral(
            "SELECT se.name, eo.engine_id, eo.timeout, eo.max_attempts, se.locale, se.engine_type, "
            "se.engine_set FROM engine_options eo LEFT OUTER JOIN se ON eo.engine_id = se.engine_id LEFT "
            "OUTER JOIN se_link lnk ON lnk.engine_id = eo.engine_id ORDER BY lnk.display_order"));
    QVERIFY(q.next());
    QCOMPARE(scalar(QStringLiteral("SELECT name FROM urls")).toString(), QStringLiteral("example.com"));

    // --- Storing one job: the engine ranking, two pages with their text,
    // attributes and result items.
    const int keyword = keywordIds.value(keywords.first());
    EXEC(q,
        QStringLiteral(
            "INSERT INTO engine_rankings (ranking_id, ranking_keyword_id, engine_id, locale, user_agent, "
            "total_time, started, total_pages, total_natural, total_engine) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)"),
        { ranking, keyword, 1, QStringLiteral("en_US"), QStringLiteral("Mozilla/5.0 (X11; 'Linux')"), 1.5,
            QStringLiteral("2024-05-06T07:08:10"), 2, 20, QStringLiteral("1230000") });
    // The new key is found again by the three ids of the job. MAX() picks the latest row should
    // the same job have been stored more than once.
    const int engineRanking
        = scalar(QStringLiteral("SELECT MAX(engine_ranking_id) FROM engine_rankings WHERE "
                                "ranking_id=? AND ranking_keyword_id=? AND engine_id=?"),
            { ranking, keyword, 1 })
              .toInt();
    QVERIFY2(engineRanking > 0, qPrintable(_error));
    // About 307,000 characters with one outside ASCII near the end. A column limited to 64 KiB,
    // such as MariaDB's plain TEXT, would cut or refuse it, and a wrong character set would change
    // the last letter.
    const QString pageText
        = QStringLiteral("<html>") + QString(300 * 1024, QLatin1Char('x')) + QStringLiteral("ä</html>");
    for (int page = 1; page <= 2; ++page) {
        // The second number is small enough to be written with an exponent, a form the column has
        // to accept as well.
        EXEC(q,
            QStringLiteral("INSERT INTO pages (engine_ranking_id, ranking_id, page_num, download_seconds, "
                           "process_seconds) VALUES (?, ?, ?, ?, ?)"),
            { engineRanking, ranking, page, 0.25, 1.5e-05 });
        const int pageId
            = scalar(QStringLiteral("SELECT MAX(page_id) FROM pages WHERE engine_ranking_id=? AND "
                                    "page_num=?"),
                { engineRanking, page })
                  .toInt();
        QVERIFY2(pageId > 0, qPrintable(_error));
        EXEC(q, QStringLiteral("INSERT INTO page_text (page_id, ranking_id, page_text) VALUES (?, ?, ?)"),
            { pageId, ranking, pageText });
        EXEC(q,
            QStringLiteral(
                "INSERT INTO page_items (page_id, ranking_id, item_name, item_text) VALUES (?, ?, ?, ?)"),
            { pageId, ranking, 0, QStringLiteral("1230000") });
        for (int i = 0; i < 10; ++i) {
            // Ranks run on over the pages: the first item of page 2 has i = 0 and gets (2 - 1) *
            // 10 + 0 + 1 = 11, so the two pages hold ranks 1 to 20.
            const int rank = (page - 1) * 10 + i + 1;
            // Rank 3 is given the host of the project's sample address. The report on the
            // project's own domains must find exactly this rank later on.
            const QString host
                = rank == 3 ? QStringLiteral("example.com") : QStringLiteral("site%1.com").arg(rank);
            // The path makes the address longer than 300 characters, so a column of 255 would not
            // hold it.
            EXEC(q,
                QStringLiteral(
                    "INSERT INTO result_items (ranking_id, page_id, engine_id, ranking_keyword_id, set_type, "
                    "item_rank, item_page, item_position, item_body, item_description, item_host, "
                    "item_title, item_url) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { ranking, pageId, 1, keyword, 0, rank, page, i + 1, QStringLiteral("It's the body"),
                    QStringLiteral("d"), host, QStringLiteral("Title %1").arg(rank),
                    QStringLiteral("https://www.%1/a/very/long/path/").arg(host)
                        + QString(300, QLatin1Char('p')) });
            QVERIFY(true);
        }
    }
    // An item of another set on the first page, with rank 1. Queries that ask for set_type 0 must
    // not count it. It fills item_listing_type, which the natural items leave out.
    EXEC(q,
        QStringLiteral(
            "INSERT INTO result_items (ranking_id, page_id, engine_id, ranking_keyword_id, set_type, "
            "item_rank, item_page, item_position, item_title, item_url, item_host, item_listing_type) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { ranking, 1, 1, keyword, 2, 1, 1, 1, QStringLiteral("Ad"), QStringLiteral("https://ad.example/"),
            QStringLiteral("ad.example"), QStringLiteral("top") });
    // The text comes back whole, compared character by character, so a silent cut at any length
    // would show.
    QCOMPARE(scalar(QStringLiteral("SELECT page_text FROM page_text WHERE page_id=1")).toString(), pageText);
    QCOMPARE(scalar(QStringLiteral("SELECT download_seconds FROM pages WHERE page_id=1")).toDouble(), 0.25);

    // A job whose results file could not be read: engine 0, empty texts.
    const int second = keywordIds.value(keywords.at(1));
    // Counts as a stored job in engine_rankings, but engine 0 is not among the engines of the
    // query. The status list below therefore still shows this keyword as pending for both engines.
    EXEC(q,
        QStringLiteral(
            "INSERT INTO engine_rankings (ranking_id, ranking_keyword_id, engine_id, locale, user_agent, "
            "total_time, started, total_pages, total_natural, total_engine) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)"),
        { ranking, second, 0, QStringLiteral(""), QStringLiteral(""), 0.0,
            QStringLiteral("2024-05-06T07:08:11"), 0, 0, QStringLiteral("") });

    // --- The stored queries: the list, the engine and keyword rows with
    // their totals, the search status.
    EXEC(q, QStringLiteral("SELECT ranking_id, name, started FROM rankings ORDER BY ranking_id"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("Monday's run"));
    // The start is kept as ISO text and must still parse after the round trip, whichever type the
    // driver reports.
    QCOMPARE(QDateTime::fromString(q.value(2).toString(), Qt::ISODate),
        QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXEC(q,
        QStringLiteral(
            "SELECT ranking_id, name, started FROM rankings WHERE ranking_id = (SELECT MAX(ranking_id) "
            "FROM rankings)"));
    QVERIFY(q.next());
    // Selects the jobs without a stored result by joining both ids into one text. The tilde keeps
    // pairs apart: engine 1 with keyword 12 gives 1~12, and engine 11 with keyword 2 gives 11~2.
    // MariaDB needs CONCAT, since it reads || as a logical OR by default. The trailing blank
    // separates the text from the ORDER BY that follows it.
    const QString pending = isMySql()
        ? QStringLiteral("AND CONCAT(e.engine_id,'~',k.ranking_keyword_id) not in (select "
                         "CONCAT(engine_id,'~',ranking_keyword_id) from engine_rankings) ")
        : QStringLiteral(
            "AND (e.engine_id || '~' || k.ranking_keyword_id) not in (select engine_id || '~' || "
            "ranking_keyword_id from engine_rankings) ");
    // The first half lists finished jobs with their totals, the second the pending ones with nulls
    // in the same places. Both halves need the same number of columns in the same order. The sort
    // uses the aliases, because a UNION is ordered by the names of its result columns.
    EXEC(q,
        QStringLiteral(
            "SELECT e.engine_id, se.name, k.ranking_keyword_id, k.keyword, er.total_pages, er.total_natural, "
            "er.total_engine, er.total_time, se.engine_type, se.engine_set, se.locale, e.display_order as "
            "e_display_order, k.display_order as k_display_order, se.date_inactive FROM ranking_engines e, "
            "ranking_keywords k, se, engine_rankings er WHERE e.ranking_id = %1 AND k.ranking_id = %2 AND "
            "e.engine_id "
            "= se.engine_id AND e.engine_id = er.engine_id AND k.ranking_keyword_id = er.ranking_keyword_id "
            "UNION "
            "SELECT e.engine_id, se.name, k.ranking_keyword_id, k.keyword, null, null, null, null, "
            "se.engine_type, "
            "se.engine_set, se.locale, e.display_order as e_display_order, k.display_order as "
            "k_display_order, "
            "se.date_inactive FROM ranking_engines e, ranking_keywords k, se WHERE e.ranking_id = %3 AND "
            "k.ranking_id "
            "= %4 AND e.engine_id = se.engine_id %5ORDER BY e_display_order DESC, k_display_order DESC")
            .arg(ranking)
            .arg(ranking)
            .arg(ranking)
            .arg(ranking)
            .arg(pending));
    QList<int> rowEngines;
    int withTotals = 0;
    while (q.next()) {
        rowEngines << q.value(0).toInt();
        QVERIFY(!q.value(13).toDate().isValid()); // both engines are in use
        // A null total_pages marks a pending job; a finished one with no pages would hold 0.
        if (!q.value(4).isNull()) {
            ++withTotals;
            QCOMPARE(q.value(4).toInt(), 2);
            QCOMPARE(q.value(6).toString(), QStringLiteral("1230000"));
            QCOMPARE(q.value(7).toDouble(), 1.5);
        }
    }
    // One finished and seven pending jobs make eight rows, and the descending order puts the four
    // of engine 2 first.
    QCOMPARE(rowEngines, (QList<int> { 2, 2, 2, 2, 1, 1, 1, 1 }));
    QCOMPARE(withTotals, 1);
    // Two rows, although only one job of the query's engines is done: the row of engine 0 counts
    // here as well.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM engine_rankings WHERE ranking_id=%1").arg(ranking))
                 .toInt(),
        2);
    // The number of jobs in the query, found by pairing its engines and keywords again: 2 times 4.
    QCOMPARE(scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM ranking_engines e, ranking_keywords kw WHERE e.ranking_id=%1 "
                        "AND kw.ranking_id=%2")
                        .arg(ranking)
                        .arg(ranking))
                 .toInt(),
        8);
    EXEC(q,
        QStringLiteral(
            "SELECT total_pages, total_natural, total_engine, total_time FROM engine_rankings WHERE "
            "engine_id = %1 AND ranking_keyword_id = %2")
            .arg(1)
            .arg(keyword));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toInt(), 20);
    EXEC(q, QStringLiteral("SELECT date_inactive FROM se WHERE engine_id=3"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDate(), QDate(2019, 5, 1)); // an inactive engine reads as a date

    // --- Reports: a stock-report statement, the report tree, a custom report.
    EXEC(q,
        QStringLiteral(
            "SELECT se.name AS se_name0, rk.keyword AS rk_keyword1, MIN(ri.item_rank) AS "
            "ri_item_rank2 FROM result_items ri, se, ranking_keywords rk WHERE ri.engine_id = se.engine_id "
            "AND ri.ranking_keyword_id = rk.ranking_keyword_id AND ri.ranking_id=(SELECT MAX(ranking_id) "
            "FROM rankings) AND se.engine_type IN (0,3,5,99) GROUP BY se.name, rk.keyword ORDER BY "
            "MIN(ri.item_rank) asc "));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Google"));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY(!q.next());
    // The best rank of the project's own domains, keyword categories and the
    // latest rankings by start time as the report filters select them.
    EXEC(q,
        QStringLiteral(
            "SELECT MIN(ri.item_rank) FROM result_items ri WHERE ri.item_host IN (SELECT DISTINCT u.name "
            "FROM urls_link l, urls u WHERE l.url_id = u.url_id AND l.category_id IN (2)) AND "
            "ri.set_type IN (0) AND ri.ranking_keyword_id IN (select ranking_keyword_id from "
            "ranking_keywords where keyword in ( select distinct k.name from keywords_link l, keywords k "
            "where l.keyword_id = k.keyword_id and l.category_id IN (1))) AND ri.ranking_id IN (SELECT "
            "ranking_id FROM (SELECT ranking_id FROM rankings ORDER BY started DESC LIMIT 2) "
            "last_rankings) AND ri.ranking_id IN (SELECT ranking_id FROM rankings WHERE "
            "substr(started,1,10)>='2024-05-01' AND substr(started,1,10)<='2024-05-06')"));
    QVERIFY(q.next());
    // The sample address is in category 2 and only rank 3 has its host. The latest rankings come
    // from a derived table, as MySQL-type servers do not take LIMIT directly inside an IN
    // subquery. The first ten characters of the ISO start are its date, so comparing text keeps
    // the order of the days, with both limits included.
    QCOMPARE(q.value(0).toInt(), 3);
    // Top 10 / 20 as the stock reports count them.
    EXEC(q,
        QStringLiteral(
            "SELECT rk.keyword, SUM(CASE WHEN ri.item_rank <= 10 THEN 1 ELSE 0 END), COUNT(*), "
            "COUNT(DISTINCT pi.page_id) FROM result_items ri, ranking_keywords rk, page_items pi, pages p, "
            "engine_rankings er WHERE ri.ranking_keyword_id = rk.ranking_keyword_id AND ri.set_type = 0 "
            "AND pi.page_id = p.page_id and p.engine_ranking_id = er.engine_ranking_id AND "
            "er.engine_ranking_id = %1 GROUP BY rk.keyword")
            .arg(engineRanking));
    QVERIFY(q.next());
    // No condition ties the items to the page items, so each natural item appears once for each of
    // the two page item rows. The advertisement is excluded by set_type. COUNT(DISTINCT) is not
    // affected by the doubling and gives the 2 pages.
    QCOMPARE(q.value(1).toInt(), 20); // 10 natural items x 2 page item rows
    QCOMPARE(q.value(3).toInt(), 2);

    EXEC(q,
        QStringLiteral(
            "SELECT rg.name, rg.report_group_id, sr.name, sr.standard_report_id FROM rk_report_groups "
            "rg, rk_standard_reports sr WHERE rg.report_group_id=sr.report_group_id ORDER BY "
            "rg.display_order, sr.display_order"));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QStringLiteral("Position Summary"));
    const QVariant nextOrder = scalar(
        QStringLiteral("SELECT MAX(display_order)+1 FROM rk_custom_reports WHERE standard_report_id=%1")
            .arg(1));
    // No custom report exists yet, so the maximum is null. This also tells a real null from a
    // failed query, which would give a marker text.
    QVERIFY(nextOrder.isNull());
    // Just over 100 KiB, again more than a 64 KiB text column would hold.
    const QString settings = QStringLiteral("<crReportSettings>") + QString(100 * 1024, QLatin1Char('s'))
        + QStringLiteral("</crReportSettings>");
    for (const QString &name : { QStringLiteral("Mine"), QStringLiteral("Mine too") }) {
        const QVariant order = scalar(
            QStringLiteral("SELECT MAX(display_order)+1 FROM rk_custom_reports WHERE standard_report_id=1"));
        // Unlike the display order of keywords, this one starts at 0: the first report finds null
        // and gets 0, the second finds 0 + 1 and gets 1.
        EXEC(q,
            QStringLiteral(
                "INSERT INTO rk_custom_reports (standard_report_id, name, display_order, rs, rf, rc) VALUES "
                "(?, ?, ?, ?, ?, ?)"),
            { 1, name, order.isNull() ? 0 : order.toInt(), settings, QString(),
                QStringLiteral("<crPositionSummary/>") });
    }
    QCOMPARE(scalar(QStringLiteral("SELECT MAX(custom_report_id) FROM rk_custom_reports")).toInt(), 2);
    EXEC(q,
        QStringLiteral("UPDATE rk_custom_reports SET name=?, rs=?, rf=?, rc=? WHERE custom_report_id=%1")
            .arg(2),
        { QStringLiteral("Renamed"), settings, QString(), QString() });
    // Report 2 was renamed and must have kept its order of 1, as the update does not touch that
    // column.
    QCOMPARE(
        scalar(QStringLiteral("SELECT display_order FROM rk_custom_reports WHERE name='Renamed'")).toInt(),
        1);
    // The first report still has its long settings, so the update changed only the row with its
    // id.
    QCOMPARE(scalar(QStringLiteral("SELECT rs FROM rk_custom_reports WHERE custom_report_id=1")).toString(),
        settings);
    QCOMPARE(scalar(QStringLiteral("SELECT cr.standard_report_id FROM rk_custom_reports cr WHERE "
                                   "cr.custom_report_id=%1")
                        .arg(1))
                 .toInt(),
        1);

    // --- Project browser: history, saved queries, snippets.
    for (const QString &text :
        { QStringLiteral("SELECT 1"), QStringLiteral("SELECT 'it''s'"), QStringLiteral("SELECT 1") }) {
        // A text entered again is deleted first and so moves to the end instead of being listed
        // twice. The first SELECT 1 gets key 1 and the other text key 2; the second SELECT 1
        // removes key 1 and gets 3, which leaves 2 and 3.
        EXEC(q, QStringLiteral("DELETE FROM pb_cache WHERE query_text=?"), { text });
        EXEC(q, QStringLiteral("INSERT INTO pb_cache (query_text) VALUES (?)"), { text });
    }
    EXEC(q, QStringLiteral("SELECT ndx FROM pb_cache ORDER BY ndx"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3); // a new entry is always the largest
    // Key 3 holds the repeated text, so the newest entry is the one with the largest key.
    QCOMPARE(scalar(QStringLiteral("SELECT query_text FROM pb_cache WHERE ndx=%1").arg(3)).toString(),
        QStringLiteral("SELECT 1"));
    EXEC(q, QStringLiteral("INSERT INTO pb_queries (name, query_text) VALUES (?,?)"),
        { QStringLiteral("all"), QStringLiteral("SELECT * FROM rankings") });
    EXEC(q, QStringLiteral("UPDATE pb_queries SET query_text=? WHERE name=?"),
        { QStringLiteral("SELECT * FROM se"), QStringLiteral("all") });
    EXEC(
        q, QStringLiteral("INSERT INTO pb_snippets (snippet) VALUES (?)"), { QStringLiteral("WHERE x='y'") });
    QCOMPARE(
        scalar(QStringLiteral("SELECT snippet FROM pb_snippets")).toString(), QStringLiteral("WHERE x='y'"));

    // --- The categories chosen last.
    EXEC(q, QStringLiteral("UPDATE engine_selections SET se_category_id=%1").arg(2));
    QCOMPARE(scalar(QStringLiteral("SELECT se_category_id FROM engine_selections")).toInt(), 2);

    // --- An imported ranking, written with quoted numbers as the import does.
    EXEC(q,
        QStringLiteral("INSERT INTO rankings (name,started,imported_from,keywords_category_id,"
                       "keywords_category_name,se_category_id,se_category_name,total_time) VALUES "
                       "('%1','%2',2,%3,'%4',%5,'%6','0.0')")
            .arg(QStringLiteral("Corvelle"), QStringLiteral("2007-03-15T00:00:00"))
            .arg(1)
            .arg(QStringLiteral("Library"))
            .arg(3)
            .arg(QStringLiteral("Corvelle")));
    // Belongs to ranking 2 but hangs on the first query's engineRanking. The DELETE for pages goes
    // by engine_ranking_id, so this row goes with the first query.
    EXEC(q,
        QStringLiteral("INSERT INTO pages (engine_ranking_id,ranking_id,page_num) VALUES (%1,%2,%3)")
            .arg(engineRanking)
            .arg(2)
            .arg(1));
    // Page 5 and keyword 0 do not exist, so the columns must take ids without a matching row.
    // Being of ranking 2, this item has to survive the deletion below.
    EXEC(q,
        QStringLiteral(
            "INSERT INTO result_items (ranking_id, page_id, engine_id, ranking_keyword_id, set_type, "
            "item_rank, item_page, item_position, item_title, item_url, item_href, item_host) VALUES "
            "(2, 5, 1, 0, 0, 1, 1, 1, 'o''neil', 'http://a.example/', 'http://a.example/?x', "
            "'a.example')"));

    // --- Deleting the query with all its results.
    const QStringList deletes = {
        QStringLiteral("DELETE FROM result_items WHERE ranking_id=%1"),
        QStringLiteral(
            "DELETE FROM page_items WHERE page_id IN (SELECT page_id FROM pages p, engine_rankings r WHERE "
            "p.engine_ranking_id = r.engine_ranking_id AND r.ranking_id = %1)"),
        QStringLiteral(
            "DELETE FROM page_text WHERE page_id IN ( SELECT page_id FROM pages p, engine_rankings r WHERE "
            "p.engine_ranking_id = r.engine_ranking_id AND r.ranking_id = %1)"),
        QStringLiteral(
            "DELETE FROM pages WHERE engine_ranking_id IN (SELECT r.engine_ranking_id FROM engine_rankings r "
            "WHERE r.ranking_id = %1)"),
        QStringLiteral("DELETE FROM engine_rankings WHERE ranking_id=%1"),
        QStringLiteral("DELETE FROM ranking_keywords WHERE ranking_id=%1"),
        QStringLiteral("DELETE FROM ranking_engines WHERE ranking_id=%1"),
        QStringLiteral("DELETE FROM rankings WHERE ranking_id=%1"),
    };
    // The order of the list matters: page_items and page_text find their rows through pages and
    // engine_rankings, and pages through engine_rankings, so each goes before the tables it looks
    // up. In one transaction, a failure on the way leaves no half-deleted query behind.
    QVERIFY(db.transaction());
    for (const QString &statement : deletes)
        EXEC(q, statement.arg(ranking));
    QVERIFY(db.commit());
    for (const char *table : { "result_items", "page_items", "page_text", "engine_rankings",
             "ranking_keywords", "ranking_engines" }) {
        // Most of these rows carry ranking_id themselves, so counting by it also finds rows that
        // the deletes through a join would have missed.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ranking_id=%2")
                            .arg(QLatin1String(table))
                            .arg(ranking))
                     .toInt(),
            0);
    }
    QCOMPARE(
        scalar(QStringLiteral("SELECT COUNT(*) FROM pages WHERE ranking_id=%1").arg(ranking)).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM rankings")).toInt(), 1); // the imported one
    // Of the 22 items, the 20 natural ones and the advertisement went with ranking 1; the imported
    // item stays.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM result_items")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
