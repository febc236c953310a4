#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class QSqlQuery;

// A transaction on one connection that knows when the back-end has ended it
// by itself. SQLite rolls the whole transaction back on "database or disk is
// full" (and on some I/O and memory errors), MariaDB/MySQL on a deadlock (and
// on a lock wait time-out under innodb_rollback_on_timeout); the statements
// that follow then run one at a time in autocommit and stay, and on MariaDB
// even the COMMIT succeeds. So after a statement run through it fails, the
// transaction asks the back-end whether it is still open (SQLite: its
// autocommit flag; PostgreSQL: PQtransactionStatus, an aborted transaction
// still being open; MariaDB/MySQL: the server's in-transaction status). Once
// it has ended, every further statement run through it fails without
// running, commit() is false, and why() says what happened in one sentence.
//
// On SQLite a net under it as well: while it is open a rollback the database
// makes by itself ends it even when the failed statement did not go through
// it, and once ended the connection refuses to commit any change until this
// transaction is rolled back, so a statement run beside it cannot commit a
// part either.
//
// Over ODBC no back-end can be asked: a failed statement counts as the end of
// the transaction unless the database behind is PostgreSQL (which never ends
// one by itself while the connection lives) or answers @@in_transaction.
//
// A statement that the database refuses for the content of its row (a
// constraint, a value the column cannot take: vxSqlRefusedForContent()) while
// the transaction stays open changes nothing else: the caller decides
// whether that row is left out (on PostgreSQL under a savepoint) or the
// whole change given up. Any other failure ends the transaction as above,
// also where the database keeps it open: a lock wait or statement time
// limit, an interrupted statement, a statement that could not be prepared
// stopped a row that was no refused one, and the change without it would
// pass for whole.
//
// Begins on construction; rolled back on destruction unless committed. Use
// it on the connection's thread, inside the caller's critical section (the
// database lock), and run every statement of the transaction through it.
class vxSqlTransaction
{
public:
    explicit vxSqlTransaction(const QSqlDatabase &db);
    ~vxSqlTransaction();

    vxSqlTransaction(const vxSqlTransaction &) = delete;
    vxSqlTransaction &operator=(const vxSqlTransaction &) = delete;

    // The transaction begun on db's connection that is neither committed nor
    // rolled back yet (it may have ended), or null: for code that runs its
    // statements inside a transaction a caller began (an import's steps).
    static vxSqlTransaction *on(const QSqlDatabase &db);

    // The connection; no longer once the transaction is committed or rolled
    // back (or could not begin).
    QSqlDatabase &database() { return _db; }

    // Begun, and not yet ended, committed or rolled back: statements run.
    bool isActive() const { return _state == State::Open; }
    // The back-end ended it by itself (or it could not begin, or its commit
    // failed): nothing of it is kept.
    bool hasEnded() const { return _state == State::Ended; }

    // Runs the prepared query, or statement on query. False when it failed,
    // or when the transaction is no longer active: the query is not run then
    // and its lastError() says why.
    bool exec(QSqlQuery &query);
    bool exec(QSqlQuery &query, const QString &statement);
    // Prepares statement on query for exec(). A statement that could not be
    // prepared never runs (Qt's PostgreSQL driver would run a nameless one in
    // its place): false then, the transaction has ended and why() says so;
    // false as well, query not prepared, when it is no longer active.
    bool prepare(QSqlQuery &query, const QString &statement);

    // Savepoints of the transaction, by name (a plain name of the caller's).
    // rollbackToSavepoint takes the changes since back and releases it.
    bool savepoint(const QString &name);
    bool releaseSavepoint(const QString &name);
    bool rollbackToSavepoint(const QString &name);

    // Commits; false when the transaction is no longer active, on
    // PostgreSQL when a statement aborted it, or when the commit failed. It
    // is rolled back then, and why() says why.
    bool commit();
    // Ends it without keeping anything; nothing happens once it was
    // committed or rolled back.
    void rollback();

    // Why the transaction ended, could not begin or was not committed, in one
    // sentence for a log or a message; empty while nothing went wrong.
    QString why() const { return _why; }
    // The error behind why(); invalid while nothing went wrong.
    QSqlError error() const { return _error; }

private:
    enum class State
    {
        Open,
        Ended,
        Committed,
        RolledBack
    };
    enum class Openness
    {
        Open,
        Ended,
        Unknown
    };

    // After a failed statement: whether the back-end still holds the
    // transaction.
    Openness askBackEnd();
    // wasAborted: PostgreSQL had aborted the transaction before the statement ran.
    void afterFailure(const QSqlError &error, bool wasAborted = false);
    bool abortedBefore() const;
    void end(const QString &why, const QSqlError &error);
    bool refuse(QSqlQuery &query) const;
    bool control(const QString &statement);
    void hook();
    void unhook();
    void finish();

    static int sqliteCommitHook(void *transaction);
    static void sqliteRollbackHook(void *transaction);

    QSqlDatabase _db;
    State _state = State::Ended;
    QString _why;
    QSqlError _error;
    QSqlError _lastFailure; // of the last statement that failed
    bool _finished = false; // committed or rolled back, or never begun
    void *_sqlite = nullptr; // the SQLite handle the net hangs on, while it does
    bool _rollingBack = false; // our own rollback, which the net lets pass
};
