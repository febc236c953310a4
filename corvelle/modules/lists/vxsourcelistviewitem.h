#pragma once

#include <QTreeWidgetItem>

#include "vxcategoryinfo.h"

class vxSourceListView;

// One category of a category list: its values, shown as "name (count)".
class vxSourceListViewItem : public QTreeWidgetItem
{
public:
    // The row at the end of list, or after the given row.
    vxSourceListViewItem(
        vxSourceListView *list, QTreeWidgetItem *after, const QString &text, const vxCategoryInfo &info);

    // Rows always compare by display order, whatever the column.
    bool operator<(const QTreeWidgetItem &other) const override;

    int id() const { return _info.id; }

    vxCategoryInfo _info;
};
