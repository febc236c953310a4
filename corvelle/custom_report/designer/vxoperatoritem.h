#pragma once

#include <QTreeWidgetItem>

// The row between two condition rows of a filter list: the join word of the
// condition below it, in bold.
class vxOperatorItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 22;

    vxOperatorItem(QTreeWidget *list, QTreeWidgetItem *after, bool ored);

    // "OR" when ored, else "AND".
    void setOred(bool ored);
};
