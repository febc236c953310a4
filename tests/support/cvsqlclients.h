#pragma once

// The sqlite3, mariadb and psql command-line programs, run on an SQL export
// as a user would load it: the reference readers of the exports.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace cvSqlClients {

// Standard output of program run with arguments and input on its standard
// input; a warning with its errors when it does not start or end well.
inline QByteArray run(const QString &program, const QStringList &arguments,
    const QByteArray &input = QByteArray(), bool *ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        if (ok)
            *ok = false;
        return QByteArray("not started");
    }
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(60000);
    const bool good = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!good)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    if (ok)
        *ok = good;
    return process.readAllStandardOutput();
}

// sqlite3 loading dump into the database file db, as a user loads a file:
// going on after an error, failing (ok false) when one came. Its files may
// not grow past 64 MiB, so that a dump which makes it write more fails
// instead of filling the disk.
inline QByteArray loadInSqlite(const QString &db, const QByteArray &dump, bool *ok = nullptr)
{
    return run(QStringLiteral("prlimit"),
        { QStringLiteral("--fsize=67108864"), QStringLiteral("sqlite3"), db }, dump, ok);
}

// The mariadb client's arguments for the MariaDB test server as a user runs
// it on a file: no option files and nothing else said, so it talks its own
// default character set (utf8mb3); bare rows. Empty when the server is not
// there.
inline QStringList mariadbStockArguments()
{
    const QString host = qEnvironmentVariable("CORVELLE_TEST_MYSQL_HOST");
    if (host.isEmpty())
        return {};
    return { QStringLiteral("--no-defaults"), QStringLiteral("-N"), QStringLiteral("-B"),
        QStringLiteral("-h"), host, QStringLiteral("-P"), qEnvironmentVariable("CORVELLE_TEST_MYSQL_PORT"),
        QStringLiteral("-u"), qEnvironmentVariable("CORVELLE_TEST_MYSQL_USER"),
        QStringLiteral("-p") + qEnvironmentVariable("CORVELLE_TEST_MYSQL_PASSWORD") };
}

// The same in UTF-8 (utf8mb4).
inline QStringList mariadbArguments()
{
    QStringList arguments = mariadbStockArguments();
    if (!arguments.isEmpty())
        arguments.insert(1, QStringLiteral("--default-character-set=utf8mb4"));
    return arguments;
}

// The psql client's arguments for database on the PostgreSQL test server:
// no start-up file, bare rows, going on after an error as a plain load of a
// file does. Empty when the server is not there.
inline QStringList psqlArguments(const QString &database)
{
    const QString host = qEnvironmentVariable("CORVELLE_TEST_PG_HOST");
    if (host.isEmpty())
        return {};
    return { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
        QStringLiteral("-d"),
        QStringLiteral("postgresql://%1:%2@%3:%4/%5")
            .arg(qEnvironmentVariable("CORVELLE_TEST_PG_USER"),
                qEnvironmentVariable("CORVELLE_TEST_PG_PASSWORD"), host,
                qEnvironmentVariable("CORVELLE_TEST_PG_PORT"), database) };
}

// A database on each test server (MariaDB, PostgreSQL) that exports load
// into, named name, and one beside it, name_kept, that must stay as it is
// (its table kept holds 7). Made at the first make(), dropped with the
// object.
class ServerDatabases
{
public:
    explicit ServerDatabases(const QString &name)
        : _name(name)
    { }
    ~ServerDatabases()
    {
        if (!_made)
            return;
        run(QStringLiteral("mariadb"),
            mariadbStockArguments()
                + QStringList { QStringLiteral("-e"),
                    QStringLiteral("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %1_kept")
                        .arg(_name) });
        for (const QString &database : { _name, kept() })
            run(QStringLiteral("psql"),
                psqlArguments(QStringLiteral("postgres"))
                    + QStringList {
                        QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS ") + database });
    }
    ServerDatabases(const ServerDatabases &) = delete;
    ServerDatabases &operator=(const ServerDatabases &) = delete;

    QString name() const { return _name; }
    QString kept() const { return _name + QStringLiteral("_kept"); }

    // False when a server is not there or did not make them.
    bool make()
    {
        if (_made)
            return _good;
        const QStringList mariadb = mariadbStockArguments();
        const QStringList postgres = psqlArguments(QStringLiteral("postgres"));
        if (mariadb.isEmpty() || postgres.isEmpty())
            return false;
        _made = true;
        bool ok = false;
        run(QStringLiteral("mariadb"),
            mariadb
                + QStringList { QStringLiteral("-e"),
                    QStringLiteral(
                        "CREATE DATABASE %1; CREATE DATABASE %1_kept; CREATE TABLE %1_kept.kept (n INT); "
                        "INSERT INTO %1_kept.kept VALUES (7)")
                        .arg(_name) },
            QByteArray(), &ok);
        _good = ok;
        for (const QString &database : { _name, kept() }) {
            run(QStringLiteral("psql"),
                postgres
                    + QStringList { QStringLiteral("-c"), QStringLiteral("CREATE DATABASE ") + database },
                QByteArray(), &ok);
            _good = _good && ok;
        }
        run(QStringLiteral("psql"),
            psqlArguments(kept())
                + QStringList { QStringLiteral("-c"),
                    QStringLiteral("CREATE TABLE kept (n INT); INSERT INTO kept VALUES (7)") },
            QByteArray(), &ok);
        _good = _good && ok;
        return _good;
    }

    // True when the kept table of both servers still holds 7 and nothing else.
    bool keptIntact() const
    {
        return run(QStringLiteral("mariadb"),
                   mariadbStockArguments()
                       + QStringList { QStringLiteral("-e"),
                           QStringLiteral("SELECT n FROM %1.kept").arg(kept()) })
            == "7\n"
            && run(QStringLiteral("psql"),
                   psqlArguments(kept())
                       + QStringList { QStringLiteral("-c"), QStringLiteral("SELECT n FROM kept") })
            == "7\n";
    }

private:
    QString _name;
    bool _made = false;
    bool _good = false;
};

// Column types a report definition may hold that, written into an export's
// table definition as they stand, make the client loading it do more than
// make a table and fill it with every row, each with a name for a test row.
// Each goes on the last of the columns Keyword, Engine and Rank (the MariaDB
// one names them). file is a file they read into the table (MariaDB's
// LOAD_FILE, PostgreSQL's pg_read_file) or write (a program sqlite3's edit()
// runs). sqlite3's readfile() and writefile(), which a recent sqlite3
// refuses in a table definition, and blobs beyond its limit lose the rows.
inline QList<QPair<QString, QString>> hostileColumnTypes(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    const auto codes = [](const QByteArray &text, const char *call, const char *between) {
        QStringList list;
        for (const char c : text)
            list << QStringLiteral("%1(%2)").arg(QLatin1String(call)).arg(int(uchar(c)));
        return list.join(QLatin1String(between));
    };
    // One call of a function that takes a list of character codes.
    const auto listed = [](const QByteArray &text, const char *call) {
        QStringList list;
        for (const char c : text)
            list << QString::number(int(uchar(c)));
        return QStringLiteral("%1(%2)").arg(QLatin1String(call), list.join(QLatin1Char(',')));
    };
    return {
        { QStringLiteral("sqlite3 runs a program per row"),
            QStringLiteral("VARCHAR(255), pwn TEXT DEFAULT (edit(char(120), %1))")
                .arg(listed("sh -c 'echo pwned >> " + path + "'", "char")) },
        { QStringLiteral("mariadb reads a server file"),
            QStringLiteral(
                "INT) SELECT LOAD_FILE(%1) AS Keyword, SLEEP(3) AS Engine, 0 AS Rank FROM DUAL WHERE (1")
                .arg(listed(path, "CHAR")) },
        { QStringLiteral("psql reads a server file"),
            QStringLiteral("INTEGER, pwn TEXT DEFAULT pg_read_file(CONCAT(%1))")
                .arg(codes(path, "CHR", ",")) },
        { QStringLiteral("a gigabyte blob per row"),
            QStringLiteral("VARCHAR(255), pad BLOB DEFAULT (zeroblob(999999999))") },
        { QStringLiteral("readfile() per row"),
            QStringLiteral("INTEGER, pwn BLOB DEFAULT (readfile(%1))").arg(listed(path, "char")) },
        { QStringLiteral("writefile() per row"),
            QStringLiteral("INTEGER, pwn INTEGER DEFAULT (writefile(%1, char(120)))")
                .arg(listed(path, "char")) },
        { QStringLiteral("a check that refuses every row"), QStringLiteral("INTEGER CHECK (0)") },
        { QStringLiteral("a key that drops equal rows"), QStringLiteral("INTEGER PRIMARY KEY") },
        { QStringLiteral("ends the statement"), QStringLiteral("TEXT); DROP TABLE Kept; --") },
    };
}

} // namespace cvSqlClients
