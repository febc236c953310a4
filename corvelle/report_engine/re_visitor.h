#pragma once

class reDetail;
class reGroup;
class reProgress;
class reReport;
class reVisitorFilter;
class reVisitorPrinter;
class reVisitorSorter;

// Walks a report tree (reReport::accept) and consults, at the report, each
// group and each detail row, an optional filter, sorter, printer and progress
// sink, in that order. Attachments are not owned. One visitor per print,
// usually on the stack:
//
//     reVisitor visitor;
//     visitor.set_printer(&printer); // printer._stream set by the caller
//     visitor.set_progress(&progress); // optional
//     report->accept(visitor);
//
// One thread at a time: the window thread, or the statement thread of a run
// that prints its rows as it reads them.
class reVisitor
{
public:
    reVisitor();
    virtual ~reVisitor();

    virtual void set_progress(reProgress *progress);
    virtual void set_filter(reVisitorFilter *filter);
    virtual void set_sorter(reVisitorSorter *sorter);
    virtual void set_printer(reVisitorPrinter *printer);
    // With a progress sink: counts the detail rows and passes the count on.
    virtual void report_started(reReport *report);
    virtual void report_ended(reReport *report);
    // True to visit the group's children.
    virtual bool group_entered(reGroup *group);
    virtual void group_left(reGroup *group);
    virtual void detail_visited(reDetail *detail);

    // The process-wide printing-cancelled flag: while set, every printer
    // writes nothing. Each report traversal starts by clearing it.
    static void set_cancelled(bool cancelled);
    static bool is_cancelled();

    // The steps of a traversal, called by the nodes' accept().
    bool visit_report(reReport *report);
    void leave_report(reReport *report);
    bool visit_group(reGroup *group);
    void leave_group(reGroup *group);
    void visit_detail(reDetail *detail);

    reVisitorFilter *_filter = nullptr;
    reVisitorSorter *_sorter = nullptr;
    reVisitorPrinter *_printer = nullptr;
    reProgress *_progress = nullptr;
    // Suppresses the group-values pass at the start of a report traversal.
    bool _no_group_values = false;

private:
    reVisitor(const reVisitor &) = delete;
    reVisitor &operator=(const reVisitor &) = delete;
};
