/*
 * Shows a stock report in the report tree and puts off creating the items of its custom reports.
 * setPendingCustomItems() hands over a range of shared rows, which then answer for the count and
 * the identities until makeCustomItems() turns them into children. Counts and searches therefore
 * look at both the children and the pending range.
 */
#include "vxstandardreportitem.h"

#include <algorithm>

#include <QCoreApplication>

#include "vxcustomreportitem.h"
#include "vxcustomreportrows.h"
#include "vximages.h"
#include "vxreportbuilder.h"
#include "vxreportslistview.h"

vxStandardReportItem::vxStandardReportItem(
    QTreeWidget *listView, QTreeWidgetItem *after, const QString &name, int groupId, vxReportBuilder *report)
    : vxReportItem(listView, after, name, report)
    , _groupId(groupId)
    , _standardReportId(report ? report->id() : 0)
    , _name(name)
{
    setLook();
}

vxStandardReportItem::vxStandardReportItem(QTreeWidget *listView, QTreeWidgetItem *after, const QString &name,
    int groupId, int standardReportId, Maker make)
    : vxReportItem(listView, after, name, nullptr)
    , _groupId(groupId)
    , _standardReportId(standardReportId)
    , _name(name)
{
    setMaker(std::move(make));
    setLook();
}

void vxStandardReportItem::setLook()
{
    setFlags(flags() & ~Qt::ItemIsSelectable);
    const QString image = QStringLiteral("rpt_group_16.png");
    // The view's picture, loaded once for all its stock reports.
    auto *view = dynamic_cast<vxReportsListView *>(treeWidget());
    setIcon(0, view ? view->picture(image) : QIcon(loadPixmap(image)));
    setData(0, Qt::UserRole, image);
}

vxStandardReportItem::~vxStandardReportItem() = default;

void vxStandardReportItem::updateText()
{
    const int count = customReportCount();
    if (count == 0) {
        setText(0, _name);
        return;
    }
    // One arg() call fills in all three texts, so a name that itself holds %2 stays as it is. A
    // count of 1 gives "Name (1 report)".
    setText(0,
        QCoreApplication::translate("vxReportManager", "%1 (%2 %3)")
            .arg(_name, QString::number(count),
                count == 1 ? QStringLiteral("report") : QStringLiteral("reports")));
}

int vxStandardReportItem::customReportCount() const
{
    // With 2 children and pending rows [5, 9) this is 2 + 4 = 6.
    return childCount() + int(_pendingEnd - _pendingFirst);
}

void vxStandardReportItem::setPendingCustomItems(std::shared_ptr<const vxCustomReportRows> rows,
    std::shared_ptr<const vxCustomReportMaking> making, qsizetype first, qsizetype end)
{
    // Keeps the rule that pending rows, once set, come with a making and a range that is not
    // empty; makeCustomItems() tests the rows alone.
    if (!rows || !making || first >= end)
        return;
    _pendingRows = std::move(rows);
    _making = std::move(making);
    _pendingFirst = first;
    _pendingEnd = end;
    // Its children can be opened before they are there.
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void vxStandardReportItem::makeCustomItems()
{
    if (!_pendingRows)
        return;
    // Taken first: what adding them sets off finds nothing pending.
    const std::shared_ptr<const vxCustomReportRows> rows = std::move(_pendingRows);
    const std::shared_ptr<const vxCustomReportMaking> making = std::move(_making);
    const qsizetype first = _pendingFirst;
    const qsizetype end = _pendingEnd;
    _pendingFirst = _pendingEnd = 0;
    auto *view = dynamic_cast<vxReportsListView *>(treeWidget());
    const int groupId = _groupId;
    QList<QTreeWidgetItem *> items;
    items.reserve(end - first);
    for (qsizetype i = first; i < end; ++i) {
        const vxCustomReportRow &row = rows->rows.at(i);
        // The maker holds its own copy of the row and a share of making, as it may run after this
        // item has let go of the rows.
        items << new vxCustomReportItem(view, row.name, row.customId, row.outline,
            [making, groupId, row] { return vxMakeCustomReport(*making, groupId, row); });
    }
    // Ends the forced indicator, so the item loses it again should its children all be removed.
    setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Together: each item added alone tells the view.
    addChildren(items);
}

const vxCustomReportRow *vxStandardReportItem::pendingBegin() const
{
    // Null here and in pendingEnd() when nothing is pending, so a loop over the range does not
    // run.
    return _pendingRows ? _pendingRows->rows.constData() + _pendingFirst : nullptr;
}

const vxCustomReportRow *vxStandardReportItem::pendingEnd() const
{
    return _pendingRows ? _pendingRows->rows.constData() + _pendingEnd : nullptr;
}

bool vxStandardReportItem::anyCustomIdentity(const std::function<bool(const QByteArray &identity)> &take)
{
    // A single row without an identity has all the pending items made, which leaves the range
    // empty and the second loop below with nothing to do. With nothing pending the test holds and
    // no items are made.
    const bool told = std::all_of(pendingBegin(), pendingEnd(),
        [](const vxCustomReportRow &row) { return !row.outline.identity.isEmpty(); });
    if (!told)
        makeCustomItems();
    for (int i = 0; i < childCount(); ++i) {
        const auto *custom = dynamic_cast<const vxCustomReportItem *>(child(i));
        if (custom && take(custom->identity()))
            return true;
    }
    // These come after the children, the order makeCustomItems() would give them. take must not
    // set that off here: pendingEnd() is asked again on each turn and would become null.
    for (const vxCustomReportRow *row = pendingBegin(); row != pendingEnd(); ++row) {
        if (take(row->outline.identity))
            return true;
    }
    return false;
}
