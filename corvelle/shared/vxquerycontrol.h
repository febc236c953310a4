#pragma once

#include <atomic>

#include <QMutex>
#include <QString>

#include "vxproject.h"

class QSqlDatabase;

// Lets the GUI thread stop the statement that the project browser's worker
// runs. The worker attaches its connection before a statement and detaches
// it after the last row; cancel() sets the flag that the worker checks
// between rows and, where the driver allows, interrupts the statement itself:
// SQLite through sqlite3_interrupt on the connection's handle, PostgreSQL
// (pg_cancel_backend) and MySQL/MariaDB (KILL QUERY) from a short connection
// of the same login. Other drivers stop at the next row.
class vxQueryControl
{
public:
    // GUI thread, before a job is handed to the worker: clears the flag,
    // marks the worker busy and notes the project whose login a server-side
    // cancel uses.
    void arm(const vxProject &project);
    // Worker thread, once a job has let go of the database lock.
    void finish() { _busy = false; }
    // From arm() until finish().
    bool isBusy() const { return _busy.load(); }
    // Any thread (Stop, or the worker at its row limit). Safe at any time; a
    // statement not running is not touched.
    void cancel();
    bool isCancelled() const { return _cancelled.load(); }

    // Worker thread, holding the database lock: the connection that runs the
    // next statement and its server-side id (0 when unknown).
    void attach(const QSqlDatabase &db, qint64 serverId);
    void detach();

    // The id a server gives the connection (PostgreSQL backend pid,
    // MySQL/MariaDB connection id), 0 for other drivers or on failure.
    // Worker thread, holding the lock.
    static qint64 serverId(QSqlDatabase &db);

private:
    enum Kind
    {
        None,
        SQLite,
        PostgreSQL,
        MySQL
    };

    mutable QMutex _mutex;
    std::atomic<bool> _cancelled { false };
    std::atomic<bool> _busy { false };
    Kind _kind = None; // guarded by _mutex
    void *_sqlite = nullptr; // guarded by _mutex
    qint64 _serverId = 0; // guarded by _mutex
    vxProject _project; // guarded by _mutex
};
