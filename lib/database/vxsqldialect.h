#pragma once

#include <QString>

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
