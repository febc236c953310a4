/*
 * Sets up a throwaway project database on SQLite, PostgreSQL or MySQL, fills it with the schema
 * scripts and offers short helpers to add and read test data. open() creates the database,
 * registers it in the global currentProject and databaseLock, and runs the scripts; the helpers
 * then reach it through a vxDatabaseLocker, so they belong between open() and close(). A server
 * that is not configured is reported in _skip and a failure in _error, which lets a test tell the
 * two apart. close() unregisters the project and drops the server database.
 */
#include "trkproject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "vxdatabaselock.h"
#include "vxdatabaselocker.h"
#include "vxfolders.h"
#include "vxsqlscript.h"

namespace {

// Names a connection of its own for administration, apart from the project's. It exists only
// during one adminExec() call.
const QString kAdmin = QStringLiteral("rk-admin");

QString prefixOf(const QString &backend)
{
    // Anything but "postgresql" counts as MySQL here, so callers sort out SQLite first.
    return backend == QLatin1String("postgresql") ? QStringLiteral("CORVELLE_TEST_PG_")
                                                  : QStringLiteral("CORVELLE_TEST_MYSQL_");
}

QString env(const QString &prefix, const char *name)
{
    return qEnvironmentVariable(qPrintable(prefix + QLatin1String(name)));
}

// Runs one statement on the server's administration database.
bool adminExec(const QString &backend, const QString &sql, QString *error)
{
    const bool postgres = backend == QLatin1String("postgresql");
    const QString prefix = prefixOf(backend);
    bool ok = false;
    {
        QSqlDatabase admin
            = QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), kAdmin);
        admin.setHostName(env(prefix, "HOST"));
        admin.setPort(env(prefix, "PORT").toInt());
        admin.setUserName(env(prefix, "USER"));
        admin.setPassword(env(prefix, "PASSWORD"));
        // PostgreSQL always connects to some database, and it cannot create or drop one from
        // within itself, so its standard "postgres" database is used. MySQL needs none.
        if (postgres)
            admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery query(admin);
            ok = query.exec(sql);
            if (!ok && error)
                *error = query.lastError().text();
        } else if (error) {
            *error = admin.lastError().text();
        }
    }
    // Done after the inner block, when the connection and query objects are gone; Qt warns and
    // breaks the queries if a connection is removed while still in use.
    QSqlDatabase::removeDatabase(kAdmin);
    return ok;
}

// Runs a statement with its values bound by position, so they must match the question marks in
// number and order. Without values the text goes straight to the server: statements such as CREATE
// TRIGGER cannot be prepared on every backend.
bool run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
}

} // namespace

tRkProject::tRkProject() = default;

tRkProject::~tRkProject()
{
    // Drops the server database even when a test returns early. A SQLite file stays in the folder
    // given to open().
    close();
}

bool tRkProject::prepareFolders()
{
    // The new object is not assigned here: the use of folders below relies on the constructor
    // having set it.
    if (!folders)
        new vxFolders; // lives as long as the test program
    // The scripts are read from the "sql" folder beside the program.
    const QString sql = folders->path(QStringLiteral("app")) + QStringLiteral("sql");
    // A link from an earlier run is reused. A dangling link counts as absent, but its name is
    // taken, so making the link then fails and the function returns false.
    if (!QFileInfo::exists(sql) && !QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/sql"), sql))
        return false;
    return QFileInfo::exists(sql + QStringLiteral("/rk.sql"));
}

bool tRkProject::serversRequired()
{
    // Being set is enough; the value, even an empty one, does not matter.
    return qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS");
}

bool tRkProject::open(const QString &backend, const QString &folder)
{
    // Must come before _backend changes, since close() needs the old backend to drop the old
    // database.
    close();
    _backend = backend;
    _skip.clear();
    _error.clear();
    if (!prepareFolders()) {
        _error = QStringLiteral("The sql folder is missing beside the program");
        return false;
    }
    static int serial = 0;
    // The process id keeps test programs running in parallel apart on a shared server, and the
    // counter keeps apart the databases of one program: process 4711 gets cv_rk_4711_1, then
    // cv_rk_4711_2.
    const QString unique = QStringLiteral("cv_rk_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);

    vxProject project;
    if (backend == QLatin1String("sqlite")) {
        project.setFileDriver();
        project.setDatabase(QDir(folder).filePath(unique + QStringLiteral(".cvl")));
    } else {
        const QString prefix = prefixOf(backend);
        if (env(prefix, "HOST").isEmpty()) {
            _skip = QStringLiteral("No %1 test server (source scripts/test-servers.sh; start_test_servers)")
                        .arg(backend == QLatin1String("postgresql") ? QStringLiteral("PostgreSQL")
                                                                     : QStringLiteral("MariaDB"));
            return false;
        }
        if (viaDatabaseCreator) {
            QProcess creator;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The password travels in the environment, because a command line can show up in the
            // process list.
            environment.insert(QStringLiteral("DB_CREATE_PASSWORD"), env(prefix, "PASSWORD"));
            creator.setProcessEnvironment(environment);
            // The four values go into one arg() call, so a "%1" inside a value is not replaced in
            // turn.
            creator.start(QStringLiteral(CORVELLE_BIN_DIR "/db_create"),
                { unique,
                    QStringLiteral("Server=%1;Port=%2;Username=%3;Driver=%4;")
                        .arg(env(prefix, "HOST"), env(prefix, "PORT"), env(prefix, "USER"),
                            backend == QLatin1String("postgresql") ? QStringLiteral("QPSQL7")
                                                                   : QStringLiteral("QMYSQL3")) });
            // waitForFinished() also returns false when the program could not be started, so that
            // case ends here too.
            if (!creator.waitForFinished(60000) || creator.exitStatus() != QProcess::NormalExit
                || creator.exitCode() != 0) {
                _error = QStringLiteral("db_create failed: ")
                    + QString::fromUtf8(creator.readAllStandardError());
                return false;
            }
        } else if (!adminExec(backend, QStringLiteral("CREATE DATABASE ") + unique, &_error)) {
            return false;
        }
        // Noted only once the database exists; from here on close() drops it, even if a later step
        // of open() fails.
        _serverDatabase = unique;
        project.setDriver(backend == QLatin1String("postgresql") ? QStringLiteral("QPSQL7")
                                                                 : QStringLiteral("QMYSQL3"));
        project.setDatabase(unique);
        project.setHost(env(prefix, "HOST"));
        project.setPort(env(prefix, "PORT"));
        project.setUser(env(prefix, "USER"));
        project.setPassword(env(prefix, "PASSWORD"));
    }
    currentProject = project;
    // The locker below is given no project, so the project has to be registered first.
    databaseLock.addProject(project);

    vxDatabaseLocker locker;
    if (!locker || !locker.database()->isOpen()) {
        _error = QStringLiteral("The project does not open");
        return false;
    }
    QSqlDatabase &db = *locker.database();
    // One transaction spares SQLite a disk sync per statement. On MySQL, statements such as CREATE
    // TABLE commit by themselves, so a rollback there does not take them back.
    db.transaction();
    for (const char *script : { "ws.sql", "ws_user.sql", "rk.sql", "rk_user.sql" }) {
        QStringList statements;
        readSqlScript(statements, QString::fromLatin1(script), project.driver());
        // No statements counts as a failure, so a script that was not found cannot pass for an
        // empty schema.
        if (statements.isEmpty()) {
            _error = QStringLiteral("No statements in ") + QLatin1String(script);
            db.rollback();
            return false;
        }
        QSqlQuery query(db);
        for (const QString &statement : std::as_const(statements)) {
            if (!query.exec(statement)) {
                _error = statement + QStringLiteral(" -> ") + query.lastError().text();
                db.rollback();
                return false;
            }
        }
    }
    if (!db.commit()) {
        _error = db.lastError().text();
        return false;
    }
    return true;
}

// May be called repeatedly: the name is cleared after the drop, so a second call leaves the server
// alone.
void tRkProject::close()
{
    databaseLock.removeProject();
    currentProject.clear();
    // Empty for SQLite. On PostgreSQL, FORCE ends sessions still connected, which would otherwise
    // block the drop. The result is ignored, as clean-up has nobody to report to.
    if (!_serverDatabase.isEmpty()) {
        adminExec(_backend,
            QStringLiteral("DROP DATABASE ") + _serverDatabase
                + (_backend == QLatin1String("postgresql") ? QStringLiteral(" WITH (FORCE)") : QString()),
            nullptr);
        _serverDatabase.clear();
    }
}

// Runs one statement under its own lock. _error is written when the statement fails and is not
// cleared on success, so read it only after a false return.
bool tRkProject::exec(const QString &sql, const QVariantList &values)
{
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    QSqlQuery query(*locker.database());
    if (run(query, sql, values))
        return true;
    _error = sql + QStringLiteral(" -> ") + query.lastError().text();
    return false;
}

// Adds a trigger that makes the database itself reject a change, to test how callers handle a
// failed write. For example, event "INSERT" with condition "NEW.name = 'x'" refuses just those
// rows. The texts are pasted into the SQL, so a quote in the message must be doubled. All three
// backends report a constraint violation.
bool tRkProject::refuse(const QString &name, const QString &event, const QString &table,
    const QString &condition, const QString &message)
{
    if (_backend == QLatin1String("sqlite"))
        return exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN %4 BEGIN SELECT "
                                   "RAISE(ABORT, '%5'); END")
                        .arg(name, event, table, condition, message));
    // PostgreSQL keeps a trigger's code in a separate function. It returns COALESCE(NEW, OLD)
    // because NEW is null on a delete, and returning null from a BEFORE trigger would silently
    // skip the row.
    if (_backend == QLatin1String("postgresql"))
        return exec(QStringLiteral("CREATE FUNCTION %1_f() RETURNS trigger AS $$ BEGIN IF %2 THEN RAISE "
                                   "EXCEPTION '%3' USING ERRCODE = 'check_violation'; END IF; RETURN "
                                   "COALESCE(NEW, OLD); END $$ LANGUAGE plpgsql")
                        .arg(name, condition, message))
            && exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1_f()")
                        .arg(name, event, table));
    return exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW BEGIN IF %4 THEN SIGNAL "
                               "SQLSTATE '23000' SET MESSAGE_TEXT = '%5'; END IF; END")
                    .arg(name, event, table, condition, message));
}

// Makes reads of the chosen columns fail while inserts and deletes still work. The table is
// renamed to <table>_stored and a view takes its name, with triggers passing inserts and deletes
// on. There is no trigger for UPDATE, so updates of the view fail.
bool tRkProject::failReads(const QString &table, const QStringList &failing)
{
    if (_backend != QLatin1String("sqlite")) {
        _error = QStringLiteral("failReads works on SQLite only");
        return false;
    }
    // "cid|name|type|notnull|default|pk"
    QStringList columns;
    QStringList defaults;
    QString key;
    for (const QString &row : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        const QStringList fields = row.split(QLatin1Char('|'));
        // Skips the single "<failed: ...>" row that rows() returns when the query fails.
        if (fields.size() < 6)
            continue;
        columns << fields.at(1);
        defaults << fields.at(4);
        // The last field is 0 for a column outside the primary key.
        if (fields.at(5) != QLatin1String("0"))
            key = fields.at(1);
    }
    // An unknown table yields no columns, so it is refused here as well, provided failing names at
    // least one.
    for (const QString &column : failing) {
        if (!columns.contains(column)) {
            _error = QStringLiteral("%1 has no column %2").arg(table, column);
            return false;
        }
    }
    QStringList shown;
    QStringList written;
    QStringList values;
    // For a text of length 5 the expression is 5 * 0 - 9223372036854775807 - 1, the smallest
    // 64-bit integer. It has no positive counterpart, so abs() raises an overflow error. The
    // number is built in two steps because 9223372036854775808 alone would be read as a float.
    // coalesce() keeps a NULL from turning the whole expression into NULL, which would read
    // without an error.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &name = columns.at(i);
        // Computed from the row, so that SQLite evaluates it at each row.
        shown << (failing.contains(name)
                ? QStringLiteral("abs(length(coalesce(%1, '')) * 0 - 9223372036854775807 - 1) AS %1")
                      .arg(name)
                : name);
        // A column an insert leaves out comes to the trigger as NULL: it
        // gets its default, as in the table.
        if (name != key) {
            written << name;
            values << (defaults.at(i).isEmpty()
                    ? QStringLiteral("NEW.") + name
                    : QStringLiteral("coalesce(NEW.%1, %2)").arg(name, defaults.at(i)));
        }
    }
    // Each step needs the one before: the rename frees the name for the view, and INSTEAD OF
    // triggers can only be put on a view.
    return exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_stored").arg(table))
        && exec(QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %1_stored")
                    .arg(table, shown.join(QLatin1Char(','))))
        && exec(QStringLiteral(
            "CREATE TRIGGER %1_insert INSTEAD OF INSERT ON %1 BEGIN INSERT INTO %1_stored (%2) "
            "VALUES (%3); END")
                    .arg(table, written.join(QLatin1Char(',')), values.join(QLatin1Char(','))))
        && (key.isEmpty()
            || exec(
                QStringLiteral("CREATE TRIGGER %1_delete INSTEAD OF DELETE ON %1 BEGIN DELETE FROM %1_stored "
                               "WHERE %2 = OLD.%2; END")
                    .arg(table, key)));
}

// Undoes failReads(). Dropping the view removes its triggers and frees the name for the table;
// rows inserted meanwhile are kept, as they went into the stored table.
bool tRkProject::mendReads(const QString &table)
{
    return exec(QStringLiteral("DROP VIEW %1").arg(table))
        && exec(QStringLiteral("ALTER TABLE %1_stored RENAME TO %1").arg(table));
}

// Returns the first column of the first row. No row, a failure and a stored NULL all become 0
// through toInt(), so a caller who must tell them apart has to look further.
QVariant tRkProject::scalar(const QString &sql, const QVariantList &values)
{
    vxDatabaseLocker locker;
    if (!locker)
        return {};
    QSqlQuery query(*locker.database());
    if (!run(query, sql, values)) {
        _error = sql + QStringLiteral(" -> ") + query.lastError().text();
        return {};
    }
    return query.next() ? query.value(0) : QVariant();
}

// Gives each row as its values joined with "|": 1, "a" and NULL become "1|a|". A failed query
// returns one "<failed: ...>" row, so a comparison shows the error instead of an empty result.
QStringList tRkProject::rows(const QString &sql, const QVariantList &values)
{
    QStringList result;
    vxDatabaseLocker locker;
    if (!locker)
        return result;
    QSqlQuery query(*locker.database());
    if (!run(query, sql, values)) {
        _error = sql + QStringLiteral(" -> ") + query.lastError().text();
        return { QStringLiteral("<failed: %1>").arg(query.lastError().text()) };
    }
    const int columns = query.record().count();
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << query.value(i).toString();
        result << row.join(QLatin1Char('|'));
    }
    return result;
}

int tRkProject::addCategory(const QString &table, const QString &name, int displayOrder, bool smart)
{
    if (!exec(QStringLiteral("INSERT INTO %1 (name, is_smart, display_order, date_created) VALUES (?, ?, ?, ?)")
                  .arg(table),
            { name, smart ? 1 : 0, displayOrder, QStringLiteral("2024-01-01") }))
        return 0;
    // Takes the highest id as the new one, which holds while ids grow and nothing else inserts in
    // between.
    return scalar(QStringLiteral("SELECT MAX(category_id) FROM %1").arg(table)).toInt();
}

bool tRkProject::addEngine(int engineId, const QString &name, int categoryId, int displayOrder, bool inactive)
{
    // Engines in use carry no real date; MySQL stores that as the zero date.
    const QString inUse = isMySql() ? QStringLiteral("0000-00-00") : QString(QLatin1String(""));
    if (!exec(QStringLiteral("INSERT INTO se (engine_id, engine_type, engine_set, short_name, name, locale, "
                             "home_url, no_delete, date_inactive, date_created) VALUES (?, 0, ?, ?, ?, ?, ?, 1, "
                             "?, ?)"),
            { engineId, QStringLiteral("natural"), name, name, QStringLiteral("en_US"),
                QStringLiteral("http://127.0.0.1/"), inactive ? QStringLiteral("2024-02-03") : inUse,
                QStringLiteral("2024-01-01") }))
        return false;
    // Every engine is linked to category 1 when in use or 2 when inactive, and to categoryId as
    // well when that is above 2. An active engine 5 with category 7 gets links to 1 and 7; with
    // category 0 it gets only the first.
    return linkEngine(engineId, inactive ? 2 : 1, displayOrder)
        && (categoryId <= 2 || linkEngine(engineId, categoryId, displayOrder));
}

bool tRkProject::linkEngine(int engineId, int categoryId, int displayOrder)
{
    return exec(QStringLiteral("INSERT INTO se_link (engine_id, category_id, display_order, date_created) VALUES "
                               "(?, ?, ?, ?)"),
        { engineId, categoryId, displayOrder, QStringLiteral("2024-01-01") });
}

int tRkProject::addKeyword(const QString &name, int categoryId, int displayOrder)
{
    if (!exec(QStringLiteral("INSERT INTO keywords (name, date_created) VALUES (?, ?)"),
            { name, QStringLiteral("2024-01-01") }))
        return 0;
    // Found again by its name, so the name should be new to the table.
    const int id = scalar(QStringLiteral("SELECT keyword_id FROM keywords WHERE name=?"), { name }).toInt();
    // Every keyword is in the library (category 1), and in its own category.
    QList<int> categories { 1 };
    // Category 1 is not added twice: category 4 gives links to 1 and 4, category 1 a single link.
    if (categoryId != 1)
        categories << categoryId;
    for (int category : categories) {
        if (!exec(QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, "
                                 "date_created) VALUES (?, ?, ?, ?)"),
                { id, category, displayOrder, QStringLiteral("2024-01-01") }))
            return 0;
    }
    return id;
}

// Returns the url_id of the new row, or 0 on failure; as with keywords, the name should be new.
int tRkProject::addDomain(const QString &name)
{
    if (!exec(QStringLiteral("INSERT INTO urls (name, date_created) VALUES (?, ?)"),
            { name, QStringLiteral("2024-01-01") }))
        return 0;
    return scalar(QStringLiteral("SELECT url_id FROM urls WHERE name=?"), { name }).toInt();
}

bool tRkProject::setOption(int engineId, const QString &column, const QVariant &value)
{
    // An UPDATE that matches no row still succeeds, so without this the first option of an engine
    // would be lost unnoticed.
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM engine_options WHERE engine_id=?"), { engineId }).toInt() == 0
        && !exec(QStringLiteral("INSERT INTO engine_options (engine_id) VALUES (?)"), { engineId }))
        return false;
    // A column name cannot be bound as a value, so it is put into the text.
    return exec(QStringLiteral("UPDATE engine_options SET %1=? WHERE engine_id=?").arg(column), { value, engineId });
}
