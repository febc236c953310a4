#pragma once

class QSqlError;
class QSqlQuery;
class QString;

// True when the query has no error; otherwise writes the warning
// "SQLError(<where>) <the database's error text, cut to 4096 characters>" and
// returns false. where names the caller, by convention "class::method".
bool checkSqlError(const QSqlQuery &query, const QString &where);
// The same for an error of the connection itself (a failed commit or open).
bool checkSqlError(const QSqlError &error, const QString &where);

class QSqlDatabase;

// Whether the database refused the statement that failed with error for the
// content of the row it writes: a data exception or a constraint violation
// (a duplicate key, a NULL or a value out of range or too long for its
// column, a CHECK constraint, a trigger that raises such an error). Only
// such a row may be left out of a change that goes on without it. Every other
// failure is none: a lock wait or statement time limit, a deadlock, an
// interrupted or cancelled statement, a lost connection, a statement that
// could not be prepared, a missing table or column. Call it right after the
// statement failed, before another one runs on db (on MariaDB a trigger's
// SIGNAL is told by the SQLSTATE the connection holds until then). Over
// ODBC only MariaDB/MySQL's error numbers can be told; anything else there
// counts as none.
bool vxSqlRefusedForContent(const QSqlDatabase &db, const QSqlError &error);
