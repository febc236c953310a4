#pragma once

#include "vxprojectbrowsermanager.h"
#include "vxprojectbrowsertask.h"

class QLabel;
class QToolButton;

// The SQL Project Browser task (8000) of the Project Tools module: the form
// wired to its vxProjectBrowserManager, with the tool bar (Back, Next,
// Execute SQL, Stop, Save Results..., Empty Cache), the status-bar labels
// (record count, time, error) and the splitter settings. While it is shown it
// drives the main window's Print, Cut, Copy, Paste and Select All. GUI thread.
class vxTaskProjectBrowser : public vxProjectBrowserTask
{
    Q_OBJECT

public:
    explicit vxTaskProjectBrowser(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTaskProjectBrowser() override;

    // The task as the module registers it.
    static const vxTaskInfo &taskInfo();

    void connectActions() override;
    void disconnectActions() override;
    // Both reload the saved queries, snippets and history of the project.
    bool postAddTables() override;
    bool postOpenTables() override;
    // A statement still running is stopped before the project goes.
    void closeProject() override;

    vxProjectBrowserManager *manager() { return &_manager; }

    QToolButton *backButton = nullptr;
    QToolButton *nextButton = nullptr;
    QToolButton *executeButton = nullptr;
    QToolButton *stopButton = nullptr;
    QToolButton *saveResultsButton = nullptr;
    QToolButton *emptyCacheButton = nullptr;
    QLabel *record_count_label = nullptr;
    QLabel *timer_label = nullptr;
    QLabel *error_message_label = nullptr;

public slots:
    void updateActions() override;

protected:
    void createToolBar();
    void createStatusBar();
    void createConnections();
    void readSettings();
    void writeSettings();

private:
    vxProjectBrowserManager _manager;
};
