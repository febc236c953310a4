/*
 * Works out which SQL family, kind of driver and server version stand behind a Qt connection. The
 * driver's name decides first; for an open connection the driver's dbmsType() is turned back into
 * a server name, so that ODBC follows the same text rules. Only vxSqlServerOf() goes down to the
 * native handle, for the version.
 */
#include "vxsqldialect.h"

#include <cstring>

#include <QSqlDatabase>
#include <QSqlDriver>

#include "vxsqlclient.h"
#include "vxsqlnative.h"

vxSqlDialect vxSqlDialectOf(const QString &driver, const QString &odbcDbms)
{
    const QString upper = driver.toUpper();
    // A prefix is enough, so "QMYSQL3" counts too, in any letter case.
    if (upper.startsWith(QLatin1String("QMYSQL")) || upper == QLatin1String("QMARIADB"))
        return vxSqlDialect::MySql;
    if (upper.startsWith(QLatin1String("QPSQL")))
        return vxSqlDialect::PostgreSql;
    // The server's name matters only here; for the other drivers odbcDbms is ignored.
    if (upper.startsWith(QLatin1String("QODBC"))) {
        if (odbcDbms.contains(QLatin1String("mysql"), Qt::CaseInsensitive)
            || odbcDbms.contains(QLatin1String("maria"), Qt::CaseInsensitive))
            return vxSqlDialect::MySql;
        if (odbcDbms.contains(QLatin1String("postgres"), Qt::CaseInsensitive))
            return vxSqlDialect::PostgreSql;
    }
    return vxSqlDialect::SQLite;
}

vxSqlDialect vxSqlDialectOf(const QSqlDatabase &db)
{
    QString dbms;
    // Before the connection is open dbms stays empty, so a closed ODBC connection counts as
    // SQLite. The names set below must contain the words the other overload searches for.
    if (db.isOpen() && db.driver()) {
        switch (db.driver()->dbmsType()) {
        case QSqlDriver::MySqlServer:
            dbms = QStringLiteral("MySQL");
            break;
        case QSqlDriver::PostgreSQL:
            dbms = QStringLiteral("PostgreSQL");
            break;
        default:
            break;
        }
    }
    return vxSqlDialectOf(db.driverName(), dbms);
}

// Names are compared whole and by letter case, more strictly than for the dialect: "QMYSQL3" has
// the dialect MySql but is Other here.
vxSqlDriver vxSqlDriverOf(const QSqlDatabase &db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE") || driver == QLatin1String("QPSQL")
        || driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB"))
        return vxSqlDriver::Native;
    if (driver == QLatin1String("QODBC"))
        return vxSqlDriver::Odbc;
    return vxSqlDriver::Other;
}

QString vxSqlAddColumnStatement(const QSqlDatabase &db, const QString &table, const QString &column,
    const QString &type)
{
    // The three dialects know ADD COLUMN; what else an ODBC source may reach
    // (SQL Server, for one) knows only ADD, which they take too.
    const QString add = vxSqlDriverOf(db) == vxSqlDriver::Native ? QStringLiteral("ADD COLUMN") : QStringLiteral("ADD");
    // Table, column and type go in unquoted, as the caller wrote them. One arg() call fills all
    // the places at once, so a "%1" inside a name is not replaced in turn.
    return QStringLiteral("ALTER TABLE %1 %2 %3 %4").arg(table, add, column, type.trimmed());
}

bool vxSqlIsNative(const QSqlDatabase &db, vxSqlDialect dialect)
{
    // The name alone settles the dialect, as ODBC is already ruled out; the answer is therefore
    // the same before the connection is opened.
    return vxSqlDriverOf(db) == vxSqlDriver::Native && vxSqlDialectOf(db.driverName()) == dialect;
}

vxSqlServer vxSqlServerOf(const QSqlDatabase &db)
{
    const vxSqlDialect dialect = vxSqlDialectOf(db);
    if (dialect != vxSqlDialect::MySql)
        return dialect;
    MYSQL *handle = vxSqlNative::mysql(db);
    // Without a handle the dialect converts to a vxSqlServer of version 0, meaning unknown, with
    // mariadb false.
    if (!handle)
        return dialect;
    // Both read what the server said when the connection was made.
    const vxSqlClient::Mysql &client = vxSqlClient::mysql();
    // May be null, hence the test before strstr(); MariaDB is recognised by its name in this text.
    const char *info = client.mysql_get_server_info(handle);
    return vxSqlServer(dialect, int(client.mysql_get_server_version(handle)),
        info && std::strstr(info, "MariaDB") != nullptr);
}
