/*
 * Runs the db_create program as a child process and checks its exit code, its message file and its
 * output, then looks on a real server for what it made. run() starts the program and gathers the
 * three into a Result, while databases(), admin() and drop() reach the server over a connection of
 * their own, so the outcome is not judged by the program under test. The tests note the databases
 * and users they make in _created and _users, and cleanup() empties both lists even after a test
 * that stopped early. Server addresses come from environment variables.
 */
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "vxfolders.h"

// db_create, the database creator of the New Server-based Project dialog:
// two arguments, exit 0 or exit 1 with the reason as the first line of
// db_create.txt in the cache folder.

namespace {

const QString kAdmin = QStringLiteral("dbcreate-admin");
const QString kPassword = QStringLiteral("cvtest");

struct Server
{
    QString driverId; // as the dialog passes it
    QString qtDriver;
    QString host;
    QString port;
    QString user;
    QString password;
};

// The defaults stand for a child that did not finish normally: an exitCode of -1 is neither 0 nor
// 1, so a crash or a time-out fails the check for success as well as the check for refusal.
struct Result
{
    int exitCode = -1;
    QByteArray output; // stdout and stderr
    QString message; // first line of db_create.txt, null when there is none
};

// Without withPassword the Password pair is left out altogether, so the program has to find the
// password elsewhere. Values go in unquoted, so one holding a semicolon would end early; the test
// of such a password writes its own text.
QString connectionText(const Server &server, bool withPassword = true)
{
    QString text
        = QStringLiteral("Server=%1;Port=%2;Username=%3;").arg(server.host, server.port, server.user);
    if (withPassword)
        text += QStringLiteral("Password=%1;").arg(server.password);
    return text + QStringLiteral("Driver=%1;").arg(server.driverId);
}

// Doubles the quote character inside the name before wrapping it, as SQL identifiers need: with
// the double quote, a"b becomes "a""b". Undoubled, the name would end at its first inner quote.
QString quoted(const QString &name, QChar quote)
{
    QString inner = name;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

} // namespace

class tst_DbCreate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refusesWhatItCannotDo_data();
    void refusesWhatItCannotDo();
    void linksNoGui();
    void createsADatabaseWhoseNameNeedsQuoting_data();
    void createsADatabaseWhoseNameNeedsQuoting();

private:
    Result run(const QStringList &arguments, const QProcessEnvironment &environment = {});
    bool server(const QString &kind, Server *server, QString *skip);
    QStringList databases(const Server &server, const QString &name);
    bool admin(const Server &server, const QString &statement);
    void drop(const Server &server, const QString &name);

    std::unique_ptr<vxFolders> _folders;
    QString _messageFile;
    QList<QPair<Server, QString>> _created;
    // Unlike in _created, the second value here is a whole DROP statement, because the two servers
    // name a user differently.
    QList<QPair<Server, QString>> _users; // dropped after the databases
};

void tst_DbCreate::initTestCase()
{
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Query);
    _messageFile = _folders->cacheFilePath(QStringLiteral("db_create.txt"));
}

void tst_DbCreate::cleanup()
{
    // Databases go before users, since PostgreSQL refuses to drop a role that still owns a
    // database, and the last one created belongs to a role made for the test. Results are ignored:
    // a name that was noted but never created just fails to drop.
    for (const auto &[server, name] : std::as_const(_created))
        drop(server, name);
    _created.clear();
    for (const auto &[server, statement] : std::as_const(_users))
        admin(server, statement);
    _users.clear();
    // The next test must start without a message file, as a missing file is how a successful run
    // is told.
    QFile::remove(_messageFile);
}

Result tst_DbCreate::run(const QStringList &arguments, const QProcessEnvironment &environment)
{
    Result result;
    QProcess process;
    // With an empty environment the child inherits the parent's. A filled one replaces it
    // entirely, so callers add to a copy of systemEnvironment().
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    // Merging stderr into stdout lets one search for the password cover both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(CORVELLE_BIN_DIR "/db_create"), arguments);
    // A child that cannot start, runs longer than 60 seconds or crashes gives back the untouched
    // Result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.output = process.readAll();
    QFile file(_messageFile);
    // The newline that ends the first line is cut off. Without a file the message stays null.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        result.message = QString::fromUtf8(file.readLine()).chopped(1);
    return result;
}

// Any kind other than "postgresql" is taken as MariaDB. The return value depends on the host
// variable alone; when it is empty, skip gets the reason and the caller decides between skipping
// and failing.
bool tst_DbCreate::server(const QString &kind, Server *server, QString *skip)
{
    const bool postgres = kind == QLatin1String("postgresql");
    const QString prefix
        = postgres ? QStringLiteral("CORVELLE_TEST_PG_") : QStringLiteral("CORVELLE_TEST_MYSQL_");
    server->host = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
    server->port = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PORT")));
    server->user = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER")));
    server->password = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD")));
    server->driverId = postgres ? QStringLiteral("QPSQL7") : QStringLiteral("QMYSQL3");
    server->qtDriver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
    if (server->host.isEmpty()) {
        *skip = QStringLiteral("No %1 test server (run through test.sh)").arg(kind);
        return false;
    }
    return true;
}

// The databases of that exact name, with their character set.
QStringList tst_DbCreate::databases(const Server &server, const QString &name)
{
    // Each entry is the name, a blank and the character set, such as "shop UTF8". The list is also
    // empty when the connection or the query fails.
    QStringList found;
    {
        // db and query must be gone before removeDatabase() runs, or Qt warns that the connection
        // is still in use; the inner block sees to that.
        QSqlDatabase db = QSqlDatabase::addDatabase(server.qtDriver, kAdmin);
        db.setHostName(server.host);
        db.setPort(server.port.toInt());
        db.setUserName(server.user);
        db.setPassword(server.password);
        // PostgreSQL accepts a session only on an existing database, so the standard "postgres"
        // one is used; MariaDB needs none.
        if (server.qtDriver == QLatin1String("QPSQL"))
            db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(server.qtDriver == QLatin1String("QPSQL")
                    ? QStringLiteral(
                        "SELECT datname, pg_encoding_to_char(encoding) FROM pg_database WHERE datname=?")
                    : QStringLiteral(
                        "SELECT SCHEMA_NAME, DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                        "WHERE SCHEMA_NAME=?"));
            // Bound as a value, the name needs no quoting here, unlike in DROP DATABASE, where it
            // is an identifier.
            query.addBindValue(name);
            if (query.exec()) {
                while (query.next())
                    found << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(kAdmin);
    return found;
}

// Runs one statement outside any test database. False covers a failed connection as well as a
// failed statement, without telling them apart.
bool tst_DbCreate::admin(const Server &server, const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(server.qtDriver, kAdmin);
        db.setHostName(server.host);
        db.setPort(server.port.toInt());
        db.setUserName(server.user);
        db.setPassword(server.password);
        if (server.qtDriver == QLatin1String("QPSQL"))
            db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(statement);
        }
    }
    QSqlDatabase::removeDatabase(kAdmin);
    return ok;
}

void tst_DbCreate::drop(const Server &server, const QString &name)
{
    const bool postgres = server.qtDriver == QLatin1String("QPSQL");
    admin(server,
        QStringLiteral("DROP DATABASE ") + quoted(name, postgres ? QLatin1Char('"') : QLatin1Char('`')));
}

void tst_DbCreate::refusesWhatItCannotDo_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Only the beginning of the expected message, so that a row can leave out the server's own
    // reason at the end.
    QTest::addColumn<QString>("message");

    QTest::newRow("no arguments") << QStringList() << "Usage: db_create <database> <connection text>";
    QTest::newRow("three arguments") << QStringList { "a", "Server=x;", "more" }
                                     << "Usage: db_create <database> <connection text>";
    // This row and those below carry a password in the connection text, which gives the search for
    // a leaked password something to find.
    QTest::newRow("no name") << QStringList { "", "Server=127.0.0.1;Password=s3cret;" }
                             << "No database name was given.";
    QTest::newRow("odbc") << QStringList { "a", "Server=;Password=s3cret;Driver=QODBC3;" }
                          << "Creating a database with the driver 'QODBC3' is not supported.";
    // The third character of the port is the letter o, so reading only the leading digits would
    // yield 33 and miss the mistake.
    QTest::newRow("port not a number")
        << QStringList { "a", "Server=127.0.0.1;Port=33o6;Password=s3cret;Driver=QPSQL7;" }
        << "The port '33o6' is not a port number.";
    // Nothing listens on port 1 of the loopback address.
    QTest::newRow("no server") << QStringList { "a", "Server=127.0.0.1;Port=1;Username=u;Password=s3cret;" }
                               << "Failed to connect to the server: ";
}

void tst_DbCreate::refusesWhatItCannotDo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // A message of an earlier run is never taken for this one's.
    QFile stale(_messageFile);
    // A program that failed without writing its reason would leave this line in place, and the
    // comparison with the expected beginning would then fail.
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("Database created by an earlier run\n");
    stale.close();

    const Result result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
    QVERIFY(!result.output.contains("s3cret"));
    QVERIFY(!result.message.contains(QLatin1String("s3cret")));
}

void tst_DbCreate::linksNoGui()
{
    // The names of the shared libraries a program is linked against stand as plain text in its
    // binary, so a byte search finds them without running it. The search for the Sql library shows
    // that the method works before the other two must find nothing.
    QFile file(QStringLiteral(CORVELLE_BIN_DIR "/db_create"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("libQt6Sql.so"));
    QVERIFY(!bytes.contains("libQt6Widgets.so"));
    QVERIFY(!bytes.contains("libQt6Gui.so"));
}

void tst_DbCreate::createsADatabaseWhoseNameNeedsQuoting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("charset");
    QTest::newRow("postgresql") << "postgresql"
                                << "UTF8";
    QTest::newRow("mariadb") << "mariadb"
                             << "utf8mb4";
}

void tst_DbCreate::createsADatabaseWhoseNameNeedsQuoting()
{
    QFETCH(QString, kind);
    QFETCH(QString, charset);
    Server s;
    QString skip;
    if (!server(kind, &s, &skip)) {
        // Where the servers are demanded, a missing one is a failure, so that a broken set-up
        // cannot pass as a skipped test.
        if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
            QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + skip));
        QSKIP(qPrintable(skip));
    }

    // Blanks, both quote characters, a semicolon and an apostrophe: only an
    // identifier quoted whole keeps them in the name.
    const QString name = QStringLiteral("cv new \"q\" `b`; it's %1").arg(QCoreApplication::applicationPid());
    // Noted before the program runs, so cleanup() drops the database even when a check below ends
    // the test.
    _created.append({ s, name });
    QVERIFY(databases(s, name).isEmpty());

    Result result = run({ name, connectionText(s) });
    QVERIFY2(result.exitCode == 0, result.output.constData());
    QVERIFY(result.message.isNull());
    // Comparing the whole list proves that there is one database, that its name is unchanged and
    // that its character set is the expected one.
    QCOMPARE(databases(s, name), QStringList { name + QLatin1Char(' ') + charset });

    // A second time: the server's reason, on one line, without the password.
    result = run({ name, connectionText(s) });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.message.startsWith(QStringLiteral("Failed to create the database '%1': ").arg(name)),
        qPrintable(result.message));
    QVERIFY(result.message.contains(QLatin1String("exists")));
    QVERIFY(!result.message.contains(kPassword));
    QVERIFY(!result.output.contains(kPassword.toUtf8()));

    // The password may stay out of the command line.
    const QString second = name + QStringLiteral(" env");
    _created.append({ s, second });
    // The child still needs the rest of the environment, so the password is added to a copy of it,
    // while connectionText() leaves the Password pair out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DB_CREATE_PASSWORD"), s.password);
    result = run({ second, connectionText(s, false) }, environment);
    QVERIFY2(result.exitCode == 0, result.output.constData());
    QCOMPARE(databases(s, second).size(), 1);

    // A password holding ";" and a double quote, written as a quoted value.
    const bool postgres = kind == QLatin1String("postgresql");
    Server other = s;
    other.user = QStringLiteral("cv_q_%1").arg(QCoreApplication::applicationPid());
    other.password = QStringLiteral("p;w\"x=");
    // The lone % in the MariaDB host part is no place marker, as no digit follows it, so arg()
    // leaves it alone. The PostgreSQL role gets CREATEDB at once; the MariaDB user gets its rights
    // from the GRANT below.
    QVERIFY(admin(s,
        postgres ? QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB PASSWORD 'p;w\"x='").arg(other.user)
                 : QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'p;w\"x='").arg(other.user)));
    _users.append({ s,
        postgres ? QStringLiteral("DROP ROLE %1").arg(other.user)
                 : QStringLiteral("DROP USER '%1'@'%'").arg(other.user) });
    if (!postgres)
        QVERIFY(admin(s, QStringLiteral("GRANT ALL ON *.* TO '%1'@'%'").arg(other.user)));
    const QString third = name + QStringLiteral(" quoted");
    _created.append({ s, third });
    // Inside a quoted value a double quote is written twice and a semicolon does not end the pair.
    // The strings go into one arg() call, so a percent sign in one of them is not expanded again.
    result = run({ third,
        QStringLiteral("Server=%1;Port=%2;Username=%3;Password=\"p;w\"\"x=\";Driver=%4")
            .arg(s.host, s.port, other.user, s.driverId) });
    QVERIFY2(result.exitCode == 0, result.output.constData());
    QCOMPARE(databases(s, third).size(), 1);

    // A wrong password: the reason, not the password.
    Server wrong = s;
    wrong.password = QStringLiteral("not-the-password");
    // This name is not noted in _created: the login fails, so no database comes of it.
    result = run({ name + QStringLiteral(" x"), connectionText(wrong) });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.message.startsWith(QStringLiteral("Failed to connect to the server: ")),
        qPrintable(result.message));
    QVERIFY(!result.message.contains(wrong.password));
    QVERIFY(!result.output.contains(wrong.password.toUtf8()));
}

QTEST_GUILESS_MAIN(tst_DbCreate)
#include "tst_dbcreate.moc"
