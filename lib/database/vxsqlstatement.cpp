#include "vxsqlstatement.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include "vxsqlclient.h"
#include "vxsqlnative.h"
#include "vxstatementtext.h"

namespace {

// Bound once vxSqlNative gave a handle of that kind.
const vxSqlClient::Pq &libpq = vxSqlClient::pq();
const vxSqlClient::Mysql &libmysql = vxSqlClient::mysql();

// MySQL's number of the binary character set, which bytes have.
constexpr unsigned int kBinaryCharset = 63;

QString errorText(sqlite3 *handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

bool isAscii(const char *text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

bool isBlank(const char *text)
{
    for (; *text; ++text)
        if (!std::strchr(" \t\r\n\f\v;", *text))
            return false;
    return true;
}

// Whether driver's connection is one of Qt's MySQL driver, whatever client
// library it is built on.
bool isMysql(const QSqlDriver *driver)
{
    return vxSqlNative::mysql(driver)
        || qstrcmp(vxSqlNative::unboundLibrary(driver), vxSqlClient::kMysqlLibrary) == 0;
}

// Runs statement through the text protocol, which sends each value with its
// length. Qt's driver opens the connection with multi-statements on, which
// would run every statement of the text: off for the run, the server itself
// refuses a second one, as it does in a prepared statement.
bool execText(QSqlQuery &query, MYSQL *connection, const QString &statement, QString *error)
{
    if (libmysql.mysql_set_server_option(connection, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0) {
        *error = QString::fromUtf8(libmysql.mysql_error(connection));
        if (error->isEmpty())
            *error = QStringLiteral("The statement could not be kept to one statement.");
        return false;
    }
    const bool ok = query.exec(statement);
    if (!ok) {
        *error = query.lastError().text();
        if (error->isEmpty())
            *error = QStringLiteral("The statement failed.");
    }
    // As the driver opened it (the Project Browser's cursor does the same);
    // a procedure's further results still unread keep it off until they are.
    libmysql.mysql_set_server_option(connection, MYSQL_OPTION_MULTI_STATEMENTS_ON);
    return ok;
}

// Whether Qt's driver copies every value of a prepared statement's column of
// that type whole: whole numbers go into 64 bits and dates into a time
// structure of their own, TEXT and BLOB values into a buffer of the result's
// longest value; texts and decimals into one of the declared length, which
// holds every value of a table's own column (storedColumn) but may be short of
// an expression's; FLOAT and DOUBLE are written by the client library in up
// to 24 characters, where a DOUBLE column declares 22.
bool comesWhole(int type, bool storedColumn)
{
    switch (type) {
    case MYSQL_TYPE_NULL:
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_JSON:
        return true;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return storedColumn;
    default:
        return false;
    }
}

// The first column of a prepared statement's result on MySQL that Qt's
// driver may not copy whole, with its declared length; empty when there is
// none. The client library's fields tell a table's own column (its database,
// table and name) from an expression's, also through a view or a derived
// table; without that library only Qt's table name is there.
QString cutColumn(const QSqlQuery &query, qint64 *length)
{
    if (MYSQL_RES *result = vxSqlNative::mysqlResult(query)) {
        const MYSQL_FIELD *fields = libmysql.mysql_fetch_fields(result);
        const unsigned count = libmysql.mysql_num_fields(result);
        for (unsigned i = 0; fields && i < count; ++i) {
            const MYSQL_FIELD &field = fields[i];
            const auto named = [](const char *text) { return text && *text; };
            if (!comesWhole(
                    int(field.type), named(field.db) && named(field.org_table) && named(field.org_name))) {
                *length = qint64(field.length);
                return QString::fromUtf8(field.name);
            }
        }
        return QString();
    }
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        if (!comesWhole(field.typeID(), !field.tableName().isEmpty())) {
            *length = field.length();
            return field.name();
        }
    }
    return QString();
}

// False, with *error naming the column, when query's prepared statement has a
// column that Qt's driver may not read whole.
bool preparedReadsWhole(const QSqlQuery &query, QString *error)
{
    qint64 length = 0;
    const QString column = cutColumn(query, &length);
    if (column.isNull())
        return true;
    *error = QStringLiteral("The value of column \"%1\" cannot be read whole: Qt's MySQL driver reads a "
                            "prepared statement's values in the length the server declares for the column "
                            "(%2), and would cut a longer one.")
                 .arg(column, QString::number(length));
    return false;
}

// A value Qt's driver read into an int (a column the server declares
// INT or narrower) as 0: also what it makes of a value the int cannot hold.
bool isNarrowZero(const QVariant &value)
{
    const int type = value.typeId();
    return (type == QMetaType::Int && *static_cast<const int *>(value.constData()) == 0)
        || (type == QMetaType::UInt && *static_cast<const uint *>(value.constData()) == 0);
}

// Value i of query's current row on MySQL's text protocol appended as the
// server sent it: MariaDB declares some whole numbers past 32 bits (a choice
// of them) as INT, which Qt's driver reads into an int, and one that does
// not fit as 0. A whole number in 64 bits goes in as one, anything else as
// its text. False, nothing appended, where the row's text is not there or
// is 0 indeed.
bool appendWhole(const QSqlQuery &query, int i, vxSqlCells &values)
{
    MYSQL_RES *result = vxSqlNative::mysqlResult(query);
    if (!result || !result->data || !result->current_row || unsigned(i) >= libmysql.mysql_num_fields(result))
        return false;
    const char *text = result->current_row[i];
    const unsigned long *lengths = libmysql.mysql_fetch_lengths(result);
    if (!text || !lengths)
        return false;
    const QByteArray digits = QByteArray::fromRawData(text, qsizetype(lengths[i]));
    bool whole = false;
    const qint64 number = digits.toLongLong(&whole);
    if (whole && number == 0)
        return false; // the driver's own 0, of its own type
    if (whole)
        values.appendInteger(number);
    else
        values.appendUtf8(digits.constData(), digits.size());
    return true;
}

} // namespace

namespace vxSqlStatement {

bool execOne(QSqlQuery &query, const QString &statement, QString *error, const Gate &start)
{
    if (start && !start(error))
        return false;
    bool ok = false;
    if (PGconn *connection = vxSqlNative::postgres(query.driver())) {
        // The simple protocol (Qt's exec, and its prepare, which sends
        // "PREPARE ... AS" that way) runs every statement of a text; the
        // protocol's own prepared statement takes one. Parsed so, the text is
        // known to be one statement, and only then runs as it is.
        query.finish();
        if (libpq.PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
            *error = QStringLiteral("The connection is busy with another statement.");
            return false;
        }
        PGresult *parsed = libpq.PQprepare(connection, "", statement.toUtf8().constData(), 0, nullptr);
        const bool single = libpq.PQresultStatus(parsed) == PGRES_COMMAND_OK;
        if (!single)
            *error = QString::fromUtf8(libpq.PQresultErrorMessage(parsed)).trimmed();
        libpq.PQclear(parsed);
        if (!single) {
            if (error->isEmpty())
                *error = QStringLiteral("The statement was refused.");
            return false;
        }
        ok = query.exec(statement);
    } else if (vxSqlNative::unboundLibrary(query.driver()) == vxSqlClient::kPqLibrary
        && vxStatementText::separator(statement, vxSqlDialect::PostgreSql) >= 0) {
        // Without libpq the text goes through Qt's prepare, which sends it
        // as "PREPARE ... AS" and so runs every statement in it: the reading
        // of the text is the only guard left.
        *error = QStringLiteral("The statement holds a \";\" and was not run: Qt's PostgreSQL driver has not "
                                "loaded libpq.so.5, which keeps a text to one statement.");
        return false;
    } else if (MYSQL *connection = vxSqlNative::mysql(query.driver())) {
        return execText(query, connection, statement, error);
    } else {
        ok = query.prepare(statement) && query.exec();
        // Qt's driver on another client library: prepared, its values in
        // buffers of the declared length.
        if (ok && isMysql(query.driver()) && query.isSelect() && !preparedReadsWhole(query, error))
            return false;
    }
    if (!ok) {
        *error = query.lastError().text();
        if (error->isEmpty())
            *error = QStringLiteral("The statement failed.");
    }
    return ok;
}

bool readsWhole(const QSqlQuery &query, QString *error)
{
    if (!query.isActive() || !query.isSelect() || !isMysql(query.driver()))
        return true;
    // Qt's driver hands a prepared statement's result set as its metadata,
    // which holds no rows; one of the text protocol holds them all (the driver
    // stores every row first). Without libmariadb the fields are not to be
    // read: a query given values is a prepared one.
    if (MYSQL_RES *result = vxSqlNative::mysqlResult(query)) {
        if (result->data)
            return true;
    } else if (query.boundValues().isEmpty()) {
        return true;
    }
    return preparedReadsWhole(query, error);
}

std::vector<bool> textsGivenAsBytes(const QSqlQuery &query)
{
    std::vector<bool> texts(size_t(query.record().count()), false);
    if (MYSQL_RES *result = vxSqlNative::mysqlResult(query)) {
        const MYSQL_FIELD *fields = libmysql.mysql_fetch_fields(result);
        const size_t count = std::min(size_t(libmysql.mysql_num_fields(result)), texts.size());
        // Qt's driver gives a value as bytes by the flag alone.
        for (size_t i = 0; fields && i < count; ++i)
            texts[i] = (fields[i].flags & BINARY_FLAG) && fields[i].charsetnr != kBinaryCharset;
    }
    return texts;
}

void appendRow(const QSqlQuery &query, const std::vector<bool> &textsAsBytes, vxSqlCells &values)
{
    for (int i = 0; i < int(textsAsBytes.size()); ++i) {
        if (query.isNull(i)) {
            values.appendNull();
            continue;
        }
        const QVariant value = query.value(i);
        if (isNarrowZero(value) && appendWhole(query, i, values))
            continue;
        if (textsAsBytes[size_t(i)] && value.typeId() == QMetaType::QByteArray) {
            const auto *bytes = static_cast<const QByteArray *>(value.constData());
            values.appendUtf8(bytes->constData(), bytes->size());
        } else {
            values.append(value);
        }
    }
}

bool canReadRows(const QSqlDatabase &db)
{
    return vxSqlNative::sqlite(db) != nullptr;
}

bool readRows(const QSqlDatabase &db, const QString &statement, qsizetype batchRows,
    const std::function<bool(int columns, vxSqlCells &values)> &take, QString *error,
    const Gate &start)
{
    sqlite3 *handle = vxSqlNative::sqlite(db);
    if (!handle) {
        *error = QStringLiteral("No SQLite connection is open.");
        return false;
    }
    if (start && !start(error))
        return false;
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt *query = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &query, &tail) != SQLITE_OK) {
        *error = errorText(handle);
        sqlite3_finalize(query);
        return false;
    }
    if (tail && !isBlank(tail)) {
        sqlite3_finalize(query);
        *error = QStringLiteral("The statement holds more than one SQL statement; it was not run.");
        return false;
    }
    const int count = query ? sqlite3_column_count(query) : 0;
    // A batch is the size of the first one: taken once, kept through the read.
    constexpr qsizetype kFirstRows = 4096;
    vxSqlCells values;
    values.reserve(qsizetype(count) * std::min(batchRows, kFirstRows));
    // The bytes of each column's text in the row above, to share equal
    // values (group columns repeat down a whole group); the text itself once
    // its batch was handed over.
    std::vector<std::string> above(static_cast<size_t>(count));
    std::vector<bool> aboveText(static_cast<size_t>(count), false);
    QList<QString> aboveTexts(count);
    qsizetype rows = 0;
    qsizetype batchStart = 0; // the row that starts the batch being filled
    int status = SQLITE_DONE;
    while (query && (status = sqlite3_step(query)) == SQLITE_ROW) {
        const qsizetype rowStart = values.size();
        for (int i = 0; i < count; ++i) {
            const int type = sqlite3_column_type(query, i);
            if (type != SQLITE_TEXT)
                aboveText[size_t(i)] = false;
            switch (type) {
            case SQLITE_INTEGER:
                values.appendInteger(sqlite3_column_int64(query, i));
                break;
            case SQLITE_FLOAT:
                values.appendReal(sqlite3_column_double(query, i));
                break;
            case SQLITE_NULL:
                values.appendNull();
                break;
            case SQLITE_BLOB:
                values.append(QByteArray(
                    static_cast<const char *>(sqlite3_column_blob(query, i)), sqlite3_column_bytes(query, i)));
                break;
            default: {
                const char *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(query, i));
                const size_t size = utf8 ? size_t(sqlite3_column_bytes(query, i)) : 0;
                std::string &previous = above[size_t(i)];
                if (aboveText[size_t(i)] && previous.size() == size
                    && (size == 0 || std::memcmp(previous.data(), utf8, size) == 0)) {
                    if (rows > batchStart)
                        values.appendCopyOf(rowStart - count + i);
                    else
                        values.appendText(aboveTexts.at(i));
                    break;
                }
                previous.assign(utf8 ? utf8 : "", size);
                aboveText[size_t(i)] = true;
                if (isAscii(utf8, size)) {
                    values.appendLatin1(utf8 ? utf8 : "", qsizetype(size));
                    break;
                }
                // Through SQLite's own UTF-16 form, as Qt's driver reads text,
                // so that stored bytes that are not UTF-8 read the same.
                const auto *utf16 = static_cast<const char16_t *>(sqlite3_column_text16(query, i));
                const int letters = sqlite3_column_bytes16(query, i) / int(sizeof(char16_t));
                values.appendText(utf16 ? QStringView(utf16, letters) : QStringView(u"", 0));
                break;
            }
            }
        }
        ++rows;
        if (rows - batchStart >= batchRows) {
            for (int i = 0; i < count; ++i)
                if (aboveText[size_t(i)])
                    aboveTexts[i] = values.text(values.size() - count + i);
            const bool more = take(count, values);
            values.clear();
            batchStart = rows;
            if (!more) {
                sqlite3_finalize(query);
                return true;
            }
        }
    }
    if (status != SQLITE_DONE) {
        *error = errorText(handle);
        sqlite3_finalize(query);
        return false;
    }
    sqlite3_finalize(query);
    if (!values.isEmpty() || batchRows == std::numeric_limits<qsizetype>::max())
        take(count, values);
    return true;
}

} // namespace vxSqlStatement
