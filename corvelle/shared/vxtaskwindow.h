#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>
#include <QStringList>

class aOptions;

// The base of every task window. A module creates its task windows, each of
// which sets its own id, offset and help file in its constructor, and drives
// them through the project's life by the virtual operations below; the base
// versions let every pass succeed and touch nothing.
//
// The shown task window borrows the main window's shared File and Edit
// actions: showEvent() calls connectActions() and hideEvent() calls
// disconnectActions() of the most derived class, each after Qt's own handling,
// so a task is wired to them exactly while it is shown.
class vxTaskWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Takes id and offset from two process-wide counters that start at 1, and
    // the caption "Untitled%1" with the id counter after it advanced.
    explicit vxTaskWindow(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTaskWindow() override;

    int id() const;
    int offset() const;
    QString helpFile() const;

    // Runs the task's actions of one batch entry of an auto run; returns when done.
    virtual void runBatch(const aOptions &options);
    virtual void connectActions();
    virtual void disconnectActions();
    // New project: before the module's scripts, after them, and a last pass.
    virtual bool preAddTables();
    virtual bool addTables();
    virtual bool postAddTables();
    // Opened project: three passes.
    virtual bool preOpenTables();
    virtual bool openTables();
    virtual bool postOpenTables();
    virtual bool canClose();
    // The project is closing.
    virtual void closeProject();
    virtual void tablesChanged(const QStringList &tables);
    // Key of the task's images (key + "_on.png" / "_off.png"); null in the base.
    virtual QString taskName() const;

public slots:
    void setId(int id);
    void setOffset(int offset);
    virtual void setHelpFile(const QString &helpFile);
    virtual void updateActions();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Record
    {
        int id;
        int offset;
        QString helpFile;
        bool actionsConnected;
    };
    std::unique_ptr<Record> _task;
};
