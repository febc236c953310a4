#pragma once

#include <QString>

class QSqlDatabase;

// An overall deadline on what this thread does on a MySQL or MariaDB
// connection: its opening, or its statements from now until the guard ends.
//
// The client library bounds each wait for the server on its own (its
// connect, read and write time-outs), and each byte that comes starts that
// wait again: a server that sends a byte now and then holds a login or a
// statement for good. While a guard lives, a watchdog thread shuts the
// connection's socket down once the deadline has passed; the blocked read or
// write returns, the client library takes the connection for lost (and drops
// it), and the caller fails as on any lost connection. givenUp() then says
// so, naming the server.
//
// Other back-ends are left alone: SQLite has no server, and libpq's connect
// time-out covers its whole login. So is a MySQL connection that the client
// library does not make over TCP (host "localhost" goes through the local
// socket file) or whose library is not the one bound here (vxsqlclient.h).
class vxSqlDeadline
{
public:
    enum class Kind
    {
        // db is about to be opened on this thread: its whole login, the
        // session set-up Qt's driver does on it included. Openings of this
        // kind take turns in the process (the socket a login makes is known
        // only as the one it made to that server).
        Connect,
        // db is open: every statement and read on it.
        Statements
    };

    // No deadline where ms <= 0. what: what is given up, for the message
    // ("opening the project's tables").
    vxSqlDeadline(Kind kind, const QSqlDatabase &db, qint64 ms, const QString &what);
    ~vxSqlDeadline();
    vxSqlDeadline(const vxSqlDeadline &) = delete;
    vxSqlDeadline &operator=(const vxSqlDeadline &) = delete;

    // Empty while the deadline holds; once it passed, a sentence saying what
    // was given up on which server ("host:port") after how long.
    QString givenUp() const;

    // Internal: the watchdog's view of a guard.
    struct Watch;

private:
    Watch *_watch = nullptr;
    bool _turn = false; // holds the turn of the openings (Kind::Connect)
    QString _server;
    QString _what;
    qint64 _ms = 0;
    Kind _kind;
};
