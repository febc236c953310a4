/*
 * Sets up the join row's look: a bold word and an icon in column 0, the word taken from
 * conditionJoinWord().
 */
#include "vxoperatoritem.h"

#include "vxdesignertext.h"
#include "vximages.h"

vxOperatorItem::vxOperatorItem(QTreeWidget *list, QTreeWidgetItem *after, bool ored)
    : QTreeWidgetItem(list, after, Type)
{
    setOred(ored);
    setIcon(0, QIcon(loadPixmap(QStringLiteral("blank_16x16.png"))));
    QFont bold = list->font();
    bold.setBold(true);
    setFont(0, bold);
}

void vxOperatorItem::setOred(bool ored)
{
    setText(0, conditionJoinWord(ored ? 1 : 0));
}
