#pragma once

#include <QString>

class QWidget;
class vxReportBuilder;

// The size check before a report runs: the report's estimated record count
// against the threshold of its layout ("/pref" "/reports/threshold/xtab" and
// "/reports/threshold/columnar"; 0 switches the check off). Above it, the
// report size dialog asks whether to run, and may move the threshold, which
// is stored when it changed. True means the report must not run (Abort).
// The report manager calls it before every run that is not unattended; a
// chart never asks. GUI thread.
bool checkReportSize(vxReportBuilder *report, QWidget *parent);

// The dialog's message: variant 1 (a cross-tab that shows all-zero rows), 2
// (any other cross-tab) or 3 (columnar), with the count in the locale's form.
QString reportSizeMessage(int variant, qint64 count);
