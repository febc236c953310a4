#pragma once

#include <QString>

// What report statements need to know about the project's database, and the
// few text operations that keep report definitions from changing what a
// statement does. Column expressions and case values that look like SQL stay
// the user's own SQL over the user's own project; plain values never become
// SQL, and no statement ever runs a second one.
namespace vxReportSql {

// The SQL family of a project. The report statements are written for SQLite;
// MySql and PostgreSql get the small changes those servers need. A project
// behind ODBC counts by the database the connection reaches.
enum class Dialect
{
    SQLite,
    MySql,
    PostgreSql
};

// The dialect of a driver id ("QSQLITE", "QMYSQL3", "QPSQL7", ...; the Qt 6
// plugin names too). "QODBC3" and unknown drivers count as SQLite unless
// odbcDbms names the server behind the connection ("MySQL", "PostgreSQL",
// as QSqlDriver::dbmsType() tells it).
Dialect dialectOf(const QString &driver, const QString &odbcDbms = QString());
// The dialect of the open project (currentProject, and the ODBC connection's
// server when it is open). GUI thread.
Dialect projectDialect();

// The body of a string literal for value: every "'" doubled, on MySql every
// backslash doubled too (MySQL reads a backslash as an escape).
QString literalBody(const QString &value, Dialect dialect);

// The items of an "in the set" condition (values joined by ","): empty items
// dropped; an item that is plainly a number is written bare, any other as a
// quoted literal; joined by ",".
QString setItems(const QString &inSet, Dialect dialect);

// A text expression compared, grouped and sorted as stored, byte for byte:
// on MySql "(expression COLLATE utf8mb4_bin)", which a project made before
// its tables were binary needs (their default collation ignores letter case
// and accents); unchanged on the others, which compare text as stored.
QString binaryText(const QString &expression, Dialect dialect);

// True when a column type (VARCHAR(255), TEXT, ...) holds text.
bool isTextType(const QString &type);

// True when text is a date in the form yyyy-MM-dd.
bool isIsoDate(const QString &text);

// True when name is one of the aggregate functions a report may use (AVG,
// COUNT, MAX, MIN, SUM, in any letter case).
bool isAggregateName(const QString &name);

// True when the statement holds a ";" outside quoted text, identifiers and
// comments, read as the dialect's server reads it (MySQL: backslash escapes
// and "#" comments; PostgreSQL: E'' strings, dollar quotes and nested block
// comments); such a statement is never run.
bool hasStatementSeparator(const QString &statement, Dialect dialect);

// Rich-text escape of texts shown on a report page: "<", ">" and "&" become
// entities; nothing else changes (quotes stay).
QString escapeRich(const QString &text);

} // namespace vxReportSql
