#pragma once

class vxReportBuilder;

// Makes report objects by report kind (the report group: 1 ranking reports,
// 2 news reports) and stock report id, for the report manager, which gets
// one from the task window that shows the reports.
class vxReportingFactory
{
public:
    virtual ~vxReportingFactory() = default;

    // A new report, initialised and prepared, or null for a kind and id the
    // factory does not know. The caller owns the report.
    virtual vxReportBuilder *create(int kind, int id) const = 0;
    // Whether create makes a report of that kind and id, without preparing one.
    virtual bool knows(int kind, int id) const = 0;
};
