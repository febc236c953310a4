/*
 * Holds the process-wide pointers that start-up fills in and derives the run modes from them: a
 * mode is on exactly while its documents are non-null, so there is no separate mode flag to keep
 * in step.
 */
#include "vxglobals.h"

#include "vxlog.h"

namespace {

// Every log starts here, so a write before start-up set the logs (or in a
// test) is simply discarded.
vxNullLog nullLog;
bool batchFailed = false;

} // namespace

vxLog *debugLog = &nullLog;
vxLog *autoLog = &nullLog;
vxLog *mainLog = &nullLog;

QAction *filePrintAction = nullptr;
QAction *editCutAction = nullptr;
QAction *editCopyAction = nullptr;
QAction *editPasteAction = nullptr;
QAction *editSelectAllAction = nullptr;
QAction *editFindAction = nullptr;

aAutoOptions *autoOptions = nullptr;
rRequest *serviceRequest = nullptr;
aAnswer *serviceAnswer = nullptr;

const QString toolbarWhatsThis = QStringLiteral(
    "<p>Toolbars contain a number of buttons to provide quick access to often used "
    "functions.%1<br>Right-click "
    "the toolbar or its handle to hide the toolbar. Or, click and drag to place the toolbar in a different "
    "location.</p>");

bool isAutoMode()
{
    return autoOptions != nullptr;
}

void noteBatchFailure()
{
    // Nothing here clears the flag again, so one failure marks the whole run however many later
    // batches succeed.
    batchFailed = true;
}

bool hadBatchFailure()
{
    return batchFailed;
}

bool isServiceRun()
{
    return serviceRequest != nullptr && serviceAnswer != nullptr;
}
