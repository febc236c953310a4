#pragma once

#include <QPointer>

#include "re_progress.h"

class QProgressDialog;
class vxReportBuilder;

// The progress sink of a report's printing pass: advances the global report
// progress dialog once per printed row and stops the printers when its Cancel
// is pressed. Silent until the run's pass 3 hands it the dialog and the
// report whose run it counts. The report manager owns one and passes it to
// every run. Window thread only.
class vxReportProgress : public reProgress
{
public:
    vxReportProgress() = default;

    void step() override;
    void set_total(int total) override;
    void finished() override;

    void setDialog(QProgressDialog *dialog, const vxReportBuilder *report)
    {
        _dialog = dialog;
        _report = report;
    }
    QProgressDialog *dialog() const { return _dialog; }

private:
    QPointer<QProgressDialog> _dialog;
    const vxReportBuilder *_report = nullptr; // set with the dialog
};
