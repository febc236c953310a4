#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>
#include <QStringList>

class aOptions;

// What the navigator shows of a task before its window exists, and what the
// window takes over when it is built: the one place of each task's texts.
// The texts are source texts of the translation context; instances are
// static.
struct vxTaskInfo
{
    int id;
    int offset;
    const char *context;
    const char *caption;
    const char *iconText;
    const char *toolTip; // null: none
    const char *helpPage; // a page of the help folder
    const char *imageKey; // images key + "_on.png" / "_off.png"

    QString translatedCaption() const;
    QString translatedIconText() const;
    QString translatedToolTip() const;
    // The help page in the user's language where there is one.
    QString helpFile() const;
};

// The base of every task window. A module registers its tasks by their
// vxTaskInfo and builds a window when something first asks for it; each
// window takes its id, offset, help file and texts from that info in its
// constructor. The module drives the windows through the project's life by
// the virtual operations below; the base versions let every pass succeed and
// touch nothing.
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
    // Key of the task's images (key + "_on.png" / "_off.png"); null without
    // a task info.
    virtual QString taskName() const;

public slots:
    void setId(int id);
    void setOffset(int offset);
    virtual void setHelpFile(const QString &helpFile);
    virtual void updateActions();

protected:
    // Takes id, offset, help file, caption, icon text and tool tip from
    // info, which must outlive the window.
    void setTaskInfo(const vxTaskInfo &info);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTexts();

    struct Record
    {
        int id;
        int offset;
        QString helpFile;
        bool actionsConnected;
        const vxTaskInfo *info;
    };
    std::unique_ptr<Record> _task;
};
