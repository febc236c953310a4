/*
 * Takes the client library's own pointer out of the QVariant in which Qt's driver hands over its
 * handle. The database overloads pass their driver on to the driver overloads, which share one
 * check of open connection and type name. PostgreSQL and MySQL handles also need their client
 * functions bound, and unboundLibrary() tells when only that last step failed.
 */
#include "vxsqlnative.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include "vxsqlclient.h"

namespace {

// Qt names a handle's type by its typedef or by the struct behind it.
template <typename T> T *pointerIn(const QVariant &handle, const char *typeName, const char *structName)
{
    // The cast below checks nothing itself, so the name must match first: an "sqlite3*" handle
    // asked for as "PGconn*" gives null.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), typeName) != 0 && qstrcmp(handle.typeName(), structName) != 0))
        return nullptr;
    // The variant stores the pointer itself, so constData() is the address of that pointer.
    return *static_cast<T *const *>(handle.constData());
}

template <typename T> T *handleOf(const QSqlDriver *driver, const char *typeName, const char *structName)
{
    if (!driver || !driver->isOpen())
        return nullptr;
    return pointerIn<T>(driver->handle(), typeName, structName);
}

} // namespace

namespace vxSqlNative {

sqlite3 *sqlite(const QSqlDriver *driver)
{
    return handleOf<sqlite3>(driver, "sqlite3*", "sqlite3*");
}

sqlite3 *sqlite(const QSqlDatabase &db)
{
    return sqlite(db.driver());
}

pg_conn *postgres(const QSqlDriver *driver)
{
    pg_conn *handle = handleOf<pg_conn>(driver, "PGconn*", "pg_conn*");
    // The handle is tested first, so loadPq() is not called for another driver's connection.
    return handle && vxSqlClient::loadPq() ? handle : nullptr;
}

pg_conn *postgres(const QSqlDatabase &db)
{
    return postgres(db.driver());
}

st_mysql *mysql(const QSqlDriver *driver)
{
    st_mysql *handle = handleOf<st_mysql>(driver, "MYSQL*", "st_mysql*");
    return handle && vxSqlClient::loadMysql() ? handle : nullptr;
}

st_mysql *mysql(const QSqlDatabase &db)
{
    return mysql(db.driver());
}

st_mysql_res *mysqlResult(const QSqlQuery &query)
{
    if (!mysql(query.driver()) || !query.result() || !query.isActive())
        return nullptr;
    return pointerIn<st_mysql_res>(query.result()->handle(), "MYSQL_RES*", "st_mysql_res*");
}

const char *unboundLibrary(const QSqlDriver *driver)
{
    if (handleOf<pg_conn>(driver, "PGconn*", "pg_conn*") && !vxSqlClient::loadPq())
        return vxSqlClient::kPqLibrary;
    if (handleOf<st_mysql>(driver, "MYSQL*", "st_mysql*") && !vxSqlClient::loadMysql())
        return vxSqlClient::kMysqlLibrary;
    return nullptr;
}

const char *unboundLibrary(const QSqlDatabase &db)
{
    return unboundLibrary(db.driver());
}

} // namespace vxSqlNative
