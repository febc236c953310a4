#pragma once

#include <QList>

class reGroup;
class reNode;
class reReport;
class reVisitor;

// Prints a report tree while it is built, for output that keeps no tree:
// the builder adds nodes top-down as usual and reports each one. The
// printer sees the same calls as on a walk of the whole tree, and the tree
// holds only what is not printed yet and what the printers look at: the
// open groups with their last children. So memory follows the depth of
// the tree, not its rows.
//
//   reTreeStream stream(visitor, report);
//   group->add(node);
//   stream.added(node);
//   ...
//   stream.finish();
//
// The report is begun with its first detail row, once its first nodes show
// the tree's shape; a group is entered with its first detail row and left
// when a later node takes its place in its parent, which then lets go of
// it. A visitor with a filter or a sorter needs the whole tree and is not
// for this; nor is a progress sink, whose total is the rows of the tree.
class reTreeStream
{
public:
    reTreeStream(reVisitor &visitor, reReport *report);
    reTreeStream(const reTreeStream &) = delete;
    reTreeStream &operator=(const reTreeStream &) = delete;

    // node was just added to its parent.
    void added(reNode *node);
    // Leaves the open groups and ends the report (begun first when no row
    // came). Nothing may be added after it.
    void finish();

private:
    // Leaves the entered groups below parent.
    void leaveBelow(const reGroup *parent);

    reVisitor &_visitor;
    reReport *_report;
    bool _begun = false;
    QList<reGroup *> _entered; // groups entered, outermost first
};
