#pragma once

#include <memory>

#include <QSqlError>
#include <QSqlRecord>
#include <QString>

class QSqlDatabase;

// One statement of the project browser on this thread's connection, its rows
// read one by one as the server sends them (the database layer's runner of
// exactly one statement, as vxSqlStatement is for the reports). The back-end itself runs at most
// one statement, whatever the text holds: PostgreSQL through the extended
// protocol (which refuses a second command), MySQL/MariaDB with
// multi-statements off for the run, and SQLite's driver, which refuses a
// second statement. Other drivers (ODBC) run the text through Qt's forward
// only query and may run a second statement. Used by one thread, holding the database lock, from exec() to
// finish().
class vxStatementCursor
{
public:
    virtual ~vxStatementCursor() = default;

    static std::unique_ptr<vxStatementCursor> create(QSqlDatabase &db);

    // True when the back-end refuses a text of more than one statement.
    virtual bool refusesSecondStatement() const { return true; }
    // Runs text; false when it failed (error()).
    virtual bool exec(const QString &text) = 0;
    // The result's fields (names and value types); empty for a statement
    // without result columns.
    const QSqlRecord &record() const { return _record; }
    // Moves to the next row; false at the end, or on a failure (error()).
    virtual bool next() = 0;
    // The text of field i of the row, as the grid shows it; empty for null.
    virtual QString value(int i) const = 0;
    // Field i of the row as the server sent it, in UTF-8, where value(i)
    // would only decode it: saves a large result decoding every text twice.
    // False for null and for values that value(i) rewrites.
    virtual bool utf8Value(int, const char **, qsizetype *) const { return false; }
    // Rows a statement without result columns changed; -1 when unknown.
    qint64 affected() const { return _affected; }
    // Invalid while nothing failed.
    const QSqlError &error() const { return _error; }
    // Ends the statement (a server still sending rows is told to stop) and
    // leaves the connection ready for the next one.
    virtual void finish() = 0;

    // For running a statement again without letting it change anything:
    // the next exec() runs read only where the back-end has that, inside a
    // transaction that endReadOnly() rolls back. False (error()) when that
    // cannot be promised now, such as inside a transaction of the user's.
    virtual bool beginReadOnly() = 0;
    virtual void endReadOnly() = 0;

protected:
    QSqlRecord _record;
    qint64 _affected = -1;
    QSqlError _error;
};
