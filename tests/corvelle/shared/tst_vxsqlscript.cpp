/*
 * Runs readSqlScript and checkSqlError against real files and in-memory SQLite databases.
 * initTestCase copies the fixture scripts into the program's sql folder, the tests read them back
 * through read(), and cleanupTestCase deletes each path that addScript recorded. Warnings are
 * checked by installing captureWarnings, which fills the shared list captured. The default locale,
 * the message handler and that list are process-wide, so cleanup() resets them after every test
 * function and data row.
 */
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "vxfolders.h"
#include "vxsqlscript.h"

namespace {

// Global because a Qt message handler is a plain function and can't carry state of its own.
QStringList captured;

// Keeps warnings only; messages of other types are dropped while this handler is installed.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        captured.append(message);
}

// Fixture scripts go into the "sql" folder beside the running program, under
// names no real script has.
const QString kPrefix = QStringLiteral("tstsql_");

} // namespace

class tst_vxSqlScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void lineRules_data();
    void lineRules();
    void todayIsFilledIn();
    void windowsLineEnds();
    void missingScriptLeavesListAsPassed();
    void localeFileChoice_data();
    void localeFileChoice();

    void checkSqlErrorPassesAQueryWithoutError();
    void checkSqlErrorWarning_data();
    void checkSqlErrorWarning();

private:
    // Goes through the global folders, so initTestCase creates _folders before the first call.
    QString sqlFolder() const { return folders->path(QStringLiteral("sql")); }
    void addScript(const QString &name, const QByteArray &content);
    // Takes the list by value: readSqlScript changes this copy, and the caller compares the
    // returned result with what it passed in.
    QStringList read(const QString &name, const QString &driver, QStringList statements = {});

    std::unique_ptr<vxFolders> _folders;
    // Full paths of the files written so far, which cleanupTestCase removes before it tries to
    // remove the folder.
    QStringList _written;
};

void tst_vxSqlScript::initTestCase()
{
    _folders = std::make_unique<vxFolders>();
    QVERIFY(QDir().mkpath(sqlFolder()));
    for (const QString &name : {QStringLiteral("rules.sql"), QStringLiteral("crlf.sql")}) {
        QFile file(QStringLiteral(CORVELLE_TEST_DATA_DIR "/sql/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        addScript(name, file.readAll());
    }
}

void tst_vxSqlScript::cleanupTestCase()
{
    for (const QString &path : std::as_const(_written))
        QFile::remove(path);
    QDir().rmdir(sqlFolder()); // only when nothing else is there
}

void tst_vxSqlScript::cleanup()
{
    // Done here rather than at the end of each test, because a failed check returns early and
    // would leave the locale or handler set for the next one.
    QLocale::setDefault(QLocale::c());
    qInstallMessageHandler(nullptr);
    captured.clear();
}

void tst_vxSqlScript::addScript(const QString &name, const QByteArray &content)
{
    const QString path = sqlFolder() + kPrefix + name;
    QFile file(path);
    // Opened without the Text flag, so bytes reach the disk unchanged and the line ends of
    // crlf.sql survive. The file is flushed and closed when the function returns, before a test
    // reads it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    _written.append(path);
}

QStringList tst_vxSqlScript::read(const QString &name, const QString &driver, QStringList statements)
{
    readSqlScript(statements, kPrefix + name, driver);
    return statements;
}

// All rows read the same rules.sql, so the differences between the lists come from the driver name
// alone. In table a, AUTOINC turns into AUTO_INCREMENT for QMYSQL3 and into nothing for the other
// two, which leaves the space before the comma. In table early it stays as written for all three.
void tst_vxSqlScript::lineRules_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("expected");

    // TODAY stands for the time stamp, which lineRules replaces before comparing.
    const QString inserts = QStringLiteral("INSERT INTO a VALUES (2, 'TODAY'), (3)");
    QTest::newRow("QSQLITE") << "QSQLITE"
                             << QStringList{"CREATE TABLE early ( id AUTOINC )",
                                            "CREATE TABLE a (id INTEGER ,name TEXT)",
                                            "SELECT ''",
                                            inserts,
                                            "IF(QSQLITE no paren",
                                            "/* not a commentSELECT 5",
                                            "SELECT 6",
                                            "SELECT 8"};
    QTest::newRow("QMYSQL3") << "QMYSQL3"
                             << QStringList{"CREATE TABLE early ( id AUTOINC )",
                                            "CREATE TABLE a (id INTEGER AUTO_INCREMENT,name TEXT)",
                                            "SELECT ''",
                                            "CREATE INDEX i ON a(id)",
                                            "INSERT INTO a VALUES (1)" + inserts,
                                            "IF(QSQLITE no paren",
                                            "/* not a commentSELECT 5",
                                            "SELECT 8"};
    QTest::newRow("QPSQL7") << "QPSQL7"
                            << QStringList{"CREATE TABLE early ( id AUTOINC )",
                                           "CREATE TABLE a (id INTEGER ,name TEXT)",
                                           "SELECT 'done'",
                                           "INSERT INTO a VALUES (1)" + inserts,
                                           "IF(QSQLITE no paren",
                                           "/* not a commentSELECT 5",
                                           "SELECT 8"};
}

void tst_vxSqlScript::lineRules()
{
    QFETCH(QString, driver);
    QFETCH(QStringList, expected);
    // The list starts with an entry that is missing from every expected list: a script that can be
    // read replaces the old content instead of adding to it.
    QStringList statements = read(QStringLiteral("rules.sql"), driver, {QStringLiteral("replaced")});
    static const QRegularExpression stamp(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    for (QString &statement : statements)
        statement.replace(stamp, QStringLiteral("TODAY"));
    QCOMPARE(statements, expected);
}

void tst_vxSqlScript::todayIsFilledIn()
{
    // One second of slack on either side, since the stamp in the script has no milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QStringList statements = read(QStringLiteral("rules.sql"), QStringLiteral("QSQLITE"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // Index 3 is the INSERT in the QSQLITE list of lineRules_data. value() gives an empty string
    // if the list is shorter, so the test fails with a message instead of reading past the end.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("\\(2, '(\\S+) (\\S+)'\\)")).match(statements.value(3));
    QVERIFY2(match.hasMatch(), qPrintable(statements.value(3)));
    const QDateTime stamp = QDateTime(QDate::fromString(match.captured(1), Qt::ISODate),
                                      QTime::fromString(match.captured(2), Qt::ISODate));
    QVERIFY(stamp.isValid());
    // The lower limit is cut to whole seconds like the stamp: a limit of 10:00:05.700 becomes
    // 10:00:05.000.
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);
}

void tst_vxSqlScript::windowsLineEnds()
{
    QCOMPARE(read(QStringLiteral("crlf.sql"), QStringLiteral("QSQLITE")),
             (QStringList{"CREATE TABLE t ( x INTEGER )", "INSERT INTO t VALUES ( 1 )"}));
}

void tst_vxSqlScript::missingScriptLeavesListAsPassed()
{
    const QStringList passed{QStringLiteral("kept")};
    // A script that isn't found leaves the list alone, whether it holds entries or is empty.
    QCOMPARE(read(QStringLiteral("missing.sql"), QStringLiteral("QSQLITE"), passed), passed);
    QVERIFY(read(QStringLiteral("missing.sql"), QStringLiteral("QSQLITE")).isEmpty());

    // A script that exists but cannot be read: a folder of that name.
    QVERIFY(QDir().mkpath(sqlFolder() + kPrefix + QStringLiteral("folder.sql")));
    QCOMPARE(read(QStringLiteral("folder.sql"), QStringLiteral("QSQLITE"), passed), passed);
    // _written lists files only, and a folder left here would keep cleanupTestCase from removing
    // the sql folder.
    QDir().rmdir(sqlFolder() + kPrefix + QStringLiteral("folder.sql"));
}

void tst_vxSqlScript::localeFileChoice_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("chosen");

    // Ordered from the most to the least preferred name. Row i leaves out the first i names, so
    // the first one left must win: with i = 2 the two de_at files are gone and a.at.sql is chosen.
    const QStringList all{"a.de_at.sql", "a_de_at.sql", "a.at.sql", "a_at.sql", "a.de.sql", "a_de.sql", "a.sql"};
    for (int i = 0; i < all.size(); ++i)
        QTest::addRow("de_AT, first %s", qPrintable(all.at(i))) << "de_AT" << "a.sql" << all.mid(i) << all.at(i);
    QTest::newRow("other locale gets the plain file") << "fr_FR" << "a.sql" << all << "a.sql";
    // The language goes in after the first dot, so b.user.sql leads to b.de.user.sql and
    // b.user.de.sql is ignored.
    QTest::newRow("extension after the first dot")
        << "de_DE" << "b.user.sql" << QStringList{"b.de.user.sql", "b.user.sql", "b.user.de.sql"} << "b.de.user.sql";
}

void tst_vxSqlScript::localeFileChoice()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QStringList, present);
    QFETCH(QString, chosen);

    // Each row gets names of its own, and each file says which one it is.
    static int row = 0;
    // Files of earlier rows stay on disk until cleanupTestCase. With shared names, a row that
    // leaves out a preferred file would still find the one from an earlier row.
    const QString tag = QStringLiteral("loc%1").arg(++row);
    for (const QString &file : present)
        addScript(tag + file, "SELECT '" + file.toUtf8() + "'\n\n");

    QLocale::setDefault(QLocale(locale));
    QCOMPARE(read(tag + name, QStringLiteral("QSQLITE")), QStringList{QStringLiteral("SELECT '%1'").arg(chosen)});
}

void tst_vxSqlScript::checkSqlErrorPassesAQueryWithoutError()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ok"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    qInstallMessageHandler(captureWarnings);
    {
        // The query lives in its own scope because it has to be gone before removeDatabase, or Qt
        // warns that the connection is still in use.
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT 1")));
        QVERIFY(checkSqlError(query, QStringLiteral("tst::ok")));
        // A query that was never run has no error either and must pass too.
        QVERIFY(checkSqlError(QSqlQuery(db), QStringLiteral("tst::notRun")));
    }
    QVERIFY(captured.isEmpty());
    db.close();
    // The local handle also counts as a use of the connection, so it is released before the
    // removal.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("ok"));
}

void tst_vxSqlScript::checkSqlErrorWarning_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");

    // Percent signs in the place and in the error text must come out as they went in; treated as a
    // format string, %% would shrink to %.
    QTest::newRow("percent signs shown once") << "tst::w%1%%" << "no%such%d"
                                              << "SQLError(tst::w%1%%) no such table: no%such%d";
    const QString longName = QString(5000, QLatin1Char('x'));
    // The limit applies to the error text without the prefix: "no such table: " takes 15
    // characters, which leaves 4081 of the 5000 x.
    QTest::newRow("cut to 4096") << "tst::long" << longName
                                 << QStringLiteral("SQLError(tst::long) ")
            + (QStringLiteral("no such table: ") + longName).left(4096);
}

void tst_vxSqlScript::checkSqlErrorWarning()
{
    QFETCH(QString, where);
    QFETCH(QString, table);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("err"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    qInstallMessageHandler(captureWarnings);
    {
        QSqlQuery query(db);
        // The double quotes make SQLite take the whole name, percent signs included, as one
        // identifier, so the query fails on the missing table and not on syntax.
        QVERIFY(!query.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
        QVERIFY(!checkSqlError(query, where));
    }
    qInstallMessageHandler(nullptr);
    QCOMPARE(captured.size(), 1);
    QTEST(captured.first(), "expected");

    // A connection error that carries only the driver's text.
    captured.clear();
    qInstallMessageHandler(captureWarnings);
    // The first argument is the driver text and the second the database text. With the latter
    // empty, the warning has to show the driver text.
    QVERIFY(!checkSqlError(QSqlError(QStringLiteral("Driver not loaded"), QString(), QSqlError::ConnectionError),
                           where));
    qInstallMessageHandler(nullptr);
    QCOMPARE(captured, QStringList{QStringLiteral("SQLError(%1) Driver not loaded").arg(where)});

    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("err"));
}

// Nothing here needs a window, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_vxSqlScript)
#include "tst_vxsqlscript.moc"
