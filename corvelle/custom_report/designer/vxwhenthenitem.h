#pragma once

#include <QTreeWidgetItem>

#include "crwhenthen.h"

// A row of the case statement's pair list: its when value in column 0, its
// then value in column 1.
class vxWhenThenItem : public QTreeWidgetItem
{
public:
    // As the first row when after is null.
    vxWhenThenItem(QTreeWidget *list, QTreeWidgetItem *after, const crWhenThen &whenThen);

    void setWhenThen(const crWhenThen &whenThen);
    crWhenThen whenThen() const;

private:
    crWhenThen _whenThen;
};
