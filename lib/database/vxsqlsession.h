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

} // namespace vxSqlSession
