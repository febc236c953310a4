/*
 * Fills a node's value list by appending, and answers by default that a node is no group.
 */
#include "re_node.h"

reNode::reNode(const reValue &value)
{
    _values.append(value);
}

reNode::~reNode() = default;

reGroup *reNode::get_group()
{
    return nullptr;
}

void reNode::add_values(const reValue &v1, const reValue &v2, const reValue &v3, const reValue &v4,
    const reValue &v5, const reValue &v6, const reValue &v7, const reValue &v8)
{
    _values.append(v1);
    // Given 1, an invalid value and 3, the list gains just 1 and 3.
    for (const reValue *v : { &v2, &v3, &v4, &v5, &v6, &v7, &v8 }) {
        if (v->isValid())
            _values.append(*v);
    }
}
