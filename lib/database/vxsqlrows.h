#pragma once

#include <QSqlError>

class QSqlQuery;

// The rows of an executed query, read to their end. QSqlQuery::next()
// answers false both after the last row and when the read itself failed: a
// server that cuts the stream (a value it cannot compute at a later row, a
// killed connection, a statement time-out) would otherwise look like a
// shorter result. Read through next() here, then ask readFailed() before
// taking the rows as all of them. A result whose values the driver cannot
// hand whole (vxSqlStatement::readsWhole(): a MySQL or MariaDB prepared
// statement's with a column it could cut) is a failed read before its first
// row, never a shorter value.
//
//     vxSqlRows rows(query);
//     while (rows.next())
//         ...;
//     if (rows.readFailed())
//         return fail(rows.error());
class vxSqlRows
{
public:
    explicit vxSqlRows(QSqlQuery &query) : _query(query) {}

    // Moves to the next row; false at the end of the rows or when the read
    // failed, which readFailed() tells apart.
    bool next();
    // True when the last next() ended the rows in an error.
    bool readFailed() const { return _error.isValid(); }
    // Invalid while nothing failed.
    const QSqlError &error() const { return _error; }

    // For a query read by some other means (or a single next()): true when
    // the driver holds an error after its last row.
    static bool readFailed(const QSqlQuery &query);

private:
    QSqlQuery &_query;
    QSqlError _error;
    bool _checked = false; // whether the values come whole was asked
};
