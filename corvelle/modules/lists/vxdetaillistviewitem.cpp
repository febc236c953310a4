/*
 * Rows of the detail list, each carrying the ids of its detail, link and category beside the texts
 * it shows. A row holds no rules of its own: it finds its list through the tree it sits in and
 * passes renaming, validation and message texts on to it. A row outside a list therefore ignores
 * rename requests and answers with defaults.
 */
#include "vxdetaillistviewitem.h"

#include "vxdetaillistview.h"

vxDetailListViewItem::vxDetailListViewItem(const QString &label0, const QString &label1, int linkId,
    int detailId, int categoryId, bool noDelete, int displayOrder, bool renameEnabled)
    : _linkId(linkId)
    , _detailId(detailId)
    , _categoryId(categoryId)
    , _noDelete(noDelete)
    , _displayOrder(displayOrder)
{
    setText(0, label0);
    setText(1, label1);
    // Rows of a flat list: the view need not look for children when it lays them out.
    setFlags(flags() | Qt::ItemNeverHasChildren | (renameEnabled ? Qt::ItemIsEditable : Qt::NoItemFlags));
}

vxDetailListViewItem::vxDetailListViewItem(vxDetailListView *list, QTreeWidgetItem *after,
    const QString &label0, const QString &label1, int linkId, int detailId, int categoryId, bool noDelete,
    int displayOrder, const QStringList &moreLabels)
    : vxDetailListViewItem(
        label0, label1, linkId, detailId, categoryId, noDelete, displayOrder, list->isEditable())
{
    // Extra labels start at column 2, so moreLabels[0] lands there. The texts are set before the
    // row joins the list, so they raise no itemChanged signal.
    for (int i = 0; i < moreLabels.size(); ++i)
        setText(2 + i, moreLabels.at(i));
    // With after at index 4 the row goes in at 5; with a null after it goes last. An after that is
    // not a top-level row gives -1 + 1 = 0, the top.
    const int index = after ? list->indexOfTopLevelItem(after) + 1 : list->topLevelItemCount();
    list->insertTopLevelItem(index, this);
}

vxDetailListView *vxDetailListViewItem::detailList() const
{
    return qobject_cast<vxDetailListView *>(treeWidget());
}

bool vxDetailListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const auto *row = dynamic_cast<const vxDetailListViewItem *>(&other);
    const vxDetailListView *list = detailList();
    // During a header sort the base class compares the sort column's texts; otherwise the stored
    // display order decides.
    if (!row || (list && list->_headerSorting))
        return QTreeWidgetItem::operator<(other);
    return _displayOrder < row->_displayOrder;
}

void vxDetailListViewItem::startRename(int column)
{
    vxDetailListView *list = detailList();
    if (column != 0 || !list || !(flags() & Qt::ItemIsEditable))
        return;
    // The list notes _oldName when the editor opens.
    list->editItem(this, 0);
}

void vxDetailListViewItem::okRename(int column, const QString &text)
{
    vxDetailListView *list = detailList();
    if (column != 0 || !list)
        return;
    list->commitRename(this, text);
}

void vxDetailListViewItem::cancelRename(int column)
{
    // A null _oldName means no name was noted, so the text stays.
    if (column == 0 && !_oldName.isNull())
        setText(0, _oldName);
}

int vxDetailListViewItem::validDetailItemText(QString &text, int detailId)
{
    vxDetailListView *list = detailList();
    // Without a list the answer is 0, the duplicate result, so the text is not accepted.
    return list ? list->validDetailItemText(text, detailId) : 0;
}

QString vxDetailListViewItem::invalidTitle() const
{
    vxDetailListView *list = detailList();
    return list ? list->invalidTitle() : QString();
}

QString vxDetailListViewItem::invalidText() const
{
    vxDetailListView *list = detailList();
    return list ? list->invalidText() : QString();
}

QString vxDetailListViewItem::duplicateText() const
{
    vxDetailListView *list = detailList();
    return list ? list->duplicateText() : QString();
}
