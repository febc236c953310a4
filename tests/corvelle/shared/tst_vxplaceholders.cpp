/*
 * Checks expandPlaceholders(), which replaces names in double square brackets by project data,
 * user data and parts of a date. A fixed moment and a given locale make the results predictable;
 * one test leaves both out and compares with today. The user data is set once for the run, while
 * init() sets the project anew before each row, since projects() swaps it for other kinds.
 */
#include <QtTest>

#include "vxplaceholders.h"
#include "vxproject.h"
#include "vxprojectkeys.h"
#include "vxsettings.h"
#include "vxuserkeys.h"

// A fixed moment: Tuesday, 5 March 2024, 07:08:09.
static const QDateTime kMoment(QDate(2024, 3, 5), QTime(7, 8, 9));

class tst_vxPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void table_data();
    void table();
    void projects_data();
    void projects();
    void localeNames();
    void currentMoment();

private:
    QString _projectFolder;
};

void tst_vxPlaceholders::initTestCase()
{
    vxUserKeys::company.setValue(QStringLiteral("Acme & Sons"));
    vxUserKeys::firstName.setValue(QStringLiteral("Ada"));
    vxUserKeys::lastName.setValue(QStringLiteral("Lovelace"));
    vxUserKeys::email.setValue(QStringLiteral("ada@example.org"));
    // The connection text shows the absolute path.
    vxProjectKeys::fileDisplay.setValue(2);
    // cleanPath() removes a doubled slash, so the path can be compared as text with what the
    // project gives back.
    _projectFolder = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/ranks folder"));
}

void tst_vxPlaceholders::init()
{
    currentProject.clear();
    currentProject.setFileDriver();
    // Two dots on purpose: the expected project name is "Site Ranks", so the name ends at the
    // first dot, not at the last.
    currentProject.setDatabase(_projectFolder + QStringLiteral("/Site Ranks.v2.cvl"));
}

void tst_vxPlaceholders::table_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const QString &text, const QString &expected) {
        QTest::newRow(name) << text << expected;
    };

    const QString path = _projectFolder + QStringLiteral("/Site Ranks.v2.cvl");
    // Every placeholder, in lower case and in other cases.
    row("project", "[[project]]", "Site Ranks");
    row("PROJECT", "[[PROJECT]]", "Site Ranks");
    // The locale's short forms: month before day, two-digit year, and the 9 seconds of the moment
    // left out.
    row("datetime", "[[datetime]]", "3/5/24 7:08 AM");
    row("time", "[[Time]]", "7:08 AM");
    row("date", "[[DATE]]", "3/5/24");
    // The whole path with both suffixes, unlike project_name and project_path, which give the
    // parts.
    row("connection", "[[connection]]", path);
    row("company", "[[Company]]", "Acme & Sons");
    row("first_name", "[[first_name]]", "Ada");
    row("last_name", "[[LAST_NAME]]", "Lovelace");
    row("contact", "[[contact]]", "Ada Lovelace");
    row("email", "[[eMail]]", "ada@example.org");
    row("project_name", "[[Project_Name]]", "Site Ranks");
    row("project_path", "[[project_path]]", _projectFolder);
    row("d", "[[d]]", "5");
    // Case makes no difference, so a letter cannot have a second meaning in capitals.
    row("D", "[[D]]", "5");
    row("dd", "[[dd]]", "05");
    row("ddd", "[[ddd]]", "Tue");
    row("dddd", "[[DdDd]]", "Tuesday");
    row("M", "[[M]]", "3");
    // For the same reason m is the month like M: 3, not the 8 minutes of the moment.
    row("m", "[[m]]", "3");
    row("MM", "[[MM]]", "03");
    row("mm", "[[mm]]", "03");
    row("MMM", "[[MMM]]", "Mar");
    row("MMMM", "[[mmmm]]", "March");
    row("yy", "[[yy]]", "24");
    row("yyyy", "[[YYYY]]", "2024");

    // As file names, subjects and messages use them.
    row("file name", "rank_[[yyyy]]-[[MM]]-[[dd]]_[[project_name]].html", "rank_2024-03-05_Site Ranks.html");
    row("subject", "[[Project]]: rankings of [[ddd]] [[d]] [[MMM]]", "Site Ranks: rankings of Tue 5 Mar");
    row("message", "Dear [[CONTACT]],\nthe run on [[date]] at [[time]] is done.\n-- [[company]]",
        "Dear Ada Lovelace,\nthe run on 3/5/24 at 7:08 AM is done.\n-- Acme & Sons");
    // A name used again, in either case, is replaced at each place.
    row("every occurrence", "[[d]]/[[D]]/[[d]]", "5/5/5");
    // The names begin alike, so the brackets have to be matched too: replacing by "date" alone
    // would spoil "datetime".
    row("datetime before date and time", "[[datetime]]|[[date]]|[[time]]", "3/5/24 7:08 AM|3/5/24|7:08 AM");

    // Left as written.
    row("no placeholder", "plain text", "plain text");
    row("empty", "", "");
    // Unknown names keep their brackets, so a typing error stays visible in the result.
    row("unknown", "[[minute]] [[h]]", "[[minute]] [[h]]");
    row("single brackets", "[project] [d]", "[project] [d]");
    // The name is compared as written, without trimming the blanks.
    row("inner blanks", "[[ project ]]", "[[ project ]]");
    row("unclosed", "[[project]", "[[project]");
}

void tst_vxPlaceholders::table()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Given explicitly, so the language of the machine running the test has no effect.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // CLDR may put a narrow no-break space before AM/PM.
    QString result = expandPlaceholders(text, kMoment, locale);
    result.replace(QChar(0x202F), QLatin1Char(' '));
    QCOMPARE(result, expected);
}

void tst_vxPlaceholders::projects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("temporary: project") << "temporary"
                                        << "[[project]]"
                                        << "temporary (memory)";
    // A server project is shown as database, host and kind of server: "ranks", "db1" and the
    // driver QMYSQL3 as "MySQL".
    QTest::newRow("server: project") << "server"
                                     << "[[project]]"
                                     << "ranks (db1 - MySQL)";
    QTest::newRow("server: connection") << "server"
                                        << "[[connection]]"
                                        << "ranks (db1 - MySQL)";
    QTest::newRow("server: project_name") << "server"
                                          << "[[project_name]]"
                                          << "ranks";
    // A database on a server has no folder. The angle brackets show that the placeholder is
    // replaced by nothing rather than left as written.
    QTest::newRow("server: project_path") << "server"
                                          << "<[[project_path]]>"
                                          << "<>";
    QTest::newRow("none: project_path") << "none"
                                        << "<[[project_path]]>"
                                        << "<>";
}

void tst_vxPlaceholders::projects()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Undoes the file project of init(). The kind "none" matches no branch below and goes on with
    // this cleared project.
    currentProject.clear();
    if (kind == QLatin1String("temporary")) {
        currentProject.setTemporary();
    } else if (kind == QLatin1String("server")) {
        currentProject.setDriver(QStringLiteral("QMYSQL3"));
        currentProject.setDatabase(QStringLiteral("ranks"));
        currentProject.setHost(QStringLiteral("db1"));
    }
    QCOMPARE(expandPlaceholders(text, kMoment, QLocale::c()), expected);
}

void tst_vxPlaceholders::localeNames()
{
    // Day and month names come from the locale passed in; the comma and the dot after the day are
    // part of the text.
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(expandPlaceholders(QStringLiteral("[[dddd]], [[d]]. [[MMMM]] [[yyyy]]"), kMoment, german),
        QStringLiteral("Dienstag, 5. M\u00e4rz 2024"));
}

void tst_vxPlaceholders::currentMoment()
{
    // Midnight may pass during the call, so the day is taken before and after it and either one is
    // accepted.
    const QDate before = QDate::currentDate();
    const QString year = expandPlaceholders(QStringLiteral("[[yyyy]]-[[MM]]-[[dd]]"));
    const QDate after = QDate::currentDate();
    QVERIFY2(year == before.toString(QStringLiteral("yyyy-MM-dd"))
            || year == after.toString(QStringLiteral("yyyy-MM-dd")),
        qPrintable(year));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_vxPlaceholders)
#include "tst_vxplaceholders.moc"
