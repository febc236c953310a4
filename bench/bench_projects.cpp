/*
 * Times making and opening projects through one real main window that serves the whole run. The
 * main function points the environment at a temporary home before the application object exists;
 * the window is built on its first use. The benchmarks prepare a database with freshProject, run
 * connectAndRun or openFileProject under a timer of their own, and close the project before
 * dropProject deletes its database. They share the global currentProject, the connection held by
 * databaseLock and the window, so one project has to be closed before the next is opened.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "vxdatabaselock.h"
#include "vxfolders.h"
#include "vxmainwindow.h"
#include "vxmodulefactories.h"
#include "vxpreferenceskeys.h"
#include "vxproject.h"

// Projects through the main window with both modules, offscreen, in a home
// of its own:
//
// CreateProject / OpenProject: a new project (connection, both modules'
// tables, the engine catalogue, all in one transaction) and opening it again
// (table checks, engine table brought in step, every task's open pass), on a
// SQLite file and on the PostgreSQL server of scripts/test-servers.sh
// (CORVELLE_TEST_PG_*; skipped without it).
//
// OpenLargeProject: opening a file project that holds 100,000 keywords.
namespace {

// The folder is made at the first call. Being a static, it is removed only after main has
// returned, when the window and the application are gone.
QTemporaryDir &sandbox()
{
    static QTemporaryDir dir;
    return dir;
}

void prepareSandbox()
{
    const QString root = sandbox().path();
    for (const char *sub : { "data", "config", "cache", "run", "projects" })
        QDir(root).mkpath(QLatin1String(sub));
    // The XDG rules want the runtime folder open to its owner alone (mode 0700), and Qt checks
    // this.
    QFile::setPermissions(root + QStringLiteral("/run"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/run")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString data = root + QStringLiteral("/data/Bexmoor/Corvelle/6");
    QDir(root).mkpath(data);
    // QFile::copy makes no folders, so the mkpath above has to come first.
    QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), data + QStringLiteral("/natural.epk"));
}

// The window without its Welcome dialog, which would wait for a click.
class BenchWindow : public vxMainWindow
{
protected:
    void offerWelcomeDialog() override { }
};

// Held by pointer because a widget must be destroyed while the QApplication still exists, which a
// static object would not be. The delete in main ends its life; a call after that would return a
// dangling reference. The preferences and module factories are set before the window is
// constructed.
BenchWindow &window()
{
    static BenchWindow *instance = [] {
        vxPrefKeys::checkVersion.setValue(false);
        vxPrefKeys::checkEnginePacks.setValue(false);
        vxMainWindow::setModuleFactories(defaultModuleFactories());
        return new BenchWindow;
    }();
    return *instance;
}

struct Server
{
    QString host, port, user, password;
};

// A variable that is not set gives an empty string; the benchmarks take an empty host to mean
// there is no server and skip.
Server postgres()
{
    return { qEnvironmentVariable("CORVELLE_TEST_PG_HOST"), qEnvironmentVariable("CORVELLE_TEST_PG_PORT"),
        qEnvironmentVariable("CORVELLE_TEST_PG_USER"), qEnvironmentVariable("CORVELLE_TEST_PG_PASSWORD") };
}

// Connects to the server's own "postgres" database, since PostgreSQL cannot drop the database a
// session is connected to. Returns false when either the connection or the statement fails.
bool adminStatement(const Server &server, const QString &statement)
{
    bool ok = false;
    {
        // The inner block ends the handle and the query before removeDatabase, which must not find
        // the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        db.setHostName(server.host);
        db.setPort(server.port.toInt());
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        ok = db.open() && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    return ok;
}

// A fresh, empty database for one iteration.
bool freshProject(bool onServer, int serial, vxProject &project)
{
    project.clear();
    if (!onServer) {
        project.setFileDriver();
        project.setDatabase(sandbox().path() + QStringLiteral("/projects/p%1.cvl").arg(serial));
        // Clears a leftover of the same name; SQLite makes the file anew when the connection
        // opens.
        QFile::remove(project.database());
        return true;
    }
    const Server server = postgres();
    const QString name = QStringLiteral("cv_bench_%1").arg(serial);
    // The result can be ignored: if an old database stays, CREATE DATABASE fails on the same name
    // and the function returns false.
    adminStatement(server, QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    if (!adminStatement(server, QStringLiteral("CREATE DATABASE ") + name))
        return false;
    project.setDriver(QStringLiteral("QPSQL7"));
    project.setDatabase(name);
    project.setHost(server.host);
    project.setPort(server.port);
    project.setUser(server.user);
    project.setPassword(server.password);
    return true;
}

// Call it after closeProject: PostgreSQL refuses to drop a database that still has sessions.
void dropProject(bool onServer, const vxProject &project)
{
    if (onServer)
        adminStatement(postgres(), QStringLiteral("DROP DATABASE IF EXISTS ") + project.database());
    else
        QFile::remove(project.database());
}

// The server-project path of the New and Open Server-based Project commands:
// the connection of currentProject, then the modules' tables.
bool connectAndRun(const vxProject &project, bool add)
{
    // The caller keeps its own project, so the database name for dropProject outlives the clearing
    // of currentProject on failure.
    currentProject = project;
    QSqlDatabase db = databaseLock.addProject(currentProject);
    if (!vxDatabaseLock::openConnection(db)) {
        // The local handle is let go before the project is removed, as Qt wants no copy of a
        // connection left when it is taken away.
        db = QSqlDatabase();
        databaseLock.removeProject();
        currentProject.clear();
        return false;
    }
    db = QSqlDatabase();
    return add ? window().addTables(currentProject) : window().openTables(currentProject);
}

void CreateProject(benchmark::State &state)
{
    const bool onServer = state.range(0) == 1;
    if (onServer && postgres().host.isEmpty()) {
        state.SkipWithError("no PostgreSQL test server (CORVELLE_TEST_PG_HOST)");
        return;
    }
    int serial = 0;
    for (auto _ : state) {
        vxProject project;
        if (!freshProject(onServer, ++serial, project)) {
            state.SkipWithError("the database could not be made");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const bool made = connectAndRun(project, true);
        // Manual time is in seconds: 250,000,000 ns become 0.25, reported as 250 ms.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window().closeProject();
        // Dropped before the result is checked, so a failed creation leaves no database behind
        // either.
        dropProject(onServer, project);
        if (!made) {
            state.SkipWithError("the project could not be created");
            return;
        }
    }
}
BENCHMARK(CreateProject)
    ->ArgName("postgresql")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void OpenProject(benchmark::State &state)
{
    const bool onServer = state.range(0) == 1;
    if (onServer && postgres().host.isEmpty()) {
        state.SkipWithError("no PostgreSQL test server (CORVELLE_TEST_PG_HOST)");
        return;
    }
    vxProject project;
    // Number 1000 keeps the name apart from those of CreateProject, which count up from 1.
    if (!freshProject(onServer, 1000, project) || !connectAndRun(project, true)) {
        state.SkipWithError("the project could not be created");
        return;
    }
    window().closeProject();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool opened = connectAndRun(project, false);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window().closeProject();
        if (!opened) {
            state.SkipWithError("the project could not be opened");
            // Leaves the loop instead of returning, so that the database is still dropped below.
            break;
        }
    }
    dropProject(onServer, project);
}
BENCHMARK(OpenProject)
    ->ArgName("postgresql")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void OpenLargeProject(benchmark::State &state)
{
    const int keywords = int(state.range(0));
    vxProject project;
    if (!freshProject(false, 2000, project) || !connectAndRun(project, true)) {
        state.SkipWithError("the project could not be created");
        return;
    }
    {
        // Fetches the connection the project already has open; false keeps Qt from opening it
        // itself. The block ends these handles before closeProject.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("project"), false);
        // One transaction for all the rows: 100,000 keywords take 200,000 inserts, and SQLite
        // would otherwise commit each on its own.
        db.transaction();
        QSqlQuery keyword(db);
        keyword.prepare(
            QStringLiteral("INSERT INTO keywords (keyword_id, name, date_created) VALUES (?, ?, ?)"));
        QSqlQuery link(db);
        link.prepare(QStringLiteral("INSERT INTO keywords_link (keyword_id, category_id, display_order, "
                                    "date_created) VALUES (?, 1, ?, ?)"));
        bool ok = true;
        for (int i = 1; i <= keywords && ok; ++i) {
            // Values bind by position, in the order of the question marks; each exec starts the
            // count again for the next row.
            keyword.addBindValue(i);
            keyword.addBindValue(QStringLiteral("keyword number %1").arg(i));
            keyword.addBindValue(QStringLiteral("2024-01-01"));
            link.addBindValue(i);
            link.addBindValue(i);
            link.addBindValue(QStringLiteral("2024-01-01"));
            ok = keyword.exec() && link.exec();
        }
        if (!ok || !db.commit()) {
            state.SkipWithError(
                qPrintable(QStringLiteral("keywords not written: ") + keyword.lastError().text()));
            return;
        }
    }
    window().closeProject();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool opened = window().openFileProject(project.database());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window().closeProject();
        if (!opened) {
            state.SkipWithError("the project could not be opened");
            break;
        }
    }
    dropProject(false, project);
}
BENCHMARK(OpenLargeProject)
    ->ArgName("keywords")
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which reads QT_QPA_PLATFORM as it is constructed.
    prepareSandbox();
    QApplication application(argc, argv);
    // The SQL scripts, as an installation puts them beside the program.
    const QString sql = QCoreApplication::applicationDirPath() + QStringLiteral("/sql");
    if (!QFileInfo::exists(sql))
        QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/sql"), sql);
    vxFolders appFolders(vxFolders::Variant::Main);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleted here, while the application object is still alive.
    delete &window();
    return 0;
}
