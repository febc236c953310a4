#include "re_node_group.h"

#include <algorithm>

#include "re_assert.h"
#include "re_report.h"
#include "re_visitor.h"

namespace {
constexpr const char *sourceFile = "report_engine/re_node_group.cpp";

const reNode *firstLeaf(const reNode *n)
{
    for (;;) {
        const reGroup *g = n->get_group();
        if (!g || g->_children.isEmpty())
            return n;
        n = g->_children.first();
    }
}
} // namespace

reGroup::reGroup(const reValue &key)
    : reNode(key)
{ }

reGroup::~reGroup()
{
    qDeleteAll(_children);
}

void reGroup::accept(reVisitor &visitor)
{
    if (!visitor.visit_group(this))
        return;
    // By index: a child's accept never changes this list.
    for (qsizetype i = 0; i < _children.size(); ++i)
        _children.at(i)->accept(visitor);
    visitor.leave_group(this);
}

reGroup *reGroup::get_group()
{
    return this;
}

reNode *reGroup::add(reNode *child)
{
    if (!child) {
        RE_WARN_ASSERT("child", sourceFile);
        return nullptr;
    }
    child->_parent = this;
    child->_root = _root;
    child->_depth = _depth + 1;
    _children.append(child);
    return child;
}

void reGroup::sort(int order, int column)
{
    _sort_column = column;
    if (order != 1 && order != 2)
        return;
    // The key is read through the child's parent, whose column is the sort
    // column; a child outside a group is never less than anything.
    const auto less = [](const reNode *a, const reNode *b) {
        const reGroup *pa = a->get_parent();
        const reGroup *pb = b->get_parent();
        if (!pa || !pa->get_group() || !pb || !pb->get_group())
            return false;
        return reValues::less(a->_values, pa->_sort_column, b->_values, pb->_sort_column);
    };
    // A merge sort: the cross-type ordering is not a strict weak ordering,
    // and std::sort may run past the range with such a comparison.
    if (order == 1)
        std::stable_sort(_children.begin(), _children.end(), less);
    else
        std::stable_sort(
            _children.begin(), _children.end(), [&](const reNode *a, const reNode *b) { return less(b, a); });
}

reNode *first_child(const reNode *n)
{
    const reGroup *g = n ? n->get_group() : nullptr;
    return g && !g->_children.isEmpty() ? g->_children.first() : nullptr;
}

bool has_subgroups(const reNode *n)
{
    const reNode *c = first_child(n);
    return c && c->get_group();
}

bool has_two_group_levels(const reNode *n)
{
    return has_subgroups(n) && has_subgroups(first_child(n));
}

bool has_details(const reNode *n)
{
    const reNode *c = first_child(n);
    return c && !c->get_group();
}

int leaf_depth(const reNode *n)
{
    if (!n) {
        RE_WARN_ASSERT("n != 0", sourceFile);
        return 0;
    }
    return firstLeaf(n)->_depth;
}

int column_count(const reNode *n)
{
    if (!n) {
        RE_WARN_ASSERT("n != 0", sourceFile);
        return 0;
    }
    const reNode *leaf = firstLeaf(n);
    if (leaf->get_group())
        return leaf->_depth;
    return leaf->_depth + int(leaf->_values.size()) - 1;
}
