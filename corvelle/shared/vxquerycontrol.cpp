#include "vxquerycontrol.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vxdatabaselock.h"
#include "vxsqlscript.h"

namespace {

using InterruptFunction = void (*)(void *);

// sqlite3_interrupt of the SQLite library that Qt's driver loaded; looked up
// at run time so that the program needs no SQLite headers of its own.
InterruptFunction sqliteInterrupt()
{
    static const InterruptFunction function = [] {
        QLibrary library(QStringLiteral("sqlite3"), 0);
        return reinterpret_cast<InterruptFunction>(library.resolve("sqlite3_interrupt"));
    }();
    return function;
}

bool isMySql(const QString &driver)
{
    return driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB");
}

// Asks the server to stop the statement of connection id, over a connection
// of its own (a few seconds at most to connect).
void cancelOnServer(const vxProject &project, bool postgres, qint64 id)
{
    static int serial = 0;
    const QString name = QStringLiteral("project_browser_cancel_%1").arg(++serial);
    {
        QSqlDatabase db = vxDatabaseLock::addConnection(project, name);
        db.setConnectOptions(
            postgres ? QStringLiteral("connect_timeout=5") : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
        if (db.open()) {
            QSqlQuery query(db);
            if (postgres) {
                query.prepare(QStringLiteral("SELECT pg_cancel_backend(?)"));
                query.addBindValue(id);
                query.exec();
            } else {
                // KILL takes no bound value; the id is a number the server gave.
                query.exec(QStringLiteral("KILL QUERY %1").arg(id));
            }
            checkSqlError(query, QStringLiteral("vxProjectBrowserManager::cancel"));
            query.finish();
        } else {
            checkSqlError(db.lastError(), QStringLiteral("vxProjectBrowserManager::cancel"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

void vxQueryControl::arm(const vxProject &project)
{
    QMutexLocker guard(&_mutex);
    _cancelled = false;
    _busy = true;
    _project = project;
}

void vxQueryControl::cancel()
{
    _cancelled = true;
    QMutexLocker guard(&_mutex);
    switch (_kind) {
    case SQLite:
        // Thread-safe by design; the handle stays valid while attached, and
        // only this thread could close the connection.
        if (_sqlite && sqliteInterrupt())
            sqliteInterrupt()(_sqlite);
        break;
    case PostgreSQL:
    case MySQL:
        if (_serverId > 0) {
            const vxProject project = _project;
            const bool postgres = _kind == PostgreSQL;
            const qint64 id = _serverId;
            guard.unlock();
            cancelOnServer(project, postgres, id);
        }
        break;
    case None:
        break;
    }
}

void vxQueryControl::attach(const QSqlDatabase &db, qint64 serverId)
{
    QMutexLocker guard(&_mutex);
    const QString driver = db.driverName();
    _kind = None;
    _sqlite = nullptr;
    _serverId = serverId;
    if (driver == QLatin1String("QSQLITE")) {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            _sqlite = *static_cast<void *const *>(handle.constData());
            _kind = SQLite;
        }
    } else if (driver == QLatin1String("QPSQL")) {
        _kind = PostgreSQL;
    } else if (isMySql(driver)) {
        _kind = MySQL;
    }
}

void vxQueryControl::detach()
{
    QMutexLocker guard(&_mutex);
    _kind = None;
    _sqlite = nullptr;
    _serverId = 0;
}

qint64 vxQueryControl::serverId(QSqlDatabase &db)
{
    const QString driver = db.driverName();
    QString sql;
    if (driver == QLatin1String("QPSQL"))
        sql = QStringLiteral("SELECT pg_backend_pid()");
    else if (isMySql(driver))
        sql = QStringLiteral("SELECT CONNECTION_ID()");
    else
        return 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql) || !query.next())
        return 0;
    return query.value(0).toLongLong();
}
