#pragma once

#include <QString>

class QSqlDatabase;

// The SQL family of a project. Statements are written for SQLite; MySql
// (MySQL and MariaDB) and PostgreSql get the small changes those servers
// need. A project behind ODBC counts by the database the connection reaches.
enum class vxSqlDialect
{
    SQLite,
    MySql,
    PostgreSql
};

// The dialect of a driver id ("QSQLITE", "QMYSQL3", "QPSQL7", ...; the Qt 6
// plugin names too). "QODBC3" and unknown drivers count as SQLite unless
// odbcDbms names the server behind the connection ("MySQL", "PostgreSQL",
// as QSqlDriver::dbmsType() tells it).
vxSqlDialect vxSqlDialectOf(const QString &driver, const QString &odbcDbms = QString());
// The dialect of a connection; over ODBC that of the server behind it once
// the connection is open.
vxSqlDialect vxSqlDialectOf(const QSqlDatabase &db);

// How a connection reaches its server: through one of Qt's own drivers of
// the three dialects (QSQLITE, QPSQL, QMYSQL, QMARIADB: the layer can reach
// their native handles), through ODBC, or through any other driver.
enum class vxSqlDriver
{
    Native,
    Odbc,
    Other
};

vxSqlDriver vxSqlDriverOf(const QSqlDatabase &db);

// The statement that adds a column (its name and type as the back-end writes
// them) to an existing table of db.
QString vxSqlAddColumnStatement(const QSqlDatabase &db, const QString &table, const QString &column,
    const QString &type);

// True when db goes through Qt's own driver of dialect (not ODBC).
bool vxSqlIsNative(const QSqlDatabase &db, vxSqlDialect dialect);

// The server behind a connection as far as the reading of its statement text
// depends on it (vxStatementText): besides the dialect, which versioned
// comments ("/*!50100 ... */") a MySQL or MariaDB server reads as statement
// text.
struct vxSqlServer
{
    vxSqlServer(vxSqlDialect dialect = vxSqlDialect::SQLite, int version = 0, bool mariadb = false)
        : dialect(dialect)
        , version(version)
        , mariadb(mariadb)
    { }

    vxSqlDialect dialect;
    // MySQL/MariaDB: the version as the server counts it in those comments
    // (MariaDB 10.11.19: 101119); 0 when unknown.
    int version;
    bool mariadb; // MariaDB rather than MySQL
};

// The server behind db. Its version is known on a connection of Qt's own
// MySQL driver whose client library is bound (vxsqlclient.h). On the
// connection's thread.
vxSqlServer vxSqlServerOf(const QSqlDatabase &db);
