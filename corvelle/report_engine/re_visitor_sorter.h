#pragma once

#include <QtGlobal>

class reGroup;
class reReport;
class reVisitor;

// Sorts each level of a tree as a visitor reaches it; the order stays in the
// tree after the print. Orders: 1 ascending, 2 descending, any other value
// leaves the children as they are.
class reVisitorSorter
{
public:
    virtual ~reVisitorSorter() = default;

    // The visitor it is attached to, or null on detach.
    virtual void attach(reVisitor *visitor);
    // The report's own children by column 0.
    virtual void sort_report(reReport *report);
    // Detail rows by _detail_column with _detail_order, groups by column 0
    // with _group_order.
    virtual void sort_group(reGroup *group);

    reVisitor *_visitor = nullptr; // not owned
    qint32 _detail_column = 0;
    qint32 _report_order = 0;
    qint32 _group_order = 0;
    qint32 _detail_order = 0;
};
