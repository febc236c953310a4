#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QVariant>

#include "vxsqlcells.h"

class QSqlDatabase;
class QSqlQuery;

// Exactly one statement on a connection, whatever its text holds: the
// back-end itself refuses a second one; its values read whole. The reports
// run their statements here; the Project Browser reads its rows through vxStatementCursor, which
// keeps to the same rule. Use on the connection's thread, under the lock.
namespace vxSqlStatement {

// Asked right before the statement goes to the database; false, with *error
// set, keeps it from starting. Empty: every statement starts.
using Gate = std::function<bool(QString *error)>;

// Runs statement on query as exactly one statement: SQLite prepares it (it
// prepares no more than one statement); MySQL and MariaDB run it with
// multi-statements off, so that the server refuses a second one, through the
// text protocol, which sends every value whole; PostgreSQL first parses it as
// a prepared statement of the protocol, which takes one statement only, and
// then runs that very text. Where Qt's MySQL driver has not loaded
// libmariadb.so.3 the statement is prepared instead, and a result with a
// column that such a read could cut fails (readsWhole()). False with *error
// set when it was refused, failed or start said no.
bool execOne(QSqlQuery &query, const QString &statement, QString *error, const Gate &start = Gate());

// Whether Qt's driver hands every value of query's result whole. Where it
// reads the rows of a MySQL or MariaDB prepared statement (a query given its
// values through bindValue()) it copies each value into a buffer of the
// length the server declares for its column, and writes a FLOAT or DOUBLE
// into it in the digits that fit: a value longer than the server declared
// (an expression's length is the server's guess) comes shorter, mostly
// without a word. False, with *error naming the column, when such a result
// has a column whose values may not fit: only whole numbers, dates and
// times, TEXT and BLOB values (read at their longest length) and the texts
// and decimals of a table's own column (whose declared length holds all it
// stores) come whole there. True for every other query: the text protocol,
// which execOne() and the Project Browser read MySQL and MariaDB through,
// sends each value with its length. vxSqlRows fails a read of such a result.
bool readsWhole(const QSqlQuery &query, QString *error);

// Per column of an executed query: whether it holds texts that Qt's driver
// gives as bytes. Qt's MySQL driver gives every text of a binary collation
// (the project's utf8mb4_bin) as a QByteArray, yet only a column of the
// binary character set holds bytes; the client library's fields tell them
// apart. All false on the other back-ends, and where that library is not
// bound.
std::vector<bool> textsGivenAsBytes(const QSqlQuery &query);

// The current row of query appended to values, textsAsBytes being what
// textsGivenAsBytes() gave for it: each value as Qt's driver gives it, save
// that a text of a column textsAsBytes marks goes in as text, its bytes read
// as UTF-8 as QVariant::toString() reads them, in letters among the cells
// rather than as a byte array held beside them; and a value the driver read
// into an int as 0 (on MySQL's text protocol also what it makes of a whole
// number past 32 bits in a column the server declares INT) is taken from the
// row's text, whole.
void appendRow(const QSqlQuery &query, const std::vector<bool> &textsAsBytes, vxSqlCells &values);

// True when db is an open connection of Qt's SQLite driver, whose rows
// readRows() reads.
bool canReadRows(const QSqlDatabase &db);

// Runs statement (one statement, no bound values) on an SQLite connection
// straight through the SQLite library, handing its rows over in batches of at
// most batchRows rows as they are read: take() gets the column count and the
// batch (its to keep: move it away), which is emptied after it returns, and
// returns false to stop (the
// read then succeeds with the rows so far). Qt's driver caches every value of
// a row as a QVariant and has SQLite convert every text to UTF-16 first; on a
// report of many rows that costs about as much as the statement itself. The
// values go into cells of their own (vxSqlCells) as Qt's driver would type
// them: integers, reals, texts, blobs as QByteArray, NULL. A text equal to
// the one above it in its column shares that value's data, across batches
// too. False, with error set, when the statement fails, holds a second
// statement or start said no.
bool readRows(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, vxSqlCells &values)> &take, QString *error,
    const Gate &start = Gate());

} // namespace vxSqlStatement
