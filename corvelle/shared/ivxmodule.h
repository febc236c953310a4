#pragma once

#include <functional>

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

class QWidget;
class vxTaskWindow;

// A module of the main window: a group of task windows and the tables they
// work on. The main window builds each module with itself as the only
// argument (the parent of the task windows), owns it and deletes it when it
// is destroyed, before its own child widgets go. Not a Qt object. A task's index is its creation order within the module, from 0.
class ivxModule
{
public:
    virtual ~ivxModule() = default;

    virtual int moduleId() const = 0;
    virtual int moduleNumber() const = 0;
    // False makes the main window discard the module.
    virtual bool initialize(int major, int minor) = 0;
    virtual QIcon iconSet() const = 0;
    virtual QString name() const = 0;
    virtual QString menuText() const = 0;
    virtual bool inTaskRange(int taskId) const = 0;
    virtual QColor color() const = 0;

    virtual int taskCount() const = 0;
    virtual int taskIdAt(int index) const = 0;
    virtual int taskOffsetAt(int index) const = 0;
    virtual int taskOffset(int taskId) const = 0;
    virtual QIcon taskIconSetAt(int index) const = 0;
    virtual QIcon taskIconSet(int taskId) const = 0;
    virtual QString taskCaptionAt(int index) const = 0;
    virtual QString taskCaption(int taskId) const = 0;
    virtual QString taskIconTextAt(int index) const = 0;
    virtual QString taskIconText(int taskId) const = 0;
    virtual QWidget *taskWidgetAt(int index) const = 0;
    virtual QWidget *taskWidget(int taskId) const = 0;
    virtual QString taskHelpFileAt(int index) const = 0;
    virtual QString taskHelpFile(int taskId) const = 0;
    virtual QString taskToolTipAt(int index) const = 0;
    virtual QString taskToolTip(int taskId) const = 0;
    // Null when the module has no such task.
    virtual vxTaskWindow *task(int taskId) const = 0;
    virtual vxTaskWindow *taskAt(int index) const = 0;
    virtual vxTaskWindow *taskByOffset(int offset) const = 0;
    // The task window at index when it exists, without building it: a module
    // may build a window only when one of the lookups above first asks for it.
    virtual vxTaskWindow *builtTaskAt(int index) const { return taskAt(index); }
    // Called with each task window the module builds after createTasks.
    virtual void setTaskBuiltHandler(std::function<void(vxTaskWindow *)>) { }

    // Registers the tasks; returns their count.
    virtual int createTasks() = 0;
    // The module's share of creating or opening a project; both run inside
    // the main window's one transaction on the "project" connection.
    virtual bool addTables() = 0;
    virtual bool openTables() = 0;
    virtual bool canClose() = 0;
    virtual void closeProject() = 0;
    virtual void tablesChanged(const QStringList &tables) = 0;
};
