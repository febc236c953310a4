/*
 * Holds a module's tasks, builds their windows on demand, runs the project's passes over the built
 * ones, and offers helpers for SQL scripts and table checks. A task is registered with a
 * description and a builder or as a finished window; id and offset maps lead to its position,
 * which the other lookups use. The passes skip unbuilt windows, so window(), where builders run,
 * puts a late window through the open passes itself once _projectReady is set. The last table pass
 * sets that flag; the start of a table pass and closing the project clear it.
 */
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

// Lets repaints and timers run between steps while clicks and keys stay queued, so that the user
// cannot start something in the middle of a pass.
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
QIcon taskIcons(const QString &key, const std::function<vxTaskWindow *()> &window)
{
    // A null imageKey becomes a null string and lands here, so asking for that task's icon builds
    // its window. An empty key is not null and looks for "_off.png" and "_on.png".
    if (key.isNull()) {
        const vxTaskWindow *task = window();
        return task ? QIcon(task->windowIcon()) : QIcon();
    }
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

} // namespace

vxModuleBase::vxModuleBase(QWidget *parent)
    : _parentWidget(parent)
{ }

// The module owns its task windows, including those registered ready-made; tasks not yet built
// hold null, which delete ignores.
vxModuleBase::~vxModuleBase()
{
    for (const Task &task : _tasks)
        delete task.window;
}

bool vxModuleBase::initialize(int, int)
{
    return true;
}

// The -1 for an unknown key is refused by the range checks of the methods that take a position, so
// callers pass it on unchecked.
int vxModuleBase::indexOf(const std::map<int, int> &indexes, int key) const
{
    const auto it = indexes.find(key);
    return it == indexes.end() ? -1 : it->second;
}

vxTaskWindow *vxModuleBase::window(int index) const
{
    if (index < 0 || index >= int(_tasks.size()))
        return nullptr;
    Task &task = _tasks[size_t(index)];
    if (task.window || !task.build)
        return task.window;
    // The window is stored after the builder returns, so a builder must not ask for its own task:
    // it would be run again.
    task.window = task.build(_parentWidget);
    // Cleared even when the builder gave null, so a failed build is not repeated.
    task.build = nullptr;
    if (!task.window)
        return nullptr;
    // Told before the open passes, so that the handler can connect to the window before it starts
    // on the project.
    if (_taskBuilt)
        _taskBuilt(task.window);
    openBuiltWindow(task.window);
    return task.window;
}

void vxModuleBase::openBuiltWindow(vxTaskWindow *window) const
{
    // The second argument false looks the connection up without opening it.
    if (!_projectReady || !QSqlDatabase::database(currentProject.connectionName(), false).isOpen())
        return;
    // Outside the transaction of the project's open, which has ended: a pass
    // that stores something (Run Reports the reports folders' definitions)
    // makes its own.
    for (const auto pass :
        { &vxTaskWindow::preOpenTables, &vxTaskWindow::openTables, &vxTaskWindow::postOpenTables }) {
        if (!(window->*pass)()) {
            qWarning().noquote()
                << QStringLiteral("The task %1 refused the open project").arg(window->objectName());
            // The remaining passes are skipped, but window() still returns the window.
            return;
        }
    }
}

// A snapshot: the callers process events while they walk it, and a window built meanwhile is not
// visited in that round.
std::vector<vxTaskWindow *> vxModuleBase::builtWindows() const
{
    std::vector<vxTaskWindow *> built;
    for (const Task &task : _tasks) {
        if (task.window)
            built.push_back(task.window);
    }
    return built;
}

int vxModuleBase::taskCount() const
{
    return int(_tasks.size());
}

vxTaskWindow *vxModuleBase::taskAt(int index) const
{
    return window(index);
}

vxTaskWindow *vxModuleBase::task(int taskId) const
{
    return window(indexOf(_indexById, taskId));
}

vxTaskWindow *vxModuleBase::taskByOffset(int offset) const
{
    return window(indexOf(_indexByOffset, offset));
}

vxTaskWindow *vxModuleBase::builtTaskAt(int index) const
{
    return index < 0 || index >= int(_tasks.size()) ? nullptr : _tasks[size_t(index)].window;
}

// Windows registered ready-made are not reported, as window() returns them before it reaches the
// handler.
void vxModuleBase::setTaskBuiltHandler(std::function<void(vxTaskWindow *)> handler)
{
    _taskBuilt = std::move(handler);
}

int vxModuleBase::taskIdAt(int index) const
{
    if (index < 0 || index >= int(_tasks.size()))
        return 0;
    const Task &task = _tasks[size_t(index)];
    // Both ways of registering set either info or window, so one of the two pointers is valid
    // here.
    return task.info ? task.info->id : task.window->id();
}

int vxModuleBase::taskOffsetAt(int index) const
{
    if (index < 0 || index >= int(_tasks.size()))
        return 0;
    const Task &task = _tasks[size_t(index)];
    return task.info ? task.info->offset : task.window->offset();
}

int vxModuleBase::taskOffset(int taskId) const
{
    return taskOffsetAt(indexOf(_indexById, taskId));
}

QIcon vxModuleBase::taskIconSetAt(int index) const
{
    if (index < 0 || index >= int(_tasks.size()))
        return QIcon();
    const Task &task = _tasks[size_t(index)];
    const QString key = task.window ? task.window->taskName() : QString::fromLatin1(task.info->imageKey);
    // taskIcons calls the function before it returns and does not store it, so capturing this is
    // no lifetime concern.
    return taskIcons(key, [this, index] { return window(index); });
}

QIcon vxModuleBase::taskIconSet(int taskId) const
{
    return taskIconSetAt(indexOf(_indexById, taskId));
}

// A built window holds the texts it took from the registration, or its own
// when it was registered built.
QString vxModuleBase::taskCaptionAt(int index) const
{
    if (index < 0 || index >= int(_tasks.size()))
        return QString();
    const Task &task = _tasks[size_t(index)];
    return task.window ? task.window->windowTitle() : task.info->translatedCaption();
}

QString vxModuleBase::taskCaption(int taskId) const
{
    return taskCaptionAt(indexOf(_indexById, taskId));
}

QString vxModuleBase::taskIconTextAt(int index) const
{
    if (index < 0 || index >= int(_tasks.size()))
        return QString();
    const Task &task = _tasks[size_t(index)];
    return task.window ? task.window->windowIconText() : task.info->translatedIconText();
}

QString vxModuleBase::taskIconText(int taskId) const
{
    return taskIconTextAt(indexOf(_indexById, taskId));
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
    if (index < 0 || index >= int(_tasks.size()))
        return QString();
    const Task &task = _tasks[size_t(index)];
    return task.window ? task.window->helpFile() : task.info->helpFile();
}

QString vxModuleBase::taskHelpFile(int taskId) const
{
    return taskHelpFileAt(indexOf(_indexById, taskId));
}

QString vxModuleBase::taskToolTipAt(int index) const
{
    if (index < 0 || index >= int(_tasks.size()))
        return QString();
    const Task &task = _tasks[size_t(index)];
    return task.window ? task.window->toolTip() : task.info->translatedToolTip();
}

QString vxModuleBase::taskToolTip(int taskId) const
{
    return taskToolTipAt(indexOf(_indexById, taskId));
}

// The maps store positions, so tasks must not be removed or reordered. With a repeated id the
// later task wins: id 7 at positions 0 and 3 makes task(7) give position 3, while taskAt(0) still
// reaches the first.
void vxModuleBase::addTask(Task task, int id, int offset)
{
    const int index = int(_tasks.size());
    _tasks.push_back(std::move(task));
    _indexById[id] = index;
    _indexByOffset[offset] = index;
}

// Keeps the address of info, which must therefore outlive the module.
void vxModuleBase::registerTask(const vxTaskInfo &info, TaskBuilder build)
{
    addTask({ &info, std::move(build), nullptr }, info.id, info.offset);
}

void vxModuleBase::registerTask(vxTaskWindow *task)
{
    if (!task)
        return;
    addTask({ nullptr, nullptr, task }, task->id(), task->offset());
}

// Stops at the first refusal; windows before it have already done the pass, and those after it are
// not asked.
bool vxModuleBase::eachTask(bool (vxTaskWindow::*pass)())
{
    for (vxTaskWindow *window : builtWindows()) {
        processPendingEvents();
        if (!(window->*pass)())
            return false;
    }
    return true;
}

bool vxModuleBase::eachTablePass(bool (vxTaskWindow::*pass)())
{
    const bool last = pass == &vxTaskWindow::postAddTables || pass == &vxTaskWindow::postOpenTables;
    // Off during the pass, so that a window built by an event handler meanwhile does not open a
    // half-prepared project by itself.
    _projectReady = false;
    for (vxTaskWindow *window : builtWindows()) {
        processPendingEvents();
        QSqlDatabase db = QSqlDatabase::database(currentProject.connectionName(), false);
        // PostgreSQL accepts SAVEPOINT only inside a transaction; outside one the statement fails
        // and the pass runs unguarded.
        const bool guarded
            = db.isOpen() && isPostgres(db) && QSqlQuery(db).exec(QStringLiteral("SAVEPOINT vx_task"));
        const bool ok = (window->*pass)();
        // The release doubles as a test: PostgreSQL refuses it in an aborted transaction, so it
        // reveals a failed statement even when the pass returned true. Rolling back to the
        // savepoint then makes the transaction usable again for the next task.
        if (guarded && !QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT vx_task"))) {
            qWarning().noquote() << QStringLiteral(
                "A table pass of the task %1 failed a statement; its changes are taken back")
                                        .arg(window->objectName());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT vx_task"));
            // Rolling back to a savepoint keeps it in place, so it still has to be released.
            QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT vx_task"));
        }
        // Checked after the savepoint is settled, so that a refusal leaves none behind.
        if (!ok)
            return false;
    }
    // Reached with no window built as well, so tasks built later still open the project.
    _projectReady = last;
    return true;
}

bool vxModuleBase::canClose()
{
    return eachTask(&vxTaskWindow::canClose);
}

void vxModuleBase::closeProject()
{
    // Cleared before events run, so that a window built during the loop does not open the project
    // being closed.
    _projectReady = false;
    for (vxTaskWindow *window : builtWindows()) {
        processPendingEvents();
        window->closeProject();
    }
}

void vxModuleBase::tablesChanged(const QStringList &tables)
{
    for (vxTaskWindow *window : builtWindows()) {
        processPendingEvents();
        window->tablesChanged(tables);
    }
}

// Runs a statement whose failure the caller can pass over; an empty statement executes the query
// as already prepared. On PostgreSQL a savepoint limits the damage: a failed insert is rolled back
// alone and the earlier work of the transaction stays. The savepoint commands use query objects of
// their own, so query keeps its result and its lastError().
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
        // Without the lock the rest of the script is dropped, while statements already run stay.
        if (!locker)
            return;
        // Declared after the locker, so it is destroyed before the lock is released.
        QSqlQuery query(*locker.database());
        if (!execSkippable(*locker.database(), query, statement))
            qWarning().noquote() << QStringLiteral("Query '%1' in %2 module failed: '%3'")
                                        .arg(statement, moduleWord, errorText(query.lastError()));
    }
}

QStringList vxModuleBase::missingTables(QStringList required, const QString &script) const
{
    // Takes the word right after TABLE: "create table Wells (id int)" adds "Wells" to the required
    // names.
    static const QRegularExpression create(
        QStringLiteral("CREATE\\s+TABLE\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    readSqlScript(statements, script, currentProject.driver());
    for (const QString &statement : std::as_const(statements)) {
        const QRegularExpressionMatch match = create.match(statement);
        if (match.hasMatch() && !required.contains(match.captured(1)))
            required << match.captured(1);
    }
    // Without the lock nothing can be checked, so all required tables count as missing and
    // hasTables() answers false, unless none were required.
    vxDatabaseLocker locker;
    if (!locker)
        return required;
    // One read of the database's list of tables answers for the names it
    // holds; a name it lacks (a view, a table of another schema) is asked
    // for alone, as every name once was.
    const QSqlDatabase &db = *locker.database();
    // SQLite ignores case in table names, so "WELLS" there satisfies a required "Wells".
    const Qt::CaseSensitivity spelling
        = vxSqlDialectOf(db) == vxSqlDialect::SQLite ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QStringList present = db.tables();
    QStringList missing;
    for (const QString &table : std::as_const(required)) {
        if (!present.contains(table, spelling) && db.record(table).isEmpty())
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
