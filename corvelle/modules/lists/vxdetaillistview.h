#pragma once

#include <limits>

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QSqlError>
#include <QStringList>
#include <QTreeWidget>

#include "vxsettingkey.h"

class QMenu;
class QSqlDatabase;
class QSqlQuery;
class vxDetailListViewItem;
class vxListStatements;
class vxSourceListView;

// The list on the right of the keyword, search engine and domain tasks: the
// details of one detail table (keywords, se, urls) linked to the category
// chosen in the paired category list (vxSourceListView). It adds, renames,
// deletes, links and reorders details, keeping the detail table and its link
// table in step; every new detail is also linked to category 1, the library.
// Subclasses name the tables and supply texts, icons and validation.
//
// Every value reaches SQL as a bound value; table and column names come only
// from the virtual operations below. A group of statements runs under the
// database lock and, where it changes more than one row, in one transaction
// that is rolled back on any failure (screen and project then stay as they
// were). No message box shows while the lock is held.
//
// Large categories load in pages: updateDetails() shows the first page at
// once and reads and shows the rest from the event loop, so the window stays
// responsive; detailsUpdated is emitted when the last row is in. Operations
// that need every row (sorting, reordering, adding, select all) first finish
// the load.
//
// GUI thread only.
class vxDetailListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit vxDetailListView(QWidget *parent = nullptr, const QString &name = QString(),
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~vxDetailListView() override;

    // What the subclasses supply.
    virtual bool noDeleteDetail(QTreeWidgetItem *row) const;
    virtual bool noDeleteCurrent() const;
    virtual QString linkTable() const;
    virtual QString detailTable() const;
    virtual QString idColumn() const;
    virtual QString newDetailText() const;
    virtual QString detailIcon(int detailId) const;
    virtual QString noDeleteMessage(QTreeWidgetItem *row) const;
    // 1: valid and not yet in the detail table; 0: a duplicate; -1: invalid
    // (empty, longer than the name column, or refused by checkDetailText);
    // -2: the check could not be read (checkFailure() tells why). text is
    // cleaned in place first (vxListSql::cleanName) and may be normalised
    // further (the domain list keeps the registered domain); it is never quoted.
    virtual int validDetailItemText(QString &text, int detailId);
    const QSqlError &checkFailure() const { return _checkFailure; }
    virtual QString invalidTitle() const;
    virtual QString invalidText() const;
    virtual QString duplicateText() const;
    // The select list of the row query; the eight leading columns are name,
    // dtl.<id>, link_id, category_id, display_order, dtl.date_created,
    // lnk.date_created, dtl.no_delete (tables "lnk" and "dtl").
    virtual QString detailsColumns() const;
    virtual bool sortableColumn(int column) const;
    // Writes "SQLError(vxDetailListView::<method>): <error text>" when the
    // query failed; true when it did not.
    virtual bool checkSqlError(const QSqlQuery *query, const QString &method);
    // A row made from the current result row of the row query (not yet in the list).
    virtual vxDetailListViewItem *createDetailItem(
        const QString &dateText, int detailId, int displayOrder, const QSqlQuery &query);
    // False for lists whose details come from elsewhere (the engine catalogue):
    // nothing then adds, imports or pastes details.
    virtual bool acceptsNewDetails() const;

    // Rows can be renamed in place; Insert, Delete, Return and Space act.
    void enableEditing();
    bool isEditable() const { return _editable; }
    // Pairs the list with its category list (the category list's
    // setDetailList makes the connections the other way).
    void setSourceListView(vxSourceListView *list);
    vxSourceListView *sourceListView() const { return _sourceListView; }
    bool hasSelection() const;

    // The category shown, -1 before the first load.
    int shownCategoryId() const { return _shownCategoryId; }
    // The category new details go to: the category list's selected
    // category, else the current row's, else -1.
    int targetCategoryId() const;
    // Rows still to come from a load in progress.
    bool isLoading() const { return _reading || !_pendingRows.isEmpty(); }
    // Loads the rest of the category now.
    void finishLoading();
    // Stops any load and removes every row.
    void clearDetails();

    // Adds one detail (no validation) to a category in one transaction and
    // appends its row when the list shows that category (or the library).
    // Null when nothing was added or the row is not shown.
    vxDetailListViewItem *appendDetail(int categoryId, QString &name);
    // Adds every name that validDetailItemText accepts (new, valid; names
    // cleaned first, empty ones and repeats skipped), all in one transaction,
    // in batches; a name whose statements fail is skipped, the others of its
    // batch are still added. Returns the number added.
    int appendDetails(int categoryId, const QStringList &names);
    QList<vxDetailListViewItem *> selectedDetails() const;
    vxDetailListViewItem *detailItem(int index) const;

    // Stores the display orders 1..n from the top.
    void doDragReorder();

    // Transfers.
    void moveDetails(QDropEvent *event, QTreeWidgetItem *target, const QList<vxDetailListViewItem *> &rows);
    void dropFiles(QDropEvent *event, int categoryId);
    // Reads text files (UTF-8, else Latin-1; at most maxImportFileSize bytes
    // each) and adds their lines as appendDetails does; returns the number added.
    int importFiles(const QStringList &files, int categoryId);
    static constexpr qint64 maxImportFileSize = 64 * 1024 * 1024;

    // Keywords from a web page.
    static void metaKeywords(const QString &page, QStringList &keywords);
    static QString pageTitle(const QString &page);
    // The longest wait for a page (seconds, 1..300; default 60).
    void setPageTimeout(int seconds);
    int pageTimeout() const { return _pageTimeout; }

    // Rows per page a load reads; the first page shows at once.
    static constexpr int loadChunkRows = 1000;

public slots:
    void updateDetails();
    void updateDetails(QTreeWidgetItem *category);
    void headerClicked(int column);
    void addDetail();
    void addDetail(QTreeWidgetItem *category);
    void editDetail();
    void editDetail(QTreeWidgetItem *row);
    void detailEditedOK(int detailId);
    void deleteDetail();
    void deleteDetail(QTreeWidgetItem *row);
    void selectionDetail();
    void setupCategoryMenu(QMenu *menu);
    void selectDetail(int detailId);
    void updateSelectedDetail();
    void insertDetailLink(int detailId, int categoryId);
    void categoryAdded(QTreeWidgetItem *category);
    void copyAction();
    void pasteAction();
    void selectAllAction();
    void importDetails();
    void extractDetails();
    void extractDetailsTitle();

signals:
    void detailsUpdated(int count, QTreeWidgetItem *current);
    void detailAdded(int categoryId);
    void detailEdited(int detailId);
    void detailDeleted(int categoryId);
    void message(const QString &text, int milliseconds);
    // A right click: the row under the pointer (or null), the global position, the column.
    void contextMenuRequested(QTreeWidgetItem *row, const QPoint &position, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

    // Refuses texts before the duplicate check (base: empty or longer than
    // maxNameLength characters: -1). May normalise text. No database access.
    virtual int checkDetailText(QString &text) const;
    static constexpr int maxNameLength = 255;

    // The column that shows dates (base: 1, the "Added On" column), -1 for none.
    virtual int dateColumn() const;

    // The subclass's column widths key ("/geometry"): read on the first
    // resize (without a stored value, the defaults widened to fit the
    // headers, rows and dates), written when the list is destroyed, if it
    // was resized on screen at all.
    void setColumnWidthsKey(const vxSettingKey<QString> *key) { _columnWidthsKey = key; }
    void readColors();

public:
    // The list's state, read by its rows and by tests.
    bool _editable = false;
    int _currentDetailId = 1;
    bool _headerSorting = false;
    int _sortState = 0; // next header click: 0 ascending, 1 descending, -1 shuffle
    vxSourceListView *_sourceListView = nullptr;
    QTreeWidgetItem *_addedCategory = nullptr;
    QColor _ruleHighlight;
    bool _dragArmed = false;
    QPoint _pressPos;

private:
    friend class vxDetailListViewItem;
    friend class vxDetailRenameDelegate;

    // A detail that a transaction added.
    struct Added
    {
        int detailId = -1;
        int linkId = -1; // in the category it was added to
        int displayOrder = 0;
        int libraryLinkId = -1;
        int libraryOrder = 0;
        QString name; // as stored
        QList<int> linked; // categories that got a link, in order
    };
    // Where the last page of a load ended.
    struct PagePosition
    {
        bool started = false;
        int displayOrder = 0;
        int linkId = 0;
    };

    // Steps inside a critical section (the caller holds the lock and runs
    // the transaction). A read that fails is kept in the section's
    // readFailure; the order is then 0, the flag false, the check 0.
    int nextDisplayOrder(vxListStatements &statements, int categoryId);
    // A name the project refuses is tried again numbered (name1, name2, ...)
    // unless numbered is false.
    bool insertDetail(vxListStatements &statements, int &detailId, QString &name, bool numbered = true);
    bool insertCategoryLink(vxListStatements &statements, int detailId, int &linkId, int categoryId,
        int displayOrder, Added *added);
    bool removeDetail(vxListStatements &statements, int detailId);
    bool removeDetailLinks(vxListStatements &statements, int detailId, QList<int> *categories);
    bool removeCategoryLink(vxListStatements &statements, int linkId);
    bool addOne(
        vxListStatements &statements, int categoryId, QString name, Added &added, bool numbered = true);
    // Adds the names the detail table does not hold yet with one statement
    // per table and step; false when a statement failed (the caller undoes
    // the batch and adds its names one by one).
    bool addBatch(
        vxListStatements &statements, int categoryId, const QStringList &names, QList<Added> &added);
    bool isLibrary(vxListStatements &statements, int categoryId);
    int duplicateCheck(vxListStatements &statements, const QString &text, int detailId);
    // Names an import adds with each batch of statements: a few round trips
    // per batch instead of several per name (which cost seconds per
    // thousand names on a server), and few enough bound values for every driver.
    static constexpr int importBatchRows = 200;

    bool loadPage(int rows);
    void showPendingRows(qsizetype limit = std::numeric_limits<qsizetype>::max());
    static constexpr int maxShowRows = 25000;
    void scheduleLoading();
    void continueLoading();
    void endLoading();
    void discardRows();
    void deleteDiscardedRows();
    QIcon iconFor(int detailId);
    QString dateText(const QString &iso);
    // A row for a new detail, shown with newDetailText() for its name to be
    // typed over; nothing is stored until a name is accepted (storeNewRow).
    int addNewDetail(int categoryId, vxDetailListViewItem **row);
    bool storeNewRow(vxDetailListViewItem *row, const QString &text);
    void discardNewRow();
    // The rows of added details that the list shows, appended in order.
    QList<vxDetailListViewItem *> appendRows(int categoryId, const QList<Added> &added);
    bool commitRename(vxDetailListViewItem *row, const QString &text);
    // Deletes the row's detail (in the library) or link, in a transaction of
    // its own; sets notStored to why when the project did not keep that.
    void deleteRow(QTreeWidgetItem *item, QString &notStored);
    void refuseRename(vxDetailListViewItem *row, const QString &text, int answer);
    void extract(bool title);
    void applyColumnWidths();
    void saveColumnWidths();
    int widestDateWidth() const;

    int _shownCategoryId = -1;
    bool _shownIsLibrary = false;
    bool _reading = false; // pages still to read
    QList<QTreeWidgetItem *> _pendingRows; // read, not yet shown
    QList<QTreeWidgetItem *> _discardedRows; // out of the list, deleted from the event loop
    bool _deleting = false;
    int _loadGeneration = 0; // grows when a load ends or starts anew
    int _rowsGeneration = 0; // grows whenever every row is replaced
    PagePosition _pagePosition;
    bool _fetching = false;
    int _pageTimeout = 60;
    bool _columnWidthsRead = false;
    const vxSettingKey<QString> *_columnWidthsKey = nullptr;
    QHash<QString, QIcon> _icons; // by image name
    QHash<QString, QString> _dates; // ISO date -> shown date
    vxDetailListViewItem *_pendingRename = nullptr; // reopened with _pendingText after a refusal
    QString _pendingText;
    vxDetailListViewItem *_renamingRow = nullptr; // the row whose editor is open
    // The row of addNewDetail while it has no stored name; it goes when its
    // editing ends without one (cancelled, the placeholder kept, refused by
    // the project), except while a refused name is shown to be typed again.
    vxDetailListViewItem *_newRow = nullptr;
    int _newRowCategoryId = -1;
    bool _newRowRefused = false;
    QSqlError _checkFailure; // of the last validDetailItemText that answered -2
};
