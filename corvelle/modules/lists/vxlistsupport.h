#pragma once

#include <map>
#include <memory>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

class QWidget;
class vxSqlTransaction;

// Helpers the category and detail lists share (not for other callers).

// The wait cursor for the life of the object.
class vxWaitCursor
{
public:
    vxWaitCursor();
    ~vxWaitCursor();
    vxWaitCursor(const vxWaitCursor &) = delete;
    vxWaitCursor &operator=(const vxWaitCursor &) = delete;
};

// Statements prepared once per critical section and reused with new bound
// values (bulk imports run thousands of the same statements). Belongs to one
// section: destroy it before the lock is released.
class vxListStatements
{
public:
    explicit vxListStatements(QSqlDatabase &db);
    ~vxListStatements();

    QSqlDatabase &database() { return _db; }
    // The query prepared from sql; when preparing fails the query carries the error.
    QSqlQuery &prepared(const QString &sql);
    // Runs query through the section's transaction when one is open on the
    // connection (refused once the database has ended it), else on its own.
    bool exec(QSqlQuery &query);
    // The section's transaction has ended: the database took it back.
    bool hasEnded() const;
    // The error of the last statement run through exec() that failed.
    QSqlError lastFailure() const { return _lastFailure; }
    // The key the last INSERT of query made: lastInsertId() where the driver
    // gives one, else the largest value of column in table (the section
    // holds the lock, so it is this insert's).
    int insertedId(const QSqlQuery &query, const QString &table, const QString &column);

    // True where one failed statement spoils the rest of the transaction
    // (PostgreSQL, and ODBC, which may lead to it): retries then need a savepoint.
    bool abortsOnError() const;
    // True where text equals text only when it is the same text (SQLite,
    // PostgreSQL); a MySQL collation may ignore case, and ODBC may lead to
    // anything.
    bool comparesTextExactly() const;
    // The name column as comparisons with the names held must read it.
    QString nameColumn() const;

    // Cached per section: the flags and next display orders a caller
    // computed once (the section holds the lock, so nobody else changes them).
    std::map<int, bool> libraryFlags;
    std::map<int, int> nextOrders;
    // The first read of the section that failed (a flag, an order, a
    // duplicate check): what it decided was not known, so the section's
    // change is not made and the caller says why.
    QSqlError readFailure;

private:
    QSqlDatabase &_db;
    vxSqlTransaction *_transaction; // the section's, when it opened one first
    QSqlError _lastFailure;
    std::map<QString, std::unique_ptr<QSqlQuery>> _queries;
};

// A savepoint inside the section's transaction (through it), so that one
// failing statement can be undone without losing the transaction
// (PostgreSQL refuses every later statement of a transaction once one
// failed). Rolls back unless released.
class vxSavepoint
{
public:
    vxSavepoint(QSqlDatabase &db, const char *name);
    ~vxSavepoint();
    void release();
    void rollback();

private:
    QSqlDatabase &_db;
    vxSqlTransaction *_transaction;
    QString _name;
    bool _open = false;
};

namespace vxListSql {
// Today as yyyy-MM-dd.
QString today();
// The number of characters (code points) of text.
int characterCount(const QString &text);
// A name as it is stored, however it came in (typed, pasted, imported from a
// file or a web page): blanks at both ends removed, every run of white space
// or control characters (NUL, line breaks, tabs, escapes) inside one blank.
QString cleanName(const QString &text);
// The name column compared as stored (MySQL: binary), and "name=?" in that
// form: a MySQL project made before its text became binary would take "Café"
// and "cafe" for one name.
QString nameColumn(const QSqlDatabase &db);
QString nameEquals(const QSqlDatabase &db);
// Tells that a list's rows could not all be read, so none of them show.
void tellReadFailed(QWidget *parent, const QSqlError &error);
// Tells that what a change needed could not be read from the project, so it
// was not made; count: that a category's count shown is not known.
void tellNotRead(QWidget *parent, const QSqlError &error, bool count = false);
// Tells that the project did not keep a change, and why (a transaction the
// database ended, a commit that failed).
void tellNotStored(QWidget *parent, const QString &why);
// Why a change run in transaction was not kept: why the transaction could
// not begin, was ended or not committed, else the error of the statement
// that failed.
QString whyNotStored(const vxSqlTransaction &transaction, const QSqlError &failed);
} // namespace vxListSql
