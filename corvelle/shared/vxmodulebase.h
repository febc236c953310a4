#pragma once

#include <map>

#include <QStringList>

#include "ivxmodule.h"

class QSqlDatabase;
class QSqlQuery;
class QWidget;
class vxTaskWindow;

// What every module shares: the registry of its task windows (by creation
// index, task id and offset), the table passes handed on to each task in
// creation order, and the running of the module's SQL scripts. A module
// derives from it, creates its tasks with registerTask and adds its own
// identity and tables. Owns the registered task windows. GUI thread only.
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

    // Registers a task under its index, id and offset and takes it over; a
    // null window is ignored.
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
    QWidget *_parentWidget;
    std::map<int, vxTaskWindow *> _tasksByIndex;
    std::map<int, vxTaskWindow *> _tasksById;
    std::map<int, vxTaskWindow *> _tasksByOffset;
};
