#pragma once

#include <QString>

class QAction;
class vxLog;
class aAutoOptions;
class rRequest;
class aAnswer;

// Process-wide objects of corvelle that start-up (corvelleMain) sets. The
// logs point at a shared null log until one is switched on (never null); the
// documents stay null unless their file was read. What start-up creates lives
// until the process ends.

// Written only by debugMessageHandler (option "debug").
extern vxLog *debugLog;
// The auto-run log, a file log once a scheduling file was read.
extern vxLog *autoLog;
// Query runs and reports (option "logfile", filtered by option "log").
extern vxLog *mainLog;

// The scheduling file of the auto mode (option "auto").
extern aAutoOptions *autoOptions;
// The request and answer documents of the service mode.
extern rRequest *serviceRequest;
extern aAnswer *serviceAnswer;

// What's-this paragraph of the main window's tool bars; %1 takes an extra text.
extern const QString toolbarWhatsThis;

// The six actions every task window borrows while it is shown: made (disabled
// and connected to nothing) by the menu builders, owned by the main window.
extern QAction *filePrintAction;
extern QAction *editCutAction;
extern QAction *editCopyAction;
extern QAction *editPasteAction;
extern QAction *editSelectAllAction;
extern QAction *editFindAction;

// The auto mode is on while a scheduling document exists; the service mode
// while both service documents exist.
bool isAutoMode();
// A batch of the auto mode whose project could not be opened, or a batch
// action that failed (a query with failed searches, a report that could not
// be run, saved or mailed, or ran out of time) notes it here; the program
// then ends with exit code 1 after the last batch instead of 0.
void noteBatchFailure();
bool hadBatchFailure();
bool isServiceRun();
