#include <memory>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "aautooptions.h"
#include "cvdialogcloser.h"
#include "cvtestdatabase.h"
#include "elenginefile.h"
#include "ivxmodule.h"
#include "vxdatabaselock.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxmainwindow.h"
#include "vxmessagebox.h"
#include "vxmodulefactories.h"
#include "vxmrukeys.h"
#include "vxmrumanager.h"
#include "vxnewfileprojectdialog.h"
#include "vxnewserverprojectdialog.h"
#include "vxpreferenceskeys.h"
#include "vxprogress.h"
#include "vxsettings.h"
#include "vxtaskwindow.h"
#include "vxtoolboxaction.h"

// Creating, opening and closing projects through the main window with both
// real modules, on a SQLite file, in memory, on the PostgreSQL and MariaDB
// servers of scripts/test-servers.sh and through ODBC; the dialogs are driven
// as a user would. The test runs from a folder of its own: its "sql" folder
// (a copy of the installed scripts, which tests may break), the engine pack
// shipped beside it and the database creator.

namespace {

using Schema = QList<QPair<QString, QStringList>>;

// Tables and columns as data/sql/SCHEMA.md lists them.
Schema documentedSchema()
{
    QFile file(QStringLiteral(CORVELLE_SOURCE_DIR "/data/sql/SCHEMA.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression row(QStringLiteral("^\\| `([a-z_]+)` \\| `([a-z_]+)` \\|"));
    Schema schema;
    bool inTables = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## ")))
            inTables = line == QLatin1String("## Tables");
        const QRegularExpressionMatch m = row.match(line);
        if (!inTables || !m.hasMatch())
            continue;
        if (schema.isEmpty() || schema.last().first != m.captured(1))
            schema.append({ m.captured(1), {} });
        schema.last().second.append(m.captured(2));
    }
    return schema;
}

QSqlDatabase projectDb()
{
    return QSqlDatabase::database(QStringLiteral("project"), false);
}


// The sqlite3 tool's answer for a project file.
QString sqlite3(const QString &file, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), { file, sql });
    if (!process.waitForFinished(30000))
        return QStringLiteral("<sqlite3 did not end>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed()
        + QString::fromUtf8(process.readAllStandardError()).trimmed();
}

// Whether this process holds the file (or its journal) open.
bool fileIsOpen(const QString &file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString link = QFile::symLinkTarget(fds.filePath(fd));
        if (!link.isEmpty() && link.startsWith(target))
            return true;
    }
    return false;
}

// The main window as the tests see it: offering the Welcome dialog is counted.
class LifecycleWindow : public vxMainWindow
{
public:
    using vxMainWindow::vxMainWindow;
    int offers = 0;

    vxTaskWindow *shownTask() const { return qobject_cast<vxTaskWindow *>(findChild<QStackedWidget *>(QStringLiteral("widget_stack"))->currentWidget()); }

protected:
    void offerWelcomeDialog() override { ++offers; }
};

struct Box
{
    QString caption;
    QString text;
    bool underProgress = false; // a progress dialog was open (and would come up over the box)
};

} // namespace

class tst_ProjectLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newFileProject();
    void projectOnEveryBackend_data();
    void projectOnEveryBackend();
    void failedCreationLeavesNothing_data();
    void failedCreationLeavesNothing();
    void openFailures();
    void autoModeOpens();
    void projectInUse();
    void failedOpenKeepsTheData_data();
    void failedOpenKeepsTheData();
    void recentProjects();
    void cancelAndClose();

private:
    void checkNewProject(const QString &backend);
    // The New (Open) Server-based Project dialog filled in and confirmed.
    void answerServerDialog(const vxProject &project, bool create);
    bool newFileProject(const QString &folder, const QString &name);
    void restoreScripts();
    void breakScript(const QString &script, const QString &from, const QString &to);
    QStringList boxCaptions() const;
    // The boxes that report a failure (not the dialogs' "successful" ones).
    QStringList failureBoxes() const;

    std::unique_ptr<vxFolders> _folders;
    QTemporaryDir _dir;
    QString _app;
    std::unique_ptr<LifecycleWindow> _window;
    std::unique_ptr<cvDialogCloser> _closer;
    QList<Box> _boxes;
    cvTestDatabase _database;
};

void tst_ProjectLifecycle::initTestCase()
{
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>(vxFolders::Variant::Main);
    _app = _folders->path(QStringLiteral("app"));
    restoreScripts();
    // What an installation puts beside the program: the engine pack, and the
    // database creator the server dialog starts.
    QFile::remove(_app + QStringLiteral("natural.epk"));
    QVERIFY(QFile::copy(QStringLiteral(CORVELLE_BIN_DIR "/natural.epk"), _app + QStringLiteral("natural.epk")));
    QFile::remove(_app + QStringLiteral("db_create"));
    QVERIFY(QFile::link(QStringLiteral(CORVELLE_BIN_DIR "/db_create"), _app + QStringLiteral("db_create")));
}

void tst_ProjectLifecycle::restoreScripts()
{
    const QString sql = _app + QStringLiteral("sql");
    QDir(sql).removeRecursively();
    QVERIFY(QDir().mkpath(sql));
    const QDir installed(QStringLiteral(CORVELLE_BIN_DIR "/sql"));
    for (const QString &name : installed.entryList({ QStringLiteral("*.sql") }, QDir::Files))
        QVERIFY(QFile::copy(installed.filePath(name), QDir(sql).filePath(name)));
}

void tst_ProjectLifecycle::breakScript(const QString &script, const QString &from, const QString &to)
{
    QFile file(_app + QStringLiteral("sql/") + script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY(text.contains(from));
    text.replace(from, to);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void tst_ProjectLifecycle::init()
{
    {
        vxSettings settings;
        settings.clear();
    }
    vxPrefKeys::checkVersion.setValue(false);
    vxPrefKeys::checkEnginePacks.setValue(false);
    QFile::remove(_folders->dataFilePath(QStringLiteral("natural.epk")));
    currentProject.clear();
    _boxes.clear();
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << Box { request.caption, request.text, !sharedProgressDialog.isNull() };
        return request.defaultButton;
    });
    _closer = std::make_unique<cvDialogCloser>();
    vxMainWindow::setModuleFactories(defaultModuleFactories());
    _window = std::make_unique<LifecycleWindow>();
    // The shipped pack went into the data folder and made the catalogue.
    QVERIFY(QFile::exists(_folders->dataFilePath(QStringLiteral("natural.epk"))));
    QCOMPARE(int(engineFile.size()), 3);
    // A normal start offers the Welcome dialog; the tests count what follows.
    QTRY_COMPARE(_window->offers, 1);
    _window->offers = 0;
}

void tst_ProjectLifecycle::cleanup()
{
    if (_window)
        _window->closeProject();
    _window.reset();
    _closer.reset();
    vxMessageBox::setResponder(nullptr);
    vxMainWindow::setModuleFactories({});
    currentProject.clear();
    _database.drop();
    restoreScripts();
}

QStringList tst_ProjectLifecycle::boxCaptions() const
{
    QStringList captions;
    for (const Box &box : _boxes)
        captions << box.caption + QStringLiteral(": ") + box.text;
    return captions;
}

QStringList tst_ProjectLifecycle::failureBoxes() const
{
    QStringList failures;
    for (const QString &box : boxCaptions())
        if (box.contains(QLatin1String("Fail")) || box.contains(QLatin1String("Could not")))
            failures << box;
    return failures;
}

bool tst_ProjectLifecycle::newFileProject(const QString &folder, const QString &name)
{
    _closer->setHandler([folder, name](QDialog *dialog) {
        if (auto *files = qobject_cast<vxNewFileProjectDialog *>(dialog)) {
            files->saveAsEdit->setText(name);
            files->whereEdit->setText(folder);
            files->okButton->click();
        }
    });
    _window->fileNewProject();
    _closer->setHandler({});
    return !currentProject.isEmpty();
}

void tst_ProjectLifecycle::answerServerDialog(const vxProject &project, bool create)
{
    _closer->setHandler([project, create](QDialog *dialog) {
        auto *server = qobject_cast<vxNewServerProjectDialog *>(dialog);
        if (!server)
            return;
        for (int i = 0; i < server->driverComboBox->count(); ++i) {
            server->driverComboBox->setCurrentIndex(i);
            if (server->driverName() == project.driver())
                break;
        }
        server->databaseNameEdit->setText(project.database());
        server->userNameEdit->setText(project.user());
        server->passwordEdit->setText(project.password());
        server->hostNameEdit->setText(project.host());
        server->portEdit->setText(project.port());
        QVERIFY(!server->okButton->isEnabled());
        (create ? server->createButton : server->testButton)->click();
        QVERIFY2(server->okButton->isEnabled(), qPrintable(server->windowTitle()));
        server->okButton->click();
    });
}

// Every table with its columns, the initial rows and the engine catalogue.
void tst_ProjectLifecycle::checkNewProject(const QString &backend)
{
    QSqlDatabase db = projectDb();
    QVERIFY(db.isOpen());
    const Schema schema = documentedSchema();
    QCOMPARE(schema.size(), 25);
    QStringList expected;
    for (const auto &[table, columns] : schema) {
        expected << table;
        const QSqlRecord record = db.record(table);
        QStringList actual;
        for (int i = 0; i < record.count(); ++i)
            actual << record.fieldName(i).toLower();
        QCOMPARE(actual, columns);
    }
    QStringList tables;
    for (const QString &table : db.tables())
        if (!table.startsWith(QLatin1String("sqlite_")))
            tables << table.toLower();
    tables.sort();
    expected.sort();
    QCOMPARE(tables, expected);

    const QStringList counts = { QStringLiteral("keywords_category|1"), QStringLiteral("se_category|2"),
        QStringLiteral("urls_category|2"), QStringLiteral("urls|1"), QStringLiteral("urls_link|2"),
        QStringLiteral("rk_report_groups|2"), QStringLiteral("rk_standard_reports|12"),
        QStringLiteral("engine_selections|1"), QStringLiteral("engine_options|1"), QStringLiteral("se|3"),
        QStringLiteral("keywords|0") };
    for (const QString &entry : counts) {
        const QString table = entry.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(cvRows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0) + QLatin1Char('|') + table,
            entry.section(QLatin1Char('|'), 1) + QLatin1Char('|') + table);
    }
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, category_id, display_order, no_delete FROM se_link "
                                 "ORDER BY display_order")),
        QStringList({ QStringLiteral("1|1|1|1"), QStringLiteral("2|1|2|1"), QStringLiteral("3|1|3|1") }));
    // The tasks read the new tables inside the same transaction: Engine
    // Properties lists the global row and every engine (on PostgreSQL, rows
    // of a select read one at a time must survive the statements around it).
    const auto *engines = _window->moduleById(2000)->task(1000)->findChild<QTreeWidget *>(QStringLiteral("lvSource"));
    QVERIFY(engines);
    QCOMPARE(engines->topLevelItemCount(), 4);
    // The domains task is in front, its button pressed.
    QCOMPARE(_window->shownTask(), _window->moduleById(1000)->task(100));
    QVERIFY(_window->actionByTaskId(100)->isChecked());
    Q_UNUSED(backend);
}

void tst_ProjectLifecycle::newFileProject()
{
    QSignalSpy changed(_window.get(), &vxMainWindow::projectChanged);
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("shop")));
    const QString file = _dir.filePath(QStringLiteral("shop.cvl"));
    QCOMPARE(currentProject.database(), file);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_window->windowTitle(), QStringLiteral("shop - Corvelle"));
    QVERIFY(_boxes.isEmpty());
    QCOMPARE(vxMRUKeys::projectFolder.value(), _dir.path());
    QCOMPARE(_window->mruManager()->fileCount(), 1);
    QCOMPARE(_window->mruManager()->fileProject(0)->database(), file);
    checkNewProject(QStringLiteral("sqlite"));

    // What the sqlite3 tool sees in the file.
    QCOMPARE(sqlite3(file, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")),
        QStringLiteral("25"));
    QCOMPARE(sqlite3(file, QStringLiteral("SELECT name FROM se ORDER BY engine_id")),
        QStringLiteral("Google\nBing\nDuckDuckGo"));
    QCOMPARE(sqlite3(file, QStringLiteral("SELECT category_id, name FROM se_category ORDER BY 1")),
        QStringLiteral("1|Active Library\n2|Inactive Library"));

    // Closing releases the file.
    _window->closeProject();
    QVERIFY(currentProject.isEmpty());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));
    QVERIFY(!fileIsOpen(file));

    // Rows written meanwhile stay when the project is opened again.
    QCOMPARE(sqlite3(file, QStringLiteral("INSERT INTO keywords (name, date_created) VALUES ('red apples', '2024-01-01'); "
                                          "SELECT COUNT(*) FROM keywords")),
        QStringLiteral("1"));
    _window->shellFileOpenProject(file);
    QCOMPARE(currentProject.database(), file);
    QCOMPARE(cvRows(QStringLiteral("SELECT name FROM keywords")), QStringList { QStringLiteral("red apples") });
    QCOMPARE(cvRows(QStringLiteral("SELECT COUNT(*) FROM se_link")), QStringList { QStringLiteral("3") });
    QCOMPARE(_window->offers, 0);
    QCOMPARE(_window->mruManager()->fileCount(), 1);
}

void tst_ProjectLifecycle::projectOnEveryBackend_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("temporary") << QStringLiteral("temporary");
    for (const QString &backend : cvTestDatabase::backends())
        QTest::newRow(qPrintable(backend)) << backend;
}

void tst_ProjectLifecycle::projectOnEveryBackend()
{
    QFETCH(QString, backend);
    const bool temporary = backend == QLatin1String("temporary");
    const bool server = backend == QLatin1String("postgresql") || backend == QLatin1String("mariadb");
    vxProject target;
    if (!temporary) {
        // The servers' databases are made by the dialog's Create Database.
        CV_PREPARE_BACKEND(_database, backend, _dir.path(), target, !server);
        if (server) {
            _database.adopt();
            // Keep the password out of the database text of the ODBC DSN:
            // the dialog's password field carries it.
        }
        if (backend == QLatin1String("odbc-postgresql")) {
            const cvTestDatabase::Server s = cvTestDatabase::server(backend);
            target.setDatabase(QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                   .arg(s.host, s.port, _database.name()));
            target.setUser(s.user);
            target.setPassword(s.password);
        }
    }

    // Create.
    if (temporary) {
        _window->fileNewTemporaryProject();
        QVERIFY(currentProject.isTemporary());
    } else if (backend == QLatin1String("sqlite")) {
        QVERIFY(newFileProject(QFileInfo(target.database()).path(), QFileInfo(target.database()).fileName()));
    } else {
        answerServerDialog(target, server);
        _window->fileNewServerProject();
        QVERIFY2(!currentProject.isEmpty(), qPrintable(boxCaptions().join(QLatin1Char('\n'))));
        QVERIFY(failureBoxes().isEmpty());
        QVERIFY(currentProject == target);
    }
    QCOMPARE(_window->offers, 0);
    checkNewProject(backend);
    QSqlQuery query(projectDb());
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO keywords (name, date_created) VALUES (?, ?)")));
    query.addBindValue(QStringLiteral("O'Brien \\ x"));
    query.addBindValue(QStringLiteral("2024-01-01"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    query.finish();

    if (temporary) {
        QCOMPARE(_window->mruManager()->fileCount() + _window->mruManager()->serverCount(), 0);
        QCOMPARE(_window->mruManager()->last(), QStringLiteral("memory"));
        _window->closeProject();
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));
        return;
    }
    const vxProject made = currentProject;
    QCOMPARE(backend == QLatin1String("sqlite") ? _window->mruManager()->fileCount()
                                                  : _window->mruManager()->serverCount(),
        1);
    _window->closeProject();
    QVERIFY(currentProject.isEmpty());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));

    // The catalogue changed meanwhile: engine 1 renamed, engine 2 gone
    // inactive, engine 7 new.
    engineFile.at(1)._Name = QStringLiteral("Google Search");
    engineFile.at(2)._DateInactive = QStringLiteral("2024-05-01");
    elEngine seven = engineFile.at(3);
    seven._EngineID = 7;
    seven._Name = QStringLiteral("Seven");
    engineFile.emplace(7, seven);

    // Open again.
    if (backend == QLatin1String("sqlite")) {
        _window->shellFileOpenProject(made.database());
    } else {
        answerServerDialog(made, false);
        _window->fileOpenServerProject();
        QVERIFY(_closer->captions.contains(QStringLiteral("Open Server-based Project")));
    }
    QVERIFY2(currentProject == made, qPrintable(boxCaptions().join(QLatin1Char('\n'))));
    QCOMPARE(cvRows(QStringLiteral("SELECT name FROM keywords")), QStringList { QStringLiteral("O'Brien \\ x") });
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, name FROM se ORDER BY engine_id")),
        QStringList({ QStringLiteral("1|Google Search"), QStringLiteral("2|Bing"), QStringLiteral("3|DuckDuckGo"),
            QStringLiteral("7|Seven") }));
    QCOMPARE(cvRows(QStringLiteral("SELECT engine_id, category_id, display_order FROM se_link ORDER BY engine_id")),
        QStringList({ QStringLiteral("1|1|1"), QStringLiteral("2|2|2"), QStringLiteral("3|1|3"),
            QStringLiteral("7|1|4") }));
    QCOMPARE(_window->offers, 0);
    QCOMPARE(failureBoxes(), QStringList());
    _window->closeProject();
    _window.reset();

    // The recent list in the settings carries the password protected, never
    // in clear.
    vxSettings settings;
    const QString key = backend == QLatin1String("sqlite") ? QStringLiteral("/mru/file/project0")
                                                            : QStringLiteral("/mru/server/project0");
    const QStringList fields = settings.value(key).toString().split(QLatin1Char(';'));
    // An ODBC connection text holds ";" itself: such an entry does not read
    // back, but it is stored all the same.
    if (!made.database().contains(QLatin1Char(';'))) {
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields.at(5), made.driver());
        if (!made.password().isEmpty()) {
            QVERIFY(!fields.at(2).isEmpty());
            QVERIFY(fields.at(2) != made.password());
        }
    }
    if (!made.password().isEmpty()) {
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (made.user() != made.password())
            QVERIFY(!file.readAll().contains(made.password().toUtf8()));
    }
}

void tst_ProjectLifecycle::failedCreationLeavesNothing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("breaking");
    QTest::addColumn<QString>("module");
    for (const QString &backend : cvTestDatabase::backends(false)) {
        const QByteArray b = backend.toLatin1();
        QTest::newRow(b + ": broken ranking script") << backend << "rk.sql" << "Project Tools";
        QTest::newRow(b + ": broken website script") << backend << "ws.sql" << "Website Ranking";
    }
    QTest::newRow("sqlite: read-only database") << "sqlite" << "read-only" << "Website Ranking";
}

void tst_ProjectLifecycle::failedCreationLeavesNothing()
{
    QFETCH(QString, backend);
    QFETCH(QString, breaking);
    QFETCH(QString, module);
    vxProject target;
    CV_PREPARE_BACKEND(_database, backend, _dir.path(), target);
    if (breaking == QLatin1String("rk.sql"))
        breakScript(breaking, QStringLiteral("CREATE TABLE rankings ("), QStringLiteral("CREATE TABLE rankings (("));
    else if (breaking == QLatin1String("ws.sql"))
        breakScript(breaking, QStringLiteral("CREATE TABLE urls ("), QStringLiteral("CREATE TABLE urls (("));

    if (breaking == QLatin1String("read-only")) {
        QVERIFY(_window->createFileProject(target.database()));
        QSqlQuery query(projectDb());
        QVERIFY(query.exec(QStringLiteral("PRAGMA query_only=ON")));
        query.finish();
        QVERIFY(!_window->addTables(currentProject));
    } else if (backend == QLatin1String("sqlite")) {
        QVERIFY(!newFileProject(QFileInfo(target.database()).path(), QFileInfo(target.database()).fileName()));
        QCOMPARE(_window->offers, 1);
    } else {
        answerServerDialog(target, false);
        _window->fileNewServerProject();
        QCOMPARE(_window->offers, 1);
    }

    QCOMPARE(failureBoxes(),
        QStringList { QStringLiteral("New Project Failed: Failed adding new tables for module ") + module });
    QVERIFY(currentProject.isEmpty());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));
    if (breaking != QLatin1String("read-only"))
        QCOMPARE(_window->windowTitle(), QStringLiteral("Corvelle"));
    QCOMPARE(_window->mruManager()->fileCount() + _window->mruManager()->serverCount(), 0);

    // Nothing half-made: the database holds no table.
    const QString check = QStringLiteral("check");
    {
        QSqlDatabase db = vxDatabaseLock::addConnection(target, check);
        QVERIFY(vxDatabaseLock::openConnection(db));
        QStringList tables = db.tables();
        tables.removeIf([](const QString &t) { return t.startsWith(QLatin1String("sqlite_")); });
        QCOMPARE(tables, QStringList());
    }
    QSqlDatabase::removeDatabase(check);
}

void tst_ProjectLifecycle::openFailures()
{
    // A file that is no project: the table check of the modules refuses it.
    const QString empty = _dir.filePath(QStringLiteral("empty.cvl"));
    QFile(empty).open(QIODevice::WriteOnly);
    _window->shellFileOpenProject(empty);
    QCOMPARE(boxCaptions(),
        QStringList { QStringLiteral("Open Project Failed: Failed opening tables for module Website Ranking") });
    // The box came after the progress dialog had gone, which would have covered it.
    QVERIFY(!_boxes.at(0).underProgress);
    QVERIFY(currentProject.isEmpty());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(_window->offers, 1);

    // A file that is not there (nor its folder), and a FIFO: said so, with
    // the name escaped; nothing is made and nothing waits for the FIFO.
    _boxes.clear();
    const QString nowhere = _dir.filePath(QStringLiteral("no <folder>/x.cvl"));
    _window->shellFileOpenProject(nowhere);
    const QString fifo = _dir.filePath(QStringLiteral("pipe.cvl"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    _window->shellFileOpenProject(fifo);
    QCOMPARE(boxCaptions(),
        (QStringList { QStringLiteral("Open Project Failed: The project file does not exist.<br><br><nobr>")
                + nowhere.toHtmlEscaped() + QStringLiteral("</nobr>"),
            QStringLiteral("Open Project Failed: The project file is not a regular file.<br><br><nobr>") + fifo
                + QStringLiteral("</nobr>") }));
    QVERIFY(!_boxes.at(0).underProgress && !_boxes.at(1).underProgress);
    QCOMPARE(_window->offers, 3);

    // A FIFO where SQLite looks for a project's journal: the box names it,
    // nothing waits for it, and it stays.
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("journal")));
    const QString journal
        = QFileInfo(currentProject.database()).canonicalFilePath() + QStringLiteral("-journal");
    _window->fileClose();
    QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    _boxes.clear();
    _window->shellFileOpenProject(journal.chopped(8));
    QCOMPARE(boxCaptions(),
        QStringList {
            QStringLiteral("Open Project Failed: A file that the project's database keeps beside the "
                           "project file is not a regular file.<br><br><nobr>")
            + journal + QStringLiteral("</nobr>") });
    QVERIFY(currentProject.isEmpty());
    QVERIFY(QFileInfo::exists(journal) && !QFileInfo(journal).isFile());

    // The auto mode's server projects are MySQL ones; another driver is
    // refused without touching the open project.
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("kept")));
    const vxProject open = currentProject;
    QVERIFY(!_window->openServerProject(QStringLiteral("QPSQL7"), QStringLiteral("db"), QString(), QString(),
        QStringLiteral("127.0.0.1"), QString()));
    QVERIFY(!_window->openServerProject(QString(), QString(), QString(), QString(), QString(), QString()));
    QVERIFY(currentProject == open);
    QVERIFY(projectDb().isOpen());
}

void tst_ProjectLifecycle::autoModeOpens()
{
    // The auto mode logs instead of asking. A missing project file stays
    // missing: no empty project is left where the schedule named one.
    const QString logFile = _dir.filePath(QStringLiteral("auto.log"));
    QFile::remove(logFile);
    vxLog *previousLog = autoLog;
    autoLog = new vxEventLog(logFile);
    autoOptions = new aAutoOptions;
    const QString workingFolder = QDir::currentPath();
    const auto restore = qScopeGuard([previousLog, workingFolder] {
        delete autoOptions;
        autoOptions = nullptr;
        delete autoLog;
        autoLog = previousLog;
        QDir::setCurrent(workingFolder);
    });
    const QString absent = _dir.filePath(QStringLiteral("absent.cvl"));
    QVERIFY(!_window->openFileProject(absent));
    QVERIFY(!QFile::exists(absent));
    QVERIFY(_boxes.isEmpty());
    QVERIFY(currentProject.isEmpty());
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Failed opening project. The project file does not exist. (" + absent.toUtf8() + ")"));

    // A project named relative to the working folder is recorded with its
    // whole path: the recent list must still find it from anywhere else.
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("batch")));
    _window->closeProject();
    QVERIFY(QDir::setCurrent(_dir.path()));
    QVERIFY(_window->openFileProject(QStringLiteral("batch.cvl")));
    const QString whole = QFileInfo(_dir.filePath(QStringLiteral("batch.cvl"))).absoluteFilePath();
    QCOMPARE(currentProject.database(), whole);
    QCOMPARE(_window->mruManager()->fileProject(0)->database(), whole);
    _window->closeProject();
    QVERIFY(QDir::setCurrent(workingFolder));
    _window.reset();
    QCOMPARE(vxSettings().value(QStringLiteral("/mru/file/project0")).toString().section(QLatin1Char(';'), 0, 0),
        whole);
}

void tst_ProjectLifecycle::projectInUse()
{
    // Another program holds the project file's lock (an exclusive
    // transaction of its own): the user is told the project is in use, not
    // that it lacks its tables, and the project stays as it was.
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("busy")));
    const QString file = currentProject.database();
    _window->closeProject();
    const QString other = QStringLiteral("other program");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(query.lastError().text()));
    }
    const auto release = qScopeGuard([&other] {
        {
            QSqlDatabase db = QSqlDatabase::database(other, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
    });
    _boxes.clear();
    _window->shellFileOpenProject(file);
    QCOMPARE(boxCaptions(),
        QStringList { QStringLiteral("Open Project Failed: The project is in use by another program and cannot be "
                                     "opened now.<br><br><nobr>")
            + file
            + QStringLiteral("</nobr><br><br>Close it there, or wait until that program has finished with it, "
                             "then open it again.") });
    QVERIFY(!_boxes.at(0).underProgress);
    QVERIFY(currentProject.isEmpty());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));

    // Once the other program let go, it opens as before.
    {
        QSqlDatabase db = QSqlDatabase::database(other, false);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("ROLLBACK")));
    }
    _boxes.clear();
    _window->shellFileOpenProject(file);
    QVERIFY2(_boxes.isEmpty(), qPrintable(boxCaptions().join(QLatin1Char('\n'))));
    QCOMPARE(currentProject.database(), file);
}

void tst_ProjectLifecycle::failedOpenKeepsTheData_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString &backend : cvTestDatabase::backends(false))
        QTest::newRow(qPrintable(backend)) << backend;
}

void tst_ProjectLifecycle::failedOpenKeepsTheData()
{
    // A database that is no project (here: one table of someone else's)
    // is refused on open, and what it holds stays untouched, on MySQL too
    // (where a failed creation drops the tables it made).
    QFETCH(QString, backend);
    vxProject target;
    CV_PREPARE_BACKEND(_database, backend, _dir.path(), target);
    const QString setup = QStringLiteral("setup");
    {
        QSqlDatabase db = vxDatabaseLock::addConnection(target, setup);
        QVERIFY(vxDatabaseLock::openConnection(db));
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("CREATE TABLE keep_me (x INTEGER)")), qPrintable(query.lastError().text()));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO keep_me (x) VALUES (7)")));
    }
    QSqlDatabase::removeDatabase(setup);

    if (backend == QLatin1String("sqlite")) {
        _window->shellFileOpenProject(target.database());
    } else {
        answerServerDialog(target, false);
        _window->fileOpenServerProject();
    }
    QCOMPARE(failureBoxes(),
        QStringList { QStringLiteral("Open Project Failed: Failed opening tables for module Website Ranking") });
    QVERIFY(currentProject.isEmpty());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));
    QCOMPARE(_window->offers, 1);

    {
        QSqlDatabase db = vxDatabaseLock::addConnection(target, setup);
        QVERIFY(vxDatabaseLock::openConnection(db));
        QCOMPARE(cvRows(QStringLiteral("SELECT x FROM keep_me"), setup), QStringList { QStringLiteral("7") });
    }
    QSqlDatabase::removeDatabase(setup);
}

void tst_ProjectLifecycle::recentProjects()
{
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("first")));
    const vxProject first = currentProject;
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("second")));
    const vxProject second = currentProject;
    vxMRUManager *mru = _window->mruManager();
    QCOMPARE(mru->fileCount(), 2);
    QCOMPARE(mru->fileProject(0)->database(), second.database());
    QCOMPARE(_window->recentFileProjectText(0), QStringLiteral("second"));

    // The project that is open already: nothing happens.
    const int generation = databaseLock.generation();
    _window->openRecentProject(const_cast<vxProject *>(mru->fileProject(0)));
    QCOMPARE(databaseLock.generation(), generation);

    // The other one from the File menu's list: it opens and heads the list.
    QSignalSpy changed(_window.get(), &vxMainWindow::projectChanged);
    mru->fileItemActivated(1);
    QVERIFY(currentProject == first);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(mru->fileProject(0)->database(), first.database());
    QCOMPARE(_window->windowTitle(), QStringLiteral("first - Corvelle"));

    // A recent file that is gone: the open project stays, the Welcome dialog is offered.
    vxProject gone = second;
    gone.setDatabase(_dir.filePath(QStringLiteral("gone.cvl")));
    _window->openRecentProject(&gone);
    QCOMPARE(boxCaptions(), QStringList { QStringLiteral("Open Recent Failed: The project file no longer exists.<br><br><nobr>")
                                + gone.database() + QStringLiteral("<nobr>") });
    QVERIFY(currentProject == first);
    QCOMPARE(_window->offers, 1);

    // The same through the list: the manager drops it and asks for another file.
    QVERIFY(QFile::remove(second.database()));
    _boxes.clear();
    _window->fileOpenRecentProject(); // the head of the list is first, which is open
    QVERIFY(_boxes.isEmpty());
    mru->fileItemActivated(1);
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.at(0).caption, QStringLiteral("Open Recent File"));
    QCOMPARE(mru->fileCount(), 1);
    QVERIFY(_closer->captions.contains(QStringLiteral("Open Project")));

    // A server that does not answer: dropped, and the Open Server-based Project dialog shows.
    vxProject unreachable;
    unreachable.setDriver(QStringLiteral("QPSQL7"));
    unreachable.setDatabase(QStringLiteral("nothing"));
    unreachable.setHost(QStringLiteral("127.0.0.1"));
    unreachable.setPort(QStringLiteral("1"));
    mru->addProject(&unreachable);
    _boxes.clear();
    _closer->captions.clear();
    _window->serverOpenRecentProject();
    QCOMPARE(boxCaptions(), QStringList { QStringLiteral("Open Recent Server: Could not connect to 'nothing'.") });
    QCOMPARE(mru->serverCount(), 0);
    QCOMPARE(_closer->captions, QStringList { QStringLiteral("Open Server-based Project") });

    // The lists reach the settings when the window goes.
    _window.reset();
    vxSettings settings;
    QCOMPARE(settings.value(QStringLiteral("/mru/file/projects")).toInt(), 1);
    // The unreachable server was recorded last.
    QCOMPARE(settings.value(QStringLiteral("/mru/last")).toString(), QStringLiteral("server"));
}

void tst_ProjectLifecycle::cancelAndClose()
{
    // Cancelling New Project offers the Welcome dialog and remembers no folder.
    QSignalSpy changed(_window.get(), &vxMainWindow::projectChanged);
    _window->fileNewProject();
    QCOMPARE(_closer->captions, QStringList { QStringLiteral("New Project") });
    QVERIFY(currentProject.isEmpty());
    QCOMPARE(_window->offers, 1);
    QVERIFY(vxMRUKeys::projectFolder.value().isEmpty());

    // Close with nothing open still says so and offers the Welcome dialog.
    changed.clear();
    _window->fileClose();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_window->offers, 2);

    // Open Project: a chosen file opens and its folder is remembered; a
    // file named with ".RKP" is a plain project file.
    QVERIFY(newFileProject(_dir.path(), QStringLiteral("made")));
    _window->closeProject();
    const QString folder = _dir.filePath(QStringLiteral("sub"));
    QDir().mkpath(folder);
    const QString upper = folder + QStringLiteral("/x.RKP");
    QVERIFY(QFile::copy(_dir.filePath(QStringLiteral("made.cvl")), upper));
    _closer->setHandler([upper](QDialog *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            QCOMPARE(files->objectName(), QStringLiteral("open project dialog"));
            files->selectFile(upper);
            QMetaObject::invokeMethod(files, "accept");
        }
    });
    _window->fileOpenProject();
    QCOMPARE(currentProject.database(), upper);
    QCOMPARE(vxMRUKeys::projectFolder.value(), folder);
    QVERIFY(_boxes.isEmpty());

    // Cancelling the Open Project dialog closes the open project.
    _closer->setHandler({});
    _window->fileOpenProject();
    QVERIFY(currentProject.isEmpty());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("project")));
    QCOMPARE(_window->offers, 3);
}

QTEST_MAIN(tst_ProjectLifecycle)
#include "tst_projectlifecycle.moc"
