#pragma once

#include <QSqlError>

class QSqlQuery;

// The row of a statement that gives at most one (a COUNT, a MAX, a row
// looked up by its key), read so that a statement that did not run, or a
// read that failed, is never taken for "no row": QSqlQuery::next() answers
// false for all three. Read it right after exec(), whether exec() succeeded
// or not.
//
//     query.exec();
//     const vxSqlSingleRow row(query);
//     if (row.failed())
//         return fail(row.error());
//     const int count = row.found() ? query.value(0).toInt() : 0;
class vxSqlSingleRow
{
public:
    // Moves query to its first row.
    explicit vxSqlSingleRow(QSqlQuery &query);

    // The query stands on its row.
    bool found() const { return _found; }
    // The statement failed, never ran, or its row could not be read.
    bool failed() const { return _error.isValid(); }
    // Invalid while nothing failed.
    const QSqlError &error() const { return _error; }

private:
    bool _found = false;
    QSqlError _error;
};
