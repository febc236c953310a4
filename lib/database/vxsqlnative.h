#pragma once

class QSqlDatabase;
class QSqlDriver;
class QSqlQuery;
struct sqlite3;
struct pg_conn;
struct st_mysql;
struct st_mysql_res;

// The client library's connection behind Qt's own drivers, for what Qt's API
// does not reach: exactly one statement, rows as they come, cancel. Debian
// builds Qt's SQLite, PostgreSQL and MariaDB drivers against the system
// libraries, so the handles belong to those: SQLite's is linked, the client
// functions of the other two are bound from the library Qt's driver loaded
// (vxsqlclient.h). Null unless the connection is open through that driver
// (ODBC never gives one) and its client functions could be bound. Use it on
// the connection's thread, under the database lock.
namespace vxSqlNative {

sqlite3 *sqlite(const QSqlDatabase &db);
sqlite3 *sqlite(const QSqlDriver *driver);
pg_conn *postgres(const QSqlDatabase &db);
pg_conn *postgres(const QSqlDriver *driver);
st_mysql *mysql(const QSqlDatabase &db);
st_mysql *mysql(const QSqlDriver *driver);
// The result set behind an executed query of Qt's MySQL driver (of a
// prepared statement, its metadata): its fields tell what Qt's types leave
// out. Null where mysql() would be, and when the query has no result set.
st_mysql_res *mysqlResult(const QSqlQuery &query);

// The client library ("libpq.so.5", "libmariadb.so.3") whose handle an open
// connection of Qt's PostgreSQL or MySQL driver has, when that library is not
// bound: postgres() and mysql() give nothing, and what needs them is not
// there. Null otherwise.
const char *unboundLibrary(const QSqlDatabase &db);
const char *unboundLibrary(const QSqlDriver *driver);

} // namespace vxSqlNative
