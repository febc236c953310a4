#pragma once

#include <QPoint>
#include <QStringList>
#include <QTreeWidget>

#include "vxcategoryinfo.h"

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class vxDetailListView;
class vxDetailListViewItem;
class vxListStatements;
class vxSourceListViewItem;

// The category list on the left of the keyword, search engine and domain
// tasks: the categories of one category table, each shown as "name (count)"
// with its icon, in display order. It tells the paired detail list
// (vxDetailListView) which category to show, keeps the counts in step with
// the links the detail list writes and removes, adds, duplicates, clears,
// deletes and reorders categories, and links dragged details, dropped files
// and id lists into a category. The link table and member id column are
// asked of the detail list, so setDetailList comes before the first
// updateSource.
//
// Values reach SQL as bound values; changes of several rows run in one
// transaction that is rolled back on failure. Message boxes and the name
// dialog never show while the database lock is held. GUI thread only.
class vxSourceListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit vxSourceListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxSourceListView() override;

    virtual QString categoryTable() const;
    virtual QString categoryIcon(int categoryId, bool isSmart) const;
    virtual QString displayText(const QString &name, const QString &count) const;
    // Writes "SQLError(vxSourceListView::<method>): <error text>" when the
    // query failed; true when it did not.
    virtual bool checkSqlError(const QSqlQuery *query, const QString &method);

    void setDetailList(vxDetailListView *list);
    vxDetailListView *detailList() const { return _detailList; }
    QString detailLinkTable() const;
    QString detailIdColumn() const;
    QString detailTable() const;

    // A taken name (or a check that failed) counts as a duplicate. The
    // reads below set failed (when given) to the error of a statement or
    // read that failed, which they log, and then answer as on no row.
    bool isDuplicateEntry(const QString &name, QSqlError *failed);
    int nextDisplayOrder(QSqlError *failed);
    // The category's is_smart flag (the detail list protects no-delete rows
    // in smart categories through it). Takes the database lock itself.
    bool noDeleteCategory(int categoryId, QSqlError *failed);
    // The category's is_library flag, read on the caller's connection (the
    // caller holds the lock).
    bool libraryCategory(int categoryId, QSqlDatabase *database, QSqlError *failed);
    bool currentNoDelete() const;
    bool currentIsSmart() const;
    bool currentIsLibrary() const;
    bool isLibraryItem(QTreeWidgetItem *row) const;
    void incrementCount(QTreeWidgetItem *row);
    void decrementCount(QTreeWidgetItem *row);

    // The selected category row (single selection), or null.
    vxSourceListViewItem *selectedCategory() const;
    vxSourceListViewItem *currentCategory() const;
    // The first row of that category, or null.
    vxSourceListViewItem *findCategory(int categoryId) const;
    vxSourceListViewItem *categoryItem(int index) const;

    // Transfers.
    void doDragReorder(QDropEvent *event, QTreeWidgetItem *target);
    // Links every member not yet in the target category; only ids of
    // existing details are linked.
    void doDragInsert(QTreeWidgetItem *target, const QList<vxDetailListViewItem *> &rows);
    void doDragInsert(QTreeWidgetItem *target, const QStringList &ids);
    void dropDetailRows(QDropEvent *event, QTreeWidgetItem *target);
    void dropFilesOnNewCategory(QDropEvent *event);

    int _selectedCategoryId = 1;
    vxDetailListView *_detailList = nullptr;
    vxSourceListViewItem *_addedCategory = nullptr;
    bool _detailDragActive = false;
    bool _mousePressed = false;
    QPoint _pressPos;
    QTreeWidgetItem *_dragStartItem = nullptr;
    QTreeWidgetItem *_dragTarget = nullptr;

public slots:
    void updateSource();
    // No category rows, as before the first updateSource (the project has
    // closed). Nothing is signalled.
    void clearSource();
    void addCategory();
    void duplicateCategory();
    void duplicateCategory(QTreeWidgetItem *row);
    void clearCategory();
    void clearCategory(QTreeWidgetItem *row);
    void deleteCategory();
    void deleteCategory(QTreeWidgetItem *row);
    void detailAdded(int categoryId);
    void detailDeleted(int categoryId);
    void resetSelectedCategory();
    void categoryAdded(QTreeWidgetItem *row);
    void updateSelectedCategory(QTreeWidgetItem *row);
    void processSelectionChanged(QTreeWidgetItem *row);

signals:
    void insertDetailLink(int detailId, int categoryId);
    void selectionChangedEx(QTreeWidgetItem *category);
    void addedCategory(QTreeWidgetItem *category);
    void message(const QString &text, int milliseconds);
    // A right click: the row under the pointer (or null), the global position, the column.
    void contextMenuRequested(QTreeWidgetItem *row, const QPoint &position, int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class DragKind
    {
        None,
        Category,
        Detail,
        Files
    };
    DragKind dragKind(const QMimeData *data) const;
    void selectionChangedInternal();
    void setRowText(vxSourceListViewItem *row);
    void forgetDrag();
    int linkCount(int categoryId, QSqlError *failed);
    bool categoryFlag(const QString &column, int categoryId, QSqlDatabase &database, const QString &method,
        QSqlError *failed);
    void linkMembers(QTreeWidgetItem *target, const QList<int> &ids);
    // The name of a new category, asked (again while it is taken), and its
    // display order; false when there is none (cancelled, or a check that
    // could not be read, which is told).
    bool askNewCategory(QString &name, int &order);
    // Stores a category row through statements; its id, or -1.
    int insertCategory(vxListStatements &statements, const QString &name, int order);
    // The row of a category just stored, after the last, announced with addedCategory.
    vxSourceListViewItem *appendCategoryRow(int id, const QString &name, int order);
};
