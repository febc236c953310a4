#pragma once

#include "re_visitor.h"

// The group-values pass: leaves in every group's _group_values, and in the
// report's, the value lists of all detail rows beneath it in tree order.
class reGroupValuesFilter : public reVisitor
{
public:
    reGroupValuesFilter();

    void report_started(reReport *report) override;
    void report_ended(reReport *report) override;
    bool group_entered(reGroup *group) override;
    void group_left(reGroup *group) override;
    void detail_visited(reDetail *detail) override;
};
