/*
 * Keeps a when and then pair together with the row's two cells, so that setWhenThen changes both
 * at once.
 */
#include "vxwhenthenitem.h"

vxWhenThenItem::vxWhenThenItem(QTreeWidget *list, QTreeWidgetItem *after, const crWhenThen &whenThen)
    : QTreeWidgetItem(list, after)
{
    setWhenThen(whenThen);
}

void vxWhenThenItem::setWhenThen(const crWhenThen &whenThen)
{
    _whenThen = whenThen;
    setText(0, _whenThen._WhenValue);
    setText(1, _whenThen._ThenValue);
}

crWhenThen vxWhenThenItem::whenThen() const
{
    return _whenThen;
}
