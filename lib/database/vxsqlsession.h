#pragma once

class QSqlDatabase;
class QSqlError;

// What a process and each of its connections set up before the project's
// statements run on them.
namespace vxSqlSession {

// The SQLite library's process-wide settings; call before the first SQLite
// connection of the process opens (later it does nothing).
void setUpProcess();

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
