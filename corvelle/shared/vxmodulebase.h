#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QStringList>

#include "ivxmodule.h"

class QSqlDatabase;
class QSqlQuery;
class QWidget;
class vxTaskWindow;
struct vxTaskInfo;

// What every module shares: the registry of its tasks (by creation index,
// task id and offset), the table passes handed on to each task window in
// creation order, and the running of the module's SQL scripts. A module
// derives from it, registers its tasks with registerTask and adds its own
// identity and tables. A task's window is built the first time something
// asks for it (task, taskAt, taskByOffset, taskWidget, taskWidgetAt); the
// texts, help file and icons come from its registration without it, and the
// table passes, canClose, closeProject and tablesChanged reach only the
// windows built. Owns the task windows. GUI thread only.
class vxModuleBase : public ivxModule
{
public:
    explicit vxModuleBase(QWidget *parent);
    ~vxModuleBase() override;

    vxModuleBase(const vxModuleBase &) = delete;
    vxModuleBase &operator=(const vxModuleBase &) = delete;

    bool initialize(int major, int minor) override;

    int taskCount() const override;
    int taskIdAt(int index) const override;
    int taskOffsetAt(int index) const override;
    int taskOffset(int taskId) const override;
    QIcon taskIconSetAt(int index) const override;
    QIcon taskIconSet(int taskId) const override;
    QString taskCaptionAt(int index) const override;
    QString taskCaption(int taskId) const override;
    QString taskIconTextAt(int index) const override;
    QString taskIconText(int taskId) const override;
    QWidget *taskWidgetAt(int index) const override;
    QWidget *taskWidget(int taskId) const override;
    QString taskHelpFileAt(int index) const override;
    QString taskHelpFile(int taskId) const override;
    QString taskToolTipAt(int index) const override;
    QString taskToolTip(int taskId) const override;
    vxTaskWindow *task(int taskId) const override;
    vxTaskWindow *taskAt(int index) const override;
    vxTaskWindow *taskByOffset(int offset) const override;

    bool canClose() override;
    void closeProject() override;
    void tablesChanged(const QStringList &tables) override;
    vxTaskWindow *builtTaskAt(int index) const override;
    void setTaskBuiltHandler(std::function<void(vxTaskWindow *)> handler) override;

    using TaskBuilder = std::function<vxTaskWindow *(QWidget *parent)>;
    // Registers a task under its index, id and offset; build makes its
    // window (a child of the module's parent) when it is first asked for.
    // A window built while a project is open gets the open passes then, so
    // it shows what it would have shown had it been there all along.
    void registerTask(const vxTaskInfo &info, TaskBuilder build);
    // The same for a task window of class Task and that object name.
    template <class Task> void registerTask(const QString &objectName)
    {
        registerTask(Task::taskInfo(), [objectName](QWidget *parent) -> vxTaskWindow * {
            return new Task(parent, objectName, Qt::Window);
        });
    }
    // Registers a window that exists already and takes it over; a null
    // window is ignored.
    void registerTask(vxTaskWindow *task);

    // Executes statement on query (the prepared statement when it is empty)
    // so that its failure leaves the caller's transaction usable: on
    // PostgreSQL, directly or behind ODBC, under a savepoint of its own.
    // True on success.
    static bool execSkippable(QSqlDatabase &db, QSqlQuery &query, const QString &statement = QString());

protected:
    QWidget *parentWidget() const { return _parentWidget; }

    // Calls pass on every task in creation order, letting pending events
    // (user input excluded) run before each; false at the first refusal.
    bool eachTask(bool (vxTaskWindow::*pass)());
    // The same for a table pass inside the project's transaction. On
    // PostgreSQL each task's pass runs under a savepoint: a statement that
    // the task skips on failure (a table of a later module not made yet)
    // would otherwise abort the whole transaction; such a pass is taken back.
    bool eachTablePass(bool (vxTaskWindow::*pass)());
    // Runs a script of the "sql" folder statement by statement; a failing
    // statement is logged as "Query '<statement>' in <moduleWord> module
    // failed: '<error>'" and skipped.
    void runScript(const QString &fileName, const QString &moduleWord);
    // Of the tables required and those that script creates, the ones the
    // project lacks (all of them when no project is open).
    QStringList missingTables(QStringList required, const QString &script) const;
    // True when the project holds them all; otherwise logs "The project lacks
    // the <kind> tables: ..." and is false. Failed statements of a script are
    // skipped, so this is what tells a made (or opened) project from one
    // that only claims to be.
    bool hasTables(const QStringList &required, const QString &script, const QString &kind) const;

private:
    struct Task
    {
        const vxTaskInfo *info; // null for a window registered built
        TaskBuilder build;
        vxTaskWindow *window;
    };

    void addTask(Task task, int id, int offset);
    // The window at index, built now when it is not yet; null for no such task.
    vxTaskWindow *window(int index) const;
    // The window's open passes, when a project is open.
    void openBuiltWindow(vxTaskWindow *window) const;
    // The built windows in creation order.
    std::vector<vxTaskWindow *> builtWindows() const;
    int indexOf(const std::map<int, int> &indexes, int key) const;

    QWidget *_parentWidget;
    // Windows are built by lookups, which are const.
    mutable std::vector<Task> _tasks;
    std::map<int, int> _indexById;
    std::map<int, int> _indexByOffset;
    std::function<void(vxTaskWindow *)> _taskBuilt;
    // The module's last table pass of a new or opened project succeeded and
    // the project has not closed since.
    bool _projectReady = false;
};
