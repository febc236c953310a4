#pragma once

#include <libpq-fe.h>
#include <mysql.h>

// The functions of the PostgreSQL and MariaDB client libraries this layer
// calls on a native connection. The libraries are not linked: binding them
// and what they pull in (TLS, Kerberos, LDAP) at start cost corvelle some 25
// million instructions, also in a run that never reaches a server. Qt's drivers load them when a connection
// of that kind is made; the functions are bound from there when first asked for, and only from there: a
// driver built on another client library (Qt's MySQL driver on MySQL's) leaves them unbound, and what needs
// them is not there. Internal to the database layer.
#define VX_PQ_FUNCTIONS(F)                                                                                   \
    F(PQcancel)                                                                                              \
    F(PQclear)                                                                                               \
    F(PQcmdTuples)                                                                                           \
    F(PQerrorMessage)                                                                                        \
    F(PQexec)                                                                                                \
    F(PQfname)                                                                                               \
    F(PQfreeCancel)                                                                                          \
    F(PQfreemem)                                                                                             \
    F(PQftype)                                                                                               \
    F(PQgetCancel)                                                                                           \
    F(PQgetCopyData)                                                                                         \
    F(PQgetisnull)                                                                                           \
    F(PQgetlength)                                                                                           \
    F(PQgetResult)                                                                                           \
    F(PQgetvalue)                                                                                            \
    F(PQnfields)                                                                                             \
    F(PQprepare)                                                                                             \
    F(PQputCopyEnd)                                                                                          \
    F(PQresultErrorField)                                                                                    \
    F(PQresultErrorMessage)                                                                                  \
    F(PQresultStatus)                                                                                        \
    F(PQsendQueryParams)                                                                                     \
    F(PQserverVersion)                                                                                       \
    F(PQsetSingleRowMode)                                                                                    \
    F(PQtransactionStatus)

#define VX_MYSQL_FUNCTIONS(F)                                                                                \
    F(mysql_affected_rows)                                                                                   \
    F(mysql_errno)                                                                                           \
    F(mysql_error)                                                                                           \
    F(mysql_fetch_fields)                                                                                    \
    F(mysql_fetch_lengths)                                                                                   \
    F(mysql_fetch_row)                                                                                       \
    F(mysql_field_count)                                                                                     \
    F(mysql_free_result)                                                                                     \
    F(mysql_get_server_info)                                                                                 \
    F(mysql_get_server_version)                                                                              \
    F(mysql_get_socket)                                                                                      \
    F(mysql_more_results)                                                                                    \
    F(mysql_next_result)                                                                                     \
    F(mysql_num_fields)                                                                                      \
    F(mysql_query)                                                                                           \
    F(mysql_real_query)                                                                                      \
    F(mysql_set_server_option)                                                                               \
    F(mysql_sqlstate)                                                                                        \
    F(mysql_use_result)                                                                                      \
    F(mariadb_get_infov)

namespace vxSqlClient {

// The libraries these headers describe.
inline constexpr char kPqLibrary[] = "libpq.so.5";
inline constexpr char kMysqlLibrary[] = "libmariadb.so.3";

#define VX_SQL_CLIENT_MEMBER(name) decltype(&::name) name = nullptr;

struct Pq
{
    VX_PQ_FUNCTIONS(VX_SQL_CLIENT_MEMBER)
};

struct Mysql
{
    VX_MYSQL_FUNCTIONS(VX_SQL_CLIENT_MEMBER)
};

#undef VX_SQL_CLIENT_MEMBER

// Whether Qt's driver has loaded the library and it has every function;
// binds them on the first call that finds it (and warns once while it does
// not). vxSqlNative gives no handle of that kind without it.
bool loadPq();
bool loadMysql();

// Only once a handle of that kind was given (or loadPq / loadMysql said true).
const Pq &pq();
const Mysql &mysql();

} // namespace vxSqlClient
