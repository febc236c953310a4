/*
 * Tests how the manager of recently used projects reads, orders, limits, shows and writes its file
 * list and its server list. A typical test fills the settings through storeList and storeValue,
 * builds a manager on a FakeMainWindow, acts on it and looks at its lists, signals, message boxes
 * or menus. The manager reads the store when it is built and writes it when it is destroyed, so
 * tests of the written form keep it in an inner block and read afterwards. init empties the
 * settings before each test and data row. Index 0 of a list is its newest entry.
 */
#include <sys/stat.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTextStream>
#include <QtTest>

#include "vxmessagebox.h"
#include "vxmrumanager.h"
#include "vxproject.h"
#include "vxsettings.h"

// Lets a QVariant carry the pointer; recentFileChoices() and recentServerChoices() read it back
// from a recorded signal.
Q_DECLARE_METATYPE(vxProject *)

namespace {

// The text has six fields separated by semicolons: database, user, password, host, port and
// driver. A server without a password gives ranks;ann;;db.example;5433;QPSQL7.
QString projectText(const vxProject &project)
{
    QString text;
    QTextStream stream(&text);
    stream << project;
    // The stream still exists when the text is returned, so anything it holds back is pushed out
    // first.
    stream.flush();
    return text;
}

// No driver is set: a new project is a file project, and its text ends in QSQLITE.
vxProject fileProject(const QString &path)
{
    vxProject project;
    project.setDatabase(path);
    return project;
}

vxProject serverProject(const QString &driver, const QString &database, const QString &host = QString(),
    const QString &port = QString(), const QString &user = QString(), const QString &password = QString())
{
    vxProject project;
    project.setDriver(driver);
    project.setDatabase(database);
    project.setHost(host);
    project.setPort(port);
    project.setUser(user);
    project.setPassword(password);
    return project;
}

// Stores a list as an earlier run would have left it.
void storeList(const QString &kind, const QList<vxProject> &projects)
{
    // Under /mru the key /file/projects holds the count and /file/project0, /file/project1 and so
    // on hold the entries; the server list has the same keys under /server.
    vxSettings settings;
    settings.beginGroup(QStringLiteral("/mru"));
    settings.setValue(QStringLiteral("/%1/projects").arg(kind), int(projects.size()));
    for (int i = 0; i < projects.size(); ++i)
        settings.setValue(QStringLiteral("/%1/project%2").arg(kind).arg(i), projectText(projects.at(i)));
    settings.endGroup();
    // Written out here, before the manager under test reads the settings through an object of its
    // own.
    settings.sync();
}

// Stores a single key. Called after storeList() it can replace what that wrote, which is how tests
// make an empty entry or a wrong count.
void storeValue(const QString &key, const QVariant &value)
{
    vxSettings settings;
    settings.beginGroup(QStringLiteral("/mru"));
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

// An absent key gives an invalid QVariant, which converts to 0 or to an empty string.
QVariant storedValue(const QString &key)
{
    vxSettings settings;
    settings.beginGroup(QStringLiteral("/mru"));
    return settings.value(key);
}

// The names come in list order, newest first, so a comparison checks the order as well as the
// content.
QStringList databases(const vxMRUManager &manager, bool files)
{
    QStringList names;
    const int count = files ? manager.fileCount() : manager.serverCount();
    for (int i = 0; i < count; ++i)
        names << (files ? manager.fileProject(i) : manager.serverProject(i))->database();
    return names;
}

// A server the test script started, or why there is none.
bool testServer(const QString &kind, vxProject *project, QString *skip)
{
    // Anything but postgresql counts as MySQL, so mariadb reads the CORVELLE_TEST_MYSQL_ variables
    // and gets the QMYSQL3 driver.
    const bool postgres = kind == QLatin1String("postgresql");
    const QString prefix
        = postgres ? QStringLiteral("CORVELLE_TEST_PG_") : QStringLiteral("CORVELLE_TEST_MYSQL_");
    const QString host = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
    // The host alone decides; the other variables may be missing and then leave their fields
    // empty. On a false return the project is untouched and the reason is in skip.
    if (host.isEmpty()) {
        *skip = QStringLiteral("No %1 test server (start it with scripts/test-servers.sh)").arg(kind);
        return false;
    }
    *project = serverProject(postgres ? QStringLiteral("QPSQL7") : QStringLiteral("QMYSQL3"),
        postgres ? QStringLiteral("postgres") : QStringLiteral("mysql"), host,
        qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PORT"))),
        qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER"))),
        qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD"))));
    return true;
}

} // namespace

// Stands in for the main window: the manager calls its lastOpenProject slot.
class FakeMainWindow : public QWidget
{
    Q_OBJECT

public:
    int calls = 0;
    vxProject last;

public slots:
    // The pointer refers to the manager's own entry, and the manager may go before the window
    // does, so the content is copied.
    void lastOpenProject(vxProject *project)
    {
        // Counted before the null test, so that a call without a project shows up too.
        ++calls;
        if (project)
            last = *project;
    }
};

// The tests declare the window before the manager. The manager is then destroyed first, and the
// window does not come to delete a child that lives on the stack.
class tst_vxMRUManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsListsAndSkipsEmptyEntries();
    void lastProjectAtStart_data();
    void lastProjectAtStart();
    void writesListsOnDestruction();
    void unchangedListsNotWrittenAgain();
    void passwordsNeverInClearText();

    void addingMovesToTheHead();
    void addingOwnEntryIsSafe();
    void temporaryOnlySetsLast();
    void maximum_data();
    void maximum();
    void damagedCounts_data();
    void damagedCounts();

    void menusOfferTheirEntries();
    void clearMenuEmptiesOneList_data();
    void clearMenuEmptiesOneList();
    void recentFileChoices();
    void emptyListsDoNothing();
    void recentServerChoices_data();
    void recentServerChoices();

private:
    QTemporaryDir _dir;
    // The boxes asked for during the running test, in order.
    QList<vxMessageRequest> _boxes;
};

void tst_vxMRUManager::initTestCase()
{
    // QSignalSpy needs the type registered to record it as a signal's argument.
    qRegisterMetaType<vxProject *>();
    QVERIFY(_dir.isValid());
}

void tst_vxMRUManager::init()
{
    // Settings outlast a test, so what the last one stored is cleared here, on disk as well.
    vxSettings settings;
    settings.clear();
    settings.sync();
    _boxes.clear();
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        // Answering at once, with the first button, keeps a warning from waiting for a user.
        return 0;
    });
}

void tst_vxMRUManager::cleanup()
{
    // Comes first, because a failing QVERIFY below returns at once and would leave the responder
    // in place.
    vxMessageBox::setResponder(nullptr);
    // A connection check must not leave its connection registered under this name.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("test")));
}

void tst_vxMRUManager::readsListsAndSkipsEmptyEntries()
{
    storeList("file", { fileProject("/p/a.cvl"), fileProject("/p/b.cvl"), fileProject("/p/c.cvl") });
    storeValue("/file/project1", QString()); // an entry left empty
    // More entries than the maximum: all are read.
    storeValue("/max", 2);
    storeList("server", { serverProject("QPSQL7", "one", "h1"), serverProject("QMYSQL3", "two") });

    FakeMainWindow window;
    vxMRUManager manager(&window);
    // The empty entry 1 is dropped, so c moves from stored place 2 to index 1. That place lies
    // beyond the maximum of 2 and is read all the same.
    QCOMPARE(databases(manager, true), QStringList({ "/p/a.cvl", "/p/c.cvl" }));
    QCOMPARE(databases(manager, false), QStringList({ "one", "two" }));
    QCOMPARE(manager.serverProject(0)->host(), QString("h1"));
    QCOMPARE(manager.serverProject(1)->driver(), QString("QMYSQL3"));
    QCOMPARE(manager.firstFileIndex(), 0);
    // A file's text is its name without folder and ending. An index outside the list gives an
    // empty text.
    QCOMPARE(manager.fileEntryText(1), QString("c"));
    QCOMPARE(manager.fileEntryText(2), QString());
    QCOMPARE(manager.fileEntryText(-1), QString());
    // The host is put in front of the database system's name, and left out when the project has
    // none.
    QCOMPARE(manager.serverEntryText(0), QString("one (h1 - PostgreSQL)"));
    QCOMPARE(manager.serverEntryText(1), QString("two (MySQL)"));
    QCOMPARE(window.calls, 0); // no last kind stored
}

// The start passes on the newest entry of the kind stored under /last. There is no call when that
// list is empty, when the kind is memory or when no kind is stored.
void tst_vxMRUManager::lastProjectAtStart_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<bool>("withServers");
    QTest::addColumn<QString>("expected"); // database passed on; empty: no call

    QTest::newRow("file") << "file" << true << true << "/p/a.cvl";
    QTest::newRow("server") << "server" << true << true << "one";
    QTest::newRow("file, list empty") << "file" << false << true << "";
    QTest::newRow("server, list empty") << "server" << true << false << "";
    QTest::newRow("memory") << "memory" << true << true << "";
    QTest::newRow("nothing stored") << "" << true << true << "";
}

void tst_vxMRUManager::lastProjectAtStart()
{
    QFETCH(QString, last);
    QFETCH(bool, withFiles);
    QFETCH(bool, withServers);
    QFETCH(QString, expected);

    if (withFiles)
        storeList("file", { fileProject("/p/a.cvl"), fileProject("/p/b.cvl") });
    if (withServers)
        storeList("server", { serverProject("QPSQL7", "one", "h1"), serverProject("QMYSQL3", "two") });
    if (!last.isEmpty())
        storeValue("/last", last);

    FakeMainWindow window;
    vxMRUManager manager(&window);
    // The stored kind stays as it is even when its list has no entry to pass on.
    QCOMPARE(manager.last(), last);
    // No event loop runs between the construction and this line, so the call has to come from the
    // constructor itself.
    QCOMPARE(window.calls, expected.isEmpty() ? 0 : 1);
    // Without a call the window's project is still a new one, whose database is empty like the
    // expected value.
    QCOMPARE(window.last.database(), expected);

    // A parent without the slot is simply not told.
    QObject plain;
    vxMRUManager quiet(&plain);
    QCOMPARE(quiet.last(), last);
}

void tst_vxMRUManager::writesListsOnDestruction()
{
    // Stale entries beyond the new count stay in the store but are not read.
    storeList("file", { fileProject("/p/a.cvl"), fileProject("/p/b.cvl"), fileProject("/p/c.cvl") });
    {
        FakeMainWindow window;
        vxMRUManager manager(&window);
        manager.fileItemActivated(-1); // Clear Menu
        const vxProject server = serverProject("QPSQL7", "ranks", "db.example", "5433", "ann");
        manager.addProject(&server);
        const vxProject file = fileProject("/p/new.cvl");
        // The file goes in after the server, which makes file the last kind.
        manager.addProject(&file);
        // Nothing is written before the manager goes.
        QCOMPARE(storedValue("/file/projects").toInt(), 3);
    }
    QCOMPARE(storedValue("/file/projects").toInt(), 1);
    QCOMPARE(storedValue("/file/project0").toString(), QString("/p/new.cvl;;;;;QSQLITE"));
    QCOMPARE(storedValue("/file/project2").toString(), projectText(fileProject("/p/c.cvl")));
    QCOMPARE(storedValue("/server/projects").toInt(), 1);
    QCOMPARE(storedValue("/server/project0").toString(), QString("ranks;ann;;db.example;5433;QPSQL7"));
    QCOMPARE(storedValue("/last").toString(), QString("file"));

    FakeMainWindow window;
    vxMRUManager again(&window);
    // The count of 1 ends the reading, so b and c, still in the store, do not come back.
    QCOMPARE(databases(again, true), QStringList({ "/p/new.cvl" }));
    QCOMPARE(databases(again, false), QStringList({ "ranks" }));
    QCOMPARE(window.last.database(), QString("/p/new.cvl"));
}

void tst_vxMRUManager::unchangedListsNotWrittenAgain()
{
    // A rewrite is a new file: its inode tells.
    const auto inode = [] {
        struct stat file {};
        // 0 means that the file could not be looked up; the check after the first write rules this
        // out.
        return ::stat(QFile::encodeName(vxSettings().fileName()).constData(), &file) == 0 ? file.st_ino : ino_t(0);
    };
    {
        // The protected password is stored differently each time it is written.
        FakeMainWindow window;
        vxMRUManager manager(&window);
        const vxProject server = serverProject("QPSQL7", "ranks", "db.example", "5433", "ann", "secret");
        // The server goes in before the file, so that the last kind stored is file. The third
        // block below depends on this.
        manager.addProject(&server);
        const vxProject file = fileProject("/p/a.cvl");
        manager.addProject(&file);
    }
    const ino_t written = inode();
    QVERIFY(written != 0);
    {
        // What an unattended run does: the project it opens is at the head already.
        FakeMainWindow window;
        vxMRUManager manager(&window);
        const vxProject file = fileProject("/p/a.cvl");
        // Neither the order nor the last kind changes, so there is nothing to write.
        manager.addProject(&file);
    }
    QCOMPARE(inode(), written);
    {
        FakeMainWindow window;
        vxMRUManager manager(&window);
        const vxProject server = serverProject("QPSQL7", "ranks", "db.example", "5433", "ann", "secret");
        // The server is at the head of its list already, but the last kind turns from file to
        // server, and that alone calls for a write.
        manager.addProject(&server);
    }
    QVERIFY(inode() != written);
    QCOMPARE(storedValue("/last").toString(), QString("server"));
    FakeMainWindow window;
    vxMRUManager again(&window);
    // The password has been written, read and written again by now and still has to come back
    // whole.
    QCOMPARE(again.serverProject(0)->password(), QString("secret"));
    QCOMPARE(databases(again, true), QStringList({ "/p/a.cvl" }));
}

void tst_vxMRUManager::passwordsNeverInClearText()
{
    // The semicolon is also the separator of the stored fields and the ö takes two bytes in UTF-8,
    // so the password tries the reading back as well.
    const QString password = QStringLiteral("Pa55-wörd;secret");
    const vxProject server = serverProject("QMYSQL3", "ranks", "db.example", "3306", "ann", password);
    {
        FakeMainWindow window;
        vxMRUManager manager(&window);
        manager.addProject(&server);
    }
    const QString fileName = vxSettings().fileName();
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fileName));
    const QByteArray ini = file.readAll();
    // Makes sure that the entry is in the file at all; the searches below would succeed on an
    // empty file.
    QVERIFY(ini.contains("ranks;ann;"));
    // The parts are searched for as well, since a store that broke the password at its semicolon
    // would not contain it in one piece.
    for (const QString &form : { password, QStringLiteral("Pa55"), QStringLiteral("secret") }) {
        QVERIFY2(!ini.contains(form.toUtf8()), ini.constData());
        QVERIFY(!ini.contains(form.toUtf8().toBase64()));
        // Scrambling does not count as protection here, so that form must be absent too.
        QVERIFY(!ini.contains(vxProject::scramblePassword(form).toUtf8()));
    }

    // The next run gets the password back, and the server's last-project call carries it.
    FakeMainWindow window;
    vxMRUManager again(&window);
    QCOMPARE(again.serverCount(), 1);
    // Compares all six fields, which also shows that the semicolon in the password did not shift
    // the ones behind it.
    QVERIFY(*again.serverProject(0) == server);
    QCOMPARE(window.last.password(), password);
}

void tst_vxMRUManager::addingMovesToTheHead()
{
    FakeMainWindow window;
    vxMRUManager manager(&window);
    const vxProject a = fileProject("/p/a.cvl");
    const vxProject b = fileProject("/p/b.cvl");
    manager.addProject(&a);
    manager.addProject(&b);
    // a is in the list already, so it is moved and not added a second time: a, b, a leaves two
    // entries.
    manager.addProject(&a);
    QCOMPARE(databases(manager, true), QStringList({ "/p/a.cvl", "/p/b.cvl" }));
    QCOMPARE(manager.serverCount(), 0);
    QCOMPARE(manager.last(), QString("file"));

    // Equal means all six fields: another password is another entry.
    const vxProject s1 = serverProject("QPSQL7", "ranks", "h", "", "ann", "one");
    const vxProject s2 = serverProject("QPSQL7", "ranks", "h", "", "ann", "two");
    manager.addProject(&s1);
    manager.addProject(&s2);
    manager.addProject(&s1);
    QCOMPARE(manager.serverCount(), 2);
    QCOMPARE(manager.serverProject(0)->password(), QString("one"));
    QCOMPARE(manager.last(), QString("server"));
    // The lists are separate; adding servers leaves the two files alone.
    QCOMPARE(manager.fileCount(), 2);
}

void tst_vxMRUManager::addingOwnEntryIsSafe()
{
    // The main window opens the entry the manager handed it and records it.
    storeList("file", { fileProject("/p/a.cvl"), fileProject("/p/b.cvl"), fileProject("/p/c.cvl") });
    FakeMainWindow window;
    vxMRUManager manager(&window);
    // The pointer refers to the very entry that is being moved, so addProject() must not read
    // through it once that entry has been taken out of the list.
    manager.addProject(manager.fileProject(2));
    QCOMPARE(databases(manager, true), QStringList({ "/p/c.cvl", "/p/a.cvl", "/p/b.cvl" }));
    // The head moved to the head leaves the order as it is and must not lose the entry.
    manager.addProject(manager.fileProject(0));
    QCOMPARE(databases(manager, true), QStringList({ "/p/c.cvl", "/p/a.cvl", "/p/b.cvl" }));
}

void tst_vxMRUManager::temporaryOnlySetsLast()
{
    storeList("file", { fileProject("/p/a.cvl") });
    storeList("server", { serverProject("QPSQL7", "one") });
    // Starts as server, so that the change to memory can be seen.
    storeValue("/last", "server");
    {
        FakeMainWindow window;
        vxMRUManager manager(&window);
        vxProject temporary;
        temporary.setTemporary();
        // Neither list has a place for such a project: both keep their one entry and just the last
        // kind changes.
        manager.addProject(&temporary);
        QCOMPARE(manager.last(), QString("memory"));
        QCOMPARE(manager.fileCount(), 1);
        QCOMPARE(manager.serverCount(), 1);
    }
    QCOMPARE(storedValue("/last").toString(), QString("memory"));
    QCOMPARE(storedValue("/file/projects").toInt(), 1);
}

// A full list loses its oldest entry when a new one comes in and so keeps its length. With a
// maximum of 3, old0, old1, old2 become new0, old0, old1.
void tst_vxMRUManager::maximum_data()
{
    QTest::addColumn<QVariant>("max"); // stored "/max"; invalid: none
    QTest::addColumn<int>("stored"); // file entries of an earlier run
    QTest::addColumn<int>("added"); // new projects recorded
    QTest::addColumn<int>("expected");

    QTest::newRow("default 6") << QVariant() << 0 << 10 << 6;
    QTest::newRow("3 entries, max 3, one more") << QVariant(3) << 3 << 1 << 3;
    QTest::newRow("max 40 counts as 16") << QVariant(40) << 0 << 20 << 16;
    QTest::newRow("max 16") << QVariant(16) << 0 << 20 << 16;
    QTest::newRow("max 15") << QVariant(15) << 0 << 20 << 15;
    // A list longer than a lowered maximum loses two and gains one per addition.
    QTest::newRow("6 stored, max 3, one added") << QVariant(3) << 6 << 1 << 5;
    QTest::newRow("6 stored, max 3, two added") << QVariant(3) << 6 << 2 << 4;
    // The length goes from 6 to 5, 4 and 3 and then stays at 3.
    QTest::newRow("6 stored, max 3, five added") << QVariant(3) << 6 << 5 << 3;
    // Text that does not convert gives the default of 6. Taken as 0 it would leave one entry, as
    // in the next row.
    QTest::newRow("not a number") << QVariant("many") << 0 << 10 << 6;
    // The newest project is kept even so: the first addition takes out both old entries and puts
    // one in, and each later one replaces it.
    QTest::newRow("max 0") << QVariant(0) << 2 << 3 << 1;
}

void tst_vxMRUManager::maximum()
{
    QFETCH(QVariant, max);
    QFETCH(int, stored);
    QFETCH(int, added);
    QFETCH(int, expected);

    // An invalid variant leaves the key out of the store, so the default applies.
    if (max.isValid())
        storeValue("/max", max);
    QList<vxProject> old;
    for (int i = 0; i < stored; ++i)
        old << fileProject(QStringLiteral("/p/old%1.cvl").arg(i));
    storeList("file", old);

    FakeMainWindow window;
    vxMRUManager manager(&window);
    // Reading does not shorten a list: six stored entries stay six with a maximum of 3 until
    // something is added.
    QCOMPARE(manager.fileCount(), stored);
    for (int i = 0; i < added; ++i) {
        const vxProject project = fileProject(QStringLiteral("/p/new%1.cvl").arg(i));
        // The project ends with this pass of the loop, so the manager has to hold a copy of its
        // own.
        manager.addProject(&project);
    }
    QCOMPARE(manager.fileCount(), expected);
    // The newest first; what goes is always the oldest.
    QCOMPARE(manager.fileProject(0)->database(), QStringLiteral("/p/new%1.cvl").arg(added - 1));
    // True for one row of the table, where the order is short enough to write out: old2, the
    // oldest, is gone.
    if (stored == 3 && added == 1)
        QCOMPARE(databases(manager, true), QStringList({ "/p/new0.cvl", "/p/old0.cvl", "/p/old1.cvl" }));
}

// The count is limited to 16 before the entries are read. Of 20 entries 16 are taken; of 3 entries
// all are, as absent keys are skipped like empty ones.
void tst_vxMRUManager::damagedCounts_data()
{
    QTest::addColumn<QVariant>("count"); // stored "/file/projects"
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<int>("entries"); // entries really stored
    QTest::addColumn<int>("read");

    // No list of the program's is longer than 16: a larger count is damage,
    // and would otherwise be read key by key (a count near the integer limit
    // for hours).
    QTest::newRow("count near the integer limit") << QVariant(2147483647) << QVariant() << 3 << 3;
    QTest::newRow("count beyond the entries") << QVariant(50) << QVariant() << 20 << 16;
    QTest::newRow("negative count") << QVariant(-5) << QVariant() << 2 << 0;
    // Written as a subtraction because 2147483648 does not fit an int. The maximum has no say in
    // reading, so both entries come in.
    QTest::newRow("negative maximum") << QVariant(2) << QVariant(-2147483647 - 1) << 2 << 2;
}

void tst_vxMRUManager::damagedCounts()
{
    QFETCH(QVariant, count);
    QFETCH(QVariant, max);
    QFETCH(int, entries);
    QFETCH(int, read);

    QList<vxProject> old;
    for (int i = 0; i < entries; ++i)
        old << fileProject(QStringLiteral("/p/old%1.cvl").arg(i));
    storeList("file", old);
    // Has to follow storeList(), which puts the right count under the same key.
    storeValue("/file/projects", count);
    if (max.isValid())
        storeValue("/max", max);

    FakeMainWindow window;
    vxMRUManager manager(&window);
    QCOMPARE(manager.fileCount(), read);
    // The range has to hold for the row that stores the smallest int as well.
    QVERIFY(vxMRUManager::maxEntries() >= 0 && vxMRUManager::maxEntries() <= 16);
    // Adding still works and keeps to the maximum.
    const vxProject project = fileProject(QStringLiteral("/p/new.cvl"));
    manager.addProject(&project);
    QCOMPARE(manager.fileProject(0)->database(), QStringLiteral("/p/new.cvl"));
    // In the row with 16 entries read the default maximum of 6 applies: two entries go and one
    // comes in, which leaves 15.
    QVERIFY(manager.fileCount() <= 16);
}

void tst_vxMRUManager::menusOfferTheirEntries()
{
    vxProject temporary;
    temporary.setTemporary();
    // A damaged store may mix the kinds; each menu shows only its own.
    storeList("file",
        { fileProject("/p/a.cvl"), serverProject("QPSQL7", "stray"), temporary,
            fileProject("/p/Tom&Jerry.cvl") });
    storeList("server", { serverProject("QPSQL7", "one", "h1"), fileProject("/p/stray.cvl") });

    FakeMainWindow window;
    vxMRUManager manager(&window, "mru");
    QCOMPARE(manager.objectName(), QString("mru"));
    QMenu *files = manager.fileMenu();
    QMenu *servers = manager.serverMenu();
    QCOMPARE(files->objectName(), QString("fileRecent"));
    QCOMPARE(servers->objectName(), QString("serverRecent"));
    // The window is the parent and can find the menus by name, although it is the manager that
    // deletes them.
    QCOMPARE(files->parent(), &window);
    QCOMPARE(window.findChild<QMenu *>("serverRecent"), servers);

    // Rebuilt whenever the menu is about to show.
    files->popup(QPoint(0, 0));
    // popup() returns without waiting for a choice and announces the menu before showing it, so
    // the items are in place by now.
    QList<QAction *> actions = files->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QString("a"));
    QCOMPARE(actions.at(0)->data().toInt(), 0);
    // A single ampersand in an action's text would mark a shortcut key, so it is doubled to be
    // shown.
    QCOMPARE(actions.at(1)->text(), QString("Tom&&Jerry"));
    // The data is the place in the manager's list, not in the menu. The server at 1 and the
    // temporary project at 2 are left out but keep their numbers, so the second item has to carry
    // 3 to open the right project.
    QCOMPARE(actions.at(1)->data().toInt(), 3);
    QVERIFY(actions.at(2)->isSeparator());
    QCOMPARE(actions.at(3)->text(), QString("&Clear Menu"));
    QCOMPARE(actions.at(3)->toolTip(), QString("Clear Menu"));
    QCOMPARE(actions.at(3)->statusTip(), QString("Clears all items from the Open Recent menu"));
    files->hide();

    // Shown twice, built once: no item is doubled.
    servers->popup(QPoint(0, 0));
    servers->hide();
    servers->popup(QPoint(0, 0));
    actions = servers->actions();
    // One server, the separator and Clear Menu; the file entry at index 1 is not offered.
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QString("one (h1 - PostgreSQL)"));
    QCOMPARE(actions.at(2)->statusTip(), QString("Clears all items from the Open Recent Server menu"));
    servers->hide();

    // A file entry holding a server project is refused when chosen.
    QSignalSpy recent(&manager, &vxMRUManager::openRecentProject);
    // Announced before the call that causes it; the test fails if the message does not come.
    QTest::ignoreMessage(QtDebugMsg, "Recent Files menu is corrupted with Server entries!");
    // Index 1 is the stray server. No menu item leads to it, so it is activated directly.
    manager.fileItemActivated(1);
    QCOMPARE(recent.size(), 0);
    QVERIFY(_boxes.isEmpty());
    manager.serverItemActivated(1); // a file entry in the server list: nothing happens
    QCOMPARE(recent.size(), 0);
    QVERIFY(_boxes.isEmpty());
    // Refusing an entry does not remove it from the list.
    QCOMPARE(manager.serverCount(), 2);

    // The menus go with the manager, even when the window stays.
    QPointer<QMenu> gone = files;
    {
        vxMRUManager other(&window);
        gone = other.fileMenu();
    }
    // A QPointer turns null when its object is deleted, so this shows that the menu went while the
    // window is still there.
    QVERIFY(gone.isNull());
}

void tst_vxMRUManager::clearMenuEmptiesOneList_data()
{
    QTest::addColumn<bool>("fileMenu");
    QTest::newRow("file menu") << true;
    QTest::newRow("server menu") << false;
}

void tst_vxMRUManager::clearMenuEmptiesOneList()
{
    QFETCH(bool, fileMenu);
    storeList("file", { fileProject("/p/a.cvl"), fileProject("/p/b.cvl") });
    storeList("server", { serverProject("QPSQL7", "one"), serverProject("QPSQL7", "two") });

    FakeMainWindow window;
    vxMRUManager manager(&window);
    QSignalSpy recent(&manager, &vxMRUManager::openRecentProject);
    QMenu *menu = fileMenu ? manager.fileMenu() : manager.serverMenu();
    menu->popup(QPoint(0, 0));
    QAction *clear = menu->actions().last();
    QCOMPARE(clear->text(), QString("&Clear Menu"));
    // Goes through the menu's own action, which also tests that it is connected to the manager.
    clear->trigger();
    menu->hide();

    QCOMPARE(manager.fileCount(), fileMenu ? 0 : 2);
    QCOMPARE(manager.serverCount(), fileMenu ? 2 : 0);
    // -1 stands for an empty list.
    QCOMPARE(fileMenu ? manager.firstFileIndex() : manager.firstServerIndex(), -1);
    QCOMPARE(recent.size(), 0);
    QVERIFY(_boxes.isEmpty());
    menu->popup(QPoint(0, 0));
    QCOMPARE(menu->actions().size(), 2); // separator and Clear Menu
    menu->hide();
}

void tst_vxMRUManager::recentFileChoices()
{
    const QString kept = _dir.filePath("kept.cvl");
    QFile file(kept);
    // Opening for writing creates the file. It stays empty, as its content does not matter for the
    // choice.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString deleted = _dir.filePath("deleted.cvl");
    // The deleted file was never created. It comes first, so the first menu item leads to it.
    storeList("file", { fileProject(deleted), fileProject(kept) });

    FakeMainWindow window;
    vxMRUManager manager(&window);
    QSignalSpy recent(&manager, &vxMRUManager::openRecentProject);
    QSignalSpy openFile(&manager, &vxMRUManager::openFileProject);
    QSignalSpy openServer(&manager, &vxMRUManager::openServerProject);

    // Chosen from the menu: the file is gone.
    QMenu *menu = manager.fileMenu();
    menu->popup(QPoint(0, 0));
    menu->actions().at(0)->trigger();
    menu->hide();
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(_boxes.at(0).caption, QString("Open Recent File"));
    QCOMPARE(_boxes.at(0).text, QStringLiteral("Could not open '%1'. File does not exist.").arg(deleted));
    // A failed choice sends openFileProject in place of openRecentProject.
    QCOMPARE(openFile.size(), 1);
    QCOMPARE(recent.size(), 0);
    // The entry that failed is dropped, which moves the other file to index 0.
    QCOMPARE(databases(manager, true), QStringList({ kept }));

    // The one that exists is handed to the main window, still owned by the manager.
    manager.fileItemActivated(manager.firstFileIndex());
    QCOMPARE(recent.size(), 1);
    // Compares the pointers, not the contents: the signal carries the list's own entry. This is
    // how addProject() can be handed an entry it already holds.
    QCOMPARE(recent.at(0).at(0).value<vxProject *>(), manager.fileProject(0));
    QCOMPARE(openFile.size(), 1);
    QCOMPARE(openServer.size(), 0);
    QCOMPARE(_boxes.size(), 1);
}

void tst_vxMRUManager::emptyListsDoNothing()
{
    FakeMainWindow window;
    vxMRUManager manager(&window);
    QSignalSpy recent(&manager, &vxMRUManager::openRecentProject);
    QSignalSpy openFile(&manager, &vxMRUManager::openFileProject);
    QSignalSpy openServer(&manager, &vxMRUManager::openServerProject);
    QCOMPARE(manager.firstFileIndex(), -1);
    QCOMPARE(manager.firstServerIndex(), -1);
    // What the main window's open-last slots do.
    manager.fileItemActivated(manager.firstFileIndex());
    // -1 is also what Clear Menu sends, so both calls clear a list that is empty already, without
    // a signal or a box.
    manager.serverItemActivated(manager.firstServerIndex());
    QCOMPARE(recent.size() + openFile.size() + openServer.size(), 0);
    QVERIFY(_boxes.isEmpty());
}

void tst_vxMRUManager::recentServerChoices_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("postgresql") << "postgresql";
    QTest::newRow("mariadb") << "mariadb";
    QTest::newRow("odbc-sqlite") << "odbc-sqlite";
}

void tst_vxMRUManager::recentServerChoices()
{
    QFETCH(QString, kind);
    vxProject good;
    if (kind == QLatin1String("odbc-sqlite")) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("The Qt ODBC driver is not installed");
        // Data source names: a connection string holds ";", which the project
        // text cannot store. unixODBC reads user sources from ODBCINI.
        const QString sources = _dir.filePath("odbc.ini");
        // Has to be set before the first connection attempt, when the source names are looked up.
        qputenv("ODBCINI", sources.toUtf8());
        QFile dsn(sources);
        QVERIFY(dsn.open(QIODevice::WriteOnly));
        // The first source names a file that SQLite can create on connecting. The second lies in a
        // folder that does not exist, so creating it fails.
        dsn.write(QStringLiteral("[cvtest_sqlite]\nDriver=SQLite3\nDatabase=%1\n\n"
                                 "[cvtest_nofolder]\nDriver=SQLite3\nDatabase=%2\n")
                      .arg(_dir.filePath("odbc.db"), _dir.filePath("no/such/folder/x.db"))
                      .toUtf8());
        dsn.close();
        good = serverProject("QODBC3", "cvtest_sqlite");
    } else {
        QString skip;
        if (!testServer(kind, &good, &skip)) {
            // With the variable set, a missing server is a failure and not a skip, so a run that
            // is meant to have servers cannot pass without them.
            if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
                QFAIL(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + skip));
            QSKIP(qPrintable(skip));
        }
    }
    // The same server with a wrong password, and a port where nothing listens.
    vxProject wrongPassword = good;
    wrongPassword.setPassword(QStringLiteral("not-the-password"));
    vxProject nothingThere = good;
    // The database name is what the warning shows, so this entry gets one of its own.
    nothingThere.setDatabase(QStringLiteral("gone"));
    nothingThere.setHost(QStringLiteral("127.0.0.1"));
    nothingThere.setPort(QStringLiteral("1"));
    if (kind == QLatin1String("odbc-sqlite")) {
        // SQLite has no password: a file that cannot be made fails instead.
        wrongPassword.setDatabase(QStringLiteral("cvtest_nofolder"));
        // This name has no section in the file written above, so looking it up fails.
        nothingThere.setDatabase(QStringLiteral("cvtest_no_such_source"));
    }

    // The project connection is not touched by a test.
    vxProject other;
    other.setDatabase(_dir.filePath("project.cvl"));
    {
        // The handle ends with the block, while the connection stays registered and open under its
        // name. A handle still alive would make removeDatabase() warn that the connection is in
        // use.
        QSqlDatabase project
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("project"));
        project.setDatabaseName(other.database());
        QVERIFY(project.open());
    }

    // One good entry between two that fail; each failure below shifts the indices of what follows.
    storeList("server", { nothingThere, good, wrongPassword });
    FakeMainWindow window;
    vxMRUManager manager(&window);
    QSignalSpy recent(&manager, &vxMRUManager::openRecentProject);
    QSignalSpy openServer(&manager, &vxMRUManager::openServerProject);

    // Called directly, the check just returns its result: the single box counted below comes from
    // the choice after it.
    QVERIFY(manager.testConnection(&good));
    QVERIFY(!manager.testConnection(&wrongPassword));

    // The connection fails and the entry is dropped, so the good server moves to index 0 and the
    // wrong password to 1.
    manager.serverItemActivated(0);
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(_boxes.at(0).caption, QString("Open Recent Server"));
    QCOMPARE(_boxes.at(0).text, QStringLiteral("Could not connect to '%1'.").arg(nothingThere.database()));
    QCOMPARE(openServer.size(), 1);
    QCOMPARE(manager.serverCount(), 2);

    manager.serverItemActivated(1); // now the wrong password
    QCOMPARE(_boxes.size(), 2);
    // The warning may name the database but must not give away the password.
    QVERIFY(!_boxes.at(1).text.contains(QLatin1String("not-the-password")));
    QCOMPARE(openServer.size(), 2);
    QCOMPARE(manager.serverCount(), 1);

    // Only the good server is left, at index 0.
    manager.serverItemActivated(manager.firstServerIndex());
    QCOMPARE(_boxes.size(), 2);
    QCOMPARE(recent.size(), 1);
    // Compared by content, as the signal carries the manager's entry and not the test's own
    // project. It also shows that the password came back from the store.
    QVERIFY(*recent.at(0).at(0).value<vxProject *>() == good);
    QCOMPARE(manager.serverCount(), 1);

    // The false keeps database() from opening the connection, so isOpen() tells the state in which
    // the checks left it.
    QVERIFY(QSqlDatabase::database(QStringLiteral("project"), false).isOpen());
    // The handle from database() ends with this statement, so none is left when the connection is
    // removed.
    QSqlDatabase::database(QStringLiteral("project"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("project"));
}

QTEST_MAIN(tst_vxMRUManager)
#include "tst_vxmrumanager.moc"
