/*
 * Builds a category row that holds its own copy of the category's values and compares by the
 * display order in it.
 */
#include "vxsourcelistviewitem.h"

#include "vxsourcelistview.h"

// Without a given row the last top-level row serves as predecessor; in an empty list that is null
// and the row comes first.
vxSourceListViewItem::vxSourceListViewItem(
    vxSourceListView *list, QTreeWidgetItem *after, const QString &text, const vxCategoryInfo &info)
    : QTreeWidgetItem(list,
        after ? after
              : (list->topLevelItemCount() > 0 ? list->topLevelItem(list->topLevelItemCount() - 1) : nullptr))
    , _info(info)
{
    setText(0, text);
}

bool vxSourceListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const auto *row = dynamic_cast<const vxSourceListViewItem *>(&other);
    return row ? _info.displayOrder < row->_info.displayOrder : QTreeWidgetItem::operator<(other);
}
