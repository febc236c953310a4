#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "vxquerycontrol.h"
#include "vxsqldialect.h"

class vxProject;

// The one lock around every SQL statement on the open project.
//
// A critical section: take the connection with database() (or, better, a
// vxDatabaseLocker), run the statements, release with unlock() exactly once.
// The lock is not recursive: a section never calls database() again and never
// waits for another thread. Finish or destroy a query before the section ends
// (declare it after the locker): a query still positioned on a row keeps a
// read lock on a SQLite file that stalls other threads' writes.
//
// Qt 6 ties a connection to the thread that made it, so each thread gets its
// own connection to the project: the thread that added the project uses
// "project" itself, any other thread a clone of it. Clones carry the
// generation of "project" they were made from; adding or removing the project
// starts a new generation, and a clone of an older one is dropped and made
// anew, so no thread ever writes into a project that was closed.
//
// The project life cycle (GUI thread, never inside a section) creates and
// removes the connection only through addProject() and removeProject().
class vxDatabaseLock : public QMutex
{
public:
    vxDatabaseLock();
    ~vxDatabaseLock();

    vxDatabaseLock(const vxDatabaseLock &) = delete;
    vxDatabaseLock &operator=(const vxDatabaseLock &) = delete;

    // Takes the lock (tries every 10 ms, no time-out, processes no events) and
    // returns this thread's connection to the project, opened when it was not
    // open (it may still be closed when opening failed). Null when no project
    // connection exists. Either way the lock stays held until unlock(). The
    // pointer is valid until unlock().
    QSqlDatabase *database();
    // Ends the section: forgets this thread's handle and releases the lock.
    void unlock() noexcept;

    // Adds the connection "project" for project (replacing and closing any
    // project connection and every clone), not yet opened. A temporary
    // project becomes a new shared in-memory SQLite database that every
    // thread's connection sees and that lives until removeProject(). Takes
    // the lock while it works.
    QSqlDatabase addProject(const vxProject &project);
    // Closes and removes "project" and every clone. Takes the lock while it works.
    void removeProject();
    // Grows whenever the project connection is added or removed.
    int generation() const;

    // How long a statement on an SQLite project file waits for another
    // program's lock (the database layer's).
    static constexpr int sqliteBusyTimeoutMs = vxQueryControl::sqliteBusyTimeoutMs;

    // Adds a connection of the given name set up for project (driver id
    // mapped, database, login, the SQLite busy time-out, the bounds of the
    // waits on a server (vxSqlSession::boundWaits); a temporary project
    // as a new shared in-memory database), not opened; for "test" connections and the like.
    static QSqlDatabase addConnection(const vxProject &project, const QString &connectionName);
    // Opens db unless it is open and prepares its session (vxSqlSession).
    // False when it could not be opened; error then says why, naming the
    // server.
    static bool openConnection(QSqlDatabase &db, QSqlError *error = nullptr);
    // The Qt 6 plugin of a driver id: "QMYSQL3" -> "QMYSQL", "QPSQL7" ->
    // "QPSQL", "QODBC3" -> "QODBC", "QOCI8" -> "QOCI"; others unchanged.
    static QString qtDriverName(const QString &driver);
    // The driver id of a Qt 6 plugin, the inverse of qtDriverName ("QMARIADB"
    // -> "QMYSQL3").
    static QString driverId(const QString &qtDriver);

    // Internal: which connections exist; reachable by the per-thread
    // bookkeeping in the source file.
    struct Registry;

private:
    void removeProjectLocked();

    Registry *_registry;
};

// The lock every statement on the project goes through.
extern vxDatabaseLock databaseLock;
