#include "re_visitor.h"

#include <atomic>

#include "re_detail.h"
#include "re_group_values_filter.h"
#include "re_progress.h"
#include "re_report.h"
#include "re_visitor_filter.h"
#include "re_visitor_printer.h"
#include "re_visitor_sorter.h"
#include "re_visitor_steps.h"

namespace {
// Written by the progress sink inside a traversal and read by the printers
// of that traversal, on the thread that runs it (the window thread, or the
// statement thread for rows printed as they are read); atomic, as one run's
// traversal may follow another's on a different thread.
std::atomic<bool> printingCancelled { false };
} // namespace

reVisitor::reVisitor() = default;

reVisitor::~reVisitor() = default;

void reVisitor::set_progress(reProgress *progress)
{
    _progress = progress;
}

void reVisitor::set_filter(reVisitorFilter *filter)
{
    if (_filter)
        _filter->attach(nullptr);
    _filter = filter;
    if (_filter)
        _filter->attach(this);
}

void reVisitor::set_sorter(reVisitorSorter *sorter)
{
    if (_sorter)
        _sorter->attach(nullptr);
    _sorter = sorter;
    if (_sorter)
        _sorter->attach(this);
}

void reVisitor::set_printer(reVisitorPrinter *printer)
{
    if (_printer)
        _printer->_visitor = nullptr;
    _printer = printer;
    if (_printer)
        _printer->_visitor = this;
}

void reVisitor::report_started(reReport *report)
{
    if (!_progress)
        return;
    // The counting pass sees the same filter, so the total matches the steps.
    reVisitorSteps steps;
    steps._filter = _filter;
    report->accept(steps);
    _progress->set_total(steps._steps);
}

void reVisitor::report_ended(reReport *)
{
    if (_progress)
        _progress->finished();
}

bool reVisitor::group_entered(reGroup *)
{
    return true;
}

void reVisitor::group_left(reGroup *) { }

void reVisitor::detail_visited(reDetail *)
{
    if (_progress)
        _progress->step();
}

void reVisitor::set_cancelled(bool cancelled)
{
    printingCancelled.store(cancelled, std::memory_order_relaxed);
}

bool reVisitor::is_cancelled()
{
    return printingCancelled.load(std::memory_order_relaxed);
}

bool reVisitor::visit_report(reReport *report)
{
    set_cancelled(false);
    if (!_no_group_values) {
        // Assigned directly: attach() would move the filter's back-pointer.
        reGroupValuesFilter values;
        values._filter = _filter;
        report->accept(values);
    }
    if (_filter && !_filter->accept_report(report))
        return false;
    if (_sorter)
        _sorter->sort_report(report);
    if (_printer)
        _printer->begin_report(_printer->_stream, report);
    report_started(report);
    return true;
}

void reVisitor::leave_report(reReport *report)
{
    if (_printer)
        _printer->end_report(report);
    report_ended(report);
}

bool reVisitor::visit_group(reGroup *group)
{
    if (_filter && !_filter->accept_group(group))
        return false;
    if (_sorter)
        _sorter->sort_group(group);
    if (_printer)
        _printer->begin_group(group);
    return group_entered(group);
}

void reVisitor::leave_group(reGroup *group)
{
    if (_printer)
        _printer->end_group(group);
    group_left(group);
}

void reVisitor::visit_detail(reDetail *detail)
{
    if (_filter && !_filter->accept_detail(detail))
        return;
    if (_printer) {
        _printer->begin_detail(detail);
        const int n = int(detail->_values.size());
        for (int c = 0; c < n; ++c)
            _printer->cell(detail, c);
        _printer->end_detail(detail);
    }
    detail_visited(detail);
}
