#include "vxsqlsession.h"

#include <algorithm>
#include <atomic>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>

#include "vxsqldeadline.h"
#include "vxsqldialect.h"

namespace vxSqlSession {

namespace {

std::atomic<int> statementLimitSeconds { 0 };

// The file an SQLite database name stands for; empty for a database in memory
// or a temporary one. uri: the connection reads a "file:" name as a URI.
QString databaseFile(const QString &name, bool uri)
{
    if (name.isEmpty() || name == QLatin1String(":memory:"))
        return QString();
    if (!uri || !name.startsWith(QLatin1String("file:")))
        return name;
    const QUrl url(name);
    if (QUrlQuery(url).queryItemValue(QStringLiteral("mode")) == QLatin1String("memory"))
        return QString();
    return url.path(QUrl::FullyDecoded);
}

} // namespace

void setStatementLimit(int seconds)
{
    statementLimitSeconds = std::max(seconds, 0);
}

int statementLimit()
{
    return statementLimitSeconds;
}

qint64 statementDeadlineMs()
{
    const int limit = statementLimit();
    return limit > 0 ? (qint64(limit) + silenceMarginSeconds) * 1000 : 0;
}

void boundWaits(QSqlDatabase &db)
{
    QStringList options;
    if (vxSqlIsNative(db, vxSqlDialect::MySql)) {
        options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds);
        // The client library counts each wait for the server on its own; a
        // statement sends nothing back until it has ended, so the bound
        // must outlast the longest statement.
        if (const int limit = statementLimit(); limit > 0) {
            const QString wait = QString::number(qint64(limit) + silenceMarginSeconds);
            options << QStringLiteral("MYSQL_OPT_READ_TIMEOUT=") + wait
                    << QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=") + wait;
        }
    } else if (vxSqlIsNative(db, vxSqlDialect::PostgreSql)) {
        // libpq's connect time-out covers the whole login, the server's
        // answers included. The keepalives and the TCP user time-out are
        // answered by the server's host whether or not the server answers:
        // they end only the wait for a host or network that is gone (in
        // about two minutes), never a long statement.
        options << QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds)
                << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=60")
                << QStringLiteral("keepalives_interval=10") << QStringLiteral("keepalives_count=6")
                << QStringLiteral("tcp_user_timeout=120000");
    } else {
        return;
    }
    const QString own = db.connectOptions();
    if (!own.isEmpty())
        options.prepend(own);
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

QString serverAddress(const QSqlDatabase &db)
{
    int defaultPort = 0;
    if (vxSqlIsNative(db, vxSqlDialect::MySql))
        defaultPort = 3306;
    else if (vxSqlIsNative(db, vxSqlDialect::PostgreSql))
        defaultPort = 5432;
    else
        return QString();
    const QString host = db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName();
    return QStringLiteral("%1:%2").arg(host, QString::number(db.port() > 0 ? db.port() : defaultPort));
}

QString irregularFile(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    if (info.exists() && !info.isFile())
        return info.absoluteFilePath();
    // SQLite names these after the database file with its links followed.
    const QString canonical = info.canonicalFilePath();
    const QString base = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    for (const char *suffix : { "-journal", "-wal", "-shm" }) {
        const QFileInfo side(base + QLatin1String(suffix));
        if (side.exists() && !side.isFile())
            return side.absoluteFilePath();
    }
    return QString();
}

QSqlError open(QSqlDatabase &db, int deadlineSeconds)
{
    if (vxSqlIsNative(db, vxSqlDialect::SQLite)) {
        const bool uri = db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI"));
        const QString file = databaseFile(db.databaseName(), uri);
        const QString found = file.isEmpty() ? QString() : irregularFile(file);
        if (!found.isEmpty())
            return QSqlError(QStringLiteral("Error opening database"),
                QStringLiteral("%1 is not a regular file").arg(found), QSqlError::ConnectionError);
    }
    bool opened = false;
    QString givenUp;
    {
        const vxSqlDeadline deadline(
            vxSqlDeadline::Kind::Connect, db, qint64(deadlineSeconds) * 1000, QString());
        // The turn of the logins may not have come in time.
        opened = deadline.givenUp().isEmpty() && db.open();
        givenUp = deadline.givenUp();
    }
    if (opened && givenUp.isEmpty())
        return QSqlError();
    // A login given up as it ended has lost its socket all the same.
    const QSqlError error = !opened && db.lastError().isValid()
        ? db.lastError()
        : QSqlError(QStringLiteral("Unable to connect"), QString(), QSqlError::ConnectionError);
    if (opened)
        db.close();
    const QString server = serverAddress(db);
    if (server.isEmpty())
        return error;
    // The client library's text often does not say which server it tried,
    // and never that the login was given up.
    const QString where = givenUp.isEmpty() ? QStringLiteral("server %1").arg(server) : givenUp;
    return QSqlError(error.driverText(),
        error.databaseText().isEmpty() ? where : QStringLiteral("%1 (%2)").arg(error.databaseText(), where),
        error.type(), error.nativeErrorCode());
}

void setUpProcess()
{
    // SQLite's memory statistics take a process-wide lock on every allocation
    // and nothing here reads them; a large report's statement runs about a
    // quarter faster without them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

QSqlError setUp(QSqlDatabase &db)
{
    if (!vxSqlIsNative(db, vxSqlDialect::MySql))
        return QSqlError();
    // The project's MySQL statements rely on zero dates and lenient comparisons.
    const vxSqlDeadline deadline(
        vxSqlDeadline::Kind::Statements, db, statementDeadlineMs(), QStringLiteral("the session's set-up"));
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    return query.lastError();
}

QSqlError readWithoutLocks(QSqlDatabase &db)
{
    if (!vxSqlIsNative(db, vxSqlDialect::MySql))
        return QSqlError();
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    return query.lastError();
}

} // namespace vxSqlSession
