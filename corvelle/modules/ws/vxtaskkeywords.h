#pragma once

#include "vxkeywordstask.h"

class QAction;
class QMenu;
class QPoint;
class QShowEvent;
class QToolButton;
class QTreeWidgetItem;
class qrKeywords;

// The "Enter Keywords" task (200): the project's keywords in keyword
// categories, imported from text files or web pages, and their quick
// reports. While shown it drives the main window's Copy, Paste and Select All.
class vxTaskKeywords : public vxKeywordsTask
{
    Q_OBJECT

public:
    explicit vxTaskKeywords(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxTaskKeywords() override;

    // The task as the module registers it.
    static const vxTaskInfo &taskInfo();

    void connectActions() override;
    void disconnectActions() override;
    // Both reload the categories of the new or opened project.
    bool postAddTables() override;
    bool postOpenTables() override;
    void closeProject() override;

    QAction *add_keyword_action;
    QAction *edit_keyword_action;
    QAction *delete_keyword_action;
    QAction *selection_detail_action;
    QMenu *keyword_menu;
    QMenu *keyword_sub_menu;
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
    QToolButton *addKeywordButton;
    QToolButton *editButton;
    QToolButton *removeKeywordButton;
    QToolButton *quickReportButton;
    QMenu *quickReportMenu;

public slots:
    void message(const QString &text, int milliseconds);
    void slotDetailRMB(QTreeWidgetItem *item, const QPoint &point, int column);
    void slotCategoryRMB(QTreeWidgetItem *item, const QPoint &point, int column);
    void categoryItemActivated(int categoryId);
    void setupCategoryMenu();
    void reportByCategory();
    void reportByKeyword();
    void reportByKeywordsOnly();
    void reportByCategoriesOnly();
    void reportByOrphanedKeywordsOnly();
    // Copy, Paste and Select All, while the task is shown.
    void updateActions() override;
    virtual void detailSelectionChanged();
    virtual void sourceSelectionChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runReport(const QString &(qrKeywords::*method)(), bool withProgress, void (vxTaskKeywords::*slot)());

    QList<QMetaObject::Connection> _editConnections;
};
