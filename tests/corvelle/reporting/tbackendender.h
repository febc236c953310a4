#pragma once

#include <atomic>
#include <thread>

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "vxproject.h"

// Ends, from a PostgreSQL connection of its own on a thread of its own (as
// another program would), the first connection to the project's database
// that the server holds waiting to send it more rows (pg_terminate_backend),
// within a minute of its making. ended() tells whether it did.
class tBackendEnder
{
public:
    explicit tBackendEnder(const vxProject &server)
        : _thread([this, server] { run(server); })
    { }
    ~tBackendEnder()
    {
        _stop = true;
        _thread.join();
    }
    tBackendEnder(const tBackendEnder &) = delete;
    tBackendEnder &operator=(const tBackendEnder &) = delete;

    bool ended() const { return _ended; }

private:
    void run(const vxProject &server)
    {
        const QString name = QStringLiteral("ender");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setDatabaseName(server.database());
            db.setUserName(server.user());
            db.setPassword(server.password());
            db.setHostName(server.host());
            db.setPort(server.port().toInt());
            if (db.open()) {
                QSqlQuery query(db);
                const QDeadlineTimer limit(60000);
                while (!_ended && !_stop && !limit.hasExpired()) {
                    if (query.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                                  "datname = current_database() AND pid <> pg_backend_pid() "
                                                  "AND wait_event = 'ClientWrite'"))
                        && query.next())
                        _ended = query.value(0).toBool();
                    query.finish();
                    QThread::msleep(20);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::atomic<bool> _ended { false };
    std::atomic<bool> _stop { false };
    std::thread _thread;
};
