#include "vxmodulebase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPixmap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "vxdatabaselocker.h"
#include "vxfolders.h"
#include "vximages.h"
#include "vxproject.h"
#include "vxsqldialect.h"
#include "vxsqlscript.h"
#include "vxtaskwindow.h"

namespace {

void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString errorText(const QSqlError &error)
{
    return (error.databaseText().isEmpty() ? error.text() : error.databaseText()).left(4096);
}

// The task's two images (key + "_off.png" / "_on.png", from the images
// folder or built in); a task without a key shows its window icon.
QIcon taskIcons(const vxTaskWindow *task)
{
    if (!task)
        return QIcon();
    const QString key = task->taskName();
    if (key.isNull())
        return QIcon(task->windowIcon());
    // A file of the images folder is read now; a built-in picture is drawn
    // when the navigator first shows it.
    struct Picture
    {
        QPixmap file;
        QString builtin;
    };
    const auto picture = [](const QString &name) {
        bool exists = false;
        const QString path = folders ? folders->filePath(QStringLiteral("images"), name, &exists) : QString();
        Picture found;
        if (exists)
            found.file = QPixmap(path);
        else if (hasBuiltinImage(name))
            found.builtin = name;
        return found;
    };
    const Picture off = picture(key + QStringLiteral("_off.png"));
    const Picture on = picture(key + QStringLiteral("_on.png"));
    const auto isNull = [](const Picture &p) { return p.file.isNull() && p.builtin.isEmpty(); };
    return deferredIcon(isNull(off) && isNull(on), [off, on] {
        QIcon icons;
        for (const auto &[p, state] : { std::pair(off, QIcon::Off), std::pair(on, QIcon::On) })
            icons.addPixmap(p.builtin.isEmpty() ? p.file : QPixmap::fromImage(findBuiltinImage(p.builtin)),
                QIcon::Normal, state);
        return icons;
    });
}

// PostgreSQL, directly or behind ODBC: a failed statement aborts the transaction.
bool isPostgres(const QSqlDatabase &db)
{
    return vxSqlDialectOf(db) == vxSqlDialect::PostgreSql;
}

vxTaskWindow *find(const std::map<int, vxTaskWindow *> &tasks, int key)
{
    const auto it = tasks.find(key);
    return it == tasks.end() ? nullptr : it->second;
}

} // namespace

vxModuleBase::vxModuleBase(QWidget *parent)
    : _parentWidget(parent)
{ }

vxModuleBase::~vxModuleBase()
{
    for (const auto &entry : _tasksByIndex)
        delete entry.second;
}

bool vxModuleBase::initialize(int, int)
{
    return true;
}

int vxModuleBase::taskCount() const
{
    return int(_tasksByIndex.size());
}

vxTaskWindow *vxModuleBase::taskAt(int index) const
{
    return find(_tasksByIndex, index);
}

vxTaskWindow *vxModuleBase::task(int taskId) const
{
    return find(_tasksById, taskId);
}

vxTaskWindow *vxModuleBase::taskByOffset(int offset) const
{
    return find(_tasksByOffset, offset);
}

int vxModuleBase::taskIdAt(int index) const
{
    const vxTaskWindow *window = taskAt(index);
    return window ? window->id() : 0;
}

int vxModuleBase::taskOffsetAt(int index) const
{
    const vxTaskWindow *window = taskAt(index);
    return window ? window->offset() : 0;
}

int vxModuleBase::taskOffset(int taskId) const
{
    const vxTaskWindow *window = task(taskId);
    return window ? window->offset() : 0;
}

QIcon vxModuleBase::taskIconSetAt(int index) const
{
    return taskIcons(taskAt(index));
}

QIcon vxModuleBase::taskIconSet(int taskId) const
{
    return taskIcons(task(taskId));
}

QString vxModuleBase::taskCaptionAt(int index) const
{
    const vxTaskWindow *window = taskAt(index);
    return window ? window->windowTitle() : QString();
}

QString vxModuleBase::taskCaption(int taskId) const
{
    const vxTaskWindow *window = task(taskId);
    return window ? window->windowTitle() : QString();
}

QString vxModuleBase::taskIconTextAt(int index) const
{
    const vxTaskWindow *window = taskAt(index);
    return window ? window->windowIconText() : QString();
}

QString vxModuleBase::taskIconText(int taskId) const
{
    const vxTaskWindow *window = task(taskId);
    return window ? window->windowIconText() : QString();
}

QWidget *vxModuleBase::taskWidgetAt(int index) const
{
    return taskAt(index);
}

QWidget *vxModuleBase::taskWidget(int taskId) const
{
    return task(taskId);
}

QString vxModuleBase::taskHelpFileAt(int index) const
{
    const vxTaskWindow *window = taskAt(index);
    return window ? window->helpFile() : QString();
}

QString vxModuleBase::taskHelpFile(int taskId) const
{
    const vxTaskWindow *window = task(taskId);
    return window ? window->helpFile() : QString();
}

QString vxModuleBase::taskToolTipAt(int index) const
{
    const vxTaskWindow *window = taskAt(index);
    return window ? window->toolTip() : QString();
}

QString vxModuleBase::taskToolTip(int taskId) const
{
    const vxTaskWindow *window = task(taskId);
    return window ? window->toolTip() : QString();
}

void vxModuleBase::registerTask(vxTaskWindow *task)
{
    if (!task)
        return;
    _tasksByIndex[int(_tasksByIndex.size())] = task;
    _tasksById[task->id()] = task;
    _tasksByOffset[task->offset()] = task;
}

bool vxModuleBase::eachTask(bool (vxTaskWindow::*pass)())
{
    for (const auto &entry : _tasksByIndex) {
        processPendingEvents();
        if (!(entry.second->*pass)())
            return false;
    }
    return true;
}

bool vxModuleBase::eachTablePass(bool (vxTaskWindow::*pass)())
{
    for (const auto &entry : _tasksByIndex) {
        processPendingEvents();
        QSqlDatabase db = QSqlDatabase::database(currentProject.connectionName(), false);
        const bool guarded
            = db.isOpen() && isPostgres(db) && QSqlQuery(db).exec(QStringLiteral("SAVEPOINT vx_task"));
        const bool ok = (entry.second->*pass)();
        if (guarded && !QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT vx_task"))) {
            qWarning().noquote() << QStringLiteral(
                "A table pass of the task %1 failed a statement; its changes are taken back")
                                        .arg(entry.second->objectName());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT vx_task"));
            QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT vx_task"));
        }
        if (!ok)
            return false;
    }
    return true;
}

bool vxModuleBase::canClose()
{
    return eachTask(&vxTaskWindow::canClose);
}

void vxModuleBase::closeProject()
{
    for (const auto &entry : _tasksByIndex) {
        processPendingEvents();
        entry.second->closeProject();
    }
}

void vxModuleBase::tablesChanged(const QStringList &tables)
{
    for (const auto &entry : _tasksByIndex) {
        processPendingEvents();
        entry.second->tablesChanged(tables);
    }
}

bool vxModuleBase::execSkippable(QSqlDatabase &db, QSqlQuery &query, const QString &statement)
{
    const bool savepoint = isPostgres(db) && QSqlQuery(db).exec(QStringLiteral("SAVEPOINT vx_skip"));
    const bool ok = statement.isEmpty() ? query.exec() : query.exec(statement);
    if (!savepoint)
        return ok;
    if (!ok)
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT vx_skip"));
    // A forward-only select hands its rows out one at a time: any other
    // statement before they are read would lose them. Its savepoint stays
    // until the transaction ends (a later one of the same name is the one a
    // rollback or release then finds).
    else if (!query.isSelect() || !query.isForwardOnly())
        QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT vx_skip"));
    return ok;
}

void vxModuleBase::runScript(const QString &fileName, const QString &moduleWord)
{
    QStringList statements;
    readSqlScript(statements, fileName, currentProject.driver());
    for (const QString &statement : std::as_const(statements)) {
        // Events only between statements, never while the lock is held: a
        // handler that wants the lock would wait for ever.
        processPendingEvents();
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlQuery query(*locker.database());
        if (!execSkippable(*locker.database(), query, statement))
            qWarning().noquote() << QStringLiteral("Query '%1' in %2 module failed: '%3'")
                                        .arg(statement, moduleWord, errorText(query.lastError()));
    }
}

QStringList vxModuleBase::missingTables(QStringList required, const QString &script) const
{
    static const QRegularExpression create(
        QStringLiteral("CREATE\\s+TABLE\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    readSqlScript(statements, script, currentProject.driver());
    for (const QString &statement : std::as_const(statements)) {
        const QRegularExpressionMatch match = create.match(statement);
        if (match.hasMatch() && !required.contains(match.captured(1)))
            required << match.captured(1);
    }
    vxDatabaseLocker locker;
    if (!locker)
        return required;
    QStringList missing;
    for (const QString &table : std::as_const(required)) {
        if (locker.database()->record(table).isEmpty())
            missing << table;
    }
    return missing;
}

bool vxModuleBase::hasTables(const QStringList &required, const QString &script, const QString &kind) const
{
    const QStringList missing = missingTables(required, script);
    if (missing.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("The project lacks the %1 tables: %2")
                                .arg(kind, missing.join(QStringLiteral(", ")));
    return false;
}
