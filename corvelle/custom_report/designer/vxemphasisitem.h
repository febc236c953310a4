#pragma once

#include <QTreeWidgetItem>

#include "cremphasis2.h"

// A row of the column emphasis dialog's rule list: a rule and its
// describeEmphasis() text.
class vxEmphasisItem : public QTreeWidgetItem
{
public:
    // As the first row when after is null.
    vxEmphasisItem(QTreeWidget *list, QTreeWidgetItem *after, const crEmphasis2 &emphasis);

    crEmphasis2 emphasis() const;
    void setEmphasis(const crEmphasis2 &emphasis);

private:
    crEmphasis2 _emphasis;
};
