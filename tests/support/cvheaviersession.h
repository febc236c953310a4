#pragma once

// A second session of the MariaDB test server that deadlocks with a
// transaction under test and is not its victim: InnoDB rolls back the
// lighter transaction of a deadlock, so this one first changes many rows of
// a table of its own, then takes its locks and waits for a lock the other
// holds. It runs in a thread of its own with its own connection; the
// threads share only atomics.
//
//     cvHeavierSession heavier(database, { "SELECT ... FOR UPDATE" }, "UPDATE ... ");
//     heavier.waitLocked();            // it holds its locks, and now waits
//     cvHeavierSession::someoneWaits(observer);
//     ... the transaction under test asks for what the session holds ...
//     heavier.finished();              // true: its waiting statement ran

#include <atomic>
#include <memory>

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>

class cvHeavierSession
{
public:
    // database: on the MariaDB test server (CORVELLE_TEST_MYSQL_*). locks run
    // first, in its transaction, after the heavy rows; waitsFor then waits.
    cvHeavierSession(const QString &database, const QStringList &locks, const QString &waitsFor)
    {
        _thread.reset(QThread::create([this, database, locks, waitsFor] { run(database, locks, waitsFor); }));
        _thread->start();
    }
    ~cvHeavierSession() { _thread->wait(60000); }
    cvHeavierSession(const cvHeavierSession &) = delete;
    cvHeavierSession &operator=(const cvHeavierSession &) = delete;

    // True once the session holds its locks and is about to wait.
    bool waitLocked()
    {
        QDeadlineTimer deadline(30000);
        while (!_ready.load() && !deadline.hasExpired())
            QThread::msleep(10);
        return _locked.load();
    }
    // True when its waiting statement ran to its end: the other transaction
    // was the victim.
    bool finished() { return _thread->wait(30000) && _finished.load(); }

    // Waits (up to 30 s) until some session of the server waits for a lock;
    // observer: an open connection of the calling thread.
    static bool someoneWaits(const QSqlDatabase &observer)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QSqlQuery query(observer);
            if (query.exec(QStringLiteral(
                    "SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_state = 'LOCK WAIT'"))
                && query.next() && query.value(0).toInt() > 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private:
    void run(const QString &database, const QStringList &locks, const QString &waitsFor)
    {
        const QString name = QStringLiteral("cvheavier");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST"));
            db.setPort(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PORT").toInt());
            db.setUserName(qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"));
            db.setPassword(qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD"));
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery query(db);
                bool ok
                    = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cv_heavy (n INT) ENGINE=InnoDB"))
                    && query.exec(QStringLiteral("BEGIN"))
                    && query.exec(QStringLiteral("INSERT INTO cv_heavy SELECT seq FROM seq_1_to_5000"));
                for (const QString &statement : locks)
                    ok = ok && query.exec(statement);
                _locked.store(ok);
                _ready.store(true);
                ok = ok && query.exec(waitsFor);
                _finished.store(ok);
                query.exec(QStringLiteral("ROLLBACK"));
            }
            _ready.store(true);
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::unique_ptr<QThread> _thread;
    std::atomic<bool> _ready { false };
    std::atomic<bool> _locked { false };
    std::atomic<bool> _finished { false };
};
