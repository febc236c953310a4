#include "vxquerycontrol.h"

#include <algorithm>
#include <limits>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include "vxsqlclient.h"
#include "vxsqldeadline.h"
#include "vxsqldialect.h"
#include "vxsqlerror.h"
#include "vxsqlnative.h"
#include "vxsqlrows.h"
#include "vxsqlsession.h"

namespace {

// Bound once vxSqlNative gave a handle of that kind.
const vxSqlClient::Pq &libpq = vxSqlClient::pq();

const QString kContext = QStringLiteral("vxQueryControl");

// The longest a step of a MySQL/MariaDB stop (its login, its KILL QUERY)
// waits for the server, in seconds.
constexpr int kKillStepSeconds = 5;

// While a connection is attached, SQLite's wait for a lock of another
// program (the driver's busy time-out) gives up once the control is
// cancelled: sqlite3_interrupt does not end that wait.
int busyWait(void *control, int count)
{
    constexpr int kSliceMs = 10;
    if (static_cast<const vxQueryControl *>(control)->isCancelled()
        || qint64(count) * kSliceMs >= vxQueryControl::sqliteBusyTimeoutMs)
        return 0;
    QThread::msleep(kSliceMs);
    return 1;
}

bool sameServer(const vxQueryControl::Login &a, const vxQueryControl::Login &b)
{
    return a.driver == b.driver && a.host == b.host && a.port == b.port && a.user == b.user;
}

} // namespace

vxQueryControl::~vxQueryControl()
{
    std::thread killer;
    {
        QMutexLocker guard(&_mutex);
        killer = std::move(_killer);
    }
    // Bounded: each step of the KILL has its time-out.
    if (killer.joinable())
        killer.join();
}

void vxQueryControl::kill(const Login &login)
{
    // One KILL thread per control at a time: the name is this control's own.
    const QString name = QStringLiteral("query_cancel_%1").arg(quintptr(this), 0, 16);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(login.driver, name);
        db.setDatabaseName(login.database);
        db.setUserName(login.user);
        db.setPassword(login.password);
        db.setHostName(login.host);
        db.setPort(login.port);
        // A server that takes the connection but never answers, or answers
        // a byte now and then, holds this thread a few seconds per step, and
        // nothing else.
        db.setConnectOptions(
            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=5;MYSQL_OPT_WRITE_TIMEOUT=5"));
        const QSqlError failed = vxSqlSession::open(db, kKillStepSeconds * 2);
        if (!failed.isValid()) {
            const QMutexLocker killing(&_killMutex);
            // The statement to stop is the one attached now, if it is still
            // on that server and still to be stopped (arm() starts a new job).
            qint64 id = 0;
            {
                const QMutexLocker guard(&_mutex);
                if (_cancelled && _kind == MySQL && sameServer(_login, login))
                    id = _serverId;
            }
            if (id > 0) {
                const vxSqlDeadline deadline(vxSqlDeadline::Kind::Statements, db, kKillStepSeconds * 1000,
                    QStringLiteral("a stop (KILL QUERY)"));
                QSqlQuery query(db);
                // KILL takes no bound value; the id is a number the server gave.
                query.exec(QStringLiteral("KILL QUERY %1").arg(id));
                checkSqlError(query, QStringLiteral("vxProjectBrowserManager::cancel"));
                query.finish();
            }
        } else {
            checkSqlError(failed, QStringLiteral("vxProjectBrowserManager::cancel"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    _killing = false;
}

void vxQueryControl::arm()
{
    QMutexLocker guard(&_mutex);
    _cancelled = false;
    _busy = true;
}

void vxQueryControl::cancel()
{
    _cancelled = true;
    QMutexLocker guard(&_mutex);
    switch (_kind) {
    case SQLite:
        // Thread-safe by design; the handle stays valid while attached, and
        // only this thread could close the connection.
        if (_sqlite)
            sqlite3_interrupt(static_cast<sqlite3 *>(_sqlite));
        break;
    case PostgreSQL:
        // Thread-safe too; the object stays while attached.
        if (_postgresCancel) {
            char error[256] = {};
            if (!libpq.PQcancel(static_cast<PGcancel *>(_postgresCancel), error, int(sizeof error)))
                checkSqlError(
                    QSqlError(QString(), QString::fromUtf8(error), QSqlError::ConnectionError), kContext);
        }
        break;
    case MySQL:
        // Never waits for the server. A KILL under way stops whatever
        // statement is attached once it has connected: it serves this
        // request too.
        if (_serverId > 0 && !_killing) {
            if (_killer.joinable())
                _killer.join(); // it has ended
            _killing = true;
            _killer = std::thread(&vxQueryControl::kill, this, _login);
        }
        break;
    case None:
        break;
    }
}

void vxQueryControl::finish()
{
    // The KILL thread looks at what is attached under this lock: one that
    // looked before detach() sends its KILL before the job ends here, one
    // that looks later finds nothing to stop. Without the wait, a KILL still
    // on its way would stop whatever the connection runs next, before the
    // next job has attached (its session set-up, a read-only transaction).
    {
        const QMutexLocker killing(&_killMutex);
    }
    _busy = false;
}

void vxQueryControl::attach(const QSqlDatabase &db, qint64 serverId)
{
    QMutexLocker guard(&_mutex);
    if (_postgresCancel)
        libpq.PQfreeCancel(static_cast<PGcancel *>(_postgresCancel));
    _postgresCancel = nullptr;
    _kind = None;
    _sqlite = nullptr;
    _serverId = serverId;
    if (vxSqlIsNative(db, vxSqlDialect::SQLite)) {
        if (sqlite3 *handle = vxSqlNative::sqlite(db)) {
            _sqlite = handle;
            _kind = SQLite;
            sqlite3_busy_handler(static_cast<sqlite3 *>(_sqlite), busyWait, this);
        }
    } else if (vxSqlIsNative(db, vxSqlDialect::PostgreSql)) {
        if (PGconn *conn = vxSqlNative::postgres(db)) {
            _postgresCancel = libpq.PQgetCancel(conn);
            _kind = PostgreSQL;
        }
    } else if (vxSqlIsNative(db, vxSqlDialect::MySql)) {
        _kind = MySQL;
        _login
            = { db.driverName(), db.databaseName(), db.userName(), db.password(), db.hostName(), db.port() };
    }
}

void vxQueryControl::detach()
{
    QMutexLocker guard(&_mutex);
    if (_sqlite)
        sqlite3_busy_timeout(static_cast<sqlite3 *>(_sqlite), vxQueryControl::sqliteBusyTimeoutMs);
    if (_postgresCancel)
        libpq.PQfreeCancel(static_cast<PGcancel *>(_postgresCancel));
    _kind = None;
    _sqlite = nullptr;
    _postgresCancel = nullptr;
    _serverId = 0;
}

qint64 vxQueryControl::serverId(QSqlDatabase &db)
{
    QString sql;
    if (vxSqlIsNative(db, vxSqlDialect::PostgreSql))
        sql = QStringLiteral("SELECT pg_backend_pid()");
    else if (vxSqlIsNative(db, vxSqlDialect::MySql))
        sql = QStringLiteral("SELECT CONNECTION_ID()");
    else
        return 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return 0;
    vxSqlRows rows(query);
    if (!rows.next()) {
        // Unknown: a statement is then stopped through the driver alone.
        checkSqlError(rows.error(), QStringLiteral("vxQueryControl::serverId"));
        return 0;
    }
    return query.value(0).toLongLong();
}

bool vxQueryControl::limitServerTime(QSqlDatabase &db, qint64 ms)
{
    ms = std::clamp<qint64>(ms, 1, std::numeric_limits<int>::max());
    QSqlQuery query(db);
    if (vxSqlIsNative(db, vxSqlDialect::PostgreSql)) {
        query.prepare(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"));
        query.addBindValue(QString::number(ms));
        return query.exec() || !checkSqlError(query, kContext);
    }
    if (!vxSqlIsNative(db, vxSqlDialect::MySql))
        return false;
    // MariaDB counts seconds; MySQL has only its limit of SELECT, in milliseconds.
    if (query.exec(QStringLiteral("SET SESSION max_statement_time = %1").arg(double(ms) / 1000, 0, 'f', 3))
        || query.exec(QStringLiteral("SET SESSION max_execution_time = %1").arg(ms)))
        return true;
    checkSqlError(query, kContext);
    return false;
}

void vxQueryControl::watchClient(QSqlDatabase &db)
{
    PGconn *conn = vxSqlNative::postgres(db);
    if (!conn || libpq.PQserverVersion(conn) < 140000)
        return;
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT set_config('client_connection_check_interval', '1000', false)"));
    checkSqlError(query, kContext);
}
