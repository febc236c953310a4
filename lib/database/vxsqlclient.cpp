#include "vxsqlclient.h"

#include <atomic>

#include <dlfcn.h>

#include <QMutex>
#include <QtGlobal>

namespace {

vxSqlClient::Pq pqFunctions;
vxSqlClient::Mysql mysqlFunctions;

template <typename Function> bool bind(void *library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library of that soname only if Qt's driver has loaded it: one opened
// here could be another client library than the driver's (Qt's MySQL driver
// may be built on MySQL's own), and would be handed a connection of the
// other's layout. Once bound it stays loaded.
void *loadedLibrary(const char *soname)
{
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

// Whether a library's functions are bound; a failure is told once, and
// binding is tried again on the next call (the driver may load it later).
struct Binding
{
    QBasicMutex mutex;
    std::atomic<bool> bound { false };
    bool told = false; // guarded by mutex
};

template <typename Bind> bool bindOnce(Binding &binding, Bind bindAll, const char *unbound)
{
    if (binding.bound.load(std::memory_order_acquire))
        return true;
    const QMutexLocker guard(&binding.mutex);
    if (binding.bound.load(std::memory_order_relaxed))
        return true;
    if (bindAll()) {
        binding.bound.store(true, std::memory_order_release);
        return true;
    }
    if (!binding.told) {
        binding.told = true;
        qWarning("%s", unbound);
    }
    return false;
}

} // namespace

namespace vxSqlClient {

#define VX_SQL_CLIENT_BIND(name) &&bind(library, functions.name, #name)

bool loadPq()
{
    static Binding binding;
    return bindOnce(
        binding,
        [] {
            void *library = loadedLibrary(kPqLibrary);
            Pq functions;
            if (!library || !(true VX_PQ_FUNCTIONS(VX_SQL_CLIENT_BIND))) {
                if (library)
                    dlclose(library);
                return false;
            }
            pqFunctions = functions;
            return true;
        },
        "libpq.so.5 is not loaded by Qt's PostgreSQL driver: the Project Browser cannot run statements on "
        "PostgreSQL, a statement that runs cannot be stopped (a report's time limit still ends it on the "
        "server), and a report's statement runs only while it holds no \";\".");
}

bool loadMysql()
{
    static Binding binding;
    return bindOnce(
        binding,
        [] {
            void *library = loadedLibrary(kMysqlLibrary);
            Mysql functions;
            if (!library || !(true VX_MYSQL_FUNCTIONS(VX_SQL_CLIENT_BIND))) {
                if (library)
                    dlclose(library);
                return false;
            }
            mysqlFunctions = functions;
            return true;
        },
        "libmariadb.so.3 is not loaded by Qt's MySQL driver (it may be built on another client library): "
        "the Project Browser cannot run statements on MySQL or MariaDB.");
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
