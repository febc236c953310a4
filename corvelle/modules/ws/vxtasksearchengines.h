#pragma once

#include "vxsearchenginestask.h"

class QAction;
class QMenu;
class QPoint;
class QShowEvent;
class QToolButton;
class QTreeWidgetItem;
class qrSearchEngines;

// The "Select Engines" task (300): which of the project's search engines
// (rows of the engine catalogue) belong to which engine category; engine
// category templates (".ect": the engine ids of one category, joined by
// ","); Update Now (the engine definitions are fetched anew by the next
// query run); an engine's home and submit pages; the quick reports. While
// shown it drives the main window's Copy and Select All; Paste stays off.
class vxTaskSearchEngines : public vxSearchEnginesTask
{
    Q_OBJECT

public:
    explicit vxTaskSearchEngines(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTaskSearchEngines() override;

    // The task as the module registers it.
    static const vxTaskInfo &taskInfo();

    void connectActions() override;
    void disconnectActions() override;
    bool postAddTables() override;
    bool postOpenTables() override;
    void closeProject() override;

    // Whether the first showing of a search engines window in this run has
    // sorted its engines (tests reset it).
    static bool firstShowingDone();
    static void resetFirstShowing();

    QAction *remove_engine_action;
    QAction *selection_detail_action;
    QAction *open_homepage_action;
    QAction *open_home_page_action;
    QMenu *engine_menu;
    QMenu *engine_sub_menu;
    QAction *add_category_action;
    QAction *duplicate_category_action;
    QAction *clear_category_action;
    QAction *delete_category_action;
    QMenu *category_menu;

    QToolButton *updateNowButton;
    QToolButton *addCategoryButton;
    QToolButton *duplicateButton;
    QToolButton *removeCategoryButton;
    QToolButton *importButton;
    QToolButton *exportButton;
    QToolButton *removeEngineButton;
    QToolButton *homePageButton;
    QToolButton *submitPageButton;
    QToolButton *quickReportButton;
    QMenu *quickReportMenu;

    // The category the category list reported last as added (not owned).
    QTreeWidgetItem *_addedCategory = nullptr;

public slots:
    void message(const QString &text, int milliseconds);
    void slotDetailRMB(QTreeWidgetItem *item, const QPoint &point, int column);
    void slotCategoryRMB(QTreeWidgetItem *item, const QPoint &point, int column);
    void categoryItemActivated(int categoryId);
    void setupCategoryMenu();
    // After asking, removes the engine definition files, so the next query
    // run fetches each engine's definition anew.
    void updateNow();
    void openHomePage();
    void openAddUrlPage();
    void reportByCategory();
    void reportBySearchEnginesOnly();
    void reportByCategoriesOnly();
    void updateActions() override;
    virtual void detailSelectionChanged();
    virtual void sourceSelectionChanged();
    // A new category from a template file; only engines of the project are linked.
    virtual void importClicked();
    // The current category as a template file.
    virtual void exportClicked();
    virtual void categoryAdded(QTreeWidgetItem *category);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runReport(
        const QString &(qrSearchEngines::*method)(), bool withProgress, void (vxTaskSearchEngines::*slot)());
    void openEnginePage(const char *column, const QString &title, const QString &missing);

    QList<QMetaObject::Connection> _editConnections;
};
