#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include "vxproject.h"

// The rows of a query on a connection ("project" by default) as "a|b|c"
// texts; a failed query gives one row that says so.
inline QStringList cvRows(const QString &sql, const QString &connection = QStringLiteral("project"))
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.exec(sql))
        return { QStringLiteral("<failed: %1>").arg(query.lastError().text()) };
    QStringList result;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

// A fresh, empty database for a project test on one backend: "sqlite" (a file),
// "postgresql" and "mariadb" (the servers scripts/test-servers.sh starts on
// 127.0.0.1, found through CORVELLE_TEST_PG_* and CORVELLE_TEST_MYSQL_*), and
// "odbc-sqlite" / "odbc-postgresql" (unixODBC). The server database is dropped
// again by drop() or the destructor.
class cvTestDatabase
{
public:
    ~cvTestDatabase() { drop(); }

    static QStringList backends(bool withOdbc = true)
    {
        QStringList names { QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("mariadb") };
        if (withOdbc)
            names << QStringLiteral("odbc-sqlite") << QStringLiteral("odbc-postgresql");
        return names;
    }

    // With CORVELLE_TEST_SERVERS set, a missing server is a failure, not a skip.
    static bool serversRequired() { return qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"); }

    // Server settings of a backend ("postgresql" or "mariadb"); empty host when absent.
    struct Server
    {
        QString host, port, user, password;
        bool postgres = false;
    };
    static Server server(const QString &backend)
    {
        Server s;
        s.postgres = backend.endsWith(QLatin1String("postgresql"));
        const QString prefix = s.postgres ? QStringLiteral("CORVELLE_TEST_PG_") : QStringLiteral("CORVELLE_TEST_MYSQL_");
        s.host = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
        s.port = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PORT")));
        s.user = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER")));
        s.password = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD")));
        return s;
    }

    // A unique database name for this process.
    static QString uniqueName(const QString &prefix)
    {
        static int serial = 0;
        return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++serial);
    }

    // Sets project up for an empty database of the backend (creating it on a
    // server unless createOnServer is false, which leaves that to the caller:
    // name() then says which name to create). False with skip set when the
    // backend is not there, with error set when it failed.
    bool prepare(const QString &backend, const QString &folder, vxProject &project, bool createOnServer = true)
    {
        _backend = backend;
        project.clear();
        const bool odbc = backend.startsWith(QLatin1String("odbc"));
        if (odbc && !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
            skip = QStringLiteral("The Qt ODBC driver is not installed");
            return false;
        }
        if (odbc)
            registerOdbcDrivers();
        if (backend == QLatin1String("sqlite")) {
            project.setFileDriver();
            project.setDatabase(QDir(folder).filePath(uniqueName(QStringLiteral("project")) + QStringLiteral(".cvl")));
            return true;
        }
        if (backend == QLatin1String("odbc-sqlite")) {
            project.setDriver(QStringLiteral("QODBC3"));
            project.setDatabase(QStringLiteral("DRIVER={SQLite3};Database=%1")
                                    .arg(QDir(folder).filePath(uniqueName(QStringLiteral("odbc")) + QStringLiteral(".db"))));
            return true;
        }
        _server = server(backend);
        if (_server.host.isEmpty()) {
            skip = QStringLiteral("No %1 test server (run through test.sh)")
                       .arg(_server.postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("MariaDB"));
            return false;
        }
        _name = uniqueName(QStringLiteral("cv_project"));
        if (createOnServer && !admin(QStringLiteral("CREATE DATABASE ") + _name))
            return false;
        _created = createOnServer;
        if (odbc) {
            project.setDriver(QStringLiteral("QODBC3"));
            project.setDatabase(QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                                    .arg(_server.host, _server.port, _name, _server.user, _server.password));
        } else {
            project.setDriver(_server.postgres ? QStringLiteral("QPSQL7") : QStringLiteral("QMYSQL3"));
            project.setDatabase(_name);
            project.setHost(_server.host);
            project.setPort(_server.port);
            project.setUser(_server.user);
            project.setPassword(_server.password);
        }
        return true;
    }

    // The server database's name (empty for file backends).
    QString name() const { return _name; }
    // Marks the server database as made by someone else, to be dropped at the end.
    void adopt() { _created = !_name.isEmpty(); }

    void drop()
    {
        if (_created && !_name.isEmpty())
            admin(QStringLiteral("DROP DATABASE ") + _name + (_server.postgres ? QStringLiteral(" WITH (FORCE)") : QString()));
        _created = false;
        _name.clear();
    }

    QString skip;
    QString error;

private:
    // The two ODBC drivers by the names the connection texts use, in an
    // odbcinst.ini of the test's own home (ODBCSYSINI), so the tests do not
    // depend on what the system registered. Set before the first ODBC
    // connection of the process; a folder set from outside is kept.
    static void registerOdbcDrivers()
    {
        if (qEnvironmentVariableIsSet("ODBCSYSINI"))
            return;
        const QString folder = QDir::homePath();
        QFile file(folder + QStringLiteral("/odbcinst.ini"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n\n"
                   "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\n"
                   "Driver=psqlodbcw.so\n");
        file.close();
        qputenv("ODBCSYSINI", QFile::encodeName(folder));
    }

    bool admin(const QString &statement)
    {
        const QString connection = QStringLiteral("cv-test-admin");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                _server.postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), connection);
            db.setHostName(_server.host);
            db.setPort(_server.port.toInt());
            db.setUserName(_server.user);
            db.setPassword(_server.password);
            if (_server.postgres)
                db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery query(db);
                ok = query.exec(statement);
                if (!ok)
                    error = statement + QStringLiteral(": ") + query.lastError().text();
            } else {
                error = db.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }

    QString _backend;
    Server _server;
    QString _name;
    bool _created = false;
};

// Opens the backend of the row or skips (fails when the servers are required).
#define CV_PREPARE_BACKEND(database, backend, folder, project, ...)                                           \
    do {                                                                                                     \
        if (!(database).prepare((backend), (folder), (project), ##__VA_ARGS__)) {                            \
            if (!(database).error.isEmpty())                                                                 \
                QFAIL(qPrintable((database).error));                                                         \
            if (cvTestDatabase::serversRequired())                                                           \
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + (database).skip));       \
            QSKIP(qPrintable((database).skip));                                                              \
        }                                                                                                    \
    } while (false)
