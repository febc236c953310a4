/*
 * Tests vxProject, the description of a database connection, and the free function
 * projectFilePath. Setters fill a project, and the tests read back its kind, names, title and
 * display text. The stream operators turn it into six fields separated by semicolons and back,
 * with the password protected through vxProtect. Display texts also depend on stored settings,
 * which are cleared before each test.
 */
#include <QDir>
#include <QSqlDatabase>
#include <QTextStream>
#include <QtTest>

#include "vxprojectkeys.h"
#include "vxprotect.h"
#include "vxproject.h"
#include "vxsettings.h"

namespace {

QString projectText(const vxProject &project)
{
    QString text;
    QTextStream stream(&text);
    stream << project;
    stream.flush();
    return text;
}

// Reads into a copy of start, so a caller can see which fields a read replaced and which it left
// alone. The text is copied because QTextStream needs a string it may modify.
vxProject readProject(const QString &text, const vxProject &start = vxProject())
{
    vxProject project = start;
    QString copy = text;
    QTextStream stream(&copy);
    stream >> project;
    return project;
}

// User, password and port stay unset, so tests that need them add them afterwards.
vxProject serverProject(const QString &driver, const QString &database, const QString &host)
{
    vxProject project;
    project.setDriver(driver);
    project.setDatabase(database);
    project.setHost(host);
    return project;
}

} // namespace

class tst_vxProject : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshAndCleared();
    void kinds_data();
    void kinds();
    void fileNames();
    void titlesAndDisplayTexts_data();
    void titlesAndDisplayTexts();
    void displayKeysAreReadOnEveryCall();
    void driverNames_data();
    void driverNames();
    void availableDriversAreServerIds();
    void copyAndEquality();

    void textRoundTripProtectsPassword_data();
    void textRoundTripProtectsPassword();
    void emptyPasswordGivesEmptyField();
    void wrongFieldCountLeavesProjectAsItWas_data();
    void wrongFieldCountLeavesProjectAsItWas();
    void legacyScrambledPasswordIsRead();
    void scrambleIsItsOwnInverse();

    void projectFilePath_data();
    void projectFilePath();
};

// Runs before each test and each data row, so a display mode or pattern stored by one cannot
// change the texts another expects.
void tst_vxProject::init()
{
    vxSettings settings;
    settings.clear();
    settings.sync();
}

void tst_vxProject::freshAndCleared()
{
    vxProject project;
    QVERIFY(project.isEmpty());
    QCOMPARE(project.driver(), QStringLiteral("QSQLITE"));
    QVERIFY(project.database().isNull());
    QCOMPARE(project.connectionName(), QStringLiteral("project"));

    project.setDriver(QStringLiteral("QPSQL7"));
    project.setDatabase(QStringLiteral("ranks"));
    project.setPassword(QStringLiteral("pw"));
    QVERIFY(!project.isEmpty());
    project.clear();
    // Equality with a fresh project shows that clear also puts the driver back to QSQLITE, not
    // just the fields that hold text.
    QVERIFY(project == vxProject());
    QVERIFY(project.isEmpty());
    QVERIFY(project.password().isEmpty());

    // Only the driver set: still empty.
    project.setDriver(QStringLiteral("QMYSQL3"));
    QVERIFY(project.isEmpty());
    // One field besides the driver is enough to make the project count as filled, even without a
    // database.
    project.setPort(QStringLiteral("3306"));
    QVERIFY(!project.isEmpty());
}

void tst_vxProject::kinds_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isTemporary");

    QTest::newRow("file") << "QSQLITE" << "/data/shop.cvl" << true << false;
    QTest::newRow("temporary") << "QSQLITE" << ":memory:" << true << true;
    QTest::newRow("server") << "QMYSQL3" << "ranks" << false << false;
    // Being a file depends on the driver alone, while being temporary needs the file driver and
    // the name :memory: together. A server database of that name is neither.
    QTest::newRow("server named :memory:") << "QPSQL7" << ":memory:" << false << false;
    QTest::newRow("driver case matters") << "qsqlite" << ":memory:" << false << false;
}

void tst_vxProject::kinds()
{
    QFETCH(QString, driver);
    QFETCH(QString, database);
    vxProject project;
    project.setDriver(driver);
    project.setDatabase(database);
    QTEST(project.isFile(), "isFile");
    QTEST(project.isTemporary(), "isTemporary");

    // setTemporary has to change the driver as well as the database, since it starts here from a
    // server driver. setFileDriver then switches back from QPSQL7 a second time.
    vxProject temporary;
    temporary.setDriver(QStringLiteral("QPSQL7"));
    temporary.setTemporary();
    QVERIFY(temporary.isFile() && temporary.isTemporary());
    temporary.setDriver(QStringLiteral("QPSQL7"));
    temporary.setFileDriver();
    QCOMPARE(temporary.driver(), QStringLiteral("QSQLITE"));
}

void tst_vxProject::fileNames()
{
    vxProject project;
    project.setDatabase(QStringLiteral("/data/shop.2008.cvl"));
    // The base name ends at the first dot, not the last: shop.2008.cvl gives shop, not shop.2008.
    QCOMPARE(project.baseName(), QStringLiteral("shop"));
    QCOMPARE(project.dirPath(), QStringLiteral("/data"));

    project.setDatabase(QStringLiteral("rel/shop.cvl"));
    // A relative database path is resolved against the current directory before its folder is
    // returned.
    QCOMPARE(project.dirPath(), QDir::current().absoluteFilePath(QStringLiteral("rel")));

    vxProject server = serverProject(QStringLiteral("QPSQL7"), QStringLiteral("ranks.2008"), QString());
    // A server database name is no file name, so its dots are kept and it has no folder.
    QCOMPARE(server.baseName(), QStringLiteral("ranks.2008"));
    QVERIFY(server.dirPath().isEmpty());
}

void tst_vxProject::titlesAndDisplayTexts_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("displayText");

    // The one row where the two texts differ: the title describes a temporary project in words,
    // the display text shows the raw database name.
    QTest::newRow("temporary") << "QSQLITE" << ":memory:" << "" << "temporary (memory)" << ":memory:";
    QTest::newRow("file") << "QSQLITE" << "/data/shop.2008.cvl" << "" << "shop" << "shop";
    QTest::newRow("mysql with host") << "QMYSQL3" << "ranks" << "db1" << "ranks (db1 - MySQL)"
                                     << "ranks (db1 - MySQL)";
    // Without a host, the separator goes too: ranks (MySQL), not ranks ( - MySQL).
    QTest::newRow("mysql without host") << "QMYSQL3" << "ranks" << "" << "ranks (MySQL)" << "ranks (MySQL)";
    QTest::newRow("postgresql") << "QPSQL7" << "ranks" << "" << "ranks (PostgreSQL)" << "ranks (PostgreSQL)";
    QTest::newRow("unknown driver") << "QFOO" << "x" << "h" << "x (h - Unknown)" << "x (h - Unknown)";
}

void tst_vxProject::titlesAndDisplayTexts()
{
    QFETCH(QString, driver);
    QFETCH(QString, database);
    QFETCH(QString, host);
    const vxProject project = serverProject(driver, database, host);
    QTEST(project.title(), "title");
    QTEST(project.displayText(), "displayText");
}

void tst_vxProject::displayKeysAreReadOnEveryCall()
{
    vxProject file;
    file.setDatabase(QStringLiteral("rel/shop.2008.cvl"));
    // The position in the list is the display mode: 0 gives the base name, 1 the path as stored, 2
    // the absolute path, 3 an empty text.
    const QStringList expected = {QStringLiteral("shop"), QStringLiteral("rel/shop.2008.cvl"),
                                  QDir::current().absoluteFilePath(QStringLiteral("rel/shop.2008.cvl")),
                                  QString()};
    for (int mode = 0; mode < expected.size(); ++mode) {
        // The same project object gives a new text after each change of the setting, so the mode
        // must not be cached in the object.
        QVERIFY(vxProjectKeys::fileDisplay.setValue(mode));
        QCOMPARE(vxProject::fileDisplayMode(), mode);
        QCOMPARE(file.displayText(), expected.at(mode));
        QCOMPARE(file.title(), QStringLiteral("shop")); // the title never reads the settings
    }

    // Written the way other code writes it: group, then key.
    {
        // The block ends the life of this settings object before displayText reads the patterns.
        vxSettings settings;
        settings.beginGroup(QStringLiteral("/mru"));
        settings.setValue(QStringLiteral("/server/displayShort"), QStringLiteral("[%2] %1"));
        settings.setValue(QStringLiteral("/server/displayLong"), QStringLiteral("%3:%2/%1"));
    }
    // Without a host the short pattern applies, where %1 is the database and %2 the driver's short
    // name.
    QCOMPARE(serverProject("QPSQL7", "ranks", "").displayText(), QStringLiteral("[PostgreSQL] ranks"));
    // With a host the long pattern applies, and the numbers shift: %1 is the database, %2 the host
    // and %3 the driver. So %3:%2/%1 becomes PostgreSQL:db1/ranks.
    QCOMPARE(serverProject("QPSQL7", "ranks", "db1").displayText(), QStringLiteral("PostgreSQL:db1/ranks"));
    QCOMPARE(serverProject("QPSQL7", "ranks", "db1").title(), QStringLiteral("ranks (db1 - PostgreSQL)"));
}

void tst_vxProject::driverNames_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("shortName");

    QTest::newRow("QSQLITE") << "QSQLITE" << "SQLite Driver" << "SQLite";
    QTest::newRow("QODBC3") << "QODBC3" << "ODBC Driver" << "ODBC";
    QTest::newRow("QMYSQL3") << "QMYSQL3" << "MySQL Driver" << "MySQL";
    QTest::newRow("QPSQL7") << "QPSQL7" << "PostgreSQL Driver (v6.x and v7.x)" << "PostgreSQL";
    QTest::newRow("QDB2") << "QDB2" << "IBM DB2 Driver (v7.1 and higher)" << "DB2";
    QTest::newRow("QIBASE") << "QIBASE" << "Borland Interbase Driver" << "Interbase";
    QTest::newRow("QOCI8") << "QOCI8" << "Oracle Call Interface Driver (v8 and v9)" << "Oracle";
    QTest::newRow("QTDS7") << "QTDS7" << "Microsoft SQL Server and Sybase Adaptive Server Driver"
                           << "MS SQL Server/Sybase";
    // The lookup knows the ids with a version number where they have one: QMYSQL3 is found, Qt's
    // own QMYSQL is not. Unknown ids get a fallback text instead of an empty one.
    QTest::newRow("Qt 6 name is unknown") << "QMYSQL" << "Unknown Database Driver" << "Unknown";
    QTest::newRow("empty") << "" << "Unknown Database Driver" << "Unknown";
}

void tst_vxProject::driverNames()
{
    QFETCH(QString, driver);
    QTEST(vxProject::driverLongName(driver), "longName");
    QTEST(vxProject::driverShortName(driver), "shortName");
}

// availableDrivers returns the ids that projects store, not the names Qt reports, and leaves out
// the file driver because it serves no server.
void tst_vxProject::availableDriversAreServerIds()
{
    QStringList drivers = vxProject::availableDrivers();
    QVERIFY(!drivers.contains(QStringLiteral("QSQLITE")));
    QVERIFY(!drivers.contains(QStringLiteral("QMYSQL")));
    QVERIFY(!drivers.contains(QStringLiteral("QMARIADB")));
    // removeDuplicates returns how many entries it dropped, so 0 means each id came once. Qt can
    // report both QMYSQL and QMARIADB on one machine.
    QCOMPARE(drivers.removeDuplicates(), 0);
    const QStringList installed = QSqlDatabase::drivers();
    // What Qt has installed differs between machines, so an id is demanded only when its driver is
    // present.
    if (installed.contains(QStringLiteral("QMYSQL")))
        QVERIFY(drivers.contains(QStringLiteral("QMYSQL3")));
    if (installed.contains(QStringLiteral("QPSQL")))
        QVERIFY(drivers.contains(QStringLiteral("QPSQL7")));
    if (installed.contains(QStringLiteral("QODBC")))
        QVERIFY(drivers.contains(QStringLiteral("QODBC3")));
}

void tst_vxProject::copyAndEquality()
{
    vxProject a = serverProject(QStringLiteral("QPSQL7"), QStringLiteral("ranks"), QStringLiteral("db1"));
    a.setUser(QStringLiteral("u"));
    a.setPassword(QStringLiteral("secret"));
    a.setPort(QStringLiteral("5432"));

    vxProject b(a);
    QVERIFY(a == b);
    // Password and port are changed one at a time, which shows that the comparison takes each of
    // them into account.
    b.setPassword(QStringLiteral("other"));
    QVERIFY(a != b);
    QCOMPARE(a.password(), QStringLiteral("secret")); // a deep copy
    b = a;
    QVERIFY(a == b);
    b.setPort(QStringLiteral("5433"));
    QVERIFY(a != b);
}

void tst_vxProject::textRoundTripProtectsPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "s3cret-pass";
    // The semicolon in this password must not reach the text as it is, or the line would split
    // into seven fields.
    QTest::newRow("separator and non-ASCII") << "pa;ss w\u00f6rd \u4e2d";
    // The single character is outside ASCII on purpose: the test looks for the password in the
    // whole text, where one ASCII letter could turn up by chance.
    QTest::newRow("one character") << "\u00e9";
}

void tst_vxProject::textRoundTripProtectsPassword()
{
    QFETCH(QString, password);
    vxProject project = serverProject(QStringLiteral("QMYSQL3"), QStringLiteral("ranks"), QStringLiteral("db1"));
    project.setUser(QStringLiteral("bob"));
    project.setPassword(password);
    project.setPort(QStringLiteral("3306"));

    // The order of the fields is database, user, password, host, port, driver. Stored texts depend
    // on it, so reader and writer must change together.
    const QString text = projectText(project);
    const QStringList fields = text.split(QLatin1Char(';'));
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields.at(0), QStringLiteral("ranks"));
    QCOMPARE(fields.at(1), QStringLiteral("bob"));
    QCOMPARE(fields.at(3), QStringLiteral("db1"));
    QCOMPARE(fields.at(4), QStringLiteral("3306"));
    QCOMPARE(fields.at(5), QStringLiteral("QMYSQL3"));
    QVERIFY(!text.contains(password));
    QVERIFY(!text.contains(vxProject::scramblePassword(password)));
    QVERIFY(!text.contains(QLatin1Char('\n')));
    // Base64 alone hides nothing, so the field is decoded and searched for the clear password as
    // well.
    QVERIFY(!QByteArray::fromBase64Encoding(fields.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
                 .decoded.contains(password.toUtf8()));
    QCOMPARE(vxProtect::unprotect(fields.at(2)), password);

    // Comparing whole projects covers the password too, so reading must have undone the
    // protection.
    const vxProject back = readProject(text);
    QVERIFY(back == project);
    QCOMPARE(back.password(), password);

    // A fresh nonce each time: the same password never gives the same text twice.
    QVERIFY(projectText(project) != text);
}

void tst_vxProject::emptyPasswordGivesEmptyField()
{
    vxProject project;
    project.setDatabase(QStringLiteral("/data/shop.cvl"));
    const QString text = projectText(project);
    // An empty password is written as an empty field, not as a protected value, so the text is the
    // same on each call and can be compared literally.
    QCOMPARE(text, QStringLiteral("/data/shop.cvl;;;;;QSQLITE"));
    vxProject start;
    // The old password shows that an empty field overwrites what was there instead of being
    // skipped.
    start.setPassword(QStringLiteral("old"));
    const vxProject back = readProject(text, start);
    QVERIFY(back.password().isEmpty());
    QVERIFY(back == project);
}

void tst_vxProject::wrongFieldCountLeavesProjectAsItWas_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("five") << "a;b;;d;QSQLITE";
    QTest::newRow("seven") << "a;b;;d;e;QSQLITE;x";
    QTest::newRow("empty") << "";
    // A semicolon in the path is not escaped: this text splits into seven fields, with /data/a and
    // b.cvl as the first two, and is refused like any other wrong count.
    QTest::newRow("path with ;") << "/data/a;b.cvl;;;;;QSQLITE";
}

void tst_vxProject::wrongFieldCountLeavesProjectAsItWas()
{
    QFETCH(QString, text);
    vxProject start = serverProject(QStringLiteral("QPSQL7"), QStringLiteral("keep"), QStringLiteral("h"));
    start.setPassword(QStringLiteral("pw"));
    // The comparison includes driver, database, host and password, so a read that stored some
    // fields before noticing the wrong count would fail here.
    QVERIFY(readProject(text, start) == start);
}

void tst_vxProject::legacyScrambledPasswordIsRead()
{
    // Builds a line in the older form, where the password field holds scrambled text instead of a
    // protected value. The reader has to accept both forms.
    const QString legacy = QStringLiteral("ranks;bob;%1;db1;5432;QPSQL7").arg(vxProject::scramblePassword("old pw"));
    const vxProject project = readProject(legacy);
    QCOMPARE(project.password(), QStringLiteral("old pw"));
    QCOMPARE(project.database(), QStringLiteral("ranks"));
    QCOMPARE(project.driver(), QStringLiteral("QPSQL7"));

    // Written again, it is protected.
    const QString text = projectText(project);
    QVERIFY(!text.contains(QStringLiteral("old pw")));
    QVERIFY(!text.contains(vxProject::scramblePassword("old pw")));
    QCOMPARE(readProject(text).password(), QStringLiteral("old pw"));
}

void tst_vxProject::scrambleIsItsOwnInverse()
{
    const QString text = QStringLiteral("Pass \u00e9\u4e2d;");
    const QString masked = vxProject::scramblePassword(text);
    // Scrambling maps each character to one character, so the length stays the same.
    QCOMPARE(masked.size(), text.size());
    QVERIFY(masked != text);
    QCOMPARE(vxProject::unscramblePassword(masked), text);
    QVERIFY(vxProject::scramblePassword(QString()).isEmpty());
    QVERIFY(vxProject::scramblePassword(QStringLiteral("")).isEmpty());
}

void tst_vxProject::projectFilePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    const QString cwd = QDir::currentPath();
    QTest::newRow("extension added, folder trimmed") << "/Projects " << "Rankings" << "/Projects/Rankings.cvl";
    QTest::newRow("extension kept") << "/Projects" << "Rankings.cvl" << "/Projects/Rankings.cvl";
    // Only the lower-case extension is recognised, so Rankings.CVL gets a second one.
    QTest::newRow("extension case-sensitive") << "/Projects" << "Rankings.CVL" << "/Projects/Rankings.CVL.cvl";
    QTest::newRow("name trimmed") << "/Projects" << "  Rankings.cvl " << "/Projects/Rankings.cvl";
    // Differs from the empty name below: three blanks are not empty before trimming, so the
    // extension is still added and the result is /Projects/.cvl.
    QTest::newRow("blanks only") << "/Projects" << "   " << "/Projects/.cvl";
    QTest::newRow("relative folder") << "sub" << "a" << cwd + "/sub/a.cvl";
    QTest::newRow("empty folder") << "" << "a" << cwd + "/a.cvl";
    // An absolute name wins over the folder, which is then ignored.
    QTest::newRow("absolute name") << "/Projects" << "/elsewhere/b" << "/elsewhere/b.cvl";
    QTest::newRow("empty name") << "/Projects" << "" << QString();
}

void tst_vxProject::projectFilePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    // The leading colons are needed: inside this class the plain name would find the test slot of
    // the same name, not the function under test.
    const QString result = ::projectFilePath(folder, name);
    QCOMPARE(result, path);
    // QString compares a null and an empty string as equal, so the null result for an empty name
    // needs its own check.
    QCOMPARE(result.isNull(), path.isNull());
}

QTEST_GUILESS_MAIN(tst_vxProject)
#include "tst_vxproject.moc"
