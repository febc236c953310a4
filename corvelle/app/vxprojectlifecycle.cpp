// The project life cycle of the main window: creating, opening and closing
// file, temporary and server projects, and every module's share of it.

#include "vxmainwindow.h"

#include <optional>

#include <QApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "ivxmodule.h"
#include "vxconfirmoverwrite.h"
#include "vxdatabaselock.h"
#include "vxfolders.h"
#include "vxglobals.h"
#include "vxlog.h"
#include "vxmessagebox.h"
#include "vxmrukeys.h"
#include "vxmrumanager.h"
#include "vxnewfileprojectdialog.h"
#include "vxnewserverprojectdialog.h"
#include "vxprogress.h"
#include "vxsqldeadline.h"
#include "vxsqldialect.h"
#include "vxsqlscript.h"
#include "vxsqlsession.h"
#include "vxsqltransaction.h"
#include "vxtoolboxaction.h"

namespace {

constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

// Recent lists and logs keep the path a later start can open again,
// whatever its working folder.
QString absoluteProjectPath(const QString &fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

// Adds the connection "project" for currentProject and opens it. On failure
// the connection is removed and currentProject cleared together, and error
// holds why.
bool openProjectConnection(QSqlError &error)
{
    {
        QSqlDatabase db = databaseLock.addProject(currentProject);
        if (vxDatabaseLock::openConnection(db, &error))
            return true;
    }
    databaseLock.removeProject();
    currentProject.clear();
    return false;
}

// One of the failure texts with the driver's and the database's error text;
// both are escaped, since the box shows rich text.
QString errorText(const char *text, const QSqlError &error)
{
    return tr(text).arg(error.driverText().toHtmlEscaped(), error.databaseText().toHtmlEscaped());
}

void failureBox(QWidget *parent, const char *caption, const QString &text)
{
    // The operation is over: its progress dialog, modal and shown after a
    // delay, would otherwise come up over the box.
    endProgress();
    vxMessageBox::information(parent, tr(caption), text, tr("OK"), QString(), QString(), 0, -1, true);
}

// SQLite's "database is locked" (busy or locked, in any extended form).
bool isLockedError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6);
}

// Whether another process holds the lock of an SQLite project file: a write
// lock taken and given back at once. Every statement of the open would fail
// with "database is locked" then, which the modules take for missing tables.
bool isProjectInUse(QSqlDatabase &db, const vxProject &project)
{
    if (project.isTemporary() || !vxSqlIsNative(db, vxSqlDialect::SQLite))
        return false;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (!query.exec(QStringLiteral("ROLLBACK")))
            checkSqlError(query, QStringLiteral("vxMainWindow::openTables"));
        return false;
    }
    return isLockedError(query.lastError());
}

void projectInUseBox(QWidget *parent, const vxProject &project)
{
    failureBox(parent, QT_TR_NOOP("Open Project Failed"),
        tr("The project is in use by another program and cannot be opened now.<br><br><nobr>%1</nobr><br><br>"
           "Close it there, or wait until that program has finished with it, then open it again.")
            .arg(project.database().toHtmlEscaped()));
}

// What was given up on which server when the open's server did not answer
// in time; empty otherwise.
QString givenUpNote(const vxSqlDeadline &deadline)
{
    const QString givenUp = deadline.givenUp();
    return givenUp.isEmpty() ? QString() : QStringLiteral(": ") + givenUp;
}

QString moduleName(const ivxModule *module)
{
    return tr(module->name().toUtf8().constData());
}

// MySQL commits every CREATE TABLE at once, so a rollback cannot take back
// the tables of a failed creation: they are dropped here instead.
void dropNewTables(QSqlDatabase &db, const QStringList &before)
{
    QSqlQuery query(db);
    const QStringList now = db.tables();
    for (const QString &table : now) {
        if (before.contains(table))
            continue;
        const QString statement
            = QStringLiteral("DROP TABLE ") + db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
        if (!query.exec(statement))
            checkSqlError(query, statement);
    }
}

// The project's connection, opened if need be; false without one (nothing
// is reported then).
bool openedConnection(const vxProject &project, QSqlDatabase &db)
{
    const QString connection = project.connectionName();
    if (!QSqlDatabase::contains(connection))
        return false;
    db = QSqlDatabase::database(connection, false);
    return vxDatabaseLock::openConnection(db);
}

// Takes back a failed add or open: rolled back, the connection closed and
// removed, and project cleared. tablesBefore (a failed add on MySQL only):
// the tables that were there before, so the ones made since are dropped.
void discardProject(QSqlDatabase &db, vxProject &project, const std::optional<QStringList> &tablesBefore,
    const QString &where, bool inTransaction = true)
{
    if (inTransaction && !db.rollback())
        checkSqlError(db.lastError(), where);
    if (tablesBefore)
        dropNewTables(db, *tablesBefore);
    db.close();
    db = QSqlDatabase();
    databaseLock.removeProject();
    project.clear();
}

} // namespace

// Creating and opening

bool vxMainWindow::createFileProject(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    currentProject.clear();
    currentProject.setFileDriver();
    currentProject.setDatabase(absoluteProjectPath(fileName));
    QSqlError error;
    if (openProjectConnection(error))
        return true;
    failureBox(this, QT_TR_NOOP("New Project Failed"),
        errorText(QT_TR_NOOP("Failed creating new project.<br><br><nobr>Driver Error: \"%1\"</nobr><br>"
                             "<nobr>Database Error: \"%2\"</nobr>"),
            error));
    return false;
}

// Connects currentProject and opens its tables; a connection that does not
// open is reported (logged in the auto mode).
bool vxMainWindow::openCurrentProject(bool server)
{
    QSqlError error;
    if (openProjectConnection(error)) {
        if (!openTables(currentProject))
            return false;
        if (_mruManager)
            _mruManager->addProject(&currentProject);
        emit projectChanged();
        return true;
    }
    if (isAutoMode()) {
        autoLog->write(
            (server ? tr("Failed opening server-based project. Driver Error: '%1' Database Error: '%2'")
                    : tr("Failed opening project. Driver Error: '%1' Database Error: '%2'"))
                .arg(error.driverText(), error.databaseText()));
    } else if (server) {
        failureBox(this, QT_TR_NOOP("Open Server-based Project Failed"),
            errorText(
                QT_TR_NOOP("Failed opening server-based project.<br><br><nobr>Driver Error: \"%1\"</nobr>"
                           "<br><nobr>Database Error: \"%2\"</nobr>"),
                error));
    } else {
        failureBox(this, QT_TR_NOOP("Open Project Failed"),
            errorText(QT_TR_NOOP("Failed opening project.<br><br><nobr>Driver Error: \"%1</nobr><nobr>\"<br>"
                                 "Database Error: \"%2\"</nobr>"),
                error));
    }
    return false;
}

bool vxMainWindow::openFileProject(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // SQLite would make an empty file of a missing one, which the next open
    // then takes for a project, and would wait forever on a FIFO, there or
    // in the place of a file it opens beside the project.
    const QString path = absoluteProjectPath(fileName);
    const QFileInfo info(path);
    QString why;
    QString culprit = path;
    if (!info.isFile()) {
        why = info.exists() ? tr("The project file is not a regular file.")
                            : tr("The project file does not exist.");
    } else {
        culprit = vxSqlSession::irregularFile(path);
        if (!culprit.isEmpty())
            why = tr("A file that the project's database keeps beside the project file is not a "
                     "regular file.");
    }
    if (!why.isEmpty()) {
        currentProject.clear();
        if (isAutoMode())
            autoLog->write(tr("Failed opening project. %1 (%2)").arg(why, culprit));
        else
            failureBox(this, QT_TR_NOOP("Open Project Failed"),
                tr("%1<br><br><nobr>%2</nobr>").arg(why, culprit.toHtmlEscaped()));
        return false;
    }
    currentProject.clear();
    currentProject.setFileDriver();
    currentProject.setDatabase(path);
    return openCurrentProject(false);
}

bool vxMainWindow::openServerProject(const QString &driver, const QString &database, const QString &user,
    const QString &password, const QString &host, const QString &port)
{
    const QString driverId = driver.isEmpty() ? QStringLiteral("QMYSQL3") : driver;
    if (driverId != QLatin1String("QMYSQL3") || database.isEmpty())
        return false;
    currentProject.clear();
    currentProject.setDriver(driverId);
    currentProject.setDatabase(database);
    currentProject.setUser(user);
    currentProject.setPassword(password);
    currentProject.setHost(host);
    currentProject.setPort(port);
    return openCurrentProject(true);
}

bool vxMainWindow::checkFileAccess(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() && info.isReadable() && info.isWritable())
        return true;
    failureBox(this, QT_TR_NOOP("Access Denied"),
        tr("Your User account does not have the permissions to overwrite this file."));
    return false;
}

void vxMainWindow::closeProject()
{
    if (currentProject.isEmpty())
        return;
    if (QSqlDatabase::contains(currentProject.connectionName())) {
        closeTables(currentProject);
        databaseLock.removeProject();
    }
    currentProject.clear();
}

// The modules' share

const ivxModule *vxMainWindow::runModuleTables(bool add, bool &cancelled)
{
    cancelled = false;
    setProgress(0, int(_modulesById.size()));
    int step = 0;
    for (const auto &entry : _modulesById) {
        ivxModule *module = entry.second;
        setProgress(step++, 0);
        setProgressText(
            (add ? tr("%1: Adding tables...") : tr("%1: Opening tables...")).arg(moduleName(module)));
        if (progressCancelled()) {
            cancelled = true;
            return nullptr;
        }
        if (!(add ? module->addTables() : module->openTables()))
            return module;
    }
    return nullptr;
}

bool vxMainWindow::addTables(vxProject &project)
{
    QSqlDatabase db;
    if (!openedConnection(project, db))
        return false;

    const std::optional<QStringList> tablesBefore
        = vxSqlDialectOf(db) == vxSqlDialect::MySql ? std::optional<QStringList>(db.tables()) : std::nullopt;
    // The tables of every module, or none: on SQLite a rollback the
    // database makes by itself (a full disk) also stops every later
    // statement of the passes from committing on its own.
    vxSqlTransaction transaction(db);
    if (!transaction.isActive())
        qWarning().noquote() << QStringLiteral("SQLError(vxMainWindow::addTables) ") + transaction.why();

    bool cancelled = false;
    const ivxModule *failed = runModuleTables(true, cancelled);
    if (!failed && !cancelled) {
        setProgress(int(_modulesById.size()), 0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool committed = transaction.commit();
        QApplication::restoreOverrideCursor();
        if (committed) {
            const auto action = _actionsByTaskId.find(100);
            if (action != _actionsByTaskId.end() && !isAutoMode() && !isServiceRun())
                action->second->clicked();
            return true;
        }
        // A commit that fails must not leave a project that claims to be new.
        const QSqlError error = transaction.error();
        qWarning().noquote() << QStringLiteral("SQLError(vxMainWindow::addTables) ") + transaction.why();
        failureBox(this, QT_TR_NOOP("New Project Failed"),
            errorText(QT_TR_NOOP("Failed creating new project.<br><br><nobr>Driver Error: \"%1\"</nobr><br>"
                                 "<nobr>Database Error: \"%2\"</nobr>"),
                error));
    } else if (failed && !progressCancelled()) {
        failureBox(this, QT_TR_NOOP("New Project Failed"),
            tr("Failed adding new tables for module %1").arg(moduleName(failed)));
    }
    transaction.rollback();
    discardProject(db, project, tablesBefore, QStringLiteral("vxMainWindow::addTables"), false);
    return false;
}

bool vxMainWindow::openTables(vxProject &project)
{
    QSqlDatabase db;
    if (!openedConnection(project, db))
        return false;
    // Nobody waits for an unattended open: a server that answers a byte now
    // and then must not hold it.
    const vxSqlDeadline deadline(vxSqlDeadline::Kind::Statements, db, vxSqlSession::statementDeadlineMs(),
        QStringLiteral("opening the project's tables"));
    if (isProjectInUse(db, project)) {
        projectInUseBox(this, project);
        discardProject(db, project, std::nullopt, QStringLiteral("vxMainWindow::openTables"), false);
        return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    vxSqlTransaction transaction(db);
    if (!transaction.isActive())
        qWarning().noquote() << QStringLiteral("SQLError(vxMainWindow::openTables) ") + transaction.why();

    bool cancelled = false;
    const ivxModule *failed = runModuleTables(false, cancelled);
    if (!failed && !cancelled) {
        const bool committed = transaction.commit();
        QApplication::restoreOverrideCursor();
        if (committed)
            return true;
        const QSqlError error = transaction.error();
        qWarning().noquote() << QStringLiteral("SQLError(vxMainWindow::openTables) ") + transaction.why();
        if (isLockedError(error))
            projectInUseBox(this, project);
        else
            failureBox(this, QT_TR_NOOP("Open Project Failed"),
                errorText(
                    QT_TR_NOOP("Failed opening project.<br><br><nobr>Driver Error: \"%1</nobr><nobr>\"<br>"
                               "Database Error: \"%2\"</nobr>"),
                    error));
    } else {
        // Not every caller has a progress dialog whose end would restore it.
        QApplication::restoreOverrideCursor();
        if (failed && !progressCancelled())
            failureBox(this, QT_TR_NOOP("Open Project Failed"),
                tr("Failed opening tables for module %1").arg(moduleName(failed)) + givenUpNote(deadline));
    }
    transaction.rollback();
    discardProject(db, project, std::nullopt, QStringLiteral("vxMainWindow::openTables"), false);
    return false;
}

void vxMainWindow::closeTables(vxProject &project)
{
    Q_UNUSED(project);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const auto &entry : _modulesById) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 100);
        entry.second->closeProject();
    }
    QApplication::restoreOverrideCursor();
}

// Slots

void vxMainWindow::offerWelcomeDialog()
{
    QTimer::singleShot(0, this, &vxMainWindow::showWelcomeDialog);
}

void vxMainWindow::fileNewProject()
{
    closeProject();

    QString fileName;
    for (;;) {
        vxNewFileProjectDialog dialog(this, QString(), true, kDialogFlags);
        fileName = dialog.exec() == QDialog::Accepted
            ? projectFilePath(dialog.whereEdit->text(), dialog.saveAsEdit->text())
            : QString();
        if (fileName.isEmpty() || confirmOverwrite(fileName))
            break;
    }
    if (!fileName.isEmpty())
        vxMRUKeys::projectFolder.setValue(QFileInfo(fileName).absolutePath());

    startProgress(tr("New Project"));
    const bool created = createFileProject(fileName) && addTables(currentProject);
    if (created) {
        if (_mruManager)
            _mruManager->addProject(&currentProject);
        emit projectChanged();
    }
    endProgress();
    if (!created) {
        // The project closed above is gone; title and status bar say so.
        emit projectChanged();
        offerWelcomeDialog();
    }
}

// The New and the Open Server-based Project commands differ only in the
// dialog's caption, the texts and the modules' share (add or open).
void vxMainWindow::serverProjectFromDialog(bool open)
{
    vxNewServerProjectDialog dialog(this, QString(), true, kDialogFlags);
    if (open)
        dialog.setWindowTitle(tr("Open Server-based Project"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    currentProject.clear();
    currentProject.setDriver(dialog.driverName());
    currentProject.setDatabase(dialog.databaseNameEdit->text());
    currentProject.setUser(dialog.userNameEdit->text());
    currentProject.setPassword(dialog.passwordEdit->text());
    currentProject.setHost(dialog.hostNameEdit->text());
    currentProject.setPort(dialog.portEdit->text());
    startProgress(open ? tr("Open Server-based Project") : tr("New Server-based Project"));
    QSqlError error;
    if (openProjectConnection(error)) {
        if (open ? openTables(currentProject) : addTables(currentProject)) {
            if (_mruManager)
                _mruManager->addProject(&currentProject);
            emit projectChanged();
        }
    } else if (open) {
        failureBox(this, QT_TR_NOOP("Open Server-based Project Failed"),
            errorText(QT_TR_NOOP("Failed opening server-based project.<br><br><nobr>Driver Error: "
                                 "\"%1\"</nobr><br><nobr>Database Error: \"%2\"</nobr>"),
                error));
    } else {
        failureBox(this, QT_TR_NOOP("New Server-based Project Failed"),
            errorText(QT_TR_NOOP("Failed creating new server-based project.<br><br>Driver Error: "
                                 "\"%1\"<br>Database Error: \"%2\""),
                error));
    }
    endProgress();
}

void vxMainWindow::fileNewServerProject()
{
    closeProject();
    serverProjectFromDialog(false);
    if (currentProject.isEmpty()) {
        emit projectChanged();
        offerWelcomeDialog();
    }
}

void vxMainWindow::fileNewTemporaryProject()
{
    closeProject();
    currentProject.clear();
    currentProject.setTemporary();
    startProgress(tr("New Temporary Project"));
    QSqlError error;
    if (openProjectConnection(error)) {
        if (addTables(currentProject)) {
            if (_mruManager)
                _mruManager->addProject(&currentProject);
            emit projectChanged();
        }
    } else {
        failureBox(this, QT_TR_NOOP("New Temporary Project Failed"),
            errorText(QT_TR_NOOP("Failed creating temporary project.<br><br>Driver Error: \"%1\"<br>"
                                 "Database Error: \"%2\""),
                error));
    }
    endProgress();
    if (currentProject.isEmpty()) {
        emit projectChanged();
        offerWelcomeDialog();
    }
}

void vxMainWindow::shellFileOpenProject(const QString &fileName)
{
    closeProject();
    if (!openChosenFile(fileName)) {
        emit projectChanged();
        offerWelcomeDialog();
    }
}

void vxMainWindow::fileOpenServerProject()
{
    closeProject();
    serverProjectFromDialog(true);
    if (currentProject.isEmpty()) {
        emit projectChanged();
        offerWelcomeDialog();
    }
}

void vxMainWindow::openRecentProject(vxProject *project)
{
    if (!project || *project == currentProject)
        return;
    // A copy: recording the project below replaces the manager's entry.
    const vxProject chosen = *project;
    if (chosen.isFile() && !chosen.isTemporary() && !QFileInfo::exists(chosen.database())) {
        failureBox(this, QT_TR_NOOP("Open Recent Failed"),
            tr("The project file no longer exists.<br><br><nobr>%1<nobr>")
                .arg(chosen.database().toHtmlEscaped()));
        offerWelcomeDialog();
        return;
    }

    closeProject();
    currentProject = chosen;
    QSqlError error;
    if (openProjectConnection(error)) {
        if (_mruManager)
            _mruManager->addProject(&currentProject);
        if (openTables(currentProject))
            emit projectChanged();
    } else {
        failureBox(this, QT_TR_NOOP("Open Project Failed"),
            errorText(QT_TR_NOOP("Failed opening project.<br><br><nobr>Driver Error: \"%1</nobr><nobr>\"<br>"
                                 "Database Error: \"%2\"</nobr>"),
                error));
    }
    if (currentProject.isEmpty()) {
        emit projectChanged();
        offerWelcomeDialog();
    }
}

void vxMainWindow::fileClose()
{
    closeProject();
    emit projectChanged();
    offerWelcomeDialog();
}

void vxMainWindow::fileOpenProject()
{
    closeProject();

    QString folder = vxMRUKeys::projectFolder.value();
    if (folder.isEmpty() && folders)
        folder = folders->path(QStringLiteral("documents"));
    QString fileName;
    for (;;) {
        QFileDialog dialog(this, tr("Open Project"), folder,
            tr("Corvelle Project (*.cvl);;Corvelle 1.0 Project (*.rkp);;Gremble Pro Project (*.gml)"));
        dialog.setObjectName(QStringLiteral("open project dialog"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        fileName = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        if (fileName.isEmpty() || checkFileAccess(fileName))
            break;
    }
    if (!fileName.isEmpty())
        vxMRUKeys::projectFolder.setValue(QFileInfo(fileName).absolutePath());

    if (!openChosenFile(fileName)) {
        emit projectChanged();
        offerWelcomeDialog();
    }
}

bool vxMainWindow::openChosenFile(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    bool opened;
    if (extension == QLatin1String("rkp")) {
        startProgress(tr("Importing Project from Corvelle"));
        opened = openOldVersionProject(fileName);
    } else if (extension == QLatin1String("gml")) {
        startProgress(tr("Importing Project from Gremble Pro"));
        opened = openGbpProject(fileName);
    } else {
        startProgress(tr("Opening Project"));
        opened = openFileProject(fileName);
    }
    endProgress();
    return opened;
}

void vxMainWindow::fileOpenRecentProject()
{
    if (_mruManager)
        _mruManager->fileItemActivated(_mruManager->firstFileIndex());
}

void vxMainWindow::serverOpenRecentProject()
{
    if (_mruManager)
        _mruManager->serverItemActivated(_mruManager->firstServerIndex());
}

QString vxMainWindow::recentFileProjectText(int position) const
{
    return _mruManager ? _mruManager->fileEntryText(position) : QString();
}

QString vxMainWindow::recentServerProjectText(int position) const
{
    return _mruManager ? _mruManager->serverEntryText(position) : QString();
}
