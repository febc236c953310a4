/*
 * Keeps a rule and its list text in step: the constructor and later edits both go through
 * setEmphasis(), which sets both.
 */
#include "vxemphasisitem.h"

#include "vxdesignertext.h"

vxEmphasisItem::vxEmphasisItem(QTreeWidget *list, QTreeWidgetItem *after, const crEmphasis2 &emphasis)
    : QTreeWidgetItem(list, after)
{
    // Goes through the setter so that a new row already shows its text.
    setEmphasis(emphasis);
}

crEmphasis2 vxEmphasisItem::emphasis() const
{
    return _emphasis;
}

void vxEmphasisItem::setEmphasis(const crEmphasis2 &emphasis)
{
    _emphasis = emphasis;
    setText(0, describeEmphasis(_emphasis));
}
