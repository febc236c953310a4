#include "vxsqlerror.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "vxsqlclient.h"
#include "vxsqldialect.h"
#include "vxsqlnative.h"

bool checkSqlError(const QSqlError &error, const QString &where)
{
    if (error.type() == QSqlError::NoError)
        return true;
    // Some failures (a driver that did not load, a closed connection) carry
    // only the driver's text.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Passed as data, never as a format, so '%' needs no doubling.
    qWarning().noquote() << QStringLiteral("SQLError(") + where + QStringLiteral(") ") + text.left(4096);
    return false;
}

bool checkSqlError(const QSqlQuery &query, const QString &where)
{
    return checkSqlError(query.lastError(), where);
}

namespace {

// MariaDB/MySQL's errors for a row's content: its data exceptions (SQLSTATE
// class 22, and the strict mode's refusals of a value, which some versions
// give as HY000 or 01000) and its integrity constraint violations (class 23)
// that name the row, not the statement.
bool mysqlRefusesContent(int code)
{
    switch (code) {
    case 1022: // ER_DUP_KEY
    case 1048: // ER_BAD_NULL_ERROR
    case 1062: // ER_DUP_ENTRY
    case 1169: // ER_DUP_UNIQUE
    case 1216: // ER_NO_REFERENCED_ROW
    case 1217: // ER_ROW_IS_REFERENCED
    case 1263: // ER_WARN_NULL_TO_NOTNULL
    case 1264: // ER_WARN_DATA_OUT_OF_RANGE
    case 1265: // WARN_DATA_TRUNCATED
    case 1292: // ER_TRUNCATED_WRONG_VALUE
    case 1300: // ER_INVALID_CHARACTER_STRING
    case 1364: // ER_NO_DEFAULT_FOR_FIELD
    case 1365: // ER_DIVISION_BY_ZERO
    case 1366: // ER_TRUNCATED_WRONG_VALUE_FOR_FIELD
    case 1367: // ER_ILLEGAL_VALUE_FOR_TYPE
    case 1406: // ER_DATA_TOO_LONG
    case 1411: // ER_WRONG_VALUE_FOR_TYPE
    case 1416: // ER_CANT_CREATE_GEOMETRY_OBJECT
    case 1451: // ER_ROW_IS_REFERENCED_2
    case 1452: // ER_NO_REFERENCED_ROW_2
    case 1557: // ER_FOREIGN_DUPLICATE_KEY
    case 1586: // ER_DUP_ENTRY_WITH_KEY_NAME
    case 1690: // ER_DATA_OUT_OF_RANGE
    case 1859: // ER_DUP_UNKNOWN_IN_INDEX
    case 1916: // ER_DATA_OVERFLOW
    case 1917: // ER_DATA_TRUNCATED
    case 1918: // ER_BAD_DATA
    case 3819: // ER_CHECK_CONSTRAINT_VIOLATED (MySQL)
    case 4025: // ER_CONSTRAINT_FAILED (MariaDB's CHECK)
        return true;
    default:
        return false;
    }
}

constexpr int kMysqlSignal = 1644; // ER_SIGNAL_EXCEPTION: a trigger's SIGNAL

// SQLSTATE classes 22 (data exception) and 23 (integrity constraint violation).
bool contentClass(const QByteArray &sqlState)
{
    return sqlState.size() == 5 && (sqlState.startsWith("22") || sqlState.startsWith("23"));
}

} // namespace

bool vxSqlRefusedForContent(const QSqlDatabase &db, const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode().trimmed();
    bool numeric = false;
    const int number = code.toInt(&numeric);
    const bool native = vxSqlDriverOf(db) == vxSqlDriver::Native;
    switch (vxSqlDialectOf(db)) {
    case vxSqlDialect::SQLite: {
        if (!native || !numeric)
            return false;
        // The primary result code; an extended one carries it in its low byte.
        const int primary = number & 0xff;
        return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH;
    }
    case vxSqlDialect::PostgreSql:
        // Qt's driver gives the SQLSTATE; behind ODBC it is not to be had.
        return native && contentClass(code.toLatin1());
    case vxSqlDialect::MySql:
        if (!numeric)
            return false;
        if (number == kMysqlSignal) {
            MYSQL *mysql = native ? vxSqlNative::mysql(db) : nullptr;
            return mysql && contentClass(QByteArray(vxSqlClient::mysql().mysql_sqlstate(mysql)));
        }
        return mysqlRefusesContent(number);
    }
    return false;
}
