#include "vxconditionitem.h"

#include "vxdesignertext.h"
#include "vxoperatoritem.h"

vxConditionItem::vxConditionItem(QTreeWidget *list, QTreeWidgetItem *after, const crCondition &condition)
    : QTreeWidgetItem(list, after, Type)
    , _condition(condition)
{
    setText(0, describeCondition(_condition));
    // Inserted after the same row, the operator row lands between that row and this one.
    if (after)
        _operatorItem = new vxOperatorItem(list, after, _condition._Ored != 0);
}

vxConditionItem::~vxConditionItem() = default;

crCondition vxConditionItem::condition() const
{
    return _condition;
}

void vxConditionItem::setCondition(const crCondition &condition)
{
    _condition = condition;
    setText(0, describeCondition(_condition));
}
