#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

// The one progress dialog over the main window while a long operation runs on
// the GUI thread (creating, opening and importing projects, adding or opening
// module tables). Each function first processes pending events, and those that
// change the dialog process them again afterwards, so the window repaints while
// the caller keeps the GUI thread busy. The dialog is modal, appears only when
// the operation lasts longer than 2000 ms, and keeps its Cancel button, which
// the caller polls with progressCancelled(). GUI thread only.

// Null when no dialog is open.
extern QPointer<QProgressDialog> sharedProgressDialog;

// Closes an open dialog as endProgress() does, then opens a new one titled caption.
void startProgress(const QString &caption);
// The label, kept on one line ("<nobr>text</nobr>").
void setProgressText(const QString &text);
// A total above 0 replaces the total number of steps; then moves to step.
void setProgress(int step, int total);
// True when a dialog is open and its Cancel button was pressed.
bool progressCancelled();
// Deletes the dialog and restores every override cursor (callers set a wait cursor).
void endProgress();
