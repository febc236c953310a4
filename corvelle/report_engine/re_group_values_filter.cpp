/*
 * Gathers pointers to the value lists of accepted detail rows, from the bottom of the tree up.
 * Each detail row adds its list to its direct parent, and a group that is left, or the report at
 * its end, appends the finished lists of its child groups. With child groups of 2 and 3 rows, the
 * parent ends up with 5 lists.
 */
#include "re_group_values_filter.h"

#include "re_assert.h"
#include "re_detail.h"
#include "re_report.h"
#include "re_visitor_filter.h"

namespace {
constexpr const char *sourceFile = "report_engine/re_group_values_filter.cpp";

// Appends the lists of the leading child groups; stops at the first child
// that is no group.
void collect(reGroup *group)
{
    for (reNode *child : std::as_const(group->_children)) {
        const reGroup *g = child->get_group();
        if (!g)
            break;
        group->_group_values.append(g->_group_values);
    }
}
} // namespace

reGroupValuesFilter::reGroupValuesFilter()
{
    _no_group_values = true;
}

void reGroupValuesFilter::report_started(reReport *report)
{
    report->_group_values.clear();
    if (_filter)
        _filter->accept_report(report);
}

void reGroupValuesFilter::report_ended(reReport *report)
{
    collect(report);
}

bool reGroupValuesFilter::group_entered(reGroup *group)
{
    // Cleared before the filter is asked, so a refused group keeps nothing from an earlier pass.
    group->_group_values.clear();
    return !_filter || _filter->accept_group(group);
}

void reGroupValuesFilter::group_left(reGroup *group)
{
    collect(group);
}

void reGroupValuesFilter::detail_visited(reDetail *detail)
{
    if (_filter && !_filter->accept_detail(detail))
        return;
    reGroup *parent = detail->get_parent();
    if (!parent) {
        RE_WARN_ASSERT("d->get_parent()", sourceFile);
        return;
    }
    if (!parent->get_group()) {
        RE_WARN_ASSERT("d->get_parent()->get_group()", sourceFile);
        return;
    }
    // Stores the address, not a copy: the entry is valid only as long as the detail row lives.
    parent->_group_values.append(&detail->_values);
}
