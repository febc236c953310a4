#pragma once

#include <cstddef>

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

    // Rows come from a pool of their own, side by side in the order they are
    // made (see the source).
    static void *operator new(std::size_t size);
    static void operator delete(void *node, std::size_t size) noexcept;
};
