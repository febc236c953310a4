#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// What a process and each of its connections set up before the project's
// statements run on them.
namespace vxSqlSession {

// The SQLite library's process-wide settings; call before the first SQLite
// connection of the process opens (later it does nothing).
void setUpProcess();

// How long opening a connection to a server waits for it to take the
// connection and answer, in seconds: a server that takes it and never says a
// word (hung, or not a database server at all) fails the open.
inline constexpr int connectTimeoutSeconds = 15;
// The longest opening a MySQL or MariaDB connection may take in all, in
// seconds: the login and the session set-up of Qt's driver (its SET NAMES),
// however slowly the server answers (vxSqlDeadline).
inline constexpr int openDeadlineSeconds = 30;
// What a MySQL or MariaDB connection waits beyond the statement limit for its
// server: the server's own end of a statement at the limit comes first.
inline constexpr int silenceMarginSeconds = 60;

// The longest one statement of this process may run, in seconds; 0 (from the
// start) for no limit. An unattended run sets its reports' time limit: on the
// MySQL and MariaDB connections opened afterwards a read or write waits at
// most that long plus silenceMarginSeconds, so that a server gone silent
// cannot hold the run and a long statement still runs to the limit. Without
// a limit a statement may run as long as the person waiting for it lets it.
void setStatementLimit(int seconds);
int statementLimit();
// Under a statement limit, the overall deadline of a span of statements on a
// MySQL or MariaDB connection (vxSqlDeadline), in milliseconds: the limit
// plus silenceMarginSeconds. 0 without a limit.
qint64 statementDeadlineMs();

// Sets the connect options that bound db's waits on its server, before db
// opens (the options db has are kept): the connect time-out and, under a
// statement limit, the MySQL/MariaDB read and write time-outs; on
// PostgreSQL, TCP keepalives and the TCP user time-out end the wait for a
// server whose host or network went away (no option of libpq bounds a wait
// for a server that is there and never answers a statement). SQLite
// connections are left as they are.
void boundWaits(QSqlDatabase &db);

// The server db connects to as "host:port" (the back-end's own port when db
// names none), for messages; empty for SQLite.
QString serverAddress(const QSqlDatabase &db);

// The SQLite database file databaseFile, or a file that SQLite opens or
// removes beside it as it opens the database (the rollback journal, the
// write-ahead log and that log's shared-memory index), that is there and is
// not a regular file; empty when there is none. SQLite would wait for good for
// a writer of a FIFO in any of these places, and would remove one it takes for
// a stale journal or log: such a database must not be opened.
QString irregularFile(const QString &databaseFile);

// Opens db; a MySQL or MariaDB login that has not ended after deadlineSeconds
// in all is given up (vxSqlDeadline). On failure, the driver's error naming
// the server db reaches (and what was given up), or the file that
// irregularFile() finds for an SQLite database (which is not opened then).
QSqlError open(QSqlDatabase &db, int deadlineSeconds = openDeadlineSeconds);

// Prepares a connection just opened: MySQL and MariaDB get the sql_mode the
// project's statements are written for. The server's error when it refused.
QSqlError setUp(QSqlDatabase &db);

// Lets the connection's statements read the project as last committed,
// without locking the rows they read: MySQL and MariaDB otherwise
// share-lock every row that an INSERT ... SELECT reads until it ends, and
// another program's write to one of them (its start brings the engine table
// in step with the engine pack) waits for it, and gives up after
// innodb_lock_wait_timeout. PostgreSQL and SQLite lock no rows they read.
// The server's error when it refused.
QSqlError readWithoutLocks(QSqlDatabase &db);

} // namespace vxSqlSession
