#pragma once

#include <QTreeWidgetItem>

#include "crcondition.h"

class vxOperatorItem;

// A condition row of a filter list: the condition and its describeCondition()
// text. Inserted after another row, it brings the operator row that stands
// between the two and shows its own join word. Deleting it leaves that
// operator row; the list's owner removes operator rows itself.
class vxConditionItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 21;

    // As the first row when after is null (then without an operator row).
    vxConditionItem(QTreeWidget *list, QTreeWidgetItem *after, const crCondition &condition);
    ~vxConditionItem() override;

    crCondition condition() const;
    // Replaces the condition and its text; the operator row above stays as it is.
    void setCondition(const crCondition &condition);

private:
    crCondition _condition;
    vxOperatorItem *_operatorItem = nullptr; // made with this row, or none
};
