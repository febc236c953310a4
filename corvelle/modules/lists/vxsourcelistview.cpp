/*
 * Fills a tree with one row per category and its link count, and adds, duplicates, clears and
 * deletes categories, in the database first and then in the tree. updateSource builds the rows; a
 * change of selection runs through selectionChangedInternal, which remembers the id and then emits
 * selectionChangedEx. The four kinds of change take the lock in an inner block, carry errors out
 * of it in local variables and show messages after it ends. Adding and duplicating share
 * askNewCategory, insertCategory and appendCategoryRow. A row's text is made from its _info, so
 * setRowText has to follow a change there.
 */
#include "vxsourcelistview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlError>
#include <QSignalBlocker>
#include <QSqlQuery>

#include "vxdatabaselocker.h"
#include "vxdetaillistview.h"
#include "vximages.h"
#include "vxlistsupport.h"
#include "vxmessagebox.h"
#include "vxnewcategorydialog.h"
#include "vxsourcelistviewitem.h"
#include "vxsqlrows.h"
#include "vxsqltransaction.h"
#include "vxsqlsinglerow.h"

namespace {

// A dialog with a title bar only: no system menu, so no close button.
constexpr Qt::WindowFlags kTitleBarOnly = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace

vxSourceListView::vxSourceListView(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QTreeWidget(parent)
{
    if (flags)
        setWindowFlags(flags);
    setObjectName(name);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // The new policy replaces the old one whole, so its height-for-width setting is carried over
    // by hand.
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setAcceptDrops(true);
    // An item view gets its drag and drop events through the viewport, so the viewport has to
    // accept drops as well.
    viewport()->setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Rows stay in the order they were inserted, which is the display_order of the query; sorting
    // by text would break that.
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(false);
    // Selection made by code arrives here too, so updateSource, duplicateCategory and
    // deleteCategory only select a row and leave the rest to this slot.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &vxSourceListView::selectionChangedInternal);
    // Connected in the constructor, ahead of outside listeners, so _addedCategory is already set
    // when they receive addedCategory.
    connect(this, &vxSourceListView::addedCategory, this, &vxSourceListView::categoryAdded);
}

vxSourceListView::~vxSourceListView() = default;

// The name goes into the SQL text itself, where no bound value can stand, so an override must
// return a plain identifier and never user input.
QString vxSourceListView::categoryTable() const
{
    return QString();
}

QString vxSourceListView::categoryIcon(int, bool) const
{
    return QStringLiteral("blank_16x16.png");
}

QString vxSourceListView::displayText(const QString &name, const QString &count) const
{
    // The two-argument arg fills both places in one pass, so a name that contains a marker
    // survives: "Top %2" with count 7 gives "Top %2 (7)". Chained calls would turn it into "Top 7
    // (7)".
    return tr("%1 (%2)").arg(name, count);
}

// Looks at the query's last error, so it has to be called before the query is used again. The
// method text only labels the log line and need not be the caller's name: deleteCategory logs its
// first statement as clearCategory.
bool vxSourceListView::checkSqlError(const QSqlQuery *query, const QString &method)
{
    if (!query || query->lastError().type() == QSqlError::NoError)
        return true;
    qWarning().noquote() << QStringLiteral("SQLError(vxSourceListView::%1): %2")
                                .arg(method, query->lastError().text().left(4096));
    return false;
}

// Call it once for a list: each call adds connections, so after a second one every added or
// deleted link would move the count by two.
void vxSourceListView::setDetailList(vxDetailListView *list)
{
    _detailList = list;
    connect(list, &vxDetailListView::detailAdded, this, &vxSourceListView::detailAdded);
    connect(list, &vxDetailListView::detailDeleted, this, &vxSourceListView::detailDeleted);
}

QString vxSourceListView::detailLinkTable() const
{
    return _detailList ? _detailList->linkTable() : QString();
}

QString vxSourceListView::detailIdColumn() const
{
    return _detailList ? _detailList->idColumn() : QString();
}

QString vxSourceListView::detailTable() const
{
    return _detailList ? _detailList->detailTable() : QString();
}

// Selection and current row are separate in Qt: the selected row drives the detail list, while the
// argument-less clear, delete and duplicate slots work on the current one.
vxSourceListViewItem *vxSourceListView::selectedCategory() const
{
    const QList<QTreeWidgetItem *> rows = selectedItems();
    return rows.isEmpty() ? nullptr : dynamic_cast<vxSourceListViewItem *>(rows.first());
}

vxSourceListViewItem *vxSourceListView::currentCategory() const
{
    return dynamic_cast<vxSourceListViewItem *>(currentItem());
}

// Null for an index out of range and for a row of another type, so callers can probe neighbours
// without checking bounds.
vxSourceListViewItem *vxSourceListView::categoryItem(int index) const
{
    return dynamic_cast<vxSourceListViewItem *>(topLevelItem(index));
}

vxSourceListViewItem *vxSourceListView::findCategory(int categoryId) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        vxSourceListViewItem *row = categoryItem(i);
        if (row && row->id() == categoryId)
            return row;
    }
    return nullptr;
}

void vxSourceListView::setRowText(vxSourceListViewItem *row)
{
    row->setText(0, displayText(row->_info.name, QString::number(row->_info.count)));
}

// ---- loading ---------------------------------------------------------------------

void vxSourceListView::clearSource()
{
    // Clearing a list with a selected row signals a selection change; blocked, neither
    // selectionChangedInternal nor outside listeners run. _selectedCategoryId is left alone, so a
    // later updateSource can select the same category again.
    const QSignalBlocker quiet(this);
    // Points at a row that clear() frees, so it is dropped first.
    _addedCategory = nullptr;
    forgetDrag();
    clear();
}

// Rebuilds the rows from the database and selects the category remembered in _selectedCategoryId.
// Row pointers held from before the call are invalid afterwards.
void vxSourceListView::updateSource()
{
    vxWaitCursor wait;
    setUpdatesEnabled(false);
    _addedCategory = nullptr;
    forgetDrag();
    // If a row was selected, this signals an empty selection. updateSelectedCategory ignores the
    // null row, so the remembered id survives for the comparison in the loop below.
    clear();
    vxSourceListViewItem *selected = nullptr;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        // Without the lock the list stays empty and nothing is selected.
        if (locker) {
            QSqlQuery query(*locker.database());
            query.setForwardOnly(true);
            // COUNT(l.link_id) skips the null that the outer join yields for a category without
            // links, so that category shows 0; COUNT(*) would show 1. The values are read below by
            // position, so a change to the column list must change the indexes too.
            query.exec(
                QStringLiteral("SELECT cat.name, COUNT(l.link_id), cat.category_id, cat.no_delete, "
                               "cat.is_smart, cat.display_fixed, cat.display_order, cat.is_library FROM %1 "
                               "cat LEFT OUTER JOIN %2 l ON cat.category_id = l.category_id GROUP BY "
                               "cat.category_id ORDER BY cat.display_order")
                    .arg(categoryTable(), detailLinkTable()));
            checkSqlError(&query, QStringLiteral("updateSource"));
            vxSourceListViewItem *previous = nullptr;
            vxSqlRows rows(query);
            while (rows.next()) {
                vxCategoryInfo info;
                info.id = query.value(2).toInt();
                info.name = query.value(0).toString();
                info.noDelete = query.value(3).toInt() != 0;
                info.isSmart = query.value(4).toInt() != 0;
                info.displayFixed = query.value(5).toInt() != 0;
                info.displayOrder = query.value(6).toInt();
                info.isLibrary = query.value(7).toInt() != 0;
                info.count = query.value(1).toInt();
                // The row made before is handed over as the one to follow, null for the first, so
                // the tree keeps the query's order.
                auto *row = new vxSourceListViewItem(
                    this, previous, displayText(info.name, QString::number(info.count)), info);
                row->setIcon(0, QIcon(loadPixmap(categoryIcon(info.id, info.isSmart))));
                // The first match wins; when the remembered category is gone, no row is selected.
                if (!selected && info.id == _selectedCategoryId)
                    selected = row;
                previous = row;
            }
            // The loop ends in the same way after the last row and after a failed read; only this
            // check tells them apart.
            if (rows.readFailed()) {
                checkSqlError(&query, QStringLiteral("updateSource"));
                failed = rows.error();
            }
        }
    }
    if (failed.isValid()) {
        // Some of the categories would pass for all of them.
        clear();
        // The row was freed by clear(), so the selection step at the end must not see it.
        selected = nullptr;
    }
    // Painting is turned on again before a message box can open, so the list behind it is drawn.
    setUpdatesEnabled(true);
    if (failed.isValid())
        vxListSql::tellReadFailed(this, failed);
    if (selected) {
        // Done after the lock is released, because selecting emits selectionChangedEx and its
        // listeners may run queries of their own.
        setCurrentItem(selected);
        selected->setSelected(true);
    }
}

// The id is stored before the signal goes out, so a listener that reads _selectedCategoryId finds
// the new category.
void vxSourceListView::selectionChangedInternal()
{
    vxSourceListViewItem *row = selectedCategory();
    updateSelectedCategory(row);
    processSelectionChanged(row);
}

// A null row or one of another type leaves the old id in place, so losing the selection does not
// lose the category to return to.
void vxSourceListView::updateSelectedCategory(QTreeWidgetItem *row)
{
    if (auto *category = dynamic_cast<vxSourceListViewItem *>(row))
        _selectedCategoryId = category->id();
}

// Passes on a null row when the selection became empty, so listeners must accept null.
void vxSourceListView::processSelectionChanged(QTreeWidgetItem *row)
{
    // While detail rows are dragged over the categories, the detail list keeps
    // showing the rows being dragged.
    if (!_detailDragActive)
        emit selectionChangedEx(row);
}

// Changes only the remembered id, back to the value the field starts with. The selected row stays
// as it is until the next updateSource.
void vxSourceListView::resetSelectedCategory()
{
    _selectedCategoryId = 1;
}

void vxSourceListView::categoryAdded(QTreeWidgetItem *row)
{
    _addedCategory = dynamic_cast<vxSourceListViewItem *>(row);
}

// ---- flags -------------------------------------------------------------------------

bool vxSourceListView::currentNoDelete() const
{
    // The flags come from the row as it was loaded, not from the database; with no current row the
    // answer is false.
    const vxSourceListViewItem *row = currentCategory();
    return row && row->_info.noDelete;
}

bool vxSourceListView::currentIsSmart() const
{
    const vxSourceListViewItem *row = currentCategory();
    return row && row->_info.isSmart;
}

bool vxSourceListView::currentIsLibrary() const
{
    const vxSourceListViewItem *row = currentCategory();
    return row && row->_info.isLibrary;
}

bool vxSourceListView::isLibraryItem(QTreeWidgetItem *row) const
{
    const auto *category = dynamic_cast<vxSourceListViewItem *>(row);
    return category && category->_info.isLibrary;
}

// On a lock that was not obtained the answer is false and failed is left untouched.
bool vxSourceListView::noDeleteCategory(int categoryId, QSqlError *failed)
{
    vxDatabaseLocker locker;
    if (!locker)
        return false;
    return categoryFlag(QStringLiteral("is_smart"), categoryId, *locker.database(),
        QStringLiteral("noDeleteCategory"), failed);
}

// Takes no lock of its own, so it can run inside a caller's locked block and transaction. A null
// database answers false.
bool vxSourceListView::libraryCategory(int categoryId, QSqlDatabase *database, QSqlError *failed)
{
    if (!database)
        return false;
    return categoryFlag(
        QStringLiteral("is_library"), categoryId, *database, QStringLiteral("libraryCategory"), failed);
}

bool vxSourceListView::categoryFlag(
    const QString &column, int categoryId, QSqlDatabase &database, const QString &method, QSqlError *failed)
{
    QSqlQuery query(database);
    // A column name cannot be bound, so it is put into the text; the callers pass fixed names. The
    // id is bound.
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE category_id=?").arg(column, categoryTable()));
    query.addBindValue(categoryId);
    query.exec();
    // A flag not read is no flag that is off: the library's rows would be
    // linked twice, protected rows deleted.
    const vxSqlSingleRow row(query);
    if (row.failed()) {
        checkSqlError(&query, method);
        if (failed)
            *failed = row.error();
        return false;
    }
    // A category that does not exist has the flag off. A failed read returned false above as well,
    // so a caller that must tell the two apart has to pass failed and check it.
    return row.found() && query.value(0).toInt() != 0;
}

// ---- counts --------------------------------------------------------------------------

void vxSourceListView::detailAdded(int categoryId)
{
    // A category without a row here is skipped; the next updateSource counts its links from the
    // table anyway.
    if (vxSourceListViewItem *row = findCategory(categoryId))
        incrementCount(row);
}

void vxSourceListView::detailDeleted(int categoryId)
{
    if (vxSourceListViewItem *row = findCategory(categoryId))
        decrementCount(row);
}

// Moves the count in memory by one and redraws the text without asking the database, so it is
// meant for a link that has really been stored.
void vxSourceListView::incrementCount(QTreeWidgetItem *item)
{
    auto *row = dynamic_cast<vxSourceListViewItem *>(item);
    if (!row) {
        qWarning("ASSERT: \"item\" in %s (%d)", __FILE__, __LINE__);
        return;
    }
    ++row->_info.count;
    setRowText(row);
}

void vxSourceListView::decrementCount(QTreeWidgetItem *item)
{
    auto *row = dynamic_cast<vxSourceListViewItem *>(item);
    if (!row) {
        qWarning("ASSERT: \"item\" in %s (%d)", __FILE__, __LINE__);
        return;
    }
    --row->_info.count;
    setRowText(row);
}

// Counts the links left in a category, for clearCategory when the driver gave no number. It takes
// the lock itself, and clearCategory calls it after its own locked block has ended.
int vxSourceListView::linkCount(int categoryId, QSqlError *failed)
{
    vxDatabaseLocker locker;
    if (!locker)
        return 0;
    QSqlQuery query(*locker.database());
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE category_id=?").arg(detailLinkTable()));
    query.addBindValue(categoryId);
    query.exec();
    const vxSqlSingleRow row(query);
    if (row.failed()) {
        checkSqlError(&query, QStringLiteral("clearCategory"));
        if (failed)
            *failed = row.error();
        return 0;
    }
    return row.found() ? query.value(0).toInt() : 0;
}

// ---- adding ----------------------------------------------------------------------------

bool vxSourceListView::isDuplicateEntry(const QString &name, QSqlError *failed)
{
    vxDatabaseLocker locker;
    if (!locker)
        return true;
    QSqlQuery query(*locker.database());
    // The condition from nameEquals is built for this connection and has to hold exactly one
    // placeholder, which the name bound below fills.
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                      .arg(categoryTable(), vxListSql::nameEquals(*locker.database())));
    query.addBindValue(name);
    query.exec();
    // A check that could not run refuses the name, and says why.
    const vxSqlSingleRow row(query);
    if (row.failed()) {
        checkSqlError(&query, QStringLiteral("isDuplicateEntry"));
        if (failed)
            *failed = row.error();
        return true;
    }
    // A COUNT that returned no row also counts as taken, so a name passes only on a clear answer
    // of zero.
    return !row.found() || query.value(0).toInt() > 0;
}

// Gives the place after the last category, so a new one sorts to the end on the next load.
int vxSourceListView::nextDisplayOrder(QSqlError *failed)
{
    vxDatabaseLocker locker;
    if (!locker)
        return 1;
    QSqlQuery query(*locker.database());
    query.exec(QStringLiteral("SELECT MAX(display_order)+1 FROM %1").arg(categoryTable()));
    const vxSqlSingleRow row(query);
    if (row.failed()) {
        checkSqlError(&query, QStringLiteral("nextDisplayOrder"));
        if (failed)
            *failed = row.error();
        return 1;
    }
    const int next = row.found() ? query.value(0).toInt() : 1;
    // On an empty table MAX is NULL, which reads as 0 and becomes 1. A highest order of 7 gives 8,
    // and one of -5 gives -4, which is raised to 1.
    return next >= 2 ? next : 1;
}

// Use name and order only when this returns true; after a false, name may already hold an entry
// that was refused. The checks take and release the lock inside their own calls, so it is free
// while the dialog is open.
bool vxSourceListView::askNewCategory(QString &name, int &order)
{
    vxNewCategoryDialog dialog(this, QString(), true, kTitleBarOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Cleaned as keyword and domain names are, before the duplicate check.
    name = vxListSql::cleanName(dialog.nameEdit->text());
    // A check or an order that could not be read adds nothing; no name is
    // called taken for it.
    QSqlError failed;
    // isDuplicateEntry also answers true when its query failed, so failed is looked at before the
    // name is called a duplicate. An error ends the function, so failed is still unset when it is
    // used again for the display order.
    while (isDuplicateEntry(name, &failed)) {
        if (failed.isValid()) {
            vxListSql::tellNotRead(this, failed);
            return false;
        }
        vxMessageBox::information(this, QStringLiteral("Duplicate Category"),
            QStringLiteral("The category entered is already in the list, please try again."), tr("OK"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = vxListSql::cleanName(dialog.nameEdit->text());
    }
    order = nextDisplayOrder(&failed);
    if (failed.isValid()) {
        vxListSql::tellNotRead(this, failed);
        return false;
    }
    return true;
}

// The caller holds the lock and owns statements, so the insert can be part of a larger
// transaction, as in duplicateCategory.
int vxSourceListView::insertCategory(vxListStatements &statements, const QString &name, int order)
{
    QSqlQuery &query = statements.prepared(
        QStringLiteral("INSERT INTO %1 ( name, display_order, date_created ) VALUES ( ?, ?, ? )")
            .arg(categoryTable()));
    query.addBindValue(name);
    query.addBindValue(order);
    query.addBindValue(vxListSql::today());
    statements.exec(query);
    // Stays -1 when the insert fails; callers treat any id of 0 or less as not stored. Such a
    // failure writes two log lines, the error itself and the missing key.
    int id = -1;
    if (checkSqlError(&query, QStringLiteral("addCategory_a")))
        id = statements.insertedId(query, categoryTable(), QStringLiteral("category_id"));
    if (id <= 0)
        qWarning().noquote() << QStringLiteral("SQLError(vxSourceListView::addCategory_b): no key");
    return id;
}

// Call it only once the category is stored. The text shows a count of 0 without asking the
// database, since a new category has no links; duplicateCategory sets the real number afterwards.
vxSourceListViewItem *vxSourceListView::appendCategoryRow(int id, const QString &name, int order)
{
    vxCategoryInfo info;
    info.id = id;
    info.name = name;
    info.displayOrder = order;
    // Null in an empty list, where there is no row to follow.
    QTreeWidgetItem *last = topLevelItemCount() > 0 ? topLevelItem(topLevelItemCount() - 1) : nullptr;
    auto *row = new vxSourceListViewItem(this, last, displayText(name, QStringLiteral("0")), info);
    row->setIcon(0, QIcon(loadPixmap(categoryIcon(id, false))));
    // Listeners run before this returns, so for a duplicate they still see the text with 0.
    emit addedCategory(row);
    return row;
}

void vxSourceListView::addCategory()
{
    // Reset first, so that a null afterwards means no row was added, whether by cancelling or by a
    // failure.
    _addedCategory = nullptr;
    QString name;
    int order = 0;
    if (!askNewCategory(name, order))
        return;
    int id = -1;
    QSqlError failed;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        vxListStatements statements(*locker.database());
        id = insertCategory(statements, name, order);
        // Copied out because statements ends with this block, while the message has to wait until
        // the lock is released.
        failed = statements.lastFailure();
    }
    if (id <= 0) {
        if (failed.isValid())
            vxListSql::tellNotStored(this, failed.text());
        return;
    }
    // The new row is not selected, unlike the one duplicateCategory makes.
    appendCategoryRow(id, name, order);
}

// ---- duplicating, clearing, deleting ---------------------------------------------------------

void vxSourceListView::duplicateCategory()
{
    if (!currentItem()) {
        qDebug("No category item is selected, duplicateCategory() failed.");
        return;
    }
    duplicateCategory(currentItem());
}

// Copies the links of a category, not the details they point to, into a new category with a name
// the user gives. Everything is written in one transaction, and the tree is touched only after the
// commit.
void vxSourceListView::duplicateCategory(QTreeWidgetItem *item)
{
    auto *source = dynamic_cast<vxSourceListViewItem *>(item);
    if (!source)
        return;
    // Taken before the dialog opens. The source row is not used after this, so it does not matter
    // if it disappears while the dialog runs.
    const int sourceId = source->id();
    _addedCategory = nullptr;
    QString name;
    int order = 0;
    if (!askNewCategory(name, order))
        return;
    // The category and its links are stored together: a partial copy is no
    // copy, and neither is an empty category left of one.
    int id = -1;
    qsizetype written = 0;
    bool ok = false;
    QString why; // why the project did not keep the copy
    QSqlError unread; // the members could not all be read
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        // The order of these declarations counts: on leaving the block the statements go first,
        // then the transaction, then the lock.
        vxSqlTransaction transaction(db);
        vxListStatements statements(db);
        ok = transaction.isActive();
        if (ok) {
            id = insertCategory(statements, name, order);
            ok = id > 0;
        }
        QList<int> ids;
        if (ok) {
            // The ids are collected completely before the first insert, because the inserts go
            // into the same link table. Sorting by link_id after display_order gives links with
            // equal order a fixed sequence.
            QSqlQuery &members = statements.prepared(
                QStringLiteral("SELECT %1 FROM %2 WHERE category_id=? ORDER BY display_order, link_id")
                    .arg(detailIdColumn(), detailLinkTable()));
            members.addBindValue(sourceId);
            statements.exec(members);
            ok = checkSqlError(&members, QStringLiteral("duplicateCategory_a"));
            vxSqlRows rows(members);
            while (ok && rows.next())
                ids.append(members.value(0).toInt());
            if (rows.readFailed()) {
                checkSqlError(&members, QStringLiteral("duplicateCategory_a"));
                unread = rows.error();
                ok = false;
            }
            // Releases the result of the SELECT before the inserts begin.
            members.finish();
        }
        if (ok) {
            // One statement is prepared and run again for each member; the values must be added in
            // the order of its placeholders.
            QSqlQuery &insert = statements.prepared(QStringLiteral(
                "INSERT INTO %1 ( %2, category_id, display_order, date_created ) VALUES ( ?, ?, ?, ? )")
                                                        .arg(detailLinkTable(), detailIdColumn()));
            const QString today = vxListSql::today();
            for (int i = 0; ok && i < ids.size(); ++i) {
                insert.addBindValue(ids.at(i));
                insert.addBindValue(id);
                // The copies are numbered afresh from 1: members at 2, 5 and 9 become 1, 2 and 3
                // in the same sequence.
                insert.addBindValue(i + 1);
                insert.addBindValue(today);
                statements.exec(insert);
                ok = checkSqlError(&insert, QStringLiteral("duplicateCategory_b"));
            }
        }
        // A failed commit is handled like a failed statement, so no row appears for it.
        if (ok)
            ok = transaction.commit();
        if (ok) {
            written = ids.size();
        } else {
            // Asked for before the rollback, while the transaction and the last failure still
            // describe what went wrong.
            why = vxListSql::whyNotStored(transaction, statements.lastFailure());
            transaction.rollback();
        }
    }
    if (!ok) {
        // A failure to read the source's members is told as such; any other failure is told as a
        // copy that was not stored.
        if (unread.isValid())
            vxListSql::tellNotRead(this, unread);
        else
            vxListSql::tellNotStored(this, why);
        return;
    }
    vxSourceListViewItem *copy = appendCategoryRow(id, name, order);
    // Replaces the 0 from appendCategoryRow: three copied links show as "Name (3)" with the base
    // displayText. It is set before the row is selected, so listeners to the selection find the
    // right count.
    copy->_info.count = int(written);
    setRowText(copy);
    setCurrentItem(copy);
    copy->setSelected(true);
}

void vxSourceListView::clearCategory()
{
    if (!currentItem()) {
        qDebug("No category item is selected, clearCategory() failed.");
        return;
    }
    // 0 is the place of Yes among the buttons; any other answer leaves the links alone.
    if (vxMessageBox::question(this, tr("Clear Category"),
            tr("Are you sure you want to clear the selected category's items?"), tr("&Yes"), tr("&No"),
            QString(), 0, 1, true)
        != 0)
        return;
    // The current row is read again rather than kept across the message box, so a row deleted
    // meanwhile is not used. The overload ignores null.
    clearCategory(currentItem());
}

// Removes the links not marked no_delete and keeps the category. Protected links stay, so the
// count need not drop to 0.
void vxSourceListView::clearCategory(QTreeWidgetItem *item)
{
    auto *row = dynamic_cast<vxSourceListViewItem *>(item);
    if (!row)
        return;
    int removed = 0;
    bool known = false;
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlQuery query(*locker.database());
        query.prepare(
            QStringLiteral("DELETE FROM %1 WHERE category_id=? AND no_delete=0").arg(detailLinkTable()));
        query.addBindValue(row->id());
        query.exec();
        if (checkSqlError(&query, QStringLiteral("clearCategory"))) {
            // Qt gives -1 when the driver cannot tell the number of rows. Then, and after a failed
            // delete, known stays false and the count is read again.
            removed = query.numRowsAffected();
            known = removed >= 0;
        }
    }
    // Reloaded even when the delete failed, so that the detail list shows what the database still
    // holds.
    if (_detailList)
        _detailList->updateDetails(row);
    // A driver that cannot tell how many went: count what stayed.
    QSqlError failed;
    // With 10 links of which 3 are protected, 7 are removed and 3 remain.
    row->_info.count = known ? row->_info.count - removed : linkCount(row->id(), &failed);
    setRowText(row);
    // The count shown is no count that was read.
    if (failed.isValid())
        vxListSql::tellNotRead(this, failed, true);
}

void vxSourceListView::deleteCategory()
{
    if (!currentItem()) {
        qDebug("No category item is selected, deleteCategory() failed.");
        return;
    }
    if (vxMessageBox::question(this, tr("Delete Category"),
            tr("Are you sure you want to delete the selected category and all its items?"), tr("&Yes"),
            tr("&No"), QString(), 0, 1, true)
        != 0)
        return;
    deleteCategory(currentItem());
}

// Deletes the links and the category in one transaction, then takes the row out of the tree and
// moves the selection to a neighbour. The row is freed, so the caller must not use item
// afterwards.
void vxSourceListView::deleteCategory(QTreeWidgetItem *item)
{
    auto *row = dynamic_cast<vxSourceListViewItem *>(item);
    if (!row)
        return;
    bool ok = false;
    QString why; // why the project did not keep the delete
    {
        vxDatabaseLocker locker;
        if (!locker)
            return;
        QSqlDatabase &db = *locker.database();
        // Cleared and deleted together, or neither.
        vxSqlTransaction transaction(db);
        // Both statements outlive the rollback: PostgreSQL cannot free a
        // statement inside a failed transaction.
        QSqlQuery clear(db);
        QSqlQuery remove(db);
        if (transaction.isActive()) {
            clear.prepare(
                QStringLiteral("DELETE FROM %1 WHERE category_id=? AND no_delete=0").arg(detailLinkTable()));
            clear.addBindValue(row->id());
            transaction.exec(clear);
            ok = checkSqlError(&clear, QStringLiteral("clearCategory"));
            if (ok) {
                remove.prepare(QStringLiteral("DELETE FROM %1 WHERE category_id=?").arg(categoryTable()));
                remove.addBindValue(row->id());
                transaction.exec(remove);
                ok = checkSqlError(&remove, QStringLiteral("deleteCategory"));
            }
            if (ok)
                ok = transaction.commit();
        }
        if (!ok) {
            // The second statement runs only if the first succeeded, so its error is the cause
            // when it has one; otherwise the first statement's error is taken.
            why = vxListSql::whyNotStored(
                transaction, remove.lastError().isValid() ? remove.lastError() : clear.lastError());
            transaction.rollback();
        }
    }
    // The category stays, with every link the project kept.
    if (!ok) {
        vxListSql::tellNotStored(this, why);
        return;
    }
    // The following row is preferred, then the one before: of three rows, deleting the last
    // selects index 1. Deleting the only row asks for indexes 1 and -1, both null, so nothing is
    // selected.
    const int index = indexOfTopLevelItem(row);
    QTreeWidgetItem *next = topLevelItem(index + 1);
    if (!next)
        next = topLevelItem(index - 1);
    // The drag pointers may name this row and would dangle once it is deleted.
    if (_dragStartItem == row)
        _dragStartItem = nullptr;
    if (_dragTarget == row)
        _dragTarget = nullptr;
    // The selection moves while the old row still exists, so the listeners to selectionChangedEx
    // never meet a freed one.
    if (next) {
        setCurrentItem(next);
        next->setSelected(true);
    }
    // Worked out after the selection has moved, so it tells whether the detail list still shows
    // the deleted category, and before the delete, because it needs the row's id.
    const bool shown = _detailList && _detailList->shownCategoryId() == row->id();
    // Deleting an item also takes it out of its tree.
    delete row;
    // Nothing else to show: the deleted category's rows go too.
    if (shown && _detailList && !next)
        _detailList->clearDetails();
}

// Only reports the click and opens no menu itself. The row is looked up in widget coordinates,
// while the listener gets the global position, which a popup needs; over empty space the row is
// null.
void vxSourceListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint position = event->pos();
    emit contextMenuRequested(itemAt(position), event->globalPos(), columnAt(position.x()));
}
