#pragma once

#include <atomic>
#include <thread>

#include <QMutex>
#include <QString>

class QSqlDatabase;

// Lets the GUI thread stop the statement that a worker (the project
// browser's, a report's statement thread) runs. The worker attaches its
// connection before a statement and detaches it after the last row; cancel()
// sets the flag that the worker checks between statements and rows and,
// where the driver allows, interrupts the statement itself: SQLite through
// sqlite3_interrupt on the connection's handle (and a wait for another
// program's lock gives up), PostgreSQL through the connection's own cancel
// request (no login, no connection slot: heard in every phase of a
// statement, its parse included), MySQL/MariaDB with KILL QUERY from a short
// connection of the same login. Other drivers stop at the next row. A cancel
// request that comes while the server runs nothing is lost: callers repeat
// cancel() until the statement has ended.
//
// cancel() never waits for a server: the MySQL/MariaDB KILL connects and
// runs on a thread of the control's own, one at a time (a cancel() while one
// is under way adds none), each step bounded by a time-out. The destructor
// waits for it.
class vxQueryControl
{
public:
    vxQueryControl() = default;
    ~vxQueryControl();
    vxQueryControl(const vxQueryControl &) = delete;
    vxQueryControl &operator=(const vxQueryControl &) = delete;

    // How long a statement on an SQLite project file waits for a lock that
    // another program (a second instance, a scheduled run) holds before it
    // fails: long enough for that program's writes and most of its reports.
    // While attached, the wait ends early once cancelled.
    static constexpr int sqliteBusyTimeoutMs = 30000;

    // GUI thread, before a job is handed to the worker: clears the flag and
    // marks the worker busy.
    void arm();
    // Worker thread, once a job has let go of the database lock (after
    // detach()). Returns once a KILL sent for the job has been answered, so
    // that it cannot stop the first statements of the next job on the same
    // connection; the KILL's time-outs bound that wait.
    void finish();
    // From arm() until finish().
    bool isBusy() const { return _busy.load(); }
    // Any thread (Stop, or the worker at its row limit). Safe at any time; a
    // statement not running is not touched. Returns at once.
    void cancel();
    bool isCancelled() const { return _cancelled.load(); }

    // Worker thread, holding the database lock: the connection that runs the
    // next statement and its server-side id (0 when unknown); a server-side
    // cancel logs in as db does. While attached, an SQLite statement that
    // waits for another program's lock stops waiting once cancelled.
    void attach(const QSqlDatabase &db, qint64 serverId);
    void detach();

    // The id a server gives the connection (PostgreSQL backend pid,
    // MySQL/MariaDB connection id), 0 for other drivers or on failure.
    // Worker thread, holding the lock.
    static qint64 serverId(QSqlDatabase &db);

    // Worker thread, holding the lock: the longest a statement of db's
    // session may run on the server, in milliseconds (at least 1), so that a
    // statement ends at a run's time limit even where no cancel reaches it
    // (the program was killed): PostgreSQL's statement_timeout, MariaDB's
    // max_statement_time, MySQL's max_execution_time (which limits SELECT
    // only). False when the server has no such setting or it failed.
    static bool limitServerTime(QSqlDatabase &db, qint64 ms);
    // Worker thread, holding the lock: on PostgreSQL 14 and later the server
    // looks for a client that is gone while it runs a statement of db's
    // session, so that the statement of a program that ended does not run on.
    static void watchClient(QSqlDatabase &db);

    // The attached connection's login, for a cancel from a connection of its own.
    struct Login
    {
        QString driver, database, user, password, host;
        int port = -1;
    };

private:
    enum Kind
    {
        None,
        SQLite,
        PostgreSQL,
        MySQL
    };

    // The KILL thread: connects as login, then sends KILL QUERY for the
    // statement attached by then, if it is still to be stopped.
    void kill(const Login &login);

    mutable QMutex _mutex;
    std::atomic<bool> _cancelled { false };
    std::atomic<bool> _busy { false };
    Kind _kind = None; // guarded by _mutex
    void *_sqlite = nullptr; // guarded by _mutex
    void *_postgresCancel = nullptr; // guarded by _mutex: the attached connection's PGcancel
    qint64 _serverId = 0; // guarded by _mutex
    Login _login; // guarded by _mutex
    std::thread _killer; // guarded by _mutex
    std::atomic<bool> _killing { false }; // _killer has not ended yet
    // Held by the KILL thread from its look at what is attached until the
    // server has answered the KILL; finish() waits for it.
    QMutex _killMutex;
};
