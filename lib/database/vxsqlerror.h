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
