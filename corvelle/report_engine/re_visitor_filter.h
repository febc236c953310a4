#pragma once

class reDetail;
class reGroup;
class reReport;
class reVisitor;

// A filter that may skip parts of a traversal.
class reVisitorFilter
{
public:
    virtual ~reVisitorFilter() = default;
    // The visitor it is attached to, or null on detach.
    virtual void attach(reVisitor *visitor) { }
    virtual bool accept_report(reReport *report) = 0;
    virtual bool accept_group(reGroup *group) = 0;
    virtual bool accept_detail(reDetail *detail) = 0;
};
