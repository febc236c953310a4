// db_create: creates a database on a server for a new server project.
//
//   db_create <database> "Server=<host>;[Port=<port>;][Username=<user>;][Password=<pw>;][Driver=<id>;]"
//
// Exit 0 when the database was created. Exit 1 on any failure, with the
// reason as the first line of "db_create.txt" in the cache folder, where the
// New Server-based Project dialog reads (and then deletes) it.
//
// The driver is a driver id of the project ("QMYSQL3", "QPSQL7") or a Qt
// driver name; without one it is MySQL. A value may be written in double
// quotes (a doubled quote inside stands for one) so that it can hold ";".
// Without a Password part the password is taken from the environment
// variable DB_CREATE_PASSWORD, which keeps it out of the process list. The
// password is never printed or written anywhere.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "vxfolders.h"
#include "vxownfile.h"
#include "vxversionmarker.h"

VX_EMBED_FILE_VERSION()

namespace {

const QString kConnection = QStringLiteral("db_create");
const QString kMessageFile = QStringLiteral("db_create.txt");

// Key (lower case) -> value of "Key=value;Key=value;".
QMap<QString, QString> parseConnectionText(const QString &text)
{
    QMap<QString, QString> parts;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int equals = text.indexOf(QLatin1Char('='), i);
        const int semicolon = text.indexOf(QLatin1Char(';'), i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A part without "=": skipped.
            i = semicolon < 0 ? n : semicolon + 1;
            continue;
        }
        const QString key = text.mid(i, equals - i).trimmed().toLower();
        QString value;
        i = equals + 1;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            const int end = text.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? n : end + 1;
        } else {
            const int end = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, (end < 0 ? n : end) - i);
            i = end < 0 ? n : end + 1;
        }
        if (!key.isEmpty() && !parts.contains(key))
            parts.insert(key, value);
    }
    return parts;
}

QString part(const QMap<QString, QString> &parts, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto found = parts.constFind(QLatin1String(key));
        if (found != parts.constEnd())
            return found.value();
    }
    return QString();
}

// The Qt driver of a driver id; null for one we cannot create databases with.
QString qtDriver(const QString &driver)
{
    const QString id = driver.trimmed().toUpper();
    if (id.isEmpty() || id == QLatin1String("QMYSQL3") || id == QLatin1String("QMYSQL")
        || id == QLatin1String("QMARIADB"))
        return QStringLiteral("QMYSQL");
    if (id == QLatin1String("QPSQL7") || id == QLatin1String("QPSQL"))
        return QStringLiteral("QPSQL");
    return QString();
}

// The name as a quoted identifier: inner quote characters doubled, so no name
// can end the identifier early. (QSqlDriver::escapeIdentifier would split a
// name at its dots and pass a name that already looks quoted unchanged.)
QString quotedIdentifier(const QString &name, QChar quote)
{
    QString inner = name;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.simplified(); // one line: the dialog shows the first
}

class Creator
{
public:
    Creator(const QString &database, const QMap<QString, QString> &parts)
        : _database(database)
        , _parts(parts)
    { }

    // Empty on success, else the reason.
    QString run()
    {
        if (_database.isEmpty())
            return QStringLiteral("No database name was given.");
        if (_database.contains(QChar(0)))
            return QStringLiteral("The database name holds a zero character.");
        const QString driverId = part(_parts, { "driver" });
        const QString driver = qtDriver(driverId);
        if (driver.isNull())
            return QStringLiteral("Creating a database with the driver '%1' is not supported.").arg(driverId);
        if (!QSqlDatabase::isDriverAvailable(driver))
            return QStringLiteral("The SQL driver %1 is not installed.").arg(driver);

        const QString portText = part(_parts, { "port" }).trimmed();
        bool portOk = true;
        const int port = portText.isEmpty() ? -1 : portText.toInt(&portOk);
        if (!portOk || port == 0 || port > 65535)
            return QStringLiteral("The port '%1' is not a port number.").arg(portText);

        QString password = part(_parts, { "password", "pwd" });
        if (!_parts.contains(QStringLiteral("password")) && !_parts.contains(QStringLiteral("pwd")))
            password = qEnvironmentVariable("DB_CREATE_PASSWORD");

        const bool postgres = driver == QLatin1String("QPSQL");
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, kConnection);
        db.setHostName(part(_parts, { "server", "host" }).trimmed());
        if (port > 0)
            db.setPort(port);
        db.setUserName(part(_parts, { "username", "user", "uid" }));
        db.setPassword(password);
        db.setConnectOptions(
            postgres ? QStringLiteral("connect_timeout=30") : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=30"));

        // PostgreSQL needs a database to connect to: the maintenance one.
        if (postgres) {
            db.setDatabaseName(QStringLiteral("postgres"));
            if (!db.open()) {
                db.setDatabaseName(QStringLiteral("template1"));
                db.open();
            }
        } else {
            db.open();
        }
        if (!db.isOpen())
            return QStringLiteral("Failed to connect to the server: %1").arg(errorText(db.lastError()));

        QSqlQuery query(db);
        QString statement;
        if (postgres) {
            // UTF-8 whatever the cluster's default; the C locale suits every encoding.
            query.exec(QStringLiteral(
                "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname='template1'"));
            const bool utf8 = query.next() && query.value(0).toString() == QLatin1String("UTF8");
            statement = QStringLiteral("CREATE DATABASE ") + quotedIdentifier(_database, QLatin1Char('"'));
            if (!utf8)
                statement
                    += QStringLiteral(" ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
        } else {
            statement = QStringLiteral("CREATE DATABASE ") + quotedIdentifier(_database, QLatin1Char('`'))
                + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_bin");
        }
        if (!query.exec(statement)) {
            return QStringLiteral("Failed to create the database '%1': %2")
                .arg(_database, errorText(query.lastError()));
        }
        return QString();
    }

private:
    QString _database;
    QMap<QString, QString> _parts;
};

bool writeMessage(const QString &path, const QString &message)
{
    return vxOwnFile::save(path, message.toUtf8() + '\n');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    vxFolders paths(vxFolders::Variant::Query);
    const QString messagePath = paths.cacheFilePath(kMessageFile);
    // A message left by an earlier run must not be taken for this run's.
    QFile::remove(messagePath);

    const QStringList args = app.arguments();
    QString failure;
    if (args.size() != 3) {
        failure = QStringLiteral("Usage: db_create <database> <connection text>");
    } else {
        failure = Creator(args.at(1), parseConnectionText(args.at(2))).run();
        QSqlDatabase::removeDatabase(kConnection);
    }
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "db_create: %s\n", qPrintable(failure));
    if (!writeMessage(messagePath, failure))
        std::fprintf(stderr, "db_create: cannot write %s\n", qPrintable(messagePath));
    return 1;
}
