#include "re_report.h"

#include "re_visitor.h"

reReport::reReport(const QString &title)
    : reGroup(reValue(title))
{
    _root = this;
}

void reReport::accept(reVisitor &visitor)
{
    // The children are visited whatever the start answers.
    visitor.visit_report(this);
    for (qsizetype i = 0; i < _children.size(); ++i)
        _children.at(i)->accept(visitor);
    visitor.leave_report(this);
}
