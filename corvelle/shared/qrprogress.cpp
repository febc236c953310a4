/*
 * Shows how far the printing of a report has come in a dialog that does not block the task's
 * window. The total sets the dialog's range, each step moves it on by one, and finishing moves it
 * to the total.
 */
#include "qrprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

qrProgress::qrProgress(QWidget *parent)
    : _dialog(new QProgressDialog(parent))
{
    _dialog->setModal(false);
    _cancelButton = new QPushButton(_dialog);
    _dialog->setCancelButton(_cancelButton);
    _dialog->setLabelText(QCoreApplication::translate("qrBase", "Generating report..."));
    // Nothing shows until progress is reported (the constructor's own timer
    // would show the dialog without any).
    _dialog->reset();
}

qrProgress::~qrProgress()
{
    delete _dialog;
    _dialog = nullptr;
}

void qrProgress::step()
{
    _dialog->setValue(++_steps);
    // A dialog that is not modal does not process events in setValue(), so it would not repaint
    // without this. User input waits, so no click can start something else in the middle of
    // printing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void qrProgress::set_total(int total)
{
    _totalSteps = total;
    _dialog->setMaximum(total);
    _cancelButton->hide();
}

void qrProgress::finished()
{
    _dialog->setValue(_totalSteps);
}
