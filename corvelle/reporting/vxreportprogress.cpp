/*
 * Counts rows on the run control, not on the dialog, and turns a pressed Cancel, or a true result
 * from the report's event processing, into the cancelled flag of reVisitor.
 */
#include "vxreportprogress.h"

#include <QProgressDialog>

#include "re_visitor.h"
#include "vxreportbuilder.h"

void vxReportProgress::step()
{
    if (!_dialog || !_report)
        return;
    if (_dialog->wasCanceled()) {
        _report->runControl().setCancelled(true);
        reVisitor::set_cancelled(true);
        return;
    }
    _report->runControl().step();
    if (_report->processPendingEvents())
        reVisitor::set_cancelled(true);
}

void vxReportProgress::set_total(int total)
{
    if (!_dialog || !_report)
        return;
    _dialog->setRange(0, total);
    _dialog->setValue(0);
    _report->runControl().setProgress(0);
}

void vxReportProgress::finished() { }
