#include "re_visitor_sorter.h"

#include "re_report.h"

void reVisitorSorter::attach(reVisitor *visitor)
{
    _visitor = visitor;
}

void reVisitorSorter::sort_report(reReport *report)
{
    report->sort(_report_order, 0);
}

void reVisitorSorter::sort_group(reGroup *group)
{
    if (has_details(group))
        group->sort(_detail_order, _detail_column);
    else
        group->sort(_group_order, 0);
}
