/*
 * Runs one SQL statement on a borrowed connection and hands its rows over one at a time, through
 * libpq, the MySQL client library or Qt's query, as create() picks by back-end. A caller goes
 * exec(), next() until false, value() or utf8Value() per row, then finish(), which reads off what
 * is left so that the connection can take another statement. For a run without changes,
 * beginReadOnly() comes before exec() and endReadOnly() after finish(). The cursors share the
 * base's record, affected count and error. A cursor serves one statement: fields are appended to
 * the record, and the server cursors' helpers keep the first error they meet.
 */
#include "vxstatementcursor.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QVariant>

#include "vxsqlclient.h"
#include "vxsqldialect.h"
#include "vxsqlnative.h"

namespace {

// Bound once vxSqlNative gave a handle of that kind.
const vxSqlClient::Pq &libpq = vxSqlClient::pq();
const vxSqlClient::Mysql &libmysql = vxSqlClient::mysql();

// The cursors are no QObjects, so this takes the place of QObject::tr(). Translations are looked
// up under the context "vxStatementCursor", which has to match the one in the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("vxStatementCursor", text);
}

// Puts the server's message in the error's database text, trimmed because libpq ends its messages
// with a line break. The code is the SQLSTATE on PostgreSQL and the error number on MySQL, and
// stays empty for messages made here.
QSqlError statementError(const QString &text, const QString &code = QString())
{
    return QSqlError(QString(), text.trimmed(), QSqlError::StatementError, code);
}

const QString kInTransaction = QStringLiteral(
    "The statement cannot run again inside a transaction that is still open: end it with COMMIT or "
    "ROLLBACK first.");

// Through Qt's query, forward only: SQLite (whose driver refuses a second
// statement) and ODBC.
class QtCursor : public vxStatementCursor
{
public:
    // Keeps a reference to db, not a copy, so the caller's object has to outlive the cursor.
    explicit QtCursor(QSqlDatabase &db)
        : _db(db)
        , _query(db)
        , _sqlite(vxSqlIsNative(db, vxSqlDialect::SQLite))
    {
        // The drivers then hand rows over as they come instead of keeping a
        // copy of the whole result.
        _query.setForwardOnly(true);
    }

    bool refusesSecondStatement() const override { return _sqlite; }

    bool exec(const QString &text) override
    {
        if (!_query.exec(text) || !_query.isActive()) {
            _error = _query.lastError();
            return false;
        }
        _record = _query.record();
        // An empty record means a statement without result columns. For one that returns rows the
        // count stays at -1, unknown.
        if (_record.isEmpty())
            _affected = _query.numRowsAffected();
        return true;
    }

    bool next() override
    {
        if (_query.next())
            return true;
        // QSqlQuery::next() is false both at the end of the rows and on a failure; only a valid
        // lastError() tells the two apart.
        if (_query.lastError().isValid())
            _error = _query.lastError();
        return false;
    }

    QString value(int i) const override
    {
        const QVariant value = _query.value(i);
        return value.isNull() ? QString() : value.toString();
    }

    void finish() override { _query.finish(); }

    // SQLite is switched to query_only, which refuses changes and needs no transaction of its own,
    // so this way also works while one is open. The other drivers get a transaction that
    // endReadOnly() rolls back.
    bool beginReadOnly() override
    {
        if (_sqlite) {
            QSqlQuery pragma(_db);
            if (!pragma.exec(QStringLiteral("PRAGMA query_only")) || !pragma.next()) {
                _error = pragma.lastError();
                return false;
            }
            _restoreQueryOnly = !pragma.value(0).toBool();
            pragma.finish();
            if (_restoreQueryOnly && !pragma.exec(QStringLiteral("PRAGMA query_only = ON"))) {
                _error = pragma.lastError();
                _restoreQueryOnly = false;
                return false;
            }
            return true;
        }
        // Other drivers have no read-only mode of their own: what the
        // statement changes is rolled back.
        if (!_db.transaction()) {
            // A driver may refuse to begin without giving a reason; the message about an open
            // transaction stands in then.
            _error = _db.lastError().isValid() ? _db.lastError() : statementError(kInTransaction);
            return false;
        }
        // Set only once our own transaction has begun, so that endReadOnly() cannot roll back one
        // that somebody else opened.
        _rollback = true;
        return true;
    }

    void endReadOnly() override
    {
        if (_restoreQueryOnly) {
            QSqlQuery pragma(_db);
            pragma.exec(QStringLiteral("PRAGMA query_only = OFF"));
            _restoreQueryOnly = false;
        }
        if (_rollback) {
            _db.rollback();
            _rollback = false;
        }
    }

private:
    QSqlDatabase &_db;
    QSqlQuery _query;
    bool _sqlite;
    bool _restoreQueryOnly = false;
    bool _rollback = false;
};

// PostgreSQL through libpq: the statement goes through the extended
// protocol, whose parse step refuses more than one command, and the rows
// come in single-row mode.
class PostgresCursor : public vxStatementCursor
{
public:
    // The connection is borrowed: the cursor clears the results it reads but never closes conn,
    // which has to stay open until the cursor is gone.
    explicit PostgresCursor(PGconn *conn)
        : _conn(conn)
    { }
    ~PostgresCursor() override { finish(); }

    // Sends the statement and reads its first result, which settles the outcome: a first row is
    // kept for next(), and anything else is drained at once. The fields are therefore known when
    // exec() returns, before next() is called.
    bool exec(const QString &text) override
    {
        if (libpq.PQtransactionStatus(_conn) == PQTRANS_ACTIVE) {
            _error = statementError(tr("The connection is still busy with another statement."));
            return false;
        }
        const QByteArray utf8 = text.toUtf8();
        // No parameters, and the last 0 asks for results in text format. value() relies on that,
        // for instance when it reads a boolean as "t" or "f".
        if (!libpq.PQsendQueryParams(_conn, utf8.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)) {
            _error = statementError(QString::fromUtf8(libpq.PQerrorMessage(_conn)));
            return false;
        }
        _sent = true;
        // Has to come right after sending and before the first PQgetResult(); otherwise libpq
        // would collect the whole result in memory first.
        libpq.PQsetSingleRowMode(_conn);
        PGresult *first = libpq.PQgetResult(_conn);
        switch (first ? libpq.PQresultStatus(first) : PGRES_FATAL_ERROR) {
        case PGRES_SINGLE_TUPLE:
            describe(first);
            _pending = first;
            return true;
        // In single-row mode this status comes first only when there are no rows. The result still
        // names the columns, so an empty result has its fields as well, and next() is false from
        // the start.
        case PGRES_TUPLES_OK:
            describe(first);
            libpq.PQclear(first);
            drain();
            return true;
        case PGRES_COMMAND_OK:
        case PGRES_EMPTY_QUERY: {
            bool ok = false;
            // PQcmdTuples() gives the count as text: "3" after an INSERT of three rows, so
            // affected becomes 3. After a CREATE TABLE it is an empty text, the conversion fails
            // and affected is -1.
            const qint64 rows = QByteArray(libpq.PQcmdTuples(first)).toLongLong(&ok);
            _affected = ok ? rows : -1;
            libpq.PQclear(first);
            drain();
            // An error can still follow the command's own result. drain() records it, and the
            // statement then counts as failed.
            return _error.type() == QSqlError::NoError;
        }
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
        case PGRES_COPY_BOTH:
            libpq.PQclear(first);
            endCopy();
            // Set before drain(), because ending the copy makes the server report an error of its
            // own, and failWith() does not replace one already there.
            _error = statementError(tr("COPY from or to the client cannot run here."));
            drain();
            return false;
        default:
            failWith(first);
            libpq.PQclear(first);
            drain();
            return false;
        }
    }

    // Frees the row before, then takes the one exec() kept or reads the next. The rows end with a
    // result of status PGRES_TUPLES_OK that holds none; any other status here is a failure in the
    // middle, after rows that were already handed over.
    bool next() override
    {
        clearRow();
        if (!_sent)
            return false;
        PGresult *result = _pending ? _pending : libpq.PQgetResult(_conn);
        _pending = nullptr;
        if (!result) {
            _sent = false;
            return false;
        }
        if (libpq.PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
            _row = result;
            return true;
        }
        if (libpq.PQresultStatus(result) != PGRES_TUPLES_OK)
            failWith(result);
        libpq.PQclear(result);
        drain();
        return false;
    }

    QString value(int i) const override
    {
        if (!_row || libpq.PQgetisnull(_row, 0, i))
            return QString();
        const char *text = libpq.PQgetvalue(_row, 0, i);
        if (_booleans.at(size_t(i)))
            return text[0] == 't' ? QStringLiteral("true") : QStringLiteral("false");
        return QString::fromUtf8(text, libpq.PQgetlength(_row, 0, i));
    }

    // Needs a current row, that is, a next() that returned true. The pointer leads into that row's
    // result and is good only until the following next() or finish(). Booleans are left to
    // value(), which turns "t" into "true".
    bool utf8Value(int i, const char **utf8, qsizetype *size) const override
    {
        if (_booleans[size_t(i)] || libpq.PQgetisnull(_row, 0, i))
            return false;
        *utf8 = libpq.PQgetvalue(_row, 0, i);
        *size = libpq.PQgetlength(_row, 0, i);
        return true;
    }

    void finish() override
    {
        clearRow();
        // Still there only when exec() read a first row and next() was not called after it.
        if (_pending) {
            libpq.PQclear(_pending);
            _pending = nullptr;
        }
        // Reads what the server still sends; a statement stopped on the
        // server sends little more.
        if (_sent)
            drain();
    }

    bool beginReadOnly() override
    {
        // Anything but idle is refused, so a transaction that an error has aborted counts as open
        // too.
        if (libpq.PQtransactionStatus(_conn) != PQTRANS_IDLE) {
            _error = statementError(kInTransaction);
            return false;
        }
        return command("BEGIN TRANSACTION READ ONLY");
    }

    // Call it only after beginReadOnly() returned true: the ROLLBACK is sent unconditionally and
    // would otherwise end a transaction of the user's.
    void endReadOnly() override { command("ROLLBACK"); }

private:
    void describe(const PGresult *result)
    {
        const int count = libpq.PQnfields(result);
        _booleans.assign(size_t(count), false);
        for (int i = 0; i < count; ++i) {
            const Oid type = libpq.PQftype(result, i);
            _booleans[size_t(i)] = type == 16;
            _record.append(QSqlField(QString::fromUtf8(libpq.PQfname(result, i)), metaType(type)));
        }
    }

    // Gives only the type the field is declared with. The values stay the server's text, so a
    // numeric listed as Double loses no digits in value(). The numbers are the fixed type OIDs of
    // PostgreSQL's built-in types.
    static QMetaType metaType(Oid type)
    {
        switch (type) {
        case 16: // bool
            return QMetaType(QMetaType::Bool);
        case 20: // int8
            return QMetaType(QMetaType::LongLong);
        case 21: // int2
        case 23: // int4
            return QMetaType(QMetaType::Int);
        case 26: // oid
            return QMetaType(QMetaType::UInt);
        case 700: // float4
        case 701: // float8
        case 1700: // numeric
            return QMetaType(QMetaType::Double);
        case 1082: // date
            return QMetaType(QMetaType::QDate);
        case 1083: // time
        case 1266: // timetz
            return QMetaType(QMetaType::QTime);
        case 1114: // timestamp
        case 1184: // timestamptz
            return QMetaType(QMetaType::QDateTime);
        case 17: // bytea
            return QMetaType(QMetaType::QByteArray);
        default:
            return QMetaType(QMetaType::QString);
        }
    }

    // Keeps the first error, since those that follow are mostly its consequences. Without a
    // result, as when libpq could not make one, the message comes from the connection and there is
    // no SQLSTATE.
    void failWith(const PGresult *result)
    {
        if (_error.type() != QSqlError::NoError)
            return;
        const char *state = result ? libpq.PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        _error
            = statementError(QString::fromUtf8(result ? libpq.PQresultErrorMessage(result) : libpq.PQerrorMessage(_conn)),
                QString::fromLatin1(state ? state : ""));
    }

    // Reads what is left of the statement, so that the connection is free.
    void drain()
    {
        while (PGresult *result = libpq.PQgetResult(_conn)) {
            const ExecStatusType status = libpq.PQresultStatus(result);
            if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE)
                failWith(result);
            libpq.PQclear(result);
            // While a copy is open PQgetResult() keeps returning the copy status, so the loop
            // would not end without this.
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
                endCopy();
        }
        _sent = false;
    }

    // Ends a copy in either direction. For COPY FROM STDIN the text makes the server fail the
    // statement; for COPY TO STDOUT the rows are read and dropped until PQgetCopyData() returns no
    // more data.
    void endCopy()
    {
        libpq.PQputCopyEnd(_conn, "not taken here");
        char *data = nullptr;
        while (libpq.PQgetCopyData(_conn, &data, 0) > 0) {
            libpq.PQfreemem(data);
            data = nullptr;
        }
    }

    bool command(const char *sql)
    {
        PGresult *result = libpq.PQexec(_conn, sql);
        const bool ok = result && libpq.PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok)
            failWith(result);
        libpq.PQclear(result);
        return ok;
    }

    void clearRow()
    {
        if (_row) {
            libpq.PQclear(_row);
            _row = nullptr;
        }
    }

    PGconn *_conn;
    PGresult *_pending = nullptr; // the first row, read by exec()
    PGresult *_row = nullptr;
    bool _sent = false; // results of the statement are still to be read
    std::vector<bool> _booleans; // per field
};

// MySQL/MariaDB through its client library: multi-statements off for the
// run, and the rows read as the server sends them.
class MySqlCursor : public vxStatementCursor
{
public:
    explicit MySqlCursor(MYSQL *mysql)
        : _mysql(mysql)
    { }
    ~MySqlCursor() override { finish(); }

    bool exec(const QString &text) override
    {
        // If this fails the statement is not sent, and _optionOff stays false, so finish() has no
        // option to switch back on.
        if (libmysql.mysql_set_server_option(_mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0) {
            fail();
            return false;
        }
        _optionOff = true;
        const QByteArray utf8 = text.toUtf8();
        if (libmysql.mysql_real_query(_mysql, utf8.constData(), static_cast<unsigned long>(utf8.size())) != 0) {
            // The error is copied before finish(), whose own calls on the connection would
            // overwrite it. The affected count further down is read before finish() for the same
            // reason.
            fail();
            finish();
            return false;
        }
        // Rows as the server sends them: Qt's driver stores a whole result
        // before it hands over the first row, even forward only.
        _result = libmysql.mysql_use_result(_mysql);
        if (!_result) {
            // No result has two meanings: with columns announced, fetching it failed; with none,
            // the statement simply returns no rows.
            if (libmysql.mysql_field_count(_mysql) > 0) {
                fail();
                finish();
                return false;
            }
            _affected = qint64(libmysql.mysql_affected_rows(_mysql));
            finish();
            return true;
        }
        const unsigned count = libmysql.mysql_num_fields(_result);
        const MYSQL_FIELD *fields = libmysql.mysql_fetch_fields(_result);
        _bits.assign(count, false);
        for (unsigned i = 0; i < count; ++i) {
            _bits[i] = fields[i].type == MYSQL_TYPE_BIT;
            _record.append(QSqlField(QString::fromUtf8(fields[i].name), metaType(fields[i])));
        }
        return true;
    }

    bool next() override
    {
        if (!_result)
            return false;
        _row = libmysql.mysql_fetch_row(_result);
        if (!_row) {
            // A null row is the end of the result or a failure such as a lost connection; the
            // error number tells which.
            if (libmysql.mysql_errno(_mysql))
                fail();
            return false;
        }
        // The lengths belong to the current row and are fetched anew for each one. They are needed
        // because a value may contain zero bytes, where a plain C string would stop.
        _lengths = libmysql.mysql_fetch_lengths(_result);
        return true;
    }

    QString value(int i) const override
    {
        if (!_row || !_row[i])
            return QString();
        if (_bits[size_t(i)]) {
            // A BIT value comes as its bytes, most significant first.
            quint64 number = 0;
            // For the two bytes 2 and 1, number goes from 0 to 2 and then to 2 * 256 + 1 = 513, so
            // the text is "513".
            for (unsigned long b = 0; b < _lengths[i]; ++b)
                number = (number << 8) | quint8(_row[i][b]);
            return QString::number(number);
        }
        return QString::fromUtf8(_row[i], qsizetype(_lengths[i]));
    }

    // Needs a current row, as _row is read without a check. The pointer is into the client
    // library's row buffer and does not outlast the next fetch or finish().
    bool utf8Value(int i, const char **utf8, qsizetype *size) const override
    {
        if (_bits[size_t(i)] || !_row[i])
            return false;
        *utf8 = _row[i];
        *size = qsizetype(_lengths[i]);
        return true;
    }

    void finish() override
    {
        // The row lies in memory that belongs to _result, so it is forgotten before that is freed.
        _row = nullptr;
        if (_result) {
            // Reads what the server still sends; a statement stopped on the
            // server sends little more.
            libmysql.mysql_free_result(_result);
            _result = nullptr;
        }
        // A procedure's further results.
        while (libmysql.mysql_more_results(_mysql) && libmysql.mysql_next_result(_mysql) == 0) {
            // Each further result has to be taken and freed, or the next command on the connection
            // fails as out of sync. The closing status of a CALL has no columns, gives null here
            // and needs no freeing.
            if (MYSQL_RES *more = libmysql.mysql_use_result(_mysql))
                libmysql.mysql_free_result(more);
        }
        if (_optionOff) {
            libmysql.mysql_set_server_option(_mysql, MYSQL_OPTION_MULTI_STATEMENTS_ON);
            _optionOff = false;
        }
    }

    // server_status is what the client library kept from the server's last reply, so the check
    // costs no round trip.
    bool beginReadOnly() override
    {
        // START TRANSACTION would commit an open transaction first.
        if (_mysql->server_status & SERVER_STATUS_IN_TRANS) {
            _error = statementError(kInTransaction);
            return false;
        }
        if (libmysql.mysql_query(_mysql, "START TRANSACTION READ ONLY") != 0) {
            fail();
            return false;
        }
        return true;
    }

    // Has to follow finish(): with rows still unread the client library refuses the ROLLBACK. As
    // it is sent unconditionally, call it only after beginReadOnly() returned true.
    void endReadOnly() override { libmysql.mysql_query(_mysql, "ROLLBACK"); }

private:
    void fail()
    {
        if (_error.type() == QSqlError::NoError)
            _error = statementError(
                QString::fromUtf8(libmysql.mysql_error(_mysql)), QString::number(libmysql.mysql_errno(_mysql)));
    }

    static QMetaType metaType(const MYSQL_FIELD &field)
    {
        const bool isUnsigned = field.flags & UNSIGNED_FLAG;
        switch (field.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_BIT:
            return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return QMetaType(QMetaType::Double);
        case MYSQL_TYPE_DATE:
            return QMetaType(QMetaType::QDate);
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return QMetaType(QMetaType::QDateTime);
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
            // Binary and text columns share these type codes; the flag tells them apart, so that a
            // BLOB is listed as bytes and a TEXT as a string.
            return QMetaType((field.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString);
        default:
            return QMetaType(QMetaType::QString);
        }
    }

    MYSQL *_mysql;
    MYSQL_RES *_result = nullptr;
    MYSQL_ROW _row = nullptr;
    unsigned long *_lengths = nullptr;
    bool _optionOff = false;
    std::vector<bool> _bits; // per field: a BIT column
};

// A server connection whose handle is not there (not open), or whose client
// library is not the one the rows are read through: nothing runs, rather than
// a way around the one-statement rule.
class ClosedCursor : public vxStatementCursor
{
public:
    explicit ClosedCursor(const QSqlDatabase &db)
        : _library(vxSqlNative::unboundLibrary(db))
    { }

    bool exec(const QString &) override
    {
        // A library name means that the driver's client library is the obstacle; null means that
        // the connection is not open.
        _error = statementError(_library
                ? tr("Statements cannot run here: the connection's driver has not loaded "
                     "the client library %1 that they run through.")
                      .arg(QLatin1String(_library))
                : tr("The connection to the project is not open."));
        return false;
    }
    bool next() override { return false; }
    QString value(int) const override { return QString(); }
    void finish() override { }
    // Goes through exec() only for its error and its false.
    bool beginReadOnly() override { return exec(QString()); }
    void endReadOnly() override { }

private:
    const char *_library;
};

} // namespace

// The server cursors get the raw handle, so the connection must not be closed while one lives. A
// missing handle leads to ClosedCursor and not to QtCursor, which would run the text without the
// server cursors' guard against a second statement.
std::unique_ptr<vxStatementCursor> vxStatementCursor::create(QSqlDatabase &db)
{
    if (vxSqlIsNative(db, vxSqlDialect::PostgreSql)) {
        if (PGconn *conn = vxSqlNative::postgres(db))
            return std::make_unique<PostgresCursor>(conn);
        return std::make_unique<ClosedCursor>(db);
    }
    if (vxSqlIsNative(db, vxSqlDialect::MySql)) {
        if (MYSQL *mysql = vxSqlNative::mysql(db))
            return std::make_unique<MySqlCursor>(mysql);
        return std::make_unique<ClosedCursor>(db);
    }
    return std::make_unique<QtCursor>(db);
}
