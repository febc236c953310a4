#include "re_detail.h"

#include "re_visitor.h"

reDetail::reDetail(const reValue &first)
    : reNode(first)
{ }

void reDetail::accept(reVisitor &visitor)
{
    visitor.visit_detail(this);
}
