// Statement text read as each back-end reads it: which ";" ends the first
// statement, and whether anything but blanks and comments follows. The
// Project Browser and the reports read every text the same way, through
// their own entry points, and on the real servers run exactly what that
// reading says; literals read back as the values they were made from.

#include <map>
#include <memory>
#include <optional>

#include <QSqlDatabase>
#include <QtTest>

#include "cvtestdatabase.h"
#include "vxdatabaselock.h"
#include "vxqueryworker.h"
#include "vxreportsql.h"
#include "vxsqldialect.h"
#include "vxsqlliteral.h"
#include "vxstatementcursor.h"
#include "vxstatementtext.h"

namespace {

constexpr int kSQLite = int(vxSqlDialect::SQLite);
constexpr int kMySql = int(vxSqlDialect::MySql);
constexpr int kPostgreSql = int(vxSqlDialect::PostgreSql);

// Per dialect (SQLite, MySql, PostgreSql): which ";" of the text ends the
// first statement (1 the first ";" in it, 0 none), and whether the text holds
// one statement.
struct Reading
{
    int separator;
    bool single;
};

void addRow(const char *name, const QString &text, Reading sqlite, Reading mysql, Reading postgres)
{
    const char *dialects[] = { "sqlite", "mysql", "postgresql" };
    const Reading readings[] = { sqlite, mysql, postgres };
    for (int d : { kSQLite, kMySql, kPostgreSql }) {
        qsizetype at = -1;
        for (int k = 0; k < readings[d].separator; ++k)
            at = text.indexOf(QLatin1Char(';'), at + 1);
        QTest::addRow("%s, %s", name, dialects[d]) << text << d << at << readings[d].single;
    }
}

void addRow(const char *name, const QString &text, Reading all)
{
    addRow(name, text, all, all, all);
}

} // namespace

class tst_vxStatementText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void read_data();
    void read();
    void versionedComments_data();
    void versionedComments();
    void dialects();
    void onServers_data();
    void onServers();
    void literals_data();
    void literals();

private:
    // The open connection of a backend ("sqlite", "postgresql", "mariadb");
    // invalid when its server is not there.
    QSqlDatabase connection(const QString &backend) const;
    // Why a backend is not there, as a failure where the servers are required.
    bool missing(const QString &backend) const;

    QTemporaryDir _dir;
    std::map<QString, std::unique_ptr<cvTestDatabase>> _databases;
    std::map<QString, QString> _skips;
};

void tst_vxStatementText::initTestCase()
{
    QVERIFY(_dir.isValid());
    for (const QString &backend : cvTestDatabase::backends(false)) {
        auto database = std::make_unique<cvTestDatabase>();
        vxProject project;
        if (!database->prepare(backend, _dir.path(), project)) {
            QVERIFY2(database->error.isEmpty(), qPrintable(database->error));
            _skips[backend] = database->skip;
            continue;
        }
        QSqlDatabase db = vxDatabaseLock::addConnection(project, backend);
        QVERIFY2(vxDatabaseLock::openConnection(db), qPrintable(db.lastError().text()));
        _databases[backend] = std::move(database);
    }
}

QSqlDatabase tst_vxStatementText::connection(const QString &backend) const
{
    return _databases.count(backend) ? QSqlDatabase::database(backend, false) : QSqlDatabase();
}

bool tst_vxStatementText::missing(const QString &backend) const
{
    if (_databases.count(backend))
        return false;
    if (cvTestDatabase::serversRequired())
        qWarning("CORVELLE_TEST_SERVERS is set: %s", qPrintable(_skips.at(backend)));
    return true;
}

void tst_vxStatementText::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<qsizetype>("separator");
    QTest::addColumn<bool>("single");

    const Reading none { 0, true };
    const Reading ends { 1, true };
    const Reading second { 1, false };

    addRow("plain", QStringLiteral("SELECT a FROM t WHERE b = 'x'"), none);
    addRow("empty", QString(), none);
    addRow("trailing semicolon", QStringLiteral("SELECT 1;  \n"), ends);
    addRow("comments after the end", QStringLiteral("SELECT 1; -- done\n/* and */"), ends);
    addRow("second statement", QStringLiteral("SELECT 1; SELECT 2"), second);
    addRow("second statement after a comment", QStringLiteral("SELECT 1; /* x */ SELECT 2"), second);
    addRow("two semicolons", QStringLiteral("SELECT 1;;"), second);
    addRow("in a text", QStringLiteral("SELECT 'a;b' FROM t"), none);
    addRow("doubled quote", QStringLiteral("SELECT 'it''s; fine' FROM t"), none);
    // A name on SQLite and PostgreSQL, a text on MySQL.
    addRow("double quotes", QStringLiteral("SELECT \"a;b\" FROM t"), none);
    addRow("doubled double quote", QStringLiteral("SELECT \"a\"\";b\" FROM t"), none);
    addRow("backticks", QStringLiteral("SELECT `a;b` FROM t"), none, none, second);
    addRow("brackets", QStringLiteral("SELECT [a;b] FROM t"), none, second, second);
    addRow("line comment", QStringLiteral("SELECT 1 -- x; DROP TABLE t\n"), none);
    addRow("comment hides a quote", QStringLiteral("SELECT 1 -- '\n; DROP TABLE urls; --'"), second);
    addRow("block comment", QStringLiteral("SELECT /* ; */ 1"), none);
    addRow("block comment hides a quote", QStringLiteral("SELECT 1 /* ' */ ; DROP TABLE urls --'"), second);
    // PostgreSQL nests block comments; the others end one at the first "*/".
    addRow("nested comment", QStringLiteral("SELECT 1 /* /* */ ; */"), second, second, none);
    addRow("nested comment hides a quote", QStringLiteral("SELECT 1 /* /* */ ' */ ; DROP TABLE urls; --'"),
        none, none, second);
    addRow("unclosed comment", QStringLiteral("SELECT 1 /* ; "), none);
    addRow("unclosed text", QStringLiteral("SELECT 'a; b"), none);
    // Only MySQL reads a backslash as an escape in any text.
    addRow("backslash in a text", QStringLiteral("SELECT 'a\\'; SELECT 2"), second, none, second);
    addRow("backslash before a doubled quote", QStringLiteral("SELECT 'x\\'' ; DROP TABLE urls; --'"), none,
        second, none);
    addRow("backslash in double quotes", QStringLiteral("SELECT \"a\\\"; b\""), second, none, second);
    // PostgreSQL's E'' texts take backslash escapes; a longer name before a
    // quote is only a name.
    addRow("E text", QStringLiteral("SELECT E'a\\'; b'"), second, none, none);
    addRow("E text then a statement", QStringLiteral("SELECT E'\\''; DROP TABLE urls; --'"), none, second,
        second);
    addRow("name ending in E before a text", QStringLiteral("SELECT xe'\\'; SELECT 2"), second, none, second);
    // Dollar quotes are PostgreSQL's; elsewhere "$" is part of a name.
    addRow("dollar quote", QStringLiteral("SELECT $$a; b$$"), second, second, none);
    addRow("tagged dollar quote", QStringLiteral("DO $fn$ BEGIN; END $fn$; "), second, second, { 2, true });
    addRow("dollar quote then a statement", QStringLiteral("SELECT $q$;$q$; SELECT 2"), second, second,
        { 2, false });
    addRow("positional parameter", QStringLiteral("SELECT $1; SELECT 2"), second);
    addRow("dollars after a name", QStringLiteral("SELECT 1 AS \u00d7$$ ; DELETE FROM t"), second);
    addRow("dollars inside a name", QStringLiteral("SELECT a$$b; SELECT 2 -- $$"), second);
    // MySQL's comments: "#", "--" only before a blank or a control
    // character, and "/*!" holding statement text.
    addRow("hash comment", QStringLiteral("SELECT 1 # ;x\n"), second, none, second);
    addRow("hash comment hides a quote", QStringLiteral("SELECT 1 # '\n; DROP TABLE urls; --'"), none, second,
        none);
    addRow("two dashes without a blank", QStringLiteral("SELECT 1 --1; SELECT 2"), none, second, none);
    addRow("two dashes and a tab", QStringLiteral("SELECT 1 --\t; x"), none);
    addRow("two dashes at the end", QStringLiteral("SELECT 1; --"), ends);
    addRow("code comment", QStringLiteral("SELECT 1 /*!; DELETE FROM t */"), none, second, none);
    addRow("code comment of MariaDB", QStringLiteral("SELECT 1 /*M!100100 ; */"), none, ends, none);
    addRow("code comment after the end", QStringLiteral("SELECT 1; /*!32302 */"), ends);
    // PostgreSQL ends a "--" comment at a carriage return too, the others
    // only at a line feed.
    addRow("two dashes and a carriage return", QStringLiteral("SELECT 1 --\r; CREATE TABLE t(a int)"), none,
        none, second);
    addRow("line comment and a carriage return", QStringLiteral("SELECT 1 -- x\r; SELECT 2"), none, none,
        second);
    addRow("line comment and both line ends", QStringLiteral("SELECT 1 -- x\r\n; SELECT 2"), second);
    addRow("hash comment and a carriage return", QStringLiteral("SELECT 1 # x\r; SELECT 2"), second, none,
        second);
    addRow("multi-byte text",
        QStringLiteral("SELECT '\u00fc\u20ac\U0001F600;' AS \"\u540d;\", \u540d\u524d FROM t; SELECT 2"),
        { 3, false });
}

// The library's reading, and the two callers' verdicts drawn from it: the
// reports run no text with a separator at all, the Project Browser none with
// a second statement.
void tst_vxStatementText::read()
{
    QFETCH(QString, text);
    QFETCH(int, dialect);
    QFETCH(qsizetype, separator);
    QFETCH(bool, single);
    const auto sql = vxSqlDialect(dialect);
    QCOMPARE(vxStatementText::separator(text, sql), separator);
    QCOMPARE(vxStatementText::isSingle(text, sql), single);
    QCOMPARE(vxReportSql::hasStatementSeparator(text, sql), separator >= 0);
    QCOMPARE(vxQueryWorker::refusal(text, sql, false).isEmpty(), single);
}

namespace {

void addVersionRow(const char *name, const QString &text, int version, bool mariadb, Reading reading)
{
    qsizetype at = -1;
    for (int k = 0; k < reading.separator; ++k)
        at = text.indexOf(QLatin1Char(';'), at + 1);
    QTest::newRow(name) << text << version << mariadb << at << reading.single;
}

} // namespace

void tst_vxStatementText::versionedComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("mariadb");
    QTest::addColumn<qsizetype>("separator");
    QTest::addColumn<bool>("single");

    const Reading none { 0, true };
    const Reading ends { 1, true };
    const Reading second { 1, false };
    constexpr int kMariaDb = 101119; // 10.11.19
    const auto mariadb = [&](const char *name, const char *text, Reading reading) {
        addVersionRow(name, QString::fromLatin1(text), kMariaDb, true, reading);
    };

    // Above the server's version a comment, at or below it statement text.
    mariadb("above the server", "SELECT 1 /*!101120 ; DROP TABLE t */", none);
    mariadb("at the server", "SELECT 1 /*!101119 ; DROP TABLE t */", second);
    mariadb("above the server, a quote in it", "SELECT 1 /*!999999 '*/ ; CREATE TABLE t(a int)", second);
    mariadb("MariaDB's above the server", "SELECT 1 /*M!999999 '*/ ; CREATE TABLE t(a int)", second);
    mariadb("MariaDB's at the server", "SELECT 1 /*M!101119 ; DROP TABLE t */", second);
    // Five digits are a version too; of "/*!" MariaDB leaves out MySQL 5.7's
    // and later ones.
    mariadb("MariaDB's of five digits", "SELECT 1 /*M!99999 ; DROP TABLE t */", second);
    mariadb("MySQL 5.7's", "SELECT 1 /*!99999 '*/ ; CREATE TABLE t(a int)", second);
    mariadb("MySQL 5.7's hides a statement", "SELECT 1 /*!50700 ; DROP TABLE t */", none);
    mariadb("before MySQL 5.7", "SELECT 1 /*!50699 ; DROP TABLE t */", second);
    // Fewer digits are no version but statement text; a seventh is too.
    mariadb("without a version", "SELECT 1 /*! ; DROP TABLE t */", second);
    mariadb("version of a finished statement", "SELECT 1; /*!32302 */", ends);
    mariadb("four digits", "SELECT 1; /*!1000 */", second);
    mariadb("seventh digit", "SELECT 1; /*!1011190 */", second);
    mariadb("seventh digit above the server", "SELECT 1 /*!9999990 ; */", none);
    // A comment left out may hold one comment (which holds none).
    mariadb("comment in a skipped one", "SELECT 1 /*!999999 /* */ ; DROP TABLE t */", none);
    mariadb("comments in a skipped one", "SELECT 1 /*!999999 /* /* */ */ ; DROP TABLE t */", second);
    // Inside statement text a skipped comment is a comment, another "/*!"
    // changes nothing and the first "*/" ends it.
    mariadb("skipped in statement text", "SELECT 1 /*! /*!999999 ; */ ; DROP TABLE t */", { 2, false });
    mariadb("statement text opened twice", "SELECT 1 /*! /*! ; */", ends);
    // MySQL 8.0.36 reads five digits and "/*M!" as a plain comment; from 8.1 on six.
    addVersionRow(
        "MySQL at the server", QStringLiteral("SELECT 1 /*!80036 ; DROP TABLE t */"), 80036, false, second);
    addVersionRow(
        "MySQL above the server", QStringLiteral("SELECT 1 /*!80037 ; DROP TABLE t */"), 80036, false, none);
    addVersionRow("MySQL before 8.1, six digits", QStringLiteral("SELECT 1 /*!800361 ; DROP TABLE t */"),
        80036, false, second);
    addVersionRow(
        "MySQL 8.1, six digits", QStringLiteral("SELECT 1 /*!801001 ; DROP TABLE t */"), 80100, false, none);
    addVersionRow(
        "MariaDB's on MySQL", QStringLiteral("SELECT 1 /*M! ; DROP TABLE t */"), 80036, false, none);
    // Without the server's version every one is statement text.
    addVersionRow(
        "version unknown", QStringLiteral("SELECT 1 /*!999999 ; DROP TABLE t */"), 0, false, second);
    addVersionRow("MariaDB's, version unknown", QStringLiteral("SELECT 1 /*M!999999 ; DROP TABLE t */"), 0,
        false, second);
}

// MySQL's and MariaDB's versioned comments, read as a server of that version
// reads them, by the library and by the console's check.
void tst_vxStatementText::versionedComments()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(bool, mariadb);
    QFETCH(qsizetype, separator);
    QFETCH(bool, single);
    const vxSqlServer server(vxSqlDialect::MySql, version, mariadb);
    QCOMPARE(vxStatementText::separator(text, server), separator);
    QCOMPARE(vxStatementText::isSingle(text, server), single);
    QCOMPARE(vxQueryWorker::refusal(text, server, false).isEmpty(), single);
}

void tst_vxStatementText::dialects()
{
    QCOMPARE(vxSqlDialectOf(QStringLiteral("QSQLITE")), vxSqlDialect::SQLite);
    QCOMPARE(vxSqlDialectOf(QStringLiteral("QMYSQL3")), vxSqlDialect::MySql);
    QCOMPARE(vxSqlDialectOf(QStringLiteral("QMARIADB")), vxSqlDialect::MySql);
    QCOMPARE(vxSqlDialectOf(QStringLiteral("QPSQL7")), vxSqlDialect::PostgreSql);
    QCOMPARE(vxSqlDialectOf(QStringLiteral("QPSQL")), vxSqlDialect::PostgreSql);
    QCOMPARE(vxSqlDialectOf(QStringLiteral("QODBC3")), vxSqlDialect::SQLite);
    QCOMPARE(
        vxSqlDialectOf(QStringLiteral("QODBC3"), QStringLiteral("PostgreSQL")), vxSqlDialect::PostgreSql);
    QCOMPARE(vxSqlDialectOf(QStringLiteral("QODBC"), QStringLiteral("MySQL")), vxSqlDialect::MySql);

    // Connections: Qt's own drivers of the three dialects are native, ODBC
    // is not, whatever server it reaches.
    const struct
    {
        const char *driver;
        vxSqlDialect dialect;
        vxSqlDriver kind;
    } connections[] = {
        { "QSQLITE", vxSqlDialect::SQLite, vxSqlDriver::Native },
        { "QPSQL", vxSqlDialect::PostgreSql, vxSqlDriver::Native },
        { "QMYSQL", vxSqlDialect::MySql, vxSqlDriver::Native },
        { "QODBC", vxSqlDialect::SQLite, vxSqlDriver::Odbc },
    };
    for (const auto &c : connections) {
        const QString name = QStringLiteral("dialect-") + QLatin1String(c.driver);
        {
            const QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(c.driver), name);
            QCOMPARE(vxSqlDialectOf(db), c.dialect);
            QCOMPARE(vxSqlDriverOf(db), c.kind);
            for (const auto dialect : { vxSqlDialect::SQLite, vxSqlDialect::MySql, vxSqlDialect::PostgreSql })
                QCOMPARE(vxSqlIsNative(db, dialect), c.kind == vxSqlDriver::Native && dialect == c.dialect);
        }
        QSqlDatabase::removeDatabase(name);
    }
}

namespace {

// What the first value of a text's result reads on each backend (SQLite,
// MySql, PostgreSql); a null text: the text does not run there.
struct Outcome
{
    QString sqlite, mysql, postgres;
};

// reportOnMariaDb: what the reports make of the text on MariaDB where that
// differs: they read statement text without the server's version, every
// versioned comment as statement text.
void addServerRows(const char *name, const QString &text, const Outcome &outcome,
    std::optional<QString> reportOnMariaDb = {})
{
    const char *backends[] = { "sqlite", "mariadb", "postgresql" };
    const QString values[] = { outcome.sqlite, outcome.mysql, outcome.postgres };
    for (int d : { kSQLite, kMySql, kPostgreSql }) {
        const QString report = reportOnMariaDb && d == kMySql ? *reportOnMariaDb : values[d];
        QTest::addRow("%s, %s", name, backends[d])
            << QString::fromLatin1(backends[d]) << d << text << values[d] << report;
    }
}

// The console's (or the reports') own reading refuses the text, so the user
// reads why; or the server's error ends it.
const QString kRefused;
const QString kServerError = QStringLiteral("<the server's error>");

// The first value of the console's run of text (its refusal, then its
// cursor), kRefused or kServerError.
QString consoleValue(QSqlDatabase &db, const QString &text)
{
    const std::unique_ptr<vxStatementCursor> cursor = vxStatementCursor::create(db);
    if (!vxQueryWorker::refusal(text, vxSqlServerOf(db), !cursor->refusesSecondStatement()).isEmpty())
        return kRefused;
    if (!cursor->exec(text))
        return kServerError;
    const QString value = cursor->next() ? cursor->value(0) : QStringLiteral("<no row>");
    cursor->finish();
    return value.isNull() ? QStringLiteral("") : value;
}

// The same through the reports' run of a statement.
QString reportValue(QSqlDatabase &db, vxSqlDialect dialect, const QString &text)
{
    if (vxReportSql::hasStatementSeparator(text, dialect))
        return kRefused;
    QSqlQuery query(db);
    QString error;
    if (!vxReportSql::execOne(query, text, &error))
        return kServerError;
    const QString value = query.next() ? query.value(0).toString() : QStringLiteral("<no row>");
    query.finish();
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

void tst_vxStatementText::onServers_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("report");

    const auto all = [](const QString &value) { return Outcome { value, value, value }; };
    addServerRows("plain", QStringLiteral("SELECT 'x'"), all(QStringLiteral("x")));
    addServerRows("semicolon in a text", QStringLiteral("SELECT 'a;b'"), all(QStringLiteral("a;b")));
    addServerRows("doubled quote", QStringLiteral("SELECT 'it''s; fine'"), all(QStringLiteral("it's; fine")));
    addServerRows("line comment", QStringLiteral("SELECT 'c' -- ; SELECT 2\n"), all(QStringLiteral("c")));
    addServerRows("block comment", QStringLiteral("SELECT /* ; */ 'd'"), all(QStringLiteral("d")));
    addServerRows("second statement", QStringLiteral("SELECT 1; SELECT 2"), all(kRefused));
    addServerRows(
        "second statement after a comment", QStringLiteral("SELECT 1; /* x */ SELECT 2"), all(kRefused));
    addServerRows("comment hides a quote", QStringLiteral("SELECT 1 -- '\n; SELECT 2 --'"), all(kRefused));
    // PostgreSQL nests block comments.
    addServerRows("nested comment", QStringLiteral("SELECT 'n' /* /* */ ; SELECT 2 */"),
        { kRefused, kRefused, QStringLiteral("n") });
    // MySQL reads a backslash as an escape, in double quotes too.
    addServerRows("backslash in a text", QStringLiteral("SELECT 'a\\'; SELECT 2 -- '"),
        { kRefused, QStringLiteral("a'; SELECT 2 -- "), kRefused });
    addServerRows("backslash in double quotes", QStringLiteral("SELECT \"a\\\"; SELECT 2 -- \""),
        { kRefused, QStringLiteral("a\"; SELECT 2 -- "), kRefused });
    // E'' texts and dollar quotes are PostgreSQL's.
    addServerRows("E text", QStringLiteral("SELECT E'a\\'; SELECT 2 -- '"),
        { kRefused, kServerError, QStringLiteral("a'; SELECT 2 -- ") });
    addServerRows("dollar quote", QStringLiteral("SELECT $$a; SELECT 2$$"),
        { kRefused, kRefused, QStringLiteral("a; SELECT 2") });
    addServerRows("tagged dollar quote", QStringLiteral("SELECT $q$;$q$; SELECT 2"), all(kRefused));
    // MySQL's "#" comments.
    addServerRows("hash comment", QStringLiteral("SELECT 'h' # ; SELECT 2\n"),
        { kRefused, QStringLiteral("h"), kRefused });
    addServerRows("multi-byte text", QStringLiteral("SELECT '\u00fc\u20ac\U0001F600;\u540d'"),
        all(QStringLiteral("\u00fc\u20ac\U0001F600;\u540d")));
    addServerRows("multi-byte text, then a statement",
        QStringLiteral("SELECT '\u00fc\u20ac\U0001F600' ; SELECT '\u540d'"), all(kRefused));
    // PostgreSQL ends a "--" comment at a carriage return too.
    addServerRows("line comment and a carriage return", QStringLiteral("SELECT 'r' --\r; SELECT 2"),
        { QStringLiteral("r"), QStringLiteral("r"), kRefused });
    // MariaDB's versioned comments: statement text at or below the server's
    // version (and not MySQL 5.7's or later), else a comment.
    addServerRows("versioned comment below the server", QStringLiteral("SELECT /*!100000 'w', */ 'v'"),
        { QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("v") });
    addServerRows("versioned comment above the server", QStringLiteral("SELECT /*!999999 'w', */ 'v'"),
        all(QStringLiteral("v")));
    addServerRows("versioned comment of MySQL 5.7", QStringLiteral("SELECT /*!99999 'w', */ 'v'"),
        all(QStringLiteral("v")));
    addServerRows("MariaDB's versioned comment below the server",
        QStringLiteral("SELECT /*M!100000 'w', */ 'v'"),
        { QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("v") });
    addServerRows("MariaDB's versioned comment above the server",
        QStringLiteral("SELECT /*M!999999 'w', */ 'v'"), all(QStringLiteral("v")));
    addServerRows("versioned comment hides a quote", QStringLiteral("SELECT 'a' /*!99999 '*/ ; SELECT 2"),
        all(kRefused), kServerError);
    addServerRows("MariaDB's versioned comment hides a quote",
        QStringLiteral("SELECT 'a' /*M!999999 '*/ ; SELECT 2"), all(kRefused), kServerError);
    addServerRows("versioned comment hides a statement", QStringLiteral("SELECT 'c' /*!999999 ; SELECT 2 */"),
        all(QStringLiteral("c")), kRefused);
    addServerRows("comment in a versioned comment",
        QStringLiteral("SELECT 'n' /*!999999 /* x */ ; SELECT 2 */"),
        { kRefused, QStringLiteral("n"), QStringLiteral("n") }, kRefused);
    addServerRows("statement in a versioned comment", QStringLiteral("SELECT 'v' /*!100000 ; SELECT 2 */"),
        { QStringLiteral("v"), kRefused, QStringLiteral("v") });
    addServerRows("statement end in a versioned comment", QStringLiteral("SELECT 'e' /*M!100000 ; */"),
        all(QStringLiteral("e")), kRefused);
}

// The console and the reports run a text or refuse it alike, and what runs
// is what the statement text reading says: one statement. A text of more
// than one the console's own reading refuses, so that the user reads why
// rather than the server's error.
void tst_vxStatementText::onServers()
{
    QFETCH(QString, backend);
    QFETCH(int, dialect);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, report);
    if (missing(backend)) {
        QVERIFY(!cvTestDatabase::serversRequired());
        QSKIP(qPrintable(_skips.at(backend)));
    }
    QSqlDatabase db = connection(backend);
    const auto sql = vxSqlDialect(dialect);
    QCOMPARE(vxSqlDialectOf(db), sql);
    const vxSqlServer server = vxSqlServerOf(db);
    QCOMPARE(server.dialect, sql);
    QCOMPARE(server.mariadb, backend == QLatin1String("mariadb"));
    QCOMPARE(server.version > 0, sql == vxSqlDialect::MySql);
    QCOMPARE(consoleValue(db, text), value);
    QCOMPARE(reportValue(db, sql, text), report);
    QCOMPARE(vxStatementText::isSingle(text, server), !value.isNull());
}

void tst_vxStatementText::literals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("mysql");
    QTest::addColumn<QString>("postgres");
    QTest::newRow("plain") << "plain" << "'plain'" << "'plain'" << "'plain'";
    QTest::newRow("quote and backslash")
        << "O'Brien\\" << "'O''Brien\\'" << "'O''Brien\\\\'" << "E'O''Brien\\\\'";
    // A value ending in a backslash cannot end a MySQL literal early.
    QTest::newRow("ends in a backslash") << "x\\" << "'x\\'" << "'x\\\\'" << "E'x\\\\'";
    QTest::newRow("backslash before a quote")
        << "\\'; DROP TABLE t; --" << "'\\''; DROP TABLE t; --'" << "'\\\\''; DROP TABLE t; --'"
        << "E'\\\\''; DROP TABLE t; --'";
    // PostgreSQL's E'' form reads the same whatever standard_conforming_strings says.
    QTest::newRow("backslash and multi-byte")
        << "it's \\ \u00d7" << "'it''s \\ \u00d7'" << "'it''s \\\\ \u00d7'" << "E'it''s \\\\ \u00d7'";
    QTest::newRow("multi-byte") << "it's \u00d7" << "'it''s \u00d7'" << "'it''s \u00d7'" << "'it''s \u00d7'";
    QTest::newRow("empty") << "" << "''" << "''" << "''";
}

// Each dialect's literal, and each server reads it back as the value.
void tst_vxStatementText::literals()
{
    QFETCH(QString, value);
    QFETCH(QString, sqlite);
    QFETCH(QString, mysql);
    QFETCH(QString, postgres);
    QCOMPARE(vxSqlLiteral(value, vxSqlDialect::SQLite), sqlite);
    QCOMPARE(vxSqlLiteral(value, vxSqlDialect::MySql), mysql);
    QCOMPARE(vxSqlLiteral(value, vxSqlDialect::PostgreSql), postgres);
    for (const QString &backend : cvTestDatabase::backends(false)) {
        if (missing(backend)) {
            QVERIFY(!cvTestDatabase::serversRequired());
            continue;
        }
        QSqlDatabase db = connection(backend);
        QSqlQuery query(db);
        const QString statement = QStringLiteral("SELECT ") + vxSqlLiteral(value, vxSqlDialectOf(db));
        QVERIFY2(query.exec(statement) && query.next(), qPrintable(backend + QStringLiteral(": ") + statement));
        QCOMPARE(query.value(0).toString(), value);
    }
}

QTEST_GUILESS_MAIN(tst_vxStatementText)
#include "tst_vxstatementtext.moc"
