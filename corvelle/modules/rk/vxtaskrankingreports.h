#pragma once

#include "vxrankingreportfactory.h"
#include "vxrankingreportstask.h"
#include "vxreportmanager.h"

class QMenu;
class QToolButton;
class QTreeWidgetItem;
class QUrl;
class aOptions;

// The "Run Reports" task (1200): the report tree of the project's stock and
// custom ranking reports, their notes, and the report or chart they show,
// with the commands to run, copy, edit, remove, import, export, save and
// mail them. The report work is the manager's; the window adds the tool bar
// and its states, the notes pane, the shared File and Edit actions while it
// is shown, the splitter sizes and the unattended entry.
//
// The tree is filled when a project is ready: at once for an opened
// project; for a new one as soon as the report tables exist (the Project
// Tools module makes them after this task's own pass), at the latest when
// the window is shown or a batch runs. GUI thread only.
class vxTaskRankingReports : public vxRankingReportsTask
{
    Q_OBJECT

public:
    explicit vxTaskRankingReports(
        QWidget *parent = nullptr, const QString &name = QString(), Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTaskRankingReports() override;

    // The task as the module registers it.
    static const vxTaskInfo &taskInfo();

    vxReportManager *manager() { return &_manager; }
    const vxRankingReportFactory &factory() const { return _factory; }
    QMenu *runReportMenu() const { return _runReportMenu; }

    // Task hooks.
    void runBatch(const aOptions &options) override;
    void connectActions() override;
    void disconnectActions() override;
    bool postAddTables() override;
    bool postOpenTables() override;
    void closeProject() override;

    // Fills the tree now when a fill is waiting and the report tables exist.
    void fillPendingTree();

    QToolButton *runReportButton;
    QToolButton *copyReportButton;
    QToolButton *editReportButton;
    QToolButton *removeReportButton;
    QToolButton *importReportButton;
    QToolButton *exportReportButton;
    QToolButton *saveReportButton;
    QToolButton *emailReportButton;

public slots:
    virtual void copy();
    virtual void find();
    void updateActions() override;
    virtual void aboutToShowRunReport();
    void standardReportSelected(QTreeWidgetItem *item);
    void customReportSelected(QTreeWidgetItem *item);
    void noReportSelected();
    void reportDisplayed(QTreeWidgetItem *item);
    void reportNotesLinkClicked(const QString &link);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Fill
    {
        None,
        New, // fillReportTree
        Opened // fillReportTreeWithCustomReports
    };

    void setupToolBar();
    void setButtons(bool run, bool copy, bool edit, bool remove, bool import, bool exportReport);
    void setShownButtons();
    void showNotes();
    bool reportTablesExist() const;
    void fill(Fill kind);

    vxReportManager _manager;
    vxRankingReportFactory _factory;
    QMenu *_runReportMenu = nullptr;
    Fill _pendingFill = Fill::None;
};
