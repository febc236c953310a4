#pragma once

#include "re_progress.h"

class QProgressDialog;
class QPushButton;
class QWidget;

// The progress of a quick report while its tree is printed: a progress
// dialog labelled "Generating report..." over the task, shown only when
// printing lasts longer than the dialog's minimum duration. It offers no
// cancelling. GUI thread only.
class qrProgress : public reProgress
{
public:
    explicit qrProgress(QWidget *parent);
    ~qrProgress() override;

    qrProgress(const qrProgress &) = delete;
    qrProgress &operator=(const qrProgress &) = delete;

    void step() override;
    // Also hides the dialog's cancel button.
    void set_total(int total) override;
    void finished() override;

    QProgressDialog *dialog() const { return _dialog; }
    int totalSteps() const { return _totalSteps; }
    int steps() const { return _steps; }

private:
    int _totalSteps = 0;
    int _steps = 0;
    QProgressDialog *_dialog = nullptr; // owned
    QPushButton *_cancelButton = nullptr; // owned by the dialog
};
