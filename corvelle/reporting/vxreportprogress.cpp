#include "vxreportprogress.h"

#include <QProgressDialog>

#include "re_visitor.h"
#include "vxreportbuilder.h"

void vxReportProgress::step()
{
    if (!_dialog)
        return;
    if (_dialog->wasCanceled()) {
        vxReportBuilder::setCanceled(true);
        reVisitor::set_cancelled(true);
        return;
    }
    vxReportBuilder::setPendingProgress(vxReportBuilder::pendingProgress() + 1);
    if (vxReportBuilder::processPendingEvents())
        reVisitor::set_cancelled(true);
}

void vxReportProgress::set_total(int total)
{
    if (!_dialog)
        return;
    _dialog->setRange(0, total);
    _dialog->setValue(0);
    vxReportBuilder::setPendingProgress(0);
}

void vxReportProgress::finished() { }
