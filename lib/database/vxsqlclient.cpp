#include "vxsqlclient.h"

#include <dlfcn.h>

namespace {

vxSqlClient::Pq pqFunctions;
vxSqlClient::Mysql mysqlFunctions;

template <typename Function> bool bind(void *library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The soname the headers belong to; the library stays loaded.
void *openLibrary(const char *soname)
{
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

} // namespace

namespace vxSqlClient {

#define VX_SQL_CLIENT_BIND(name) &&bind(library, functions.name, #name)

bool loadPq()
{
    static const bool loaded = [] {
        Pq functions;
        void *library = openLibrary("libpq.so.5");
        if (!library || !(true VX_PQ_FUNCTIONS(VX_SQL_CLIENT_BIND)))
            return false;
        pqFunctions = functions;
        return true;
    }();
    return loaded;
}

bool loadMysql()
{
    static const bool loaded = [] {
        Mysql functions;
        void *library = openLibrary("libmariadb.so.3");
        if (!library || !(true VX_MYSQL_FUNCTIONS(VX_SQL_CLIENT_BIND)))
            return false;
        mysqlFunctions = functions;
        return true;
    }();
    return loaded;
}

#undef VX_SQL_CLIENT_BIND

const Pq &pq()
{
    return pqFunctions;
}

const Mysql &mysql()
{
    return mysqlFunctions;
}

} // namespace vxSqlClient
