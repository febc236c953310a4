/*
 * Lists the details linked to one category and carries out their adding, renaming, reordering and
 * deleting in the project database. Subclasses name the tables and texts. A category selection
 * discards the old rows, reads a first page at once and the rest in zero-timer steps; work that
 * needs the whole list calls finishLoading first. Generation counters let deferred steps notice
 * that their rows are gone. Changes to several records run in one transaction under the database
 * lock, and rows and signals follow only after the commit. A row added by hand stays unstored
 * until its name is accepted.
 */
#include "vxdetaillistview.h"

#include <algorithm>
#include <optional>
#include <random>
#include <utility>

#include <QApplication>
#include <QDate>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include "vxdatabaselocker.h"
#include "vxdetaillistviewitem.h"
#include "vxglobals.h"
#include "vximages.h"
#include "vxlistkeys.h"
#include "vxlistsupport.h"
#include "vxmessagebox.h"
#include "vxsettings.h"
#include "vxsourcelistview.h"
#include "vxsourcelistviewitem.h"
#include "vxsqlrows.h"
#include "vxsqlsinglerow.h"
#include "vxsqltransaction.h"

// The in-place editor of column 0: what it commits goes through the row's
// okRename (validated and stored, or refused), never straight into the cell.
class vxDetailRenameDelegate : public QStyledItemDelegate
{
public:
    // The list is also the delegate's parent, so the delegate goes with it and _list cannot
    // outlive its target.
    explicit vxDetailRenameDelegate(vxDetailListView *list)
        : QStyledItemDelegate(list)
        , _list(list)
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        vxDetailListViewItem *row = rowOf(index);
        if (line && row && row == _list->_pendingRename) {
            // Reopened after a refusal: the refused text again.
            line->setText(_list->_pendingText);
            // The refused text serves once: left in place, it would replace the stored name the
            // next time this row is edited.
            _list->_pendingRename = nullptr;
            _list->_pendingText.clear();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        vxDetailListViewItem *row = rowOf(index);
        // The model is not written here. An edit of another column, or of an item that is no
        // detail row, is dropped.
        if (line && row && index.column() == 0)
            row->okRename(0, line->text());
    }

private:
    vxDetailListViewItem *rowOf(const QModelIndex &index) const
    {
        return dynamic_cast<vxDetailListViewItem *>(_list->itemFromIndex(index));
    }

    vxDetailListView *_list;
};

namespace {

// Reads "red,green,blue". Each part is trimmed and held to 0 to 255, and a part that is no number
// counts as 0, so "300, x,-5" gives 255, 0, 0. Text without exactly three parts gives the pale
// blue below.
QColor ruleColor(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QColor(237, 243, 254);
    const auto part = [&parts](int i) { return std::clamp(parts.at(i).trimmed().toInt(), 0, 255); };
    return QColor(part(0), part(1), part(2));
}

// "first.second.third" with n -> "first<n>.second.third"; "keyword" -> "keyword<n>".
QString numberedName(const QString &name, int n)
{
    // Empty parts do not count: "tax..rate" with 2 gives "tax2.rate", while "tax." has a single
    // part and so gets the number at its end, "tax.2".
    QStringList parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        parts[0] += QString::number(n);
        return parts.join(QLatin1Char('.'));
    }
    return name + QString::number(n);
}

} // namespace

vxDetailListView::vxDetailListView(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QTreeWidget(parent)
{
    if (flags)
        setWindowFlags(flags);
    setObjectName(name);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Pressing one of several selected rows keeps them selected for a drag;
    // the drag itself is started by mouseMoveEvent, never by the view.
    setDragEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows stand in display order. With automatic sorting on, Qt would move them as they are
    // inserted; headerClicked sorts once, on request.
    setSortingEnabled(false);
    setRootIsDecorated(false);
    // Lets Qt measure one row instead of every row, which matters for long lists; no row may then
    // be taller than the others.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // A click opens no editor until enableEditing sets a trigger.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new vxDetailRenameDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &vxDetailListView::headerClicked);
    readColors();
}

vxDetailListView::~vxDetailListView()
{
    ++_loadGeneration;
    // Widths never applied are not the user's.
    if (_columnWidthsKey && _columnWidthsRead)
        saveColumnWidths();
    // Rows waiting to be shown or deleted belong to no tree, so the base class would not delete
    // them.
    qDeleteAll(_pendingRows);
    qDeleteAll(_discardedRows);
}

// ---- virtual operations of the subclasses ---------------------------------

bool vxDetailListView::noDeleteDetail(QTreeWidgetItem *row) const
{
    // A null row or one that is no detail row counts as deletable here; deleteRow turns such an
    // item away itself.
    const auto *detail = dynamic_cast<vxDetailListViewItem *>(row);
    return detail && detail->_noDelete;
}

bool vxDetailListView::noDeleteCurrent() const
{
    return noDeleteDetail(currentItem());
}

// This and the next two are for subclasses to fill in. Table and column names are pasted into the
// SQL text, since a name cannot be bound as a value, and the empty answer given here makes no
// valid statement.
QString vxDetailListView::linkTable() const
{
    return QString();
}

QString vxDetailListView::detailTable() const
{
    return QString();
}

QString vxDetailListView::idColumn() const
{
    return QString();
}

// An override should return text that cleanName leaves unchanged: storeNewRow compares the cleaned
// input with it to recognise a row that was never named.
QString vxDetailListView::newDetailText() const
{
    return QString();
}

QString vxDetailListView::detailIcon(int) const
{
    return QStringLiteral("blank_16x16.png");
}

QString vxDetailListView::noDeleteMessage(QTreeWidgetItem *) const
{
    return QString();
}

// Answers 1 for a usable name, -1 for an invalid one, 0 for one already taken or when the database
// lock was not obtained, and -2 when the check itself could not be read. The text comes back
// cleaned. It takes the database lock itself, so commitRename and storeNewRow call it before they
// take theirs.
int vxDetailListView::validDetailItemText(QString &text, int detailId)
{
    // A name typed in place is stored as an imported one would be.
    text = vxListSql::cleanName(text);
    const int checked = checkDetailText(text);
    if (checked != 1)
        return checked;
    vxDatabaseLocker locker;
    if (!locker)
        return 0;
    vxListStatements statements(*locker.database());
    const int answer = duplicateCheck(statements, text, detailId);
    // Overwritten by each check, which is why refuseRename copies it before it defers its message.
    _checkFailure = statements.readFailure;
    return _checkFailure.isValid() ? -2 : answer;
}

QString vxDetailListView::invalidTitle() const
{
    return tr("Invalid Item");
}

QString vxDetailListView::invalidText() const
{
    return tr("The item entered is invalid, please try again.");
}

QString vxDetailListView::duplicateText() const
{
    return tr("The item entered is a duplicate, please try again.");
}

// The order is a contract. loadPage reads the detail id from column 1, the display order from 4
// and the dates from 5 and 6; createDetailItem reads 0, 2, 3 and 7. An override has to keep these
// eight in place and put further columns after them.
QString vxDetailListView::detailsColumns() const
{
    return QStringLiteral(
        "name, dtl.%1, link_id, category_id, display_order, dtl.date_created, lnk.date_created, "
        "dtl.no_delete")
        .arg(idColumn());
}

bool vxDetailListView::sortableColumn(int column) const
{
    return column == 0;
}

// True when the statement ran without error, and also for a null query. It only logs, with the
// error text cut to 4096 characters; telling the user is left to the caller.
bool vxDetailListView::checkSqlError(const QSqlQuery *query, const QString &method)
{
    if (!query || query->lastError().type() == QSqlError::NoError)
        return true;
    qWarning().noquote() << QStringLiteral("SQLError(vxDetailListView::%1): %2")
                                .arg(method, query->lastError().text().left(4096));
    return false;
}

vxDetailListViewItem *vxDetailListView::createDetailItem(
    const QString &dateText, int detailId, int displayOrder, const QSqlQuery &query)
{
    // The query must stand on a row. The new row has no parent yet: loadPage keeps it in
    // _pendingRows until it is shown, and an override has to return such an unattached row too.
    return new vxDetailListViewItem(query.value(0).toString(), dateText, query.value(2).toInt(), detailId,
        query.value(3).toInt(), query.value(7).toInt() != 0, displayOrder, _editable);
}

bool vxDetailListView::acceptsNewDetails() const
{
    return true;
}

// The text is passed by reference so that an override may rewrite it; this version only looks.
// Blank text is invalid, and a name of exactly maxNameLength characters still passes.
int vxDetailListView::checkDetailText(QString &text) const
{
    if (text.trimmed().isEmpty() || vxListSql::characterCount(text) > maxNameLength)
        return -1;
    return 1;
}

// ---- set-up ----------------------------------------------------------------

void vxDetailListView::enableEditing()
{
    // Rows created from now on take the flag from here; the loop below brings the rows already in
    // the list into line.
    _editable = true;
    // A click on a row that is already selected renames it, too.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setFlags(topLevelItem(i)->flags() | Qt::ItemIsEditable);
}

// Call it once for a list, which must not be null. Only the first connection is guarded against
// doubling, so a second call with the same list would load each selected category twice.
void vxDetailListView::setSourceListView(vxSourceListView *list)
{
    _sourceListView = list;
    connect(this, &QTreeWidget::itemSelectionChanged, this, &vxDetailListView::updateSelectedDetail,
        Qt::UniqueConnection);
    connect(list, &vxSourceListView::selectionChangedEx, this,
        qOverload<QTreeWidgetItem *>(&vxDetailListView::updateDetails));
    connect(list, &vxSourceListView::insertDetailLink, this, &vxDetailListView::insertDetailLink);
    connect(list, &vxSourceListView::addedCategory, this, &vxDetailListView::categoryAdded);
}

bool vxDetailListView::hasSelection() const
{
    return !selectedItems().isEmpty();
}

// The selected category wins over the category of the current row, the same order addDetail uses;
// -1 means that there is neither.
int vxDetailListView::targetCategoryId() const
{
    if (_sourceListView) {
        if (vxSourceListViewItem *category = _sourceListView->selectedCategory())
            return category->id();
    }
    if (const auto *row = dynamic_cast<vxDetailListViewItem *>(currentItem()))
        return row->_categoryId;
    return -1;
}

void vxDetailListView::readColors()
{
    const QString text = vxListKeys::ruleHighlight.value();
    // An empty setting gives an invalid colour and so turns the alternate rows off, while a
    // malformed one still gives the default blue of ruleColor.
    _ruleHighlight = text.isEmpty() ? QColor() : ruleColor(text);
    setAlternatingRowColors(_ruleHighlight.isValid());
    if (_ruleHighlight.isValid()) {
        QPalette colours = palette();
        colours.setColor(QPalette::AlternateBase, _ruleHighlight);
        setPalette(colours);
    }
}

vxDetailListViewItem *vxDetailListView::detailItem(int index) const
{
    return dynamic_cast<vxDetailListViewItem *>(topLevelItem(index));
}

// Walks the list from top to bottom instead of returning selectedItems, whose order Qt does not
// promise, so that callers get the rows as the user sees them.
QList<vxDetailListViewItem *> vxDetailListView::selectedDetails() const
{
    QList<vxDetailListViewItem *> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (item->isSelected())
            if (auto *row = dynamic_cast<vxDetailListViewItem *>(item))
                rows.append(row);
    }
    return rows;
}

// ---- loading -----------------------------------------------------------------

void vxDetailListView::updateDetails()
{
    if (_sourceListView)
        updateDetails(_sourceListView->selectedCategory());
}

void vxDetailListView::updateDetails(QTreeWidgetItem *category)
{
    // Without a category, as when a selection is cleared, the rows shown before stay; clearDetails
    // is what empties the list.
    auto *row = dynamic_cast<vxSourceListViewItem *>(category);
    if (!row)
        return;
    vxWaitCursor wait;
    // Must come first: it stops the loading steps of the previous category and clears _reading,
    // which is set again below for the new one.
    discardRows();
    _shownCategoryId = row->id();
    _shownIsLibrary = row->_info.isLibrary;
    _pagePosition = PagePosition();
    _reading = true;
    // The first page shows at once; the rest follows from the event loop.
    loadPage(loadChunkRows);
    showPendingRows();
    // A category with fewer rows than one page is complete here, so detailsUpdated goes out before
    // this method returns. For a longer one it follows from a later step.
    if (!isLoading()) {
        endLoading();
        return;
    }
    scheduleLoading();
}

void vxDetailListView::scheduleLoading()
{
    // The step remembers the number it was scheduled under. A reload, clearDetails or endLoading
    // raises the counter, so a step left over from before finds a different number and does
    // nothing instead of adding rows to the wrong list.
    const int generation = _loadGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == _loadGeneration)
            continueLoading();
    });
}

// Reads up to the given number of rows after _pagePosition into _pendingRows without showing them.
// _reading turns false on the last page, when the lock is not obtained and on a failed read, which
// is what ends the loops in continueLoading and finishLoading.
bool vxDetailListView::loadPage(int rows)
{
    const bool first = !_pagePosition.started;
    bool more = false;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (!locker) {
            _reading = false;
            return false;
        }
        QSqlQuery query(*locker.database());
        // The rows are read once from front to back, so Qt need not keep them for going back.
        query.setForwardOnly(true);
        QString sql
            = QStringLiteral("SELECT %1 FROM %2 lnk, %3 dtl WHERE lnk.%4=dtl.%4 AND lnk.category_id=?")
                  .arg(detailsColumns(), linkTable(), detailTable(), idColumn());
        // The next page starts after the last row read (display order, then link id).
        if (!first)
            sql += QStringLiteral(" AND lnk.display_order>=? AND (lnk.display_order>? OR lnk.link_id>?)");
        // The link id settles the order among rows with equal display orders. Without it the
        // database could return them differently from page to page, and rows would be repeated or
        // lost.
        sql += QStringLiteral(" ORDER BY lnk.display_order, lnk.link_id LIMIT %1").arg(rows);
        query.prepare(sql);
        query.addBindValue(_shownCategoryId);
        // Three values for the three place holders of the page condition. If the last row read had
        // order 7 and link 42, the next page takes the rows of order 7 with a link above 42 and
        // then those of higher orders.
        if (!first) {
            query.addBindValue(_pagePosition.displayOrder);
            query.addBindValue(_pagePosition.displayOrder);
            query.addBindValue(_pagePosition.linkId);
        }
        // A statement that fails (SQLite computes the first row as it runs)
        // fails the read as a row that fails does: said, never an empty list.
        query.exec();
        int count = 0;
        vxSqlRows read(query);
        while (read.next()) {
            const int detailId = query.value(1).toInt();
            const int displayOrder = query.value(4).toInt();
            // The library shows when the detail itself was created; any other category shows when
            // the detail was linked to it.
            const QString date = dateText(query.value(_shownIsLibrary ? 5 : 6).toString());
            vxDetailListViewItem *item = createDetailItem(date, detailId, displayOrder, query);
            item->setIcon(0, iconFor(detailId));
            _pendingRows.append(item);
            // Advanced with each row, so the position always belongs to the last row in
            // _pendingRows.
            _pagePosition = { true, displayOrder, query.value(2).toInt() };
            ++count;
        }
        if (read.readFailed()) {
            checkSqlError(&query, QStringLiteral("updateDetails"));
            failed = read.error();
        }
        // A full page may have more behind it. With pages of 100, a category of exactly 100 rows
        // is read a second time; that page comes back empty and ends the reading.
        more = count == rows;
    }
    // Handled outside the block above, so that the lock is released before the user is told.
    if (failed.isValid()) {
        // Some of the category's rows would pass for all of them.
        discardRows();
        endLoading();
        vxListSql::tellReadFailed(this, failed);
        return false;
    }
    if (!more)
        _reading = false;
    return true;
}

// Moves at most limit rows from the front of _pendingRows into the list, so they keep the order
// they were read in. From then on the tree owns them.
void vxDetailListView::showPendingRows(qsizetype limit)
{
    if (_pendingRows.isEmpty())
        return;
    QList<QTreeWidgetItem *> rows;
    if (_pendingRows.size() <= limit) {
        rows = std::exchange(_pendingRows, {});
    } else {
        rows = _pendingRows.first(limit);
        _pendingRows.remove(0, limit);
    }
    addTopLevelItems(rows);
    // After a reload the detail that was current before is selected again. The search runs for
    // each batch while nothing is current, so the detail is found whenever its batch arrives.
    if (currentItem())
        return;
    for (QTreeWidgetItem *item : rows) {
        if (static_cast<vxDetailListViewItem *>(item)->_detailId == _currentDetailId) {
            setCurrentItem(item);
            item->setSelected(true);
            break;
        }
    }
}

void vxDetailListView::continueLoading()
{
    if (!isLoading())
        return;
    // A step either reads pages for a while or shows what was read. Rows are
    // shown in batches that double the list (up to a limit that bounds the
    // step): every insertion lays out the whole list again, so few large
    // batches cost less than many small ones.
    const qsizetype batch = std::min(std::max(topLevelItemCount(), loadChunkRows), maxShowRows);
    // Suppose loadChunkRows is 200 and maxShowRows 5000: with 800 rows shown, steps read until 800
    // more are waiting and then show them together. Once all is read, whatever waits is shown
    // without filling a batch.
    if (!_reading || _pendingRows.size() >= batch) {
        showPendingRows(batch);
    } else {
        // The time is looked at between pages only, so one slow page can run past the 10
        // milliseconds.
        QElapsedTimer elapsed;
        elapsed.start();
        while (_reading && elapsed.elapsed() < 10)
            loadPage(loadChunkRows);
    }
    if (!isLoading()) {
        endLoading();
        return;
    }
    scheduleLoading();
}

// Loads the rest at once, in pages ten times as large. Needed before anything that relies on every
// row being in the list, such as sorting, numbering, appending at the end or selecting all. It
// costs nothing when loading is over. A failed read empties the list, so callers fetch row
// pointers after this call, not before.
void vxDetailListView::finishLoading()
{
    if (!isLoading())
        return;
    vxWaitCursor wait;
    while (_reading)
        loadPage(loadChunkRows * 10);
    showPendingRows();
    endLoading();
}

void vxDetailListView::endLoading()
{
    _reading = false;
    ++_loadGeneration; // a pending step finds nothing to do
    emit detailsUpdated(topLevelItemCount(), currentItem());
}

// The two counters serve different waiters: _loadGeneration stops the loading steps,
// _rowsGeneration tells the deferred part of refuseRename that its row pointer is no longer good.
// The pointers reset below would otherwise lead to rows about to be deleted.
void vxDetailListView::discardRows()
{
    ++_loadGeneration;
    ++_rowsGeneration;
    _reading = false;
    _pendingRename = nullptr;
    _renamingRow = nullptr;
    _newRow = nullptr;
    _newRowRefused = false;
    // Taken out at once, deleted from the event loop a batch at a time: a
    // large list would otherwise hold up the window while it goes.
    _discardedRows += std::exchange(_pendingRows, {});
    _discardedRows += invisibleRootItem()->takeChildren();
    // One chain of timers is enough: while it runs, rows added to _discardedRows are picked up by
    // its next step.
    if (_discardedRows.isEmpty() || _deleting)
        return;
    _deleting = true;
    QTimer::singleShot(0, this, &vxDetailListView::deleteDiscardedRows);
}

void vxDetailListView::deleteDiscardedRows()
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Works from the end, where shrinking the list moves nothing. With 4500 rows the rounds delete
    // 2000, 2000 and 500, spread over several steps when 20 milliseconds run out.
    while (!_discardedRows.isEmpty() && elapsed.elapsed() < 20) {
        const qsizetype count = std::min<qsizetype>(_discardedRows.size(), 2000);
        for (qsizetype i = _discardedRows.size() - count; i < _discardedRows.size(); ++i)
            delete _discardedRows.at(i);
        _discardedRows.resize(_discardedRows.size() - count);
    }
    if (_discardedRows.isEmpty())
        _deleting = false;
    else
        QTimer::singleShot(0, this, &vxDetailListView::deleteDiscardedRows);
}

void vxDetailListView::clearDetails()
{
    discardRows();
    // No category has this id, so addNewDetail refuses to place a row until a category is shown
    // again.
    _shownCategoryId = -1;
}

// Cached by icon name rather than by detail, so thousands of rows with the same icon load it once.
QIcon vxDetailListView::iconFor(int detailId)
{
    const QString name = detailIcon(detailId);
    auto found = _icons.constFind(name);
    if (found != _icons.constEnd())
        return *found;
    const QIcon icon(loadPixmap(name));
    _icons.insert(name, icon);
    return icon;
}

// Turns a stored ISO date into the short form of the user's locale. Text that is no date is shown
// as it stands. Many rows share a date, so each distinct text is converted once.
QString vxDetailListView::dateText(const QString &iso)
{
    auto found = _dates.constFind(iso);
    if (found != _dates.constEnd())
        return *found;
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    const QString text = date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : iso;
    _dates.insert(iso, text);
    return text;
}

// ---- header sorting ----------------------------------------------------------

void vxDetailListView::headerClicked(int column)
{
    // Only columns the subclass allows are sorted, since the result is written to the project as
    // the new display order.
    if (!sortableColumn(column)) {
        QApplication::beep();
        return;
    }
    finishLoading();
    // Fetched after finishLoading, because a failed read there discards the rows and would leave
    // this pointer stale.
    QTreeWidgetItem *current = currentItem();
    if (_sortState == -1) {
        // Any random order serves; a random comparison would break the sort.
        QList<QTreeWidgetItem *> rows = invisibleRootItem()->takeChildren();
        std::mt19937 generator(std::random_device {}());
        std::shuffle(rows.begin(), rows.end(), generator);
        addTopLevelItems(rows);
    } else {
        // Set only while sortItems runs, so that code comparing rows can tell a header sort from
        // anything else.
        _headerSorting = true;
        sortItems(column, _sortState == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        _headerSorting = false;
    }
    // The shuffle takes the rows out of the tree, which loses the current row; this puts it back.
    if (current)
        setCurrentItem(current);
    // Successive clicks go from ascending (0) to descending (1) to shuffled (-1) and back to
    // ascending. The state is shared by all columns, so a click on another column continues the
    // same cycle.
    _sortState = _sortState == 0 ? 1 : (_sortState == 1 ? -1 : 0);
    doDragReorder();
}

void vxDetailListView::doDragReorder()
{
    // Positions are numbered from the top, so rows not loaded yet would be left out and keep
    // orders that clash with the new ones.
    finishLoading();
    vxWaitCursor wait;
    bool ok = true;
    QString why; // why the project did not keep the order
    QList<QPair<vxDetailListViewItem *, int>> changed;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        vxSqlTransaction transaction(db);
        ok = transaction.isActive();
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE %1 SET display_order=? WHERE link_id=?").arg(linkTable()));
        // The row at index i gets order i + 1. If the rows hold 1, 2, 5 and 4, only the third is
        // written, as 3. The first failure ends the loop, and the transaction takes back what was
        // written.
        for (int i = 0; ok && i < topLevelItemCount(); ++i) {
            auto *row = detailItem(i);
            // Rows already at their place are not written again.
            if (!row || row->_displayOrder == i + 1)
                continue;
            query.addBindValue(i + 1);
            query.addBindValue(row->_linkId);
            transaction.exec(query);
            ok = checkSqlError(&query, QStringLiteral("doDragReorder"));
            // Only noted for now. The rows take their new orders after the commit, because a later
            // call compares them with the list to decide what to write.
            changed.append({ row, i + 1 });
        }
        if (ok)
            ok = transaction.commit();
        if (!ok) {
            // Collected before the rollback, from the state the failure left behind.
            why = vxListSql::whyNotStored(transaction, query.lastError());
            transaction.rollback();
            if (!transaction.why().isEmpty())
                qWarning().noquote() << QStringLiteral("SQLError(vxDetailListView::doDragReorder) ")
                        + transaction.why();
        }
    }
    if (ok) {
        for (const auto &change : std::as_const(changed))
            change.first->_displayOrder = change.second;
        return;
    }
    // The project kept the old order: show it again, and say so.
    if (_sourceListView)
        updateDetails(_sourceListView->findCategory(_shownCategoryId));
    vxListSql::tellNotStored(this, why);
}

// ---- adding ------------------------------------------------------------------

void vxDetailListView::addDetail()
{
    int categoryId = -1;
    vxSourceListViewItem *selected = _sourceListView ? _sourceListView->selectedCategory() : nullptr;
    const auto *current = dynamic_cast<vxDetailListViewItem *>(currentItem());
    if (selected)
        categoryId = selected->id();
    else if (current)
        categoryId = current->_categoryId;
    // Details cannot be added by hand to a smart category.
    if (categoryId == -1 || (_sourceListView && _sourceListView->currentIsSmart())) {
        qDebug("Unable to extract category_id or cannot add, addDetail() failed.");
        return;
    }
    vxDetailListViewItem *row = nullptr;
    // The row may also be an earlier one whose name was refused; either way it is only in the list
    // so far, and closing the editor started below decides whether it is stored.
    if (addNewDetail(categoryId, &row) <= 0 || !row) {
        qDebug("addDetail failed with category_id, addDetail() failed.");
        return;
    }
    scrollToItem(row);
    setCurrentItem(row);
    editDetail(row);
}

void vxDetailListView::addDetail(QTreeWidgetItem *category)
{
    auto *row = dynamic_cast<vxSourceListViewItem *>(category);
    if (!row) {
        qDebug("Not a Source item, addDetail(sourceItem) failed.");
        return;
    }
    vxDetailListViewItem *added = nullptr;
    if (addNewDetail(row->id(), &added) <= 0) {
        qDebug("addDetail failed with category_id, addDetail() failed.");
        return;
    }
    if (added) {
        setCurrentItem(added);
        editDetail(added);
    }
}

// Puts an unnamed row at the end of the list and answers 1, or 0 when none can be added. Nothing
// is written to the project: storeNewRow does that once a name is accepted, and closeEditor
// removes the row if none is.
int vxDetailListView::addNewDetail(int categoryId, vxDetailListViewItem **row)
{
    if (!acceptsNewDetails() || !_editable || categoryId == -1)
        return 0;
    // An open editor takes or drops its text first, as when it loses the
    // focus to the list (the tool buttons take none).
    if (state() == QAbstractItemView::EditingState)
        setFocus(Qt::OtherFocusReason);
    finishLoading();
    // A refused name still waits to be typed again.
    if (_newRow && indexOfTopLevelItem(_newRow) >= 0) {
        // At most one unnamed row exists at a time, so the caller gets the waiting one back and
        // can open its editor again.
        if (row)
            *row = _newRow;
        return 1;
    }
    // The row is named in place, so the list must show where it goes.
    if (categoryId != _shownCategoryId && _shownCategoryId != 1)
        return 0;
    // The -1 values stand for the link id, detail id and display order, which do not exist before
    // the row is stored. The row carries the shown category, which may be the library.
    auto *added = new vxDetailListViewItem(
        newDetailText(), dateText(vxListSql::today()), -1, -1, _shownCategoryId, false, -1, true);
    added->setIcon(0, iconFor(-1));
    addTopLevelItem(added);
    _newRow = added;
    // Kept apart from the row's own category: with the library shown, the detail can be meant for
    // another category and still appear here.
    _newRowCategoryId = categoryId;
    _newRowRefused = false;
    if (row)
        *row = added;
    return 1;
}

bool vxDetailListView::storeNewRow(vxDetailListViewItem *row, const QString &text)
{
    // The placeholder names nothing: the row goes when its editor closes.
    if (vxListSql::cleanName(text) == newDetailText())
        return false;
    // A copy, because the check cleans it in place; a refused name is offered again as it was
    // typed.
    QString name = text;
    const int answer = validDetailItemText(name, -1);
    if (answer != 1) {
        // Tells closeEditor to keep the row, which still needs a place for the editor that
        // refuseRename reopens later.
        _newRowRefused = true;
        refuseRename(row, text, answer);
        return false;
    }
    Added added;
    QSqlError failed;
    QString ended; // why the project did not keep the change, when it did not
    {
        vxDatabaseLocker locker;
        if (!locker)
            return false;
        QSqlDatabase &db = *locker.database();
        vxSqlTransaction transaction(db);
        if (!transaction.isActive()) {
            ended = transaction.why();
        } else {
            vxListStatements statements(db);
            // Stored as typed or not at all.
            if (!addOne(statements, _newRowCategoryId, name, added, false) || !transaction.commit()) {
                failed = statements.readFailure;
                ended = vxListSql::whyNotStored(transaction, statements.lastFailure());
                transaction.rollback();
                // A failed addOne or commit can leave ids behind. Resetting them lets the test of
                // detailId below stand for success.
                added = Added();
            }
        }
    }
    if (failed.isValid())
        vxListSql::tellNotRead(this, failed);
    else if (!ended.isEmpty())
        vxListSql::tellNotStored(this, ended);
    if (added.detailId <= 0)
        return false;
    // From here the row is an ordinary one. closeEditor runs after this and would delete the row
    // if it were still the new one.
    _newRow = nullptr;
    const bool shown = _newRowCategoryId == _shownCategoryId;
    // The row must carry the link of the category on show, since deleting and reordering work by
    // link id. A detail added to another category while the library is shown therefore takes its
    // library link and library order.
    row->_linkId = shown ? added.linkId : added.libraryLinkId;
    row->_displayOrder = shown ? added.displayOrder : added.libraryOrder;
    row->_detailId = added.detailId;
    row->setText(0, added.name);
    row->setIcon(0, iconFor(added.detailId));
    // A reload selects the new detail again when it is the current row.
    updateSelectedDetail();
    // One signal for each category that received a link: the target and the library, or the
    // library alone when it was the target.
    for (int category : std::as_const(added.linked))
        emit detailAdded(category);
    detailEditedOK(added.detailId);
    return true;
}

void vxDetailListView::discardNewRow()
{
    // Cleared before the row is deleted, so nothing finds the pointer in between. A row no longer
    // in the list is left alone, as discardRows has taken charge of it.
    vxDetailListViewItem *row = std::exchange(_newRow, nullptr);
    _newRowRefused = false;
    if (!row || indexOfTopLevelItem(row) < 0)
        return;
    if (_pendingRename == row) {
        _pendingRename = nullptr;
        _pendingText.clear();
    }
    delete row;
}

// Stores a detail at once, without an editor. On success name holds the name actually stored. Null
// does not prove failure: the detail is also stored without a row when the list shows neither its
// category nor the library.
vxDetailListViewItem *vxDetailListView::appendDetail(int categoryId, QString &name)
{
    if (!acceptsNewDetails() || categoryId == -1)
        return nullptr;
    finishLoading();
    Added added;
    QSqlError failed;
    QString ended; // why the project did not keep the change, when it did not
    {
        vxDatabaseLocker locker;
        if (!locker)
            return nullptr;
        QSqlDatabase &db = *locker.database();
        vxSqlTransaction transaction(db);
        if (!transaction.isActive()) {
            ended = transaction.why();
        } else {
            vxListStatements statements(db);
            if (!addOne(statements, categoryId, name, added) || !transaction.commit()) {
                failed = statements.readFailure;
                ended = vxListSql::whyNotStored(transaction, statements.lastFailure());
                transaction.rollback();
                added = Added();
            }
        }
    }
    if (failed.isValid())
        vxListSql::tellNotRead(this, failed);
    else if (!ended.isEmpty())
        vxListSql::tellNotStored(this, ended);
    if (added.detailId <= 0)
        return nullptr;
    name = added.name;
    for (int category : std::as_const(added.linked))
        emit detailAdded(category);
    return appendRows(categoryId, { added }).value(0);
}

// Stores many names in one transaction and returns how many were added. Names that are invalid,
// given twice or already held are passed over, so the result can be lower than the number given. A
// failed read or commit takes back the whole import and gives 0.
int vxDetailListView::appendDetails(int categoryId, const QStringList &names)
{
    if (!acceptsNewDetails() || categoryId == -1 || names.isEmpty())
        return 0;
    finishLoading();
    vxWaitCursor wait;
    // Cleaned and checked before the project is touched; a name given twice counts once.
    QStringList candidates;
    {
        QSet<QString> seen;
        for (const QString &name : names) {
            QString text = vxListSql::cleanName(name);
            // Compared after cleaning, so two spellings that clean to the same text count as one.
            if (text.isEmpty() || checkDetailText(text) != 1 || seen.contains(text))
                continue;
            seen.insert(text);
            candidates.append(text);
        }
    }
    QList<Added> added;
    bool failed = false;
    QString failure; // why nothing could be stored
    {
        vxDatabaseLocker locker;
        if (!locker)
            return 0;
        QSqlDatabase &db = *locker.database();
        vxSqlTransaction transaction(db);
        if (transaction.isActive()) {
            vxListStatements statements(db);
            for (qsizetype from = 0;
                 from < candidates.size() && !statements.readFailure.isValid() && transaction.isActive();
                 from += importBatchRows) {
                // The last batch may be shorter: with a batch size of 1000, 2500 candidates go as
                // 1000, 1000 and 500.
                const QStringList batch = candidates.mid(from, importBatchRows);
                // addBatch hands out display orders as it goes. If it used 11 to 60 and then
                // fails, restoring this copy makes 11 the next order again, so the retry leaves no
                // gap.
                const std::map<int, int> orders = statements.nextOrders;
                QList<Added> rows;
                // Limits the loss to this batch: rolling back to it undoes the batch's rows and
                // keeps those of earlier batches.
                vxSavepoint savepoint(db, "vx_detail_batch");
                if (addBatch(statements, categoryId, batch, rows)) {
                    savepoint.release();
                    // Added only after the release, so the list never counts a batch that was
                    // undone.
                    added += rows;
                    continue;
                }
                // One bad name must not cost the others: the batch again,
                // name by name. A read that failed is no bad name: what it
                // decided is not known for any of them.
                savepoint.rollback();
                statements.nextOrders = orders;
                for (const QString &text : batch) {
                    // Once the project has taken the transaction back, no
                    // name is tried any more: nothing of the import stays.
                    if (statements.readFailure.isValid() || !transaction.isActive())
                        break;
                    // Names already held are passed over here, as addBatch does for a whole batch.
                    // A check that fails to run also lands here and leaves readFailure set, which
                    // ends the loop on its next turn.
                    if (duplicateCheck(statements, text, -1) != 1)
                        continue;
                    // A name not added leaves no gap in the orders.
                    const std::map<int, int> before = statements.nextOrders;
                    Added one;
                    if (addOne(statements, categoryId, text, one))
                        added.append(one);
                    else
                        statements.nextOrders = before;
                }
            }
            // Comes before the commit on purpose: after a failed read it is unknown which names
            // were new, so even complete batches are taken back.
            if (statements.readFailure.isValid()) {
                failed = true;
                failure = statements.readFailure.text();
                transaction.rollback();
            } else if (!transaction.commit()) {
                failed = true;
                failure = transaction.why();
            }
        } else {
            failed = true;
            failure = transaction.why();
        }
        if (failed)
            qWarning().noquote()
                << QStringLiteral("SQLError(vxDetailListView::appendDetails): %1").arg(failure.left(4096));
    }
    // A whole import lost (another program holds the project, say) is never silent.
    if (failed) {
        vxMessageBox::warning(this, tr("Not Stored"),
            tr("<qt>Nothing was added: the project could not store the new entries.<br><br>%1</qt>")
                .arg(failure.left(4096).toHtmlEscaped()),
            tr("OK"));
        return 0;
    }
    // Signals and rows wait until the commit has succeeded and the lock is released, so listeners
    // never count a detail that was rolled back.
    for (const Added &one : std::as_const(added))
        for (int category : one.linked)
            emit detailAdded(category);
    appendRows(categoryId, added);
    return int(added.size());
}

// Adds one detail with its links, all or nothing. Each early return leaves the savepoint
// unreleased, which undoes what was written, so no detail stays without a link. The caller's
// transaction must be active, and the caller commits it.
bool vxDetailListView::addOne(
    vxListStatements &statements, int categoryId, QString name, Added &added, bool numbered)
{
    QSqlDatabase &db = statements.database();
    vxSavepoint savepoint(db, "vx_detail_add");
    added = Added();
    // The order is found first, so a failed read is noticed before anything is written; 0 is the
    // sign of failure.
    added.displayOrder = nextDisplayOrder(statements, categoryId);
    if (added.displayOrder <= 0)
        return false;
    int detailId = -1;
    if (!insertDetail(statements, detailId, name, numbered))
        return false;
    int linkId = -1;
    if (!insertCategoryLink(statements, detailId, linkId, categoryId, added.displayOrder, &added))
        return false;
    savepoint.release();
    // The ids are filled in last, so a detailId above 0 means that the detail and its links were
    // all written.
    added.detailId = detailId;
    added.linkId = linkId;
    added.name = name;
    return true;
}

namespace {

// "(?,?),(?,?)": rows of columns place holders.
QString valueRows(qsizetype rows, int columns)
{
    QString row = QStringLiteral("(?");
    for (int c = 1; c < columns; ++c)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QString all;
    // Room for each group and its comma, so the text grows without being copied.
    all.reserve(rows * (row.size() + 1));
    for (qsizetype r = 0; r < rows; ++r) {
        if (r > 0)
            all += QLatin1Char(',');
        all += row;
    }
    return all;
}

// "?,?,?": n place holders of an IN list.
QString inList(qsizetype n)
{
    QString list;
    list.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        list += i > 0 ? QLatin1String(",?") : QLatin1String("?");
    return list;
}

} // namespace

// Answers whether a category is the library, asking once per category and vxListStatements. False
// can also mean that the flag was not read, so callers have to look at readFailure before they
// rely on it. A failed answer is not cached.
bool vxDetailListView::isLibrary(vxListStatements &statements, int categoryId)
{
    const auto cached = statements.libraryFlags.find(categoryId);
    if (cached != statements.libraryFlags.end())
        return cached->second;
    QSqlError failed;
    const bool library
        = _sourceListView && _sourceListView->libraryCategory(categoryId, &statements.database(), &failed);
    if (failed.isValid()) {
        if (!statements.readFailure.isValid())
            statements.readFailure = failed;
        return false;
    }
    statements.libraryFlags.emplace(categoryId, library);
    return library;
}

// Adds the names with a few statements for the whole batch instead of several for each name. The
// names must be cleaned and free of repeats. On false the caller rolls back to its savepoint and
// ignores added, which may be half filled. Names already held are left out, so true with an empty
// added is a normal result.
bool vxDetailListView::addBatch(
    vxListStatements &statements, int categoryId, const QStringList &names, QList<Added> &added)
{
    added.clear();
    if (names.isEmpty())
        return true;
    // The names held already, compared as duplicateCheck compares one name.
    // Where the back-end compares text exactly, an IN list finds them; where
    // a column's collation may not (an unknown ODBC back-end), it is asked
    // which of the given names it holds (a form slow on PostgreSQL).
    QString sql;
    if (statements.comparesTextExactly()) {
        sql = QStringLiteral("SELECT name FROM %1 WHERE %2 IN (%3)")
                  .arg(detailTable(), statements.nameColumn(), inList(names.size()));
    } else {
        QString given = QStringLiteral("SELECT ? AS n");
        for (qsizetype i = 1; i < names.size(); ++i)
            given += QStringLiteral(" UNION ALL SELECT ?");
        sql = QStringLiteral("SELECT g.n FROM (%1) g WHERE EXISTS (SELECT 1 FROM %2 d WHERE d.name = g.n)")
                  .arg(given, detailTable());
    }
    // One bound value for each place holder, whichever of the two forms was chosen.
    QSqlQuery &held = statements.prepared(sql);
    for (const QString &name : names)
        held.addBindValue(name);
    if (!statements.exec(held))
        return false;
    QSet<QString> known;
    vxSqlRows heldRows(held);
    while (heldRows.next())
        known.insert(held.value(0).toString());
    // Closes the result before the inserts that follow, so no open read stands in their way.
    held.finish();
    // A name not seen may be held all the same.
    if (heldRows.readFailed())
        return false;
    QStringList fresh;
    for (const QString &name : names)
        if (!known.contains(name))
            fresh.append(name);
    if (fresh.isEmpty())
        return true;

    const QString today = vxListSql::today();
    // Three new names give three groups of two place holders, bound as name, date, name, date,
    // name, date.
    QSqlQuery &insert = statements.prepared(QStringLiteral("INSERT INTO %1 ( name, date_created ) VALUES %2")
                                                .arg(detailTable(), valueRows(fresh.size(), 2)));
    for (const QString &name : std::as_const(fresh)) {
        insert.addBindValue(name);
        insert.addBindValue(today);
    }
    if (!statements.exec(insert))
        return false;
    // The keys: each name was new, so it names exactly one row now.
    QSqlQuery &keys = statements.prepared(QStringLiteral("SELECT %1, name FROM %2 WHERE name IN (%3)")
                                              .arg(idColumn(), detailTable(), inList(fresh.size())));
    for (const QString &name : std::as_const(fresh))
        keys.addBindValue(name);
    if (!statements.exec(keys))
        return false;
    // A column that ignores case may also return "Tax" when "tax" was asked for. Only names that
    // match exactly are taken.
    const QSet<QString> wanted(fresh.cbegin(), fresh.cend());
    QHash<QString, int> ids;
    vxSqlRows keyRows(keys);
    while (keyRows.next()) {
        const QString name = keys.value(1).toString();
        if (!wanted.contains(name))
            continue;
        // Two rows with the same name leave the key in doubt, so the batch fails and the caller
        // goes name by name.
        if (ids.contains(name))
            return false;
        ids.insert(name, keys.value(0).toInt());
    }
    keys.finish();
    // Each new name needs its key; one missing would leave a detail without links.
    if (keyRows.readFailed() || ids.size() != fresh.size())
        return false;

    // The links, in the orders one name after the other would get: the
    // category's next order, then the library's (the same order when the
    // category is the library).
    const bool library = isLibrary(statements, categoryId);
    if (statements.readFailure.isValid())
        return false;
    added.reserve(fresh.size());
    for (const QString &name : std::as_const(fresh)) {
        Added one;
        one.detailId = ids.value(name);
        one.name = name;
        // With 5 next in the category and 120 next in the library, two names get 5 and 120, then 6
        // and 121. When the category is the library, one number serves for both, so that its order
        // does not advance twice.
        one.displayOrder = nextDisplayOrder(statements, categoryId);
        one.libraryOrder = library ? one.displayOrder : nextDisplayOrder(statements, 1);
        if (one.displayOrder <= 0 || one.libraryOrder <= 0)
            return false;
        if (!library)
            one.linked.append(categoryId);
        one.linked.append(1);
        added.append(one);
    }
    // Both inserts below use this text, so their values are bound in the same sequence: detail,
    // category, order, date.
    const QString linkSql
        = QStringLiteral("INSERT INTO %1 ( %2, category_id, display_order, date_created ) VALUES %3")
              .arg(linkTable(), idColumn(), valueRows(added.size(), 4));
    // In the library itself this insert is skipped, or each detail would be linked there twice.
    if (!library) {
        QSqlQuery &link = statements.prepared(linkSql);
        for (const Added &one : std::as_const(added)) {
            link.addBindValue(one.detailId);
            link.addBindValue(categoryId);
            link.addBindValue(one.displayOrder);
            link.addBindValue(today);
        }
        if (!statements.exec(link))
            return false;
    }
    QSqlQuery &libraryLink = statements.prepared(linkSql);
    for (const Added &one : std::as_const(added)) {
        libraryLink.addBindValue(one.detailId);
        libraryLink.addBindValue(1);
        libraryLink.addBindValue(one.libraryOrder);
        libraryLink.addBindValue(today);
    }
    if (!statements.exec(libraryLink))
        return false;
    // The links' keys: new details have no other links.
    QHash<int, int> categoryLinks;
    QHash<int, int> libraryLinks;
    QSqlQuery &linkKeys
        = statements.prepared(QStringLiteral("SELECT link_id, %1, category_id FROM %2 WHERE %1 IN (%3)")
                                  .arg(idColumn(), linkTable(), inList(added.size())));
    for (const Added &one : std::as_const(added))
        linkKeys.addBindValue(one.detailId);
    if (!statements.exec(linkKeys))
        return false;
    vxSqlRows linkRows(linkKeys);
    while (linkRows.next()) {
        const int category = linkKeys.value(2).toInt();
        // Category 1 is the library. Each detail has at most one link in either table, so the
        // detail id is enough as a key.
        QHash<int, int> &into = category == 1 ? libraryLinks : categoryLinks;
        into.insert(linkKeys.value(1).toInt(), linkKeys.value(0).toInt());
    }
    linkKeys.finish();
    if (linkRows.readFailed())
        return false;
    for (Added &one : added) {
        one.libraryLinkId = libraryLinks.value(one.detailId, -1);
        // A link that was not found gives -1 and fails the batch, since a row without a valid link
        // id could be neither deleted nor moved later.
        one.linkId = library ? one.libraryLinkId : categoryLinks.value(one.detailId, -1);
        if (one.libraryLinkId <= 0 || one.linkId <= 0)
            return false;
    }
    return true;
}

// Creates rows for details already stored and returns them in the order given, or nothing when the
// list shows some other category.
QList<vxDetailListViewItem *> vxDetailListView::appendRows(int categoryId, const QList<Added> &added)
{
    // Rows go to the list only when it shows their category or the library
    // that every detail joins.
    QList<vxDetailListViewItem *> rows;
    const bool shown = categoryId == _shownCategoryId;
    // value(0) on an empty list yields a default entry instead of failing, so the test for
    // emptiness can follow.
    const bool library = _shownCategoryId == 1 && added.value(0).libraryLinkId > 0;
    if (added.isEmpty() || (!shown && !library))
        return rows;
    const QString date = dateText(vxListSql::today());
    QList<QTreeWidgetItem *> items;
    for (const Added &one : added) {
        // With the library on show and another category as target, the rows take their library
        // links and orders, as storeNewRow does.
        const int linkId = shown ? one.linkId : one.libraryLinkId;
        const int order = shown ? one.displayOrder : one.libraryOrder;
        auto *row = new vxDetailListViewItem(
            one.name, date, linkId, one.detailId, _shownCategoryId, false, order, _editable);
        row->setIcon(0, iconFor(one.detailId));
        rows.append(row);
        items.append(row);
    }
    addTopLevelItems(items);
    return rows;
}

// Gives the order after the last one in a category and counts on from it in statements.nextOrders.
// Orders start at 1; 0 means that the read failed and readFailure is set. A caller that rolls back
// and goes on adding has to restore nextOrders itself.
int vxDetailListView::nextDisplayOrder(vxListStatements &statements, int categoryId)
{
    // Within one section the orders handed out follow on from the first.
    auto cached = statements.nextOrders.find(categoryId);
    if (cached != statements.nextOrders.end())
        return cached->second++;
    QSqlQuery &query = statements.prepared(
        QStringLiteral("SELECT MAX(display_order)+1 FROM %1 WHERE category_id=?").arg(linkTable()));
    query.addBindValue(categoryId);
    statements.exec(query);
    // An order not read is no empty category: the rows would go first.
    const vxSqlSingleRow row(query);
    if (row.failed()) {
        checkSqlError(&query, QStringLiteral("nextDisplayOrder"));
        if (!statements.readFailure.isValid())
            statements.readFailure = row.error();
        query.finish();
        return 0;
    }
    int next = 1;
    if (row.found())
        next = query.value(0).toInt();
    query.finish();
    // An empty category has no maximum, which reads as 0 and becomes 1. With 7 as the highest
    // order the query gives 8; that is returned, 9 is kept, and the next call gives 9 without
    // asking the database.
    next = next >= 2 ? next : 1;
    statements.nextOrders[categoryId] = next + 1;
    return next;
}

// Inserts the name and reports its key. When numbered, a refused name is tried again with a
// number, so "tax.rate" is followed by "tax1.rate" up to "tax9.rate". name and detailId change
// only on success.
bool vxDetailListView::insertDetail(vxListStatements &statements, int &detailId, QString &name, bool numbered)
{
    if (detailId != -1)
        qDebug("ASSERT: \"detailId == -1\" in %s (%d)", __FILE__, __LINE__);
    QSqlDatabase &db = statements.database();
    QSqlQuery &query = statements.prepared(
        QStringLiteral("INSERT INTO %1 ( name, date_created ) VALUES( ?, ? )").arg(detailTable()));
    for (int attempt = 0; attempt < (numbered ? 10 : 1); ++attempt) {
        // Numbered from the original name each time, so the digits do not pile up.
        const QString candidate = attempt == 0 ? name : numberedName(name, attempt);
        std::optional<vxSavepoint> savepoint;
        // On a back-end that gives up the whole transaction after one failed statement, the next
        // attempt could not run without this.
        if (statements.abortsOnError())
            savepoint.emplace(db, "vx_detail_insert");
        query.addBindValue(candidate);
        query.addBindValue(vxListSql::today());
        statements.exec(query);
        if (!checkSqlError(&query, QStringLiteral("insertDetail_a"))) {
            // No other name is tried once the project has taken the
            // transaction back.
            if (statements.hasEnded())
                return false;
            continue; // the savepoint undoes the failed statement
        }
        if (savepoint)
            savepoint->release();
        const int id = statements.insertedId(query, detailTable(), idColumn());
        if (id <= 0) {
            qWarning().noquote() << QStringLiteral("SQLError(vxDetailListView::insertDetail_b): no key");
            return false;
        }
        name = candidate;
        detailId = id;
        return true;
    }
    return false;
}

// Links a detail to its category and to the library, which every detail belongs to. linkId
// receives the link in the given category. A false answer can come after the first insert, so the
// caller needs a savepoint or transaction around the call.
bool vxDetailListView::insertCategoryLink(
    vxListStatements &statements, int detailId, int &linkId, int categoryId, int displayOrder, Added *added)
{
    if (linkId != -1)
        qDebug("ASSERT: \"linkId == -1\" in %s (%d)", __FILE__, __LINE__);
    const bool library = isLibrary(statements, categoryId);
    if (statements.readFailure.isValid())
        return false;
    QSqlQuery &insert = statements.prepared(
        QStringLiteral("INSERT INTO %1 ( %2, category_id, display_order, date_created ) VALUES( ?, ?, ?, ? )")
            .arg(linkTable(), idColumn()));
    bool madeLink = false;
    if (!library) {
        insert.addBindValue(detailId);
        insert.addBindValue(categoryId);
        insert.addBindValue(displayOrder);
        insert.addBindValue(vxListSql::today());
        statements.exec(insert);
        if (!checkSqlError(&insert, QStringLiteral("insertCategoryLink_a")))
            return false;
        linkId = statements.insertedId(insert, linkTable(), QStringLiteral("link_id"));
        if (linkId <= 0) {
            qWarning().noquote() << QStringLiteral(
                "SQLError(vxDetailListView::insertCategoryLink_b): no key");
            return false;
        }
        madeLink = true;
    }
    // The order passed in belongs to the given category. The library counts its own, unless it is
    // that category.
    const int libraryOrder = madeLink ? nextDisplayOrder(statements, 1) : displayOrder;
    if (libraryOrder <= 0)
        return false;
    insert.addBindValue(detailId);
    insert.addBindValue(1);
    insert.addBindValue(libraryOrder);
    insert.addBindValue(vxListSql::today());
    statements.exec(insert);
    // Every detail is in the library: without that link nothing is committed.
    if (!checkSqlError(&insert, QStringLiteral("insertCategoryLink_c")))
        return false;
    const int libraryLinkId = statements.insertedId(insert, linkTable(), QStringLiteral("link_id"));
    if (libraryLinkId <= 0) {
        qWarning().noquote() << QStringLiteral("SQLError(vxDetailListView::insertCategoryLink_d): no key");
        return false;
    }
    // In this case the library link is the category's link.
    if (!madeLink)
        linkId = libraryLinkId;
    if (added) {
        if (madeLink)
            added->linked.append(categoryId);
        added->linked.append(1);
        added->libraryLinkId = libraryLinkId;
        added->libraryOrder = libraryOrder;
    }
    return true;
}

// 1 when the name is free, 0 when it is taken or the check failed; only readFailure tells these
// two apart.
int vxDetailListView::duplicateCheck(vxListStatements &statements, const QString &text, int detailId)
{
    const QString equals = vxListSql::nameEquals(statements.database());
    // With -1, for a new detail, all rows count. Otherwise the detail's own row is left out, so
    // saving a row under the name it already has is no duplicate.
    QSqlQuery &query = statements.prepared(detailId == -1
            ? QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(detailTable(), equals)
            : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND %3<>?")
                  .arg(detailTable(), equals, idColumn()));
    query.addBindValue(text);
    if (detailId != -1)
        query.addBindValue(detailId);
    statements.exec(query);
    // A check that could not run refuses the name, and says why: the name
    // is not known to be taken.
    const vxSqlSingleRow row(query);
    if (row.failed()) {
        checkSqlError(&query, QStringLiteral("validDetailItemText"));
        if (!statements.readFailure.isValid())
            statements.readFailure = row.error();
        query.finish();
        return 0;
    }
    const int count = row.found() ? query.value(0).toInt() : 0;
    query.finish();
    return row.found() && count == 0 ? 1 : 0;
}

// ---- renaming ----------------------------------------------------------------

void vxDetailListView::editDetail()
{
    if (!currentItem()) {
        qDebug("No detail item is selected, editDetail() failed.");
        return;
    }
    editDetail(currentItem());
}

void vxDetailListView::editDetail(QTreeWidgetItem *row)
{
    auto *detail = dynamic_cast<vxDetailListViewItem *>(row);
    if (!detail) {
        qDebug("No detail item to edit, editDetail(detailItem) failed.");
        return;
    }
    // The row starts its own rename, which reaches the editor through edit(); the result arrives
    // later, so nothing is stored when this returns.
    detail->startRename(0);
}

void vxDetailListView::detailEditedOK(int detailId)
{
    emit detailEdited(detailId);
}

// Stores the text an editor was closed with and answers whether it was kept. A new row goes to
// storeNewRow, since it has no record to update. The cell changes only after the commit, and a
// refused name is offered again by refuseRename.
bool vxDetailListView::commitRename(vxDetailListViewItem *row, const QString &text)
{
    if (row == _newRow)
        return storeNewRow(row, text);
    QString name = text;
    const int answer = validDetailItemText(name, row->_detailId);
    if (answer != 1) {
        refuseRename(row, text, answer);
        return false;
    }
    bool ok = false;
    QString why; // why the project did not keep the name
    {
        vxDatabaseLocker locker;
        if (!locker)
            return false;
        QSqlDatabase &db = *locker.database();
        vxSqlTransaction transaction(db);
        QSqlQuery query(db);
        if (transaction.isActive()) {
            query.prepare(QStringLiteral("UPDATE %1 SET name=? WHERE %2=?").arg(detailTable(), idColumn()));
            query.addBindValue(name);
            query.addBindValue(row->_detailId);
            transaction.exec(query);
            // The commit is tried only when the update went through; if either fails, the rollback
            // below leaves the old name.
            ok = checkSqlError(&query, QStringLiteral("okRename")) && transaction.commit();
        }
        if (!ok) {
            why = vxListSql::whyNotStored(transaction, query.lastError());
            transaction.rollback();
        }
    }
    // The row shows the new name only once it is stored; the old one stays,
    // and the box comes once the editor has closed.
    if (!ok) {
        // The reason is copied into the timer's function, because this method has long returned
        // when it runs.
        QTimer::singleShot(0, this, [this, why] { vxListSql::tellNotStored(this, why); });
        return false;
    }
    row->setText(0, name);
    detailEditedOK(row->_detailId);
    return true;
}

void vxDetailListView::refuseRename(vxDetailListViewItem *row, const QString &text, int answer)
{
    // After the editor has closed: the warning, then the editor again on the
    // refused text.
    const int generation = _rowsGeneration;
    // A check that could not be read says so: the name is not known to be taken.
    const QSqlError failed = answer == -2 ? _checkFailure : QSqlError();
    QTimer::singleShot(0, this, [this, row, text, answer, generation, failed] {
        if (generation != _rowsGeneration || indexOfTopLevelItem(row) < 0)
            return;
        if (answer == -2)
            vxListSql::tellNotRead(this, failed);
        else
            vxMessageBox::warning(this, row->invalidTitle(),
                answer == -1 ? row->invalidText() : row->duplicateText(), tr("OK"));
        // Asked again because the event loop runs while the box is open: the list may have been
        // reloaded or the row deleted meanwhile.
        if (generation != _rowsGeneration || indexOfTopLevelItem(row) < 0)
            return;
        // Set before editItem, which fills the new editor through setEditorData and looks for the
        // refused text there.
        _pendingRename = row;
        _pendingText = text;
        editItem(row, 0);
    });
}

// ---- deleting ----------------------------------------------------------------

void vxDetailListView::deleteDetail()
{
    // Collected before the first deletion, because deleteRow changes the selection as it goes.
    const QList<vxDetailListViewItem *> rows = selectedDetails();
    if (rows.isEmpty()) {
        qDebug("No detail item is selected, deleteDetail() failed.");
        return;
    }
    // Each row goes in a transaction of its own; the rows the project did
    // not let go stay, and are told once.
    QString notStored;
    {
        vxWaitCursor wait;
        for (vxDetailListViewItem *row : rows) {
            QString why;
            deleteRow(row, why);
            // Only the first reason is kept, so ten failed rows lead to one message.
            if (notStored.isEmpty())
                notStored = why;
        }
    }
    if (!notStored.isEmpty())
        vxListSql::tellNotStored(this, notStored);
}

void vxDetailListView::deleteDetail(QTreeWidgetItem *item)
{
    QString why;
    deleteRow(item, why);
    if (!why.isEmpty())
        vxListSql::tellNotStored(this, why);
}

// Deletes one row and, on a failed write, reports the reason in notStored instead of showing it,
// so that several deletions can share a message. What goes depends on the row's category: in the
// library the detail and all its links, elsewhere just this link. The row leaves the list only
// after the commit.
void vxDetailListView::deleteRow(QTreeWidgetItem *item, QString &notStored)
{
    auto *row = dynamic_cast<vxDetailListViewItem *>(item);
    if (!row) {
        qDebug("Not a detail item, deleteDetail(detailItem) failed.");
        return;
    }
    if (row == _newRow) {
        discardNewRow(); // nothing of it is stored
        return;
    }
    // noDeleteCategory reads is_smart: protected rows stay in smart categories.
    // A flag not read deletes nothing: a protected row would go, or a
    // library row only from the library.
    QSqlError failed;
    const bool smart = _sourceListView && _sourceListView->noDeleteCategory(row->_categoryId, &failed);
    bool refused = false;
    bool ok = false;
    QList<int> emptied;
    if (!failed.isValid()) {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        // The locked connection is passed along, so that the question is answered under the lock
        // already held.
        const bool library
            = _sourceListView && _sourceListView->libraryCategory(row->_categoryId, &db, &failed);
        if (failed.isValid()) {
            // told below, once the lock is released
        } else if (noDeleteDetail(row) && (library || smart)) {
            // A protected detail cannot leave the library or a smart category. In an ordinary
            // category it may still lose its link, because the detail itself remains in the
            // library.
            refused = true;
        } else {
            vxSqlTransaction transaction(db);
            vxListStatements statements(db);
            if (!transaction.isActive()) {
                // nothing is deleted
            } else if (library) {
                ok = removeDetail(statements, row->_detailId)
                    && removeDetailLinks(statements, row->_detailId, &emptied);
            } else {
                // The detail stays in the library, so only this one category's count changes.
                ok = removeCategoryLink(statements, row->_linkId);
                emptied.append(row->_categoryId);
            }
            if (ok)
                ok = transaction.commit();
            if (!ok) {
                // The row stays, as the project has it.
                notStored = vxListSql::whyNotStored(transaction, statements.lastFailure());
                transaction.rollback();
            }
        }
    }
    if (failed.isValid()) {
        vxListSql::tellNotRead(this, failed);
        return;
    }
    if (refused) {
        QApplication::beep();
        emit message(noDeleteMessage(row), 3000);
        return;
    }
    if (!ok)
        return;
    // The library case lists every category that lost a link, so each one's count is corrected,
    // not just the one on show.
    for (int category : std::as_const(emptied))
        emit detailDeleted(category);
    // The neighbour is looked up before the row is deleted: the row below, or the one above when
    // the last row goes. When the only row goes, neither exists and nothing is selected.
    const int index = indexOfTopLevelItem(row);
    QTreeWidgetItem *next = topLevelItem(index + 1);
    if (!next)
        next = topLevelItem(index - 1);
    delete row;
    if (next) {
        setCurrentItem(next);
        next->setSelected(true);
    }
}

bool vxDetailListView::removeDetail(vxListStatements &statements, int detailId)
{
    QSqlQuery &query
        = statements.prepared(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(detailTable(), idColumn()));
    query.addBindValue(detailId);
    statements.exec(query);
    return checkSqlError(&query, QStringLiteral("removeDetail"));
}

// The categories are read first, since after the deletion nothing would tell which ones held the
// detail. They are appended to the caller's list only when both statements succeeded.
bool vxDetailListView::removeDetailLinks(vxListStatements &statements, int detailId, QList<int> *categories)
{
    QSqlQuery &select = statements.prepared(
        QStringLiteral("SELECT category_id FROM %1 WHERE %2=?").arg(linkTable(), idColumn()));
    select.addBindValue(detailId);
    statements.exec(select);
    if (!checkSqlError(&select, QStringLiteral("removeDetailLinks_a")))
        return false;
    QList<int> found;
    vxSqlRows rows(select);
    while (rows.next())
        found.append(select.value(0).toInt());
    // The counts of the categories not read would stay too high.
    if (rows.readFailed()) {
        checkSqlError(&select, QStringLiteral("removeDetailLinks_a"));
        return false;
    }
    select.finish();
    QSqlQuery &remove
        = statements.prepared(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(linkTable(), idColumn()));
    remove.addBindValue(detailId);
    statements.exec(remove);
    if (!checkSqlError(&remove, QStringLiteral("removeDetailLinks_b")))
        return false;
    if (categories)
        *categories += found;
    return true;
}

bool vxDetailListView::removeCategoryLink(vxListStatements &statements, int linkId)
{
    QSqlQuery &query = statements.prepared(QStringLiteral("DELETE FROM %1 WHERE link_id=?").arg(linkTable()));
    query.addBindValue(linkId);
    statements.exec(query);
    return checkSqlError(&query, QStringLiteral("removeCategoryLink"));
}

// ---- categories ----------------------------------------------------------------

void vxDetailListView::setupCategoryMenu(QMenu *menu)
{
    if (!menu)
        return;
    // Emptied before the checks, so that without a current row the menu shows nothing instead of
    // the previous row's categories.
    menu->clear();
    auto *row = dynamic_cast<vxDetailListViewItem *>(currentItem());
    if (!row || !_sourceListView)
        return;
    // Remembered so that, when the user goes to one of these categories, showPendingRows selects
    // the same detail there.
    _currentDetailId = row->_detailId;
    QList<QPair<QString, int>> categories;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlQuery query(*locker.database());
        query.prepare(
            QStringLiteral("SELECT cat.name, lnk.category_id FROM %1 lnk, %2 cat WHERE "
                           "lnk.category_id=cat.category_id AND lnk.%3=? ORDER BY cat.display_order")
                .arg(linkTable(), _sourceListView->categoryTable(), idColumn()));
        query.addBindValue(row->_detailId);
        query.exec();
        checkSqlError(&query, QStringLiteral("setupCategoryMenu"));
        vxSqlRows rows(query);
        while (rows.next())
            categories.append({ query.value(0).toString(), query.value(1).toInt() });
        // No menu rather than one that leaves categories out.
        if (rows.readFailed()) {
            checkSqlError(&query, QStringLiteral("setupCategoryMenu"));
            categories.clear();
        }
    }
    for (const auto &category : std::as_const(categories)) {
        QAction *action = menu->addAction(category.first);
        // The id travels with the entry, since two categories may have the same name.
        action->setData(category.second);
    }
}

void vxDetailListView::selectDetail(int detailId)
{
    // Only rows already in the list are searched; an id that is not among them leaves the
    // selection as it is.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        vxDetailListViewItem *row = detailItem(i);
        if (row && row->_detailId == detailId) {
            setCurrentItem(row);
            row->setSelected(true);
            return;
        }
    }
}

// Without a current row the last id is kept, so it survives the moment a reload empties the list
// and can be selected again.
void vxDetailListView::updateSelectedDetail()
{
    if (const auto *row = dynamic_cast<vxDetailListViewItem *>(currentItem()))
        _currentDetailId = row->_detailId;
}

// Links an existing detail to one more category, at its end. The library link was made when the
// detail was added, so a single insert is enough and no transaction is opened.
void vxDetailListView::insertDetailLink(int detailId, int categoryId)
{
    bool ok = false;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        vxListStatements statements(*locker.database());
        const int order = nextDisplayOrder(statements, categoryId);
        failed = statements.readFailure;
        if (!failed.isValid()) {
            QSqlQuery &query = statements.prepared(QStringLiteral(
                "INSERT INTO %1 ( %2, category_id, display_order, date_created ) VALUES ( ?, ?, ?, ? )")
                                                       .arg(linkTable(), idColumn()));
            query.addBindValue(detailId);
            query.addBindValue(categoryId);
            query.addBindValue(order);
            query.addBindValue(vxListSql::today());
            statements.exec(query);
            ok = checkSqlError(&query, QStringLiteral("insertDetailLink"));
        }
    }
    if (failed.isValid())
        vxListSql::tellNotRead(this, failed);
    // The category list counts the links that were written.
    if (ok)
        emit detailAdded(categoryId);
}

void vxDetailListView::categoryAdded(QTreeWidgetItem *category)
{
    // Kept only for selectionDetail, which resets it before and after use so that no pointer to a
    // category row lingers.
    _addedCategory = category;
}

// Makes a new category from the selected details. The category list announces the new row through
// addedCategory while addCategory runs, and categoryAdded notes it for the step below.
void vxDetailListView::selectionDetail()
{
    if (!_sourceListView)
        return;
    const int before = _sourceListView->topLevelItemCount();
    _addedCategory = nullptr;
    _sourceListView->addCategory();
    // Anything but exactly one more category means that none was added, and then the selected
    // details are left where they are.
    if (_sourceListView->topLevelItemCount() != before + 1) {
        _addedCategory = nullptr;
        return;
    }
    if (_addedCategory)
        _sourceListView->doDragInsert(_addedCategory, selectedDetails());
    _addedCategory = nullptr;
}

void vxDetailListView::selectAllAction()
{
    // Rows still waiting to be shown would not be selected.
    finishLoading();
    selectAll();
}

// ---- keys, menus, widths -----------------------------------------------------------

void vxDetailListView::keyPressEvent(QKeyEvent *event)
{
    // With an editor open these keys belong to the text being typed. With a modifier such as Ctrl
    // they go to the tree as usual.
    if (_editable && state() != QAbstractItemView::EditingState && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Insert:
            addDetail();
            return;
        case Qt::Key_Delete:
            deleteDetail();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Without a current row there is nothing to rename, and the key goes on to the base
            // class.
            if (currentItem()) {
                editDetail(currentItem());
                return;
            }
            break;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void vxDetailListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint position = event->pos();
    // The item is null when the click falls below the last row, so receivers have to allow for
    // that.
    emit contextMenuRequested(itemAt(position), event->globalPos(), columnAt(position.x()));
}

bool vxDetailListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Every rename, however it starts, keeps the name it started from.
    auto *row = dynamic_cast<vxDetailListViewItem *>(itemFromIndex(index));
    // Only column 0 can be edited. The base class goes first, so the fields below change only when
    // an editor really opened.
    if (!row || index.column() != 0 || !QTreeWidget::edit(index, trigger, event))
        return false;
    row->_oldName = row->text(0);
    // Read by closeEditor, which is given the editor but not the row it belonged to.
    _renamingRow = row;
    if (row == _newRow)
        _newRowRefused = false;
    return true;
}

// Runs after the text was committed, if it was. By then storeNewRow has either cleared _newRow,
// set _newRowRefused, or left both alone because nothing is to be kept; the last test here relies
// on that order.
void vxDetailListView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    vxDetailListViewItem *row = _renamingRow;
    _renamingRow = nullptr;
    // This hint means that the user gave up, as with Escape. The row is looked up first because it
    // may have left the list while the editor was open.
    if (hint == QAbstractItemDelegate::RevertModelCache && row && indexOfTopLevelItem(row) >= 0)
        row->cancelRename(0);
    // The editor closes before the row is deleted, since the base class still works with the
    // editor's place in the list.
    QTreeWidget::closeEditor(editor, hint);
    // A new row whose editing ended without a stored name goes again.
    if (row && row == _newRow && !_newRowRefused)
        discardNewRow();
}

void vxDetailListView::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // Waits for the first resize, when the viewport has a width the defaults can be fitted to.
    // Later resizes leave the columns as the user set them. A list without a key has no widths to
    // restore.
    if (!_columnWidthsRead && _columnWidthsKey) {
        _columnWidthsRead = true;
        applyColumnWidths();
    }
}

int vxDetailListView::dateColumn() const
{
    return 1;
}

void vxDetailListView::applyColumnWidths()
{
    const QString text = _columnWidthsKey->value();
    if (text.isEmpty())
        return;
    // The user's widths stay as they are; the defaults make room for what
    // the columns show.
    const bool stored = vxSettings().contains(_columnWidthsKey->path());
    const QStringList widths = text.split(QLatin1Char(','));
    const int count = std::min(int(widths.size()), columnCount());
    QList<int> sizes;
    for (int column = 0; column < count; ++column) {
        // A part that is no number reads as 0, and the upper bound keeps a damaged setting from
        // making a column of absurd width. Missing parts leave their columns untouched.
        int width = std::clamp(widths.at(column).trimmed().toInt(), 0, 10000);
        if (!stored) {
            // A default grows to fit the heading, the cells in view and, for the date column, the
            // longest date, because rows loaded later may need more than those present now.
            width = std::max({ width, header()->sectionSizeHint(column), sizeHintForColumn(column),
                column == dateColumn() ? widestDateWidth() : 0 });
        }
        sizes << width;
    }
    if (!stored && count > 1) {
        // The name column gives way, so that the others show whole in a
        // window of the default size, also once the rows are more than the
        // list shows and the vertical scroll bar takes its room.
        int others = 0;
        for (int column = 1; column < count; ++column)
            others += sizes.at(column);
        int room = viewport()->width();
        // A scroll bar that is visible has already narrowed the viewport; only one still to come
        // has to be subtracted.
        if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !verticalScrollBar()->isVisibleTo(this))
            room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
        // With a viewport of 600, a scroll bar of 16 and 250 for the other columns, the name
        // column gets at most 334. It never falls below its heading, even if the columns then
        // exceed the window.
        sizes[0] = std::max(std::min(sizes.at(0), room - others), header()->sectionSizeHint(0));
    }
    for (int column = 0; column < count; ++column)
        setColumnWidth(column, sizes.at(column));
}

int vxDetailListView::widestDateWidth() const
{
    // The widest day of the month in every month, as the rows show dates.
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        // Day 28 exists in every month and has two digits; going through the months covers formats
        // that spell out their names.
        const QString shown = QLocale().toString(QDate(2000, month, 28), QLocale::ShortFormat);
        widest = std::max(widest, fontMetrics().horizontalAdvance(shown));
    }
    // The space an item view leaves on either side of a cell's text. With a style margin of 2, a
    // date 70 wide needs 76.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return widest + 2 * margin;
}

// Requires _columnWidthsKey to be set, which the destructor checks before it calls this.
void vxDetailListView::saveColumnWidths()
{
    // An unattended run's window is nobody's: the widths the user left stay.
    if (isAutoMode() || isServiceRun())
        return;
    QStringList widths;
    for (int column = 0; column < columnCount(); ++column)
        widths << QString::number(columnWidth(column));
    // Written in the form applyColumnWidths reads, for example "220,80". Once stored, the widths
    // count as the user's and are no longer adjusted.
    _columnWidthsKey->setValue(widths.join(QLatin1Char(',')));
}
