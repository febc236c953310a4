/*
 * Runs Qt Test cases that type, click and choose in two project dialogs and then check widget
 * state, recorded message boxes, recorded help contexts and files left on disk. Before a case,
 * stored settings and recorded boxes are cleared, a message box responder is installed and PATH is
 * pointed at the real db_create. Afterwards, databases noted in _created are dropped and leftovers
 * are checked. The program that the server dialog starts is chosen through PATH, which lets a
 * shell script written at startup take its place, steered by STUB_ variables. Cases needing a
 * database server read its address from the environment and are skipped without one, or fail if
 * CORVELLE_TEST_SERVERS is set.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include "vxfolders.h"
#include "vxhelp.h"
#include "vxmessagebox.h"
#include "vxmrukeys.h"
#include "vxnewfileprojectdialog.h"
#include "vxnewserverprojectdialog.h"
#include "vxproject.h"
#include "vxsettings.h"

// The New Project and New Server-based Project dialogs, driven through their
// widgets. The server dialog tests and creates databases on the servers that
// scripts/test-servers.sh starts, through ODBC, and with a stand-in creator
// that ends the ways the real one may.

namespace {

// Name of the Qt SQL connection used for administration. It must differ from "test", the
// connection name that cleanup() expects to be gone.
const QString kAdmin = QStringLiteral("dialogs-admin");

// Remembers the help topics asked for.
class RecordingHelp : public vxHelp
{
public:
    // Kept in the order of the requests, so helpTopics() can compare the whole list and an extra
    // or repeated request fails as well.
    QList<quint32> contexts;

    void setHelpFile(const QString &) override { }
    QString helpFile() const override { return QStringLiteral("qd.chm"); }
    bool displayContext(quint32 context) override
    {
        contexts << context;
        return true;
    }
    bool displayContents() override { return true; }
    bool displaySearch() override { return true; }
    bool displayIndex(const QString &) override { return true; }
};

// Address and login of one test server. The port stays text because it is typed into an edit;
// adminQuery() converts it to a number.
struct Server
{
    // The id that vxProject lists and the dialog reports, such as "QPSQL7". It is not the name Qt
    // loads the driver by, which is qtDriver, such as "QPSQL".
    QString driverId;
    QString qtDriver;
    QString host;
    QString port;
    QString user;
    QString password;
};

// Fills server from the environment and returns false, with a reason in skip, if no host is set.
// The other fields may be empty without making it fail. On success skip is left untouched.
bool testServer(const QString &kind, Server *server, QString *skip)
{
    // Any kind other than "postgresql" is handled as MySQL: "mariadb" reads
    // CORVELLE_TEST_MYSQL_HOST and gets the driver id "QMYSQL3".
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
        *skip = QStringLiteral("No %1 test server (start it with scripts/test-servers.sh)").arg(kind);
        return false;
    }
    return true;
}

// Runs one statement as the server's administrator; the rows' first column.
bool adminQuery(
    const Server &server, const QString &statement, const QString &value, QStringList *rows = nullptr)
{
    // Stays false if the connection cannot be opened, so a caller can't tell an unreachable server
    // from a refused statement.
    bool ok = false;
    {
        // The inner block makes db and query go out of scope before removeDatabase() below. Qt
        // warns that a connection is still in use if either of them outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(server.qtDriver, kAdmin);
        db.setHostName(server.host);
        db.setPort(server.port.toInt());
        db.setUserName(server.user);
        db.setPassword(server.password);
        if (server.qtDriver == QLatin1String("QPSQL"))
            db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery query(db);
            // A null value means the statement has no placeholder. An empty but non-null string
            // would still be bound.
            query.prepare(statement);
            if (!value.isNull())
                query.addBindValue(value);
            ok = query.exec();
            while (ok && rows && query.next())
                *rows << query.value(0).toString();
        }
    }
    // Frees the fixed connection name, so the next call can add it again.
    QSqlDatabase::removeDatabase(kAdmin);
    return ok;
}

// True only if exactly one row comes back and it equals name, compared with case. A query that
// fails leaves rows empty and therefore also reads as "does not exist".
bool databaseExists(const Server &server, const QString &name)
{
    QStringList rows;
    adminQuery(server,
        server.qtDriver == QLatin1String("QPSQL")
            ? QStringLiteral("SELECT datname FROM pg_database WHERE datname=?")
            : QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=?"),
        name, &rows);
    return rows == QStringList { name };
}

// The result is ignored on purpose of use: a test may have noted a name whose database was never
// made, and dropping that simply fails.
void dropDatabase(const Server &server, const QString &name)
{
    // An identifier can't be bound as a value, so it is quoted by hand: double quotes for
    // PostgreSQL, backticks otherwise.
    const QChar quote = server.qtDriver == QLatin1String("QPSQL") ? QLatin1Char('"') : QLatin1Char('`');
    QString inner = name;
    // A quote character inside the name is doubled, or it would end the identifier early. On
    // PostgreSQL, a"b becomes "a""b".
    inner.replace(quote, QString(2, quote));
    adminQuery(server, QStringLiteral("DROP DATABASE ") + quote + inner + quote, QString());
}

// Picks a driver entry the way a user does: open the list, Return on the entry.
void activateDriver(QComboBox *combo, const QString &driver)
{
    // The position in availableDrivers() is used as the row in the list, which holds because the
    // combo box shows the drivers in that same order; serverDialogStartsUntested() checks this.
    const int index = vxProject::availableDrivers().indexOf(driver);
    QVERIFY2(index >= 0, qPrintable(driver));
    // Going through the popup makes the box report an activation even if the entry is already
    // current. setCurrentIndex() on the combo box would not, and the "same driver activated again"
    // row depends on it.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    // The checks in this helper return from the helper only. The calling test is marked as failed
    // but runs on.
    QCOMPARE(combo->currentIndex(), index);
}

// Replaces the text by key events, so the dialog sees the edits as it would from a user.
void fill(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    // Typing an empty string sends no keys and would leave the selected old text in place, so it
    // is deleted instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    // Catches keys that were lost or refused, for example because the edit was disabled.
    QCOMPARE(edit->text(), text);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data supplies the rows
// for the slot of the same name, and init() and cleanup() run around each row, not just around
// each function.
class tst_NewProjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // New Project
    void fileDialogStartsWithDefaults_data();
    void fileDialogStartsWithDefaults();
    void fileDialogEnterAccepts_data();
    void fileDialogEnterAccepts();
    void fileDialogBrowse_data();
    void fileDialogBrowse();

    // New Server-based Project
    void serverDialogStartsUntested_data();
    void serverDialogStartsUntested();
    void openVariantHidesCreate_data();
    void openVariantHidesCreate();
    void odbcDisablesHostAndPort();
    void testConnection_data();
    void testConnection();
    void anyChangeWithdrawsOk_data();
    void anyChangeWithdrawsOk();
    void createOnServer_data();
    void createOnServer();
    void creatorCommandLine_data();
    void creatorCommandLine();
    void creatorOutcomes_data();
    void creatorOutcomes();
    void creatorBusyState();
    void helpTopics();

private:
    void useCreatorFrom(const QString &folder);
    void writeStub();
    bool server(const QString &kind, Server *server);

    // Asked for the default projects folder and for the path of db_create.txt, the file through
    // which the creator hands over its message.
    std::unique_ptr<vxFolders> _folders;
    RecordingHelp _help;
    // Holds the stub, its output files and the SQLite databases. It is deleted with its contents
    // when the test object is destroyed.
    QTemporaryDir _dir;
    QString _stubFolder;
    QString _emptyFolder;
    // PATH as it was at startup. useCreatorFrom() builds on this value and cleanupTestCase() puts
    // it back.
    QByteArray _path;
    // Message boxes requested since init(), oldest first. Tests check the size before reading an
    // entry, since at() needs a valid index.
    QList<vxMessageRequest> _boxes;
    // Databases for cleanup() to drop, each with the server it belongs to.
    QList<QPair<Server, QString>> _created;
};

// Prepares what the whole run shares. If a check fails here, Qt Test runs none of the test
// functions.
void tst_NewProjectDialogs::initTestCase()
{
    QVERIFY(_dir.isValid());
    _folders = std::make_unique<vxFolders>();
    helpSystem = &_help;
    _path = qgetenv("PATH");
    _stubFolder = _dir.filePath("stub");
    _emptyFolder = _dir.filePath("empty");
    QVERIFY(QDir().mkpath(_stubFolder));
    QVERIFY(QDir().mkpath(_emptyFolder));
    // Needs _stubFolder to exist already, because opening a file for writing does not create its
    // folder.
    writeStub();
    // Nothing beside the test program may take the creator's place.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + "/db_create"));
    // The real creator has to be built first; init() makes it the default for the tests.
    QVERIFY(QFile::exists(CORVELLE_BIN_DIR "/db_create"));
    // The stub inherits these variables through the dialog's process. STUB_MESSAGE names the same
    // file the dialog reads its failure text from, so the stub can leave a message there.
    qputenv("STUB_ARGS", _dir.filePath("args.txt").toUtf8());
    qputenv("STUB_PASSWORD", _dir.filePath("password.txt").toUtf8());
    qputenv("STUB_MESSAGE", _folders->cacheFilePath("db_create.txt").toUtf8());
}

void tst_NewProjectDialogs::cleanupTestCase()
{
    // helpSystem points at the member _help, so it is cleared before this object goes away.
    helpSystem = nullptr;
    qputenv("PATH", _path);
}

void tst_NewProjectDialogs::init()
{
    // Empties the stored settings, so a project folder stored by one row does not become the
    // starting folder of the next.
    vxSettings settings;
    settings.clear();
    settings.sync();
    _boxes.clear();
    _help.contexts.clear();
    // Requests are recorded and answered with 0 at once, so a test can go on after a click that
    // reports a result.
    vxMessageBox::setResponder([this](const vxMessageRequest &request) {
        _boxes << request;
        return 0;
    });
    // Undoes a stub or empty PATH left by the test before, even one that stopped at a failed
    // check.
    useCreatorFrom(QStringLiteral(CORVELLE_BIN_DIR));
}

void tst_NewProjectDialogs::cleanup()
{
    vxMessageBox::setResponder(nullptr);
    // The databases are dropped before the checks below, because a failing QVERIFY returns and
    // would leave them on the server.
    for (const auto &[server, name] : std::as_const(_created))
        dropDatabase(server, name);
    _created.clear();
    // The dialog's own connection, its wait cursor and the creator's message file must not outlast
    // the test, whichever way it went.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("test")));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!QFile::exists(_folders->cacheFilePath("db_create.txt")));
}

// Puts folder first on the search path. The saved _path is used instead of the current PATH, so
// repeated calls replace the folder and do not pile up: with "/usr/bin" saved, calling it for /a
// and then /b gives "/b:/usr/bin".
void tst_NewProjectDialogs::useCreatorFrom(const QString &folder)
{
    qputenv("PATH", (folder + QLatin1Char(':')).toUtf8() + _path);
}

// A creator that records how it was started and ends as STUB_MODE says.
void tst_NewProjectDialogs::writeStub()
{
    // The name has to be that of the real creator, as the dialog finds either one by searching
    // PATH.
    QFile stub(_stubFolder + "/db_create");
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // Arguments are written one to a line, so "ranks" and "Server=;" give "ranks\nServer=;\n". The
    // password is written without a line end. The "message" mode writes two lines to show that
    // only the first is displayed, "crash" kills its own shell so there is no normal exit, and an
    // unlisted mode ends with 0.
    stub.write("#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > \"$STUB_ARGS\"\n"
               "printf '%s' \"$DB_CREATE_PASSWORD\" > \"$STUB_PASSWORD\"\n"
               "case \"$STUB_MODE\" in\n"
               "  ok) exit 0 ;;\n"
               "  slow) sleep 2; exit 0 ;;\n"
               "  message) printf 'Access <denied> for \"ann\" & co\\nsecond line\\n' > \"$STUB_MESSAGE\"; "
               "exit 1 ;;\n"
               "  silent) exit 1 ;;\n"
               "  two) printf 'half done\\n' > \"$STUB_MESSAGE\"; exit 2 ;;\n"
               "  crash) kill -9 $$ ;;\n"
               "esac\n"
               "exit 0\n");
    // Closing writes out buffered text before the script is run. The execute bit below is what
    // lets it be started at all.
    stub.close();
    QVERIFY(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));
}

// Wraps testServer() and marks the test as skipped, or as failed if CORVELLE_TEST_SERVERS is set,
// so a run that promises servers can't pass by skipping. Neither mark leaves the calling test, so
// the caller must return when this gives false.
bool tst_NewProjectDialogs::server(const QString &kind, Server *s)
{
    QString skip;
    if (testServer(kind, s, &skip))
        return true;
    if (qEnvironmentVariableIsSet("CORVELLE_TEST_SERVERS"))
        QTest::qFail(qPrintable(QStringLiteral("CORVELLE_TEST_SERVERS is set: ") + skip), __FILE__, __LINE__);
    else
        QTest::qSkip(qPrintable(skip), __FILE__, __LINE__);
    return false;
}

// ---- New Project ----------------------------------------------------------

void tst_NewProjectDialogs::fileDialogStartsWithDefaults_data()
{
    // Null and empty differ here: only a null string makes the test leave the setting out.
    QTest::addColumn<QString>("stored"); // "/app/project/"; null: none
    QTest::newRow("no folder stored") << QString();
    QTest::newRow("folder of the last project") << "/srv/rankings/2024";
}

void tst_NewProjectDialogs::fileDialogStartsWithDefaults()
{
    QFETCH(QString, stored);
    // Stored before the dialog is built, since the folder edit is checked without any further
    // step.
    if (!stored.isNull())
        QVERIFY(vxMRUKeys::projectFolder.setValue(stored));

    vxNewFileProjectDialog dialog(nullptr, QString(), true);
    QCOMPARE(dialog.windowTitle(), QString("New Project"));
    QCOMPARE(dialog.saveAsEdit->text(), QString("untitled"));
    // The default name starts selected, so the first key typed replaces it;
    // fileDialogEnterAccepts() relies on that.
    QCOMPARE(dialog.saveAsEdit->selectedText(), QString("untitled"));
    QCOMPARE(dialog.whereEdit->text(), stored.isNull() ? _folders->path("projects") : stored);
    // Without a stored folder the path ends in "My Rankings/", with the slash. A stored folder is
    // shown exactly as stored, and no slash is added.
    QVERIFY(dialog.whereEdit->text().endsWith(stored.isNull() ? QString("My Rankings/") : stored));
    QCOMPARE(dialog.findChild<QLabel *>("textLabel1")->text(), QString("&Name:"));
    QCOMPARE(dialog.textLabel1->buddy(), dialog.saveAsEdit);
    QCOMPARE(dialog.textLabel2->text(), QString("&Folder:"));
    QCOMPARE(dialog.textLabel2->buddy(), dialog.whereEdit);
    QCOMPARE(dialog.extLabel->text(),
        QString(
            "<nobr><font color=\"#808080\">(The default project extension is <b>.cvl</b>)</font></nobr>"));
    QCOMPARE(dialog.browseButton->toolTip(), QString("Browse for Project Folder"));
    QVERIFY(dialog.okButton->isDefault());
    QVERIFY(dialog.width() >= 528 && dialog.height() >= 173);
    // Nothing is written by the dialog.
    dialog.show();
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The key exists after cancelling only if this row stored it beforehand, so the dialog has not
    // saved its default folder.
    QCOMPARE(vxSettings().contains("mru/app/project"), !stored.isNull());
}

void tst_NewProjectDialogs::fileDialogEnterAccepts_data()
{
    QTest::addColumn<bool>("inName");
    QTest::newRow("Enter in the name") << true;
    QTest::newRow("Enter in the folder") << false;
}

void tst_NewProjectDialogs::fileDialogEnterAccepts()
{
    QFETCH(bool, inName);
    vxNewFileProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Typing replaces the selected default name; nothing is checked.
    QTest::keyClicks(dialog.saveAsEdit, "Spring <Campaign>");
    // A relative folder that does not exist is accepted and kept as typed, so whoever uses the
    // dialog has to check it.
    fill(dialog.whereEdit, "no/such/folder");
    QTest::keyClick(inName ? dialog.saveAsEdit : dialog.whereEdit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.isHidden());
    QCOMPARE(dialog.saveAsEdit->text(), QString("Spring <Campaign>"));
    QCOMPARE(dialog.whereEdit->text(), QString("no/such/folder"));
}

void tst_NewProjectDialogs::fileDialogBrowse_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("a folder chosen") << true;
    QTest::newRow("chooser cancelled") << false;
}

void tst_NewProjectDialogs::fileDialogBrowse()
{
    QFETCH(bool, choose);
    const QString start = _dir.filePath("start");
    const QString target = _dir.filePath("chosen");
    QVERIFY(QDir().mkpath(start));
    QVERIFY(QDir().mkpath(target));
    // The chooser is expected to open in this folder, which reaches it through the dialog's folder
    // edit.
    QVERIFY(vxMRUKeys::projectFolder.setValue(start));

    vxNewFileProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString startedIn;
    QString caption = "unset";
    bool seen = false;
    // Set up before the click, because mouseClick() does not return until the chooser is closed.
    // The timer fires inside the chooser's own event loop and closes it from there.
    QTimer::singleShot(0, this, [&] {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // A failed check here returns from the lambda only, which is why the test verifies seen
        // after the click.
        QVERIFY(chooser);
        seen = true;
        startedIn = chooser->directory().absolutePath();
        caption = chooser->windowTitle();
        QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
        if (choose) {
            chooser->setDirectory(target);
            chooser->selectFile(target);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        } else {
            chooser->reject();
        }
    });
    QTest::mouseClick(dialog.browseButton, Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(startedIn, start);
    // Cancelling leaves the folder as it was, and neither way of closing the chooser closes the
    // dialog itself.
    QCOMPARE(dialog.whereEdit->text(), choose ? target : start);
    QVERIFY(dialog.isVisible());
}

// ---- New Server-based Project --------------------------------------------

void tst_NewProjectDialogs::serverDialogStartsUntested_data()
{
    QTest::addColumn<bool>("creator");
    QTest::newRow("with the creator") << true;
    QTest::newRow("without the creator") << false;
}

void tst_NewProjectDialogs::serverDialogStartsUntested()
{
    QFETCH(bool, creator);
    // PATH is replaced completely by the empty folder here; putting the folder in front would
    // still let a creator further along be found.
    if (!creator)
        qputenv("PATH", _emptyFolder.toUtf8());

    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    // PATH is restored before the dialog is shown, yet the Create button must stay disabled. The
    // search for the creator therefore has to happen during construction.
    useCreatorFrom(QStringLiteral(CORVELLE_BIN_DIR));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), QString("New Server-based Project"));
    QVERIFY(!dialog.okButton->isEnabled());
    QVERIFY(dialog.cancelButton->isEnabled());
    QVERIFY(dialog.testButton->isEnabled());
    QVERIFY(dialog.createButton->isVisible());
    QCOMPARE(dialog.createButton->isEnabled(), creator);

    const QStringList drivers = vxProject::availableDrivers();
    QVERIFY(!drivers.contains("QSQLITE"));
    for (const char *id : { "QPSQL7", "QMYSQL3", "QODBC3" })
        QVERIFY2(drivers.contains(id), id);
    // The same count and the same text at each index let activateDriver() use an index into
    // availableDrivers() as a row of the box.
    QCOMPARE(dialog.driverComboBox->count(), drivers.size());
    for (int i = 0; i < drivers.size(); ++i)
        QCOMPARE(dialog.driverComboBox->itemText(i), vxProject::driverLongName(drivers.at(i)));
    QCOMPARE(dialog.driverComboBox->currentIndex(), 0);
    QCOMPARE(dialog.driverName(), drivers.first());
    QVERIFY(dialog.driverComboBox->findText("PostgreSQL Driver (v6.x and v7.x)") >= 0);

    for (QLineEdit *edit : { dialog.databaseNameEdit, dialog.userNameEdit, dialog.passwordEdit,
             dialog.hostNameEdit, dialog.portEdit }) {
        QVERIFY(edit->text().isEmpty());
        QVERIFY(edit->isEnabled());
    }
    QCOMPARE(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.portLabel->text(), QString("P&ort (if not 3306):"));
    QCOMPARE(dialog.hostNameLabel->buddy(), dialog.hostNameEdit);
    QCOMPARE(dialog.createButton->toolTip(),
        QString("Creates the database if it doesn't already exist (.NET 2.0 required)"));
    QCOMPARE(dialog.testButton->toolTip(), QString("Tests the connection parameters"));
    QVERIFY(dialog.width() >= 495 && dialog.height() >= 304);
}

void tst_NewProjectDialogs::openVariantHidesCreate_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("createShown");
    // The Create button is hidden if the caption begins with "open" in any letter case. "Reopen"
    // holds the word further in and keeps the button.
    QTest::newRow("open command") << "Open Server-based Project" << false;
    QTest::newRow("lower case") << "open a server project" << false;
    QTest::newRow("upper case") << "OPENING" << false;
    QTest::newRow("new command") << "New Server-based Project" << true;
    QTest::newRow("open not first") << "Reopen Server-based Project" << true;
}

void tst_NewProjectDialogs::openVariantHidesCreate()
{
    QFETCH(QString, caption);
    QFETCH(bool, createShown);
    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    // The caption is changed after construction and before showing, so the dialog must decide
    // about the button later than in its constructor.
    dialog.setWindowTitle(caption);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.createButton->isVisible(), createShown);
    QVERIFY(dialog.testButton->isVisible());
    QVERIFY(!dialog.okButton->isEnabled());
}

void tst_NewProjectDialogs::odbcDisablesHostAndPort()
{
    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Filled while the edits are still enabled, to show that going to ODBC and back keeps the
    // text.
    fill(dialog.hostNameEdit, "db.example");
    fill(dialog.portEdit, "5432");
    // The labels are included because they are disabled and enabled together with their edits.
    const QList<QWidget *> serverFields { dialog.hostNameLabel, dialog.hostNameEdit, dialog.portLabel,
        dialog.portEdit };

    activateDriver(dialog.driverComboBox, "QODBC3");
    QCOMPARE(dialog.driverName(), QString("QODBC3"));
    for (QWidget *widget : serverFields)
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    QCOMPARE(dialog.hostNameEdit->text(), QString("db.example"));
    QCOMPARE(dialog.portEdit->text(), QString("5432"));
    QVERIFY(dialog.databaseNameEdit->isEnabled());

    activateDriver(dialog.driverComboBox, "QPSQL7");
    for (QWidget *widget : serverFields)
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    QCOMPARE(dialog.portEdit->text(), QString("5432"));
}

void tst_NewProjectDialogs::testConnection_data()
{
    QTest::addColumn<QString>("kind"); // "odbc", "postgresql", "mariadb"
    QTest::addColumn<QString>("database"); // %1: a fresh file; empty: the server's own
    QTest::addColumn<QString>("password"); // null: the server's
    QTest::addColumn<QString>("port"); // null: the server's
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("shown"); // in the failure box

    // The ODBC branch of the test types only the database text, so the empty password and port in
    // these two rows are not used.
    QTest::newRow("odbc sqlite") << "odbc"
                                 << "DRIVER={SQLite3};Database=%1"
                                 << ""
                                 << "" << true << "";
    QTest::newRow("odbc unknown driver") << "odbc"
                                         << "DRIVER={No <Such> Driver};Database=%1"
                                         << ""
                                         << "" << false << "[unixODBC]";
    QTest::newRow("postgresql") << "postgresql"
                                << "" << QString() << QString() << true << "";
    // The null port takes the server's own, while the given password replaces the server's. Mixing
    // null and real values like this breaks one parameter at a time.
    QTest::newRow("postgresql wrong password")
        << "postgresql"
        << ""
        << "not-the-password" << QString() << false << "password authentication failed";
    // The name comes back inside the driver's error text, and the box shows rich text, so it is
    // expected in escaped form.
    QTest::newRow("postgresql database with markup")
        << "postgresql"
        << "<b>nope</b>" << QString() << QString() << false
        << "database &quot;&lt;b&gt;nope&lt;/b&gt;&quot; does not exist";
    QTest::newRow("postgresql nothing listening") << "postgresql"
                                                  << "" << QString() << "1" << false << "Connection refused";
    QTest::newRow("mariadb") << "mariadb"
                             << "" << QString() << QString() << true << "";
    QTest::newRow("mariadb wrong password") << "mariadb"
                                            << ""
                                            << "not-the-password" << QString() << false << "Access denied";
}

void tst_NewProjectDialogs::testConnection()
{
    QFETCH(QString, kind);
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QString, port);
    QFETCH(bool, success);
    QFETCH(QString, shown);

    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (kind == QLatin1String("odbc")) {
        activateDriver(dialog.driverComboBox, "QODBC3");
        // Static, so the number keeps rising from row to row and each ODBC row gets a file of its
        // own: odbc1.db, then odbc2.db.
        static int serial = 0;
        fill(dialog.databaseNameEdit, database.arg(_dir.filePath(QStringLiteral("odbc%1.db").arg(++serial))));
    } else {
        Server s;
        if (!server(kind, &s))
            return;
        activateDriver(dialog.driverComboBox, s.driverId);
        // An empty database column stands for one that the server already has: "postgres" or
        // "mysql".
        fill(dialog.databaseNameEdit,
            database.isEmpty() ? (s.qtDriver == "QPSQL" ? "postgres" : "mysql") : database);
        fill(dialog.userNameEdit, s.user);
        fill(dialog.passwordEdit, password.isNull() ? s.password : password);
        fill(dialog.hostNameEdit, s.host);
        fill(dialog.portEdit, port.isNull() ? s.port : port);
    }

    // The checks follow directly, so the connection attempt and its message box must be finished
    // when the click returns.
    QTest::mouseClick(dialog.testButton, Qt::LeftButton);
    QCOMPARE(_boxes.size(), 1);
    const vxMessageRequest box = _boxes.at(0);
    QCOMPARE(box.caption, QString("Test Connection"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QStringList { "OK" });
    if (success) {
        QCOMPARE(box.text, QString("<nobr><b>Connection was successful!</b></nobr>"));
    } else {
        // The failure text has a driver part and a database part in fixed markup. The checks look
        // at the frame and at one telling piece, since the rest of the wording comes from the
        // driver.
        QVERIFY2(box.text.startsWith("<b>Connection Failed!</b><p><nobr><b>Driver Error:</b> "),
            qPrintable(box.text));
        QVERIFY(box.text.contains("</nobr><br><nobr><b>Database Error:</b> "));
        QVERIFY(box.text.endsWith("</nobr></p>"));
        QVERIFY2(box.text.contains(shown), qPrintable(box.text));
        // A rejected password must not be repeated in the box, and markup from the typed values
        // must not appear unescaped.
        QVERIFY(!box.text.contains("not-the-password"));
        QVERIFY(!box.text.contains("<b>nope"));
        QVERIFY(!box.text.contains("<Such>"));
    }
    // Only a successful test enables OK; the other buttons come back in both cases.
    QCOMPARE(dialog.okButton->isEnabled(), success);
    QVERIFY(dialog.testButton->isEnabled());
    QVERIFY(dialog.helpButton->isEnabled());
    QVERIFY(dialog.cancelButton->isEnabled());
    QVERIFY(!QSqlDatabase::contains("test"));

    if (success) {
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
}

void tst_NewProjectDialogs::anyChangeWithdrawsOk_data()
{
    QTest::addColumn<QString>("change");
    // The row name is also the object name by which the test finds the edit.
    for (const char *field :
        { "databaseNameEdit", "userNameEdit", "passwordEdit", "hostNameEdit", "portEdit" })
        QTest::newRow(field) << field;
    QTest::newRow("same driver activated again") << "QODBC3";
    QTest::newRow("other driver activated") << "QPSQL7";
}

void tst_NewProjectDialogs::anyChangeWithdrawsOk()
{
    QFETCH(QString, change);
    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // ODBC with an SQLite file gives a connection that succeeds without any server, so OK is
    // enabled before the change is made.
    activateDriver(dialog.driverComboBox, "QODBC3");
    fill(dialog.databaseNameEdit,
        QStringLiteral("DRIVER={SQLite3};Database=%1").arg(_dir.filePath("change.db")));
    QTest::mouseClick(dialog.testButton, Qt::LeftButton);
    QVERIFY(dialog.okButton->isEnabled());

    // Driver ids begin with a capital Q and the edits' object names with a small letter, so the
    // first character tells the two kinds of row apart.
    if (change.startsWith('Q')) {
        activateDriver(dialog.driverComboBox, change);
    } else {
        auto *edit = dialog.findChild<QLineEdit *>(change);
        QVERIFY(edit);
        // Even a field ODBC does not use.
        edit->setEnabled(true);
        QTest::keyClick(edit, 'x');
    }
    QVERIFY(!dialog.okButton->isEnabled());
    QTest::keyClick(dialog.databaseNameEdit, Qt::Key_Return); // the disabled default button does nothing
    QVERIFY(dialog.isVisible());
}

void tst_NewProjectDialogs::createOnServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("postgresql") << "postgresql";
    QTest::newRow("mariadb") << "mariadb";
}

void tst_NewProjectDialogs::createOnServer()
{
    QFETCH(QString, kind);
    Server s;
    if (!server(kind, &s))
        return;
    // The name holds markup, quotes, spaces and a semicolon, to try the quoting in the creator and
    // the escaping in the box together. The process id keeps it apart from other runs: with id
    // 4242 it is cv <new> "db"; 4242.
    const QString name = QStringLiteral("cv <new> \"db\"; %1").arg(QCoreApplication::applicationPid());
    // Noted before the database is made, so cleanup() drops it even if a later check ends the test
    // early.
    _created.append({ s, name });
    QVERIFY(!databaseExists(s, name));

    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    activateDriver(dialog.driverComboBox, s.driverId);
    fill(dialog.databaseNameEdit, name);
    fill(dialog.userNameEdit, s.user);
    fill(dialog.passwordEdit, s.password);
    fill(dialog.hostNameEdit, s.host);
    fill(dialog.portEdit, s.port);
    QVERIFY(dialog.createButton->isEnabled());

    QTest::mouseClick(dialog.createButton, Qt::LeftButton);
    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.at(0).caption, QString("Create Database"));
    QCOMPARE(_boxes.at(0).text, QString("<nobr><b>Database created!</b></nobr>"));
    QVERIFY(databaseExists(s, name));
    // Creating the database enables OK by itself, without a connection test.
    QVERIFY(dialog.okButton->isEnabled());

    // Again: the creator's reason, shown as text.
    QTest::mouseClick(dialog.createButton, Qt::LeftButton);
    QCOMPARE(_boxes.size(), 2);
    const QString text = _boxes.at(1).text;
    // The expected start stops before the process id, as that part changes from run to run.
    QVERIFY2(text.startsWith(
                 QStringLiteral("<nobr><b>Failed to create the database 'cv &lt;new&gt; &quot;db&quot;; ")),
        qPrintable(text));
    QVERIFY2(text.contains("exists"), qPrintable(text));
    QVERIFY(text.endsWith("</b></nobr>"));
    QVERIFY(!text.contains(s.password));
    // A failed creation takes back the OK that the first creation gave, although nothing was
    // edited in between.
    QVERIFY(!dialog.okButton->isEnabled());
    QVERIFY(!QFile::exists(_folders->cacheFilePath("db_create.txt")));

    // The database made is one the project can open.
    QTest::mouseClick(dialog.testButton, Qt::LeftButton);
    QCOMPARE(_boxes.size(), 3);
    QCOMPARE(_boxes.at(2).text, QString("<nobr><b>Connection was successful!</b></nobr>"));
    QVERIFY(dialog.okButton->isEnabled());
}

void tst_NewProjectDialogs::creatorCommandLine_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("fields"); // database, user, password, host, port
    QTest::addColumn<QString>("connection");

    QTest::newRow("everything given")
        << "QPSQL7" << QStringList { "ranks", "ann", "s3cret", "db.example", "5433" }
        << "Server=db.example;Port=5433;Username=ann;Driver=QPSQL7;";
    QTest::newRow("no port, no user") << "QMYSQL3" << QStringList { "ranks", "", "s3cret", "db.example", "" }
                                      << "Server=db.example;Driver=QMYSQL3;";
    // Server is written even if empty, while Port and Username are left out. The database name is
    // not in this text; it is the creator's first argument.
    QTest::newRow("nothing but the name")
        << "QPSQL7" << QStringList { "ranks", "", "", "", "" } << "Server=;Driver=QPSQL7;";
    // A value holding a semicolon or a quote is wrapped in quotes, with inner quotes doubled:
    // h"ost becomes "h""ost". Unquoted, the user name here would add a Password entry of its own.
    // 33=06 holds neither character and stays bare.
    QTest::newRow("values that hold ; and \"")
        << "QMYSQL3" << QStringList { "a;b", "ann;Password=x", "p;w\"", "h\"ost", "33=06" }
        << "Server=\"h\"\"ost\";Port=33=06;Username=\"ann;Password=x\";Driver=QMYSQL3;";
}

void tst_NewProjectDialogs::creatorCommandLine()
{
    QFETCH(QString, driver);
    QFETCH(QStringList, fields);
    QFETCH(QString, connection);
    useCreatorFrom(_stubFolder);
    qputenv("STUB_MODE", "ok");
    // A value already in the environment must be replaced by the dialog's password. The row with
    // an empty password shows that this holds for an empty one too, as the stub then has to record
    // nothing.
    qputenv("DB_CREATE_PASSWORD", "inherited");

    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    activateDriver(dialog.driverComboBox, driver);
    fill(dialog.databaseNameEdit, fields.at(0));
    fill(dialog.userNameEdit, fields.at(1));
    fill(dialog.passwordEdit, fields.at(2));
    fill(dialog.hostNameEdit, fields.at(3));
    fill(dialog.portEdit, fields.at(4));
    QCOMPARE(dialog.creatorConnectionText(), connection);
    QTest::mouseClick(dialog.createButton, Qt::LeftButton);
    // Removed right after the creator has run, so later tests don't inherit it.
    qunsetenv("DB_CREATE_PASSWORD");

    QFile args(_dir.filePath("args.txt"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // Comparing the whole file also shows that there were exactly two arguments, since a third
    // would add a line.
    QCOMPARE(QString::fromUtf8(args.readAll()), fields.at(0) + '\n' + connection + '\n');
    QFile password(_dir.filePath("password.txt"));
    QVERIFY(password.open(QIODevice::ReadOnly));
    // The password reaches the creator only through its environment.
    QCOMPARE(QString::fromUtf8(password.readAll()), fields.at(2));
    // The guard is needed because contains() is true for an empty string.
    if (!fields.at(2).isEmpty())
        QVERIFY(!connection.contains(fields.at(2)));
}

void tst_NewProjectDialogs::creatorOutcomes_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("text");

    QTest::newRow("exit 0") << QByteArray("ok") << true << "<nobr><b>Database created!</b></nobr>";
    // Only the first line of the stub's message is expected, escaped for rich text; "second line"
    // is dropped.
    QTest::newRow("exit 1 with a message") << QByteArray(
        "message") << false << "<nobr><b>Access &lt;denied&gt; for &quot;ann&quot; &amp; co</b></nobr>";
    QTest::newRow("exit 1 without a message")
        << QByteArray("silent") << false << "<nobr><b>Failed to create database!</b></nobr>";
    // Not a success: only exit 0 is.
    QTest::newRow("exit 2") << QByteArray("two") << false << "<nobr><b>half done</b></nobr>";
    // A creator that is killed or never starts leaves no message, so the general text is shown, as
    // for a silent exit 1.
    QTest::newRow("crashed") << QByteArray("crash") << false
                             << "<nobr><b>Failed to create database!</b></nobr>";
    QTest::newRow("cannot start") << QByteArray("unstartable") << false
                                  << "<nobr><b>Failed to create database!</b></nobr>";
}

void tst_NewProjectDialogs::creatorOutcomes()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, created);
    QFETCH(QString, text);
    useCreatorFrom(_stubFolder);
    qputenv("STUB_MODE", mode);

    // An old message must not be taken for this run's.
    QFile stale(_folders->cacheFilePath("db_create.txt"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("Database created by an earlier run\n");
    stale.close();

    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    fill(dialog.databaseNameEdit, "ranks");
    QFile stub(_stubFolder + "/db_create");
    // The execute bit is taken away only after the dialog has found the creator. The Create button
    // is then still enabled and the failure comes at the start of the process.
    if (mode == "unstartable")
        QVERIFY(stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QTest::mouseClick(dialog.createButton, Qt::LeftButton);
    // The stub is written once for the whole run, so the bit must be given back for the rows and
    // tests that follow.
    if (mode == "unstartable")
        QVERIFY(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));

    QCOMPARE(_boxes.size(), 1);
    QCOMPARE(_boxes.at(0).caption, QString("Create Database"));
    QCOMPARE(_boxes.at(0).text, text);
    QCOMPARE(_boxes.at(0).buttons, QStringList { "OK" });
    QCOMPARE(dialog.okButton->isEnabled(), created);
    QVERIFY(dialog.createButton->isEnabled());
    // The message file must be gone after each outcome, including those where the stub never
    // touched it.
    QVERIFY(!QFile::exists(_folders->cacheFilePath("db_create.txt")));
}

void tst_NewProjectDialogs::creatorBusyState()
{
    useCreatorFrom(_stubFolder);
    qputenv("STUB_MODE", "slow");
    vxNewServerProjectDialog dialog(nullptr, QString(), true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    fill(dialog.databaseNameEdit, "ranks");

    // Seen from a timer while the creator runs: the window is alive and busy.
    bool checked = false;
    // 1.3 seconds falls inside the stub's 2 second sleep. The timer is started before the click
    // and can only fire if the dialog keeps handling events while it waits for the creator.
    QTimer::singleShot(1300, this, [&] {
        checked = true;
        // Checked first, because overrideCursor() returns null when no cursor is set and the next
        // line reads through it.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        for (QWidget *button : std::initializer_list<QWidget *> { dialog.helpButton, dialog.testButton,
                 dialog.createButton, dialog.cancelButton, dialog.okButton })
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        QVERIFY(_boxes.isEmpty());
    });
    QTest::mouseClick(dialog.createButton, Qt::LeftButton);
    // Shows that the timer ran before the click returned. Without this, a dialog that blocked
    // would skip the checks in the lambda unnoticed.
    QVERIFY(checked);
    QCOMPARE(_boxes.size(), 1);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(dialog.okButton->isEnabled());
}

void tst_NewProjectDialogs::helpTopics()
{
    vxNewFileProjectDialog fileDialog(nullptr, QString(), true);
    fileDialog.show();
    QTest::mouseClick(fileDialog.helpButton, Qt::LeftButton);
    vxNewServerProjectDialog serverDialog(nullptr, QString(), true);
    serverDialog.show();
    QTest::mouseClick(serverDialog.helpButton, Qt::LeftButton);
    // The order follows the clicks: 2540 comes from the file dialog and 2550 from the server
    // dialog. Asking for help must leave both dialogs open.
    QCOMPARE(_help.contexts, (QList<quint32> { 2540, 2550 }));
    QVERIFY(fileDialog.isVisible());
    QVERIFY(serverDialog.isVisible());
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_NewProjectDialogs)
#include "tst_newprojectdialogs.moc"
