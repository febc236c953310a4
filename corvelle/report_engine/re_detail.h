#pragma once

#include "re_node.h"

// One data row of a report tree.
class reDetail : public reNode
{
public:
    explicit reDetail(const reValue &first);
    // A row without values, for builders that fill it with add_values() or
    // append to _values themselves.
    reDetail() = default;

    void accept(reVisitor &visitor) override;
};
