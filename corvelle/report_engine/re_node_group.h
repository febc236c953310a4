#pragma once

#include <QList>

#include "re_node.h"

// A node with children: a report's grouping level. A group holds either only
// groups or only detail rows; readers decide by its first child.
class reGroup : public reNode
{
public:
    explicit reGroup(const reValue &key);
    ~reGroup() override; // deletes the children

    void accept(reVisitor &visitor) override;
    using reNode::get_group;
    reGroup *get_group() override;
    // Takes ownership of child, sets its parent, root and depth (this depth
    // + 1) and appends it. Returns child.
    virtual reNode *add(reNode *child);

    // Reorders the direct children by their value at column: order 1
    // ascending, 2 descending, any other order leaves them. The column is
    // recorded in any case. Children with equal or unordered keys keep their
    // relative order.
    void sort(int order, int column);

    qint32 _sort_column = 0;
    QList<reNode *> _children; // owned, in print order
    // The value lists of all detail rows beneath the group, refilled by the
    // group-values pass before every printing traversal.
    QList<const reValues *> _group_values;
};

// Tree queries of the printers and the sorter. Each takes any node; a node
// that is no group has no children.
reNode *first_child(const reNode *n);
bool has_subgroups(const reNode *n);
bool has_two_group_levels(const reNode *n);
bool has_details(const reNode *n);
// The depth of the node reached by stepping to the first child while there
// is one: the detail rows' depth. 0 (with a warning) for a null node.
int leaf_depth(const reNode *n);
// The same walk: the depth of the detail row reached plus its number of
// values minus 1, i.e. the table columns of a report. A walk ending on a
// group without children counts that group's depth. 0 (with a warning) for
// a null node.
int column_count(const reNode *n);
