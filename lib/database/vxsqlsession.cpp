#include "vxsqlsession.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include "vxsqldialect.h"

namespace vxSqlSession {

void setUpProcess()
{
    // SQLite's memory statistics take a process-wide lock on every allocation
    // and nothing here reads them; a large report's statement runs about a
    // quarter faster without them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

QSqlError setUp(QSqlDatabase &db)
{
    if (!vxSqlIsNative(db, vxSqlDialect::MySql))
        return QSqlError();
    // The project's MySQL statements rely on zero dates and lenient comparisons.
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    return query.lastError();
}

QSqlError readWithoutLocks(QSqlDatabase &db)
{
    if (!vxSqlIsNative(db, vxSqlDialect::MySql))
        return QSqlError();
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    return query.lastError();
}

} // namespace vxSqlSession
