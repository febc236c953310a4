#include "vxsqltransaction.h"

#include <sqlite3.h>

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include "vxsqlclient.h"
#include "vxsqldialect.h"
#include "vxsqlerror.h"
#include "vxsqlnative.h"

namespace {

// QSqlResult keeps a query's error behind a protected setter. A pointer to
// that member, named through a class that makes it public, is the one way
// the language gives to set it from outside.
struct ResultAccess : QSqlResult
{
    using QSqlResult::setLastError;
};

// Leaves query inactive and carrying error, as a statement that failed.
void failQuery(QSqlQuery &query, const QSqlError &error)
{
    query.finish();
    auto *result = const_cast<QSqlResult *>(query.result());
    if (!result)
        return;
    void (QSqlResult::*setLastError)(const QSqlError &) = &ResultAccess::setLastError;
    (result->*setLastError)(error);
}

// The transactions not yet finished, by connection name.
struct Registry
{
    QMutex mutex;
    QHash<QString, vxSqlTransaction *> open; // guarded by mutex
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

QString errorText(const QSqlError &error)
{
    const QString text = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return text.isEmpty() ? QStringLiteral("no reason given") : text.left(4096);
}

} // namespace

vxSqlTransaction::vxSqlTransaction(const QSqlDatabase &db)
    : _db(db)
{
    if (!_db.transaction()) {
        _error = _db.lastError();
        _why = QStringLiteral("The transaction could not begin: %1.").arg(errorText(_error));
        finish();
        return;
    }
    _state = State::Open;
    hook();
    Registry &known = registry();
    const QMutexLocker guard(&known.mutex);
    known.open.insert(_db.connectionName(), this);
}

vxSqlTransaction *vxSqlTransaction::on(const QSqlDatabase &db)
{
    Registry &known = registry();
    const QMutexLocker guard(&known.mutex);
    return known.open.value(db.connectionName(), nullptr);
}

vxSqlTransaction::~vxSqlTransaction()
{
    rollback();
}

bool vxSqlTransaction::exec(QSqlQuery &query)
{
    if (_state != State::Open)
        return refuse(query);
    const bool aborted = abortedBefore();
    if (query.exec())
        return true;
    afterFailure(query.lastError(), aborted);
    return false;
}

bool vxSqlTransaction::exec(QSqlQuery &query, const QString &statement)
{
    if (_state != State::Open)
        return refuse(query);
    const bool aborted = abortedBefore();
    if (query.exec(statement))
        return true;
    afterFailure(query.lastError(), aborted);
    return false;
}

bool vxSqlTransaction::abortedBefore() const
{
    if (!vxSqlIsNative(_db, vxSqlDialect::PostgreSql))
        return false;
    pg_conn *connection = vxSqlNative::postgres(_db);
    return connection && vxSqlClient::pq().PQtransactionStatus(connection) == PQTRANS_INERROR;
}

bool vxSqlTransaction::prepare(QSqlQuery &query, const QString &statement)
{
    if (_state != State::Open)
        return refuse(query);
    if (query.prepare(statement))
        return true;
    // On PostgreSQL a failed prepare inside the transaction aborts it; on
    // every back-end the statement must not run.
    QSqlError error = query.lastError();
    if (!error.isValid())
        error = QSqlError(QStringLiteral("Not prepared"), QStringLiteral("the statement could not be prepared"),
            QSqlError::StatementError);
    _lastFailure = error;
    end(QStringLiteral("A statement could not be prepared (%1), so nothing of the transaction is kept.")
            .arg(errorText(error)),
        error);
    return false;
}

bool vxSqlTransaction::savepoint(const QString &name)
{
    return control(QStringLiteral("SAVEPOINT ") + name);
}

bool vxSqlTransaction::releaseSavepoint(const QString &name)
{
    return control(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

bool vxSqlTransaction::rollbackToSavepoint(const QString &name)
{
    return control(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name)
        && control(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

bool vxSqlTransaction::commit()
{
    if (_state != State::Open) {
        rollback();
        return false;
    }
    // An aborted transaction on PostgreSQL answers COMMIT with a rollback;
    // asked first, the reason is the statement that aborted it.
    if (vxSqlIsNative(_db, vxSqlDialect::PostgreSql)) {
        if (pg_conn *connection = vxSqlNative::postgres(_db)) {
            if (vxSqlClient::pq().PQtransactionStatus(connection) == PQTRANS_INERROR) {
                end(QStringLiteral("A statement failed (%1) and the database refuses the rest of the "
                                   "transaction, so nothing of it is kept.")
                        .arg(errorText(_lastFailure)),
                    _lastFailure);
                rollback();
                return false;
            }
        }
    }
    if (!_db.commit()) {
        const QSqlError error = _db.lastError();
        end(QStringLiteral("The commit failed (%1), so nothing of the transaction is kept.")
                .arg(errorText(error)),
            error);
        rollback();
        return false;
    }
    _state = State::Committed;
    finish();
    return true;
}

void vxSqlTransaction::rollback()
{
    if (_finished)
        return;
    _rollingBack = true;
    // A connection that was lost holds nothing to roll back.
    const bool rolledBack = !_db.isOpen() || _db.rollback();
    _rollingBack = false;
    const QSqlError error = rolledBack ? QSqlError() : _db.lastError();
    finish();
    // An ended transaction has nothing left to roll back: the database may
    // say so (SQLite: "no transaction is active"), which is no failure.
    if (_state != State::Open)
        return;
    _state = State::RolledBack;
    if (!rolledBack)
        checkSqlError(error, QStringLiteral("vxSqlTransaction::rollback"));
}

vxSqlTransaction::Openness vxSqlTransaction::askBackEnd()
{
    // A driver that lost its connection closes it: the transaction went with it.
    if (!_db.isOpen())
        return Openness::Ended;
    const vxSqlDialect dialect = vxSqlDialectOf(_db);
    if (vxSqlDriverOf(_db) == vxSqlDriver::Native) {
        switch (dialect) {
        case vxSqlDialect::SQLite:
            if (sqlite3 *handle = vxSqlNative::sqlite(_db))
                return sqlite3_get_autocommit(handle) ? Openness::Ended : Openness::Open;
            break;
        case vxSqlDialect::PostgreSql:
            if (pg_conn *connection = vxSqlNative::postgres(_db)) {
                switch (vxSqlClient::pq().PQtransactionStatus(connection)) {
                case PQTRANS_INTRANS:
                case PQTRANS_INERROR: // aborted, but open until it is rolled back
                case PQTRANS_ACTIVE:
                    return Openness::Open;
                case PQTRANS_IDLE:
                case PQTRANS_UNKNOWN: // the connection is gone, and the transaction with it
                    return Openness::Ended;
                }
            }
            break;
        case vxSqlDialect::MySql:
            if (MYSQL *mysql = vxSqlNative::mysql(_db)) {
                const vxSqlClient::Mysql &client = vxSqlClient::mysql();
                // An error packet carries no status, so the status the client
                // holds is still that of the statement before. A statement
                // that does nothing brings the server's status now; one that
                // cannot be sent means the connection, and its transaction,
                // are gone.
                if (client.mysql_query(mysql, "DO 0") != 0)
                    return Openness::Ended;
                unsigned int status = 0;
                if (client.mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
                    return Openness::Unknown;
                return (status & SERVER_STATUS_IN_TRANS) ? Openness::Open : Openness::Ended;
            }
            break;
        }
    }
    // What is left: ODBC, or a native driver whose client is not bound.
    switch (dialect) {
    case vxSqlDialect::PostgreSql:
        // PostgreSQL never ends a transaction by itself while the
        // connection lives, and a lost connection fails every statement.
        return Openness::Open;
    case vxSqlDialect::MySql: {
        QSqlQuery query(_db);
        if (query.exec(QStringLiteral("SELECT @@in_transaction")) && query.next())
            return query.value(0).toInt() != 0 ? Openness::Open : Openness::Ended;
        return Openness::Unknown;
    }
    case vxSqlDialect::SQLite:
        break;
    }
    return Openness::Unknown;
}

void vxSqlTransaction::afterFailure(const QSqlError &error, bool wasAborted)
{
    // PostgreSQL's "current transaction is aborted" names no cause: the
    // statement that aborted it does. So does any failure in a transaction
    // aborted before (a statement Qt's driver could not prepare there, say).
    const bool aborted = wasAborted || error.nativeErrorCode() == QLatin1String("25P02");
    if (!aborted)
        _lastFailure = error;
    // Told before the back-end is asked, which runs a statement of its own.
    const bool content = !aborted && vxSqlRefusedForContent(_db, error);
    // The net may have seen the database roll back during the statement.
    const bool rolledBack = _state == State::Ended;
    const Openness openness = rolledBack ? Openness::Ended : askBackEnd();
    if (openness == Openness::Ended) {
        end(QStringLiteral("The database ended the transaction by itself when a statement failed (%1), so "
                           "nothing of it is kept.")
                .arg(errorText(error)),
            error);
        return;
    }
    // Only a row the database refuses for its content may be left out. A
    // lock wait or statement time limit, an interrupted statement, a
    // statement that could not be prepared leave the transaction open, but
    // the row they stopped is no refused row: taken for one, the change
    // would be kept with a part missing and pass for whole.
    if (aborted) {
        end(QStringLiteral("A statement failed (%1) and the database refuses the rest of the transaction, so "
                           "nothing of it is kept.")
                .arg(errorText(_lastFailure.isValid() ? _lastFailure : error)),
            _lastFailure.isValid() ? _lastFailure : error);
        return;
    }
    if (!content) {
        end(QStringLiteral("A statement failed (%1), so nothing of the transaction is kept.").arg(errorText(error)),
            error);
        return;
    }
    if (openness == Openness::Open)
        return;
    end(QStringLiteral("A statement failed (%1) and whether the database ended the transaction cannot be told "
                       "over this connection, so nothing of it is kept.")
            .arg(errorText(error)),
        error);
}

void vxSqlTransaction::end(const QString &why, const QSqlError &error)
{
    _state = State::Ended;
    _why = why;
    _error = error;
}

bool vxSqlTransaction::refuse(QSqlQuery &query) const
{
    const QString why = _why.isEmpty() ? QStringLiteral("the transaction is no longer open.") : _why;
    failQuery(query,
        QSqlError(QStringLiteral("Not run"), QStringLiteral("Not run: ") + why, QSqlError::StatementError));
    return false;
}

bool vxSqlTransaction::control(const QString &statement)
{
    // Refused quietly: the statement that ended the transaction was told.
    if (_state != State::Open)
        return false;
    QSqlQuery query(_db);
    if (exec(query, statement))
        return true;
    checkSqlError(query, QStringLiteral("vxSqlTransaction"));
    return false;
}

void vxSqlTransaction::finish()
{
    _finished = true;
    unhook();
    {
        Registry &known = registry();
        const QMutexLocker guard(&known.mutex);
        const auto found = known.open.constFind(_db.connectionName());
        if (found != known.open.constEnd() && *found == this)
            known.open.erase(found);
    }
    // Holds the connection no longer: a project closed after this keeps no
    // handle of it alive.
    _db = QSqlDatabase();
}

void vxSqlTransaction::hook()
{
    if (!vxSqlIsNative(_db, vxSqlDialect::SQLite))
        return;
    sqlite3 *handle = vxSqlNative::sqlite(_db);
    if (!handle)
        return;
    _sqlite = handle;
    sqlite3_commit_hook(handle, &vxSqlTransaction::sqliteCommitHook, this);
    sqlite3_rollback_hook(handle, &vxSqlTransaction::sqliteRollbackHook, this);
}

void vxSqlTransaction::unhook()
{
    if (!_sqlite)
        return;
    auto *handle = static_cast<sqlite3 *>(_sqlite);
    sqlite3_commit_hook(handle, nullptr, nullptr);
    sqlite3_rollback_hook(handle, nullptr, nullptr);
    _sqlite = nullptr;
}

// Once the transaction has ended, every change the connection would commit
// on its own is turned into a rollback: the statement fails.
int vxSqlTransaction::sqliteCommitHook(void *transaction)
{
    const auto *self = static_cast<const vxSqlTransaction *>(transaction);
    return self->_state == State::Ended ? 1 : 0;
}

// Called for every rollback of the connection's transaction, also one that
// SQLite makes by itself; our own is let pass.
void vxSqlTransaction::sqliteRollbackHook(void *transaction)
{
    auto *self = static_cast<vxSqlTransaction *>(transaction);
    if (self->_rollingBack || self->_state != State::Open)
        return;
    const QString why
        = QStringLiteral("The database rolled the transaction back by itself, so nothing of it is kept.");
    self->end(why, QSqlError(QStringLiteral("Rolled back"), why, QSqlError::TransactionError));
}
