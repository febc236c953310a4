#pragma once

#include "vxurlstask.h"

class QAction;
class QMenu;
class QPoint;
class QShowEvent;
class QToolButton;
class QTreeWidgetItem;
class qrUrls;

// The "Enter Domains" task (100): the project's domain names (the sites whose
// positions are tracked) in domain categories, imported from text files,
// opened in the browser, and their quick reports. While shown it drives the
// main window's Copy, Paste and Select All.
class vxTaskUrls : public vxUrlsTask
{
    Q_OBJECT

public:
    explicit vxTaskUrls(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTaskUrls() override;

    // The task as the module registers it.
    static const vxTaskInfo &taskInfo();

    void connectActions() override;
    void disconnectActions() override;
    // Both reload the categories of the new or opened project.
    bool postAddTables() override;
    bool postOpenTables() override;
    void closeProject() override;

    QAction *add_url_action;
    QAction *edit_url_action;
    QAction *delete_url_action;
    QAction *selection_url_action;
    QMenu *url_menu;
    QMenu *url_sub_menu;
    QAction *add_category_action;
    QAction *duplicate_category_action;
    QAction *clear_category_action;
    QAction *delete_category_action;
    QMenu *category_menu;

    QToolButton *importButton;
    QMenu *importMenu;
    QToolButton *addCategoryButton;
    QToolButton *duplicateButton;
    QToolButton *removeCategoryButton;
    QToolButton *addDomainButton;
    QToolButton *editButton;
    QToolButton *removeDomainButton;
    QToolButton *visitButton;
    QToolButton *quickReportButton;
    QMenu *quickReportMenu;

public slots:
    void message(const QString &text, int milliseconds);
    void slotDetailRMB(QTreeWidgetItem *item, const QPoint &point, int column);
    void slotCategoryRMB(QTreeWidgetItem *item, const QPoint &point, int column);
    void categoryItemActivated(int categoryId);
    void setupCategoryMenu();
    // Opens the current row's domain name in the browser.
    void visitClicked();
    void reportByCategory();
    void reportByUrl();
    void reportByUrlsOnly();
    void reportByCategoriesOnly();
    void reportByOrphanedUrlsOnly();
    // Copy, Paste and Select All, while the task is shown.
    void updateActions() override;
    virtual void detailSelectionChanged();
    virtual void sourceSelectionChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runReport(const QString &(qrUrls::*method)(), bool withProgress, void (vxTaskUrls::*slot)());

    QList<QMetaObject::Connection> _editConnections;
};
