#include "re_tree_stream.h"

#include "re_detail.h"
#include "re_report.h"
#include "re_visitor.h"

reTreeStream::reTreeStream(reVisitor &visitor, reReport *report)
    : _visitor(visitor)
    , _report(report)
{ }

void reTreeStream::leaveBelow(const reGroup *parent)
{
    while (!_entered.isEmpty() && _entered.last() != parent)
        _visitor.leave_group(_entered.takeLast());
}

void reTreeStream::added(reNode *node)
{
    reGroup *parent = node->get_parent();
    if (!parent)
        return;
    // The sibling before it is complete: left (with what is open below it)
    // and let go of. The parent keeps the new node, so no printer finds it
    // empty.
    if (parent->_children.size() > 1) {
        if (parent == _report || _entered.contains(parent))
            leaveBelow(parent);
        reNode *previous = parent->_children.at(parent->_children.size() - 2);
        parent->_children.remove(parent->_children.size() - 2);
        delete previous;
    }
    if (node->get_group())
        return;
    // A row: the report and the groups above it begin now, outermost first.
    if (!_begun) {
        _begun = true;
        _visitor.visit_report(_report);
    }
    if (parent != _report && (_entered.isEmpty() || _entered.last() != parent)) {
        QList<reGroup *> path;
        for (reGroup *group = parent; group && group != _report; group = group->get_parent())
            path.prepend(group);
        for (reGroup *group : std::as_const(path)) {
            if (!_entered.contains(group)) {
                _visitor.visit_group(group);
                _entered.append(group);
            }
        }
    }
    _visitor.visit_detail(static_cast<reDetail *>(node));
}

void reTreeStream::finish()
{
    if (!_begun) {
        _begun = true;
        _visitor.visit_report(_report);
    }
    leaveBelow(nullptr);
    _visitor.leave_report(_report);
}
