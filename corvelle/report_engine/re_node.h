#pragma once

#include "re_value.h"
#include "re_values.h"

class reGroup;
class reReport;
class reVisitor;

// A node of a report tree. Value 0 is a group's key or a detail row's first
// column. Trees are built top-down: add a node to its parent before adding
// children to it, since add() sets the root and depth of the child only.
class reNode
{
public:
    explicit reNode(const reValue &value);
    virtual ~reNode();

    // Traverses this node (and its subtree) with the visitor.
    virtual void accept(reVisitor &visitor) = 0;
    // This node as a group, or null for a detail row.
    virtual reGroup *get_group();
    const reGroup *get_group() const { return const_cast<reNode *>(this)->get_group(); }

    reGroup *get_parent() const { return _parent; }
    // Value i; an invalid value beyond the end.
    reValue get_value(int i) const { return _values.value(i); }
    reValue value_at(int i) const { return _values.value(i); }
    // The text of value i as toString() gives it, without a copy of a text:
    // see reValues::text().
    const QString &text_at(int i, QString &scratch) const { return _values.text(i, scratch); }
    // Appends v1 always and each further value that is valid; invalid ones are
    // skipped, so later values move left. Append to _values directly to keep
    // invalid cells in place.
    void add_values(const reValue &v1, const reValue &v2 = reValue(), const reValue &v3 = reValue(),
        const reValue &v4 = reValue(), const reValue &v5 = reValue(), const reValue &v6 = reValue(),
        const reValue &v7 = reValue(), const reValue &v8 = reValue());

    reReport *_root = nullptr; // not owned; the report is its own root
    reGroup *_parent = nullptr; // not owned
    qint32 _depth = 0;
    reValues _values;

protected:
    reNode() = default; // no values

private:
    Q_DISABLE_COPY(reNode)
};
