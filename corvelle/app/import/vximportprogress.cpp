#include "vximportprogress.h"

#include "vxprogress.h"

namespace {

constexpr qint64 kPumpMs = 50;

} // namespace

vxImportProgress::~vxImportProgress() = default;

void vxImportProgress::setText(const QString &) { }

void vxImportProgress::setProgress(int, int) { }

bool vxImportProgress::cancelled()
{
    return false;
}

vxDialogImportProgress::vxDialogImportProgress()
{
    _sincePump.start();
}

bool vxDialogImportProgress::due()
{
    if (_sincePump.elapsed() < kPumpMs)
        return false;
    _sincePump.restart();
    return true;
}

void vxDialogImportProgress::setText(const QString &text)
{
    ::setProgressText(text);
    _sincePump.restart();
}

void vxDialogImportProgress::setProgress(int step, int total)
{
    // A new total always reaches the dialog, or later positions would be
    // shown against the total of the step before.
    if (total > 0 || due())
        ::setProgress(step, total);
}

bool vxDialogImportProgress::cancelled()
{
    if (_cancelled)
        return true;
    // A click reaches the dialog only while events are processed; once there,
    // it is seen at the next call, pumped or not.
    if (due())
        _cancelled = progressCancelled();
    else
        _cancelled = sharedProgressDialog && sharedProgressDialog->wasCanceled();
    return _cancelled;
}
