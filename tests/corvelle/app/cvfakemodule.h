/*
 * Gives tests a module and task windows that do nothing by themselves, built from a list of task
 * descriptions. A cvFakeModule answers questions by index or by id from that one list, and its
 * windows are null until createTasks() has made them. After that each window records the batches
 * it is given. Tests take part through the callbacks onRunBatch and onDestroyed, and can have
 * initialize() report failure.
 */
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include "aautooptions.h"
#include "ivxmodule.h"
#include "vxtaskwindow.h"

// A task window that records the batch entries it is asked to run.
class cvFakeTask : public vxTaskWindow
{
public:
    cvFakeTask(QWidget *parent, int taskId)
        : vxTaskWindow(parent)
    {
        setId(taskId);
    }

    void runBatch(const aOptions &options) override
    {
        // Stored before the callback runs, so onRunBatch finds the current options as the last
        // element of batches.
        batches.push_back(options);
        if (onRunBatch)
            onRunBatch(*this);
    }

    std::vector<aOptions> batches;
    std::function<void(cvFakeTask &)> onRunBatch;
};

// A module with plain tasks, enough for the navigator and the auto mode.
class cvFakeModule : public ivxModule
{
public:
    // The window comes last and has a default, so a test can list just the id and the texts.
    // createTasks() fills it in.
    struct Task
    {
        int id;
        QString caption;
        QString iconText;
        QString toolTip;
        QString helpFile;
        cvFakeTask *window = nullptr;
    };

    cvFakeModule(QWidget *mainWindow, int id, const QString &name, const QString &menuText,
        const QColor &color, std::vector<Task> tasks, bool initializes = true)
        : _parent(mainWindow)
        , _id(id)
        , _name(name)
        , _menuText(menuText)
        , _color(color)
        , _tasks(std::move(tasks))
        , _initializes(initializes)
    { }
    ~cvFakeModule() override
    {
        // Runs while the module's members still exist; without a callback nothing happens.
        if (onDestroyed)
            onDestroyed();
    }

    // Called when the module is deleted (the main window owns it).
    std::function<void()> onDestroyed;

    int moduleId() const override { return _id; }
    int moduleNumber() const override { return 0; }
    bool initialize(int, int) override { return _initializes; }
    QIcon iconSet() const override { return QIcon(); }
    QString name() const override { return _name; }
    QString menuText() const override { return _menuText; }
    bool inTaskRange(int taskId) const override { return find(taskId) != nullptr; }
    QColor color() const override { return _color; }
    int taskCount() const override { return int(_tasks.size()); }
    int taskIdAt(int index) const override { return _tasks.at(index).id; }
    // Offsets count from 1: index 0 has offset 1, and taskByOffset() takes the 1 off again.
    int taskOffsetAt(int index) const override { return index + 1; }
    int taskOffset(int taskId) const override { return taskId; }
    QIcon taskIconSetAt(int) const override { return QIcon(); }
    QIcon taskIconSet(int) const override { return QIcon(); }
    // The look-ups by index use at(), which throws std::out_of_range for a bad index. Those by id
    // give a null string or null pointer for an unknown id.
    QString taskCaptionAt(int index) const override { return _tasks.at(index).caption; }
    QString taskCaption(int taskId) const override
    {
        return find(taskId) ? find(taskId)->caption : QString();
    }
    QString taskIconTextAt(int index) const override { return _tasks.at(index).iconText; }
    QString taskIconText(int taskId) const override
    {
        return find(taskId) ? find(taskId)->iconText : QString();
    }
    QWidget *taskWidgetAt(int index) const override { return _tasks.at(index).window; }
    QWidget *taskWidget(int taskId) const override { return find(taskId) ? find(taskId)->window : nullptr; }
    QString taskHelpFileAt(int index) const override { return _tasks.at(index).helpFile; }
    QString taskHelpFile(int taskId) const override
    {
        return find(taskId) ? find(taskId)->helpFile : QString();
    }
    QString taskToolTipAt(int index) const override { return _tasks.at(index).toolTip; }
    QString taskToolTip(int taskId) const override
    {
        return find(taskId) ? find(taskId)->toolTip : QString();
    }
    vxTaskWindow *task(int taskId) const override { return find(taskId) ? find(taskId)->window : nullptr; }
    vxTaskWindow *taskAt(int index) const override { return _tasks.at(index).window; }
    vxTaskWindow *taskByOffset(int offset) const override { return _tasks.at(offset - 1).window; }
    int createTasks() override
    {
        // The reference matters: a copy of the task would take the new window and be thrown away,
        // leaving the list with null pointers.
        for (Task &task : _tasks)
            task.window = new cvFakeTask(_parent, task.id);
        return taskCount();
    }
    bool addTables() override { return true; }
    bool openTables() override { return true; }
    bool canClose() override { return true; }
    void closeProject() override { }
    void tablesChanged(const QStringList &) override { }

    // Same window as task() returns, but with its own type, so a test reaches batches and
    // onRunBatch without a cast.
    cvFakeTask *fakeTask(int taskId) const { return find(taskId) ? find(taskId)->window : nullptr; }

private:
    // Null for an unknown id; with duplicate ids the first in the list wins. The pointer leads
    // into _tasks and stays good for the module's lifetime, because the list neither grows nor
    // shrinks after construction.
    const Task *find(int taskId) const
    {
        for (const Task &task : _tasks) {
            if (task.id == taskId)
                return &task;
        }
        return nullptr;
    }

    QWidget *_parent;
    int _id;
    QString _name;
    QString _menuText;
    QColor _color;
    std::vector<Task> _tasks;
    bool _initializes;
};
