#pragma once

#include <functional>

#include <QString>

class QWidget;
class reProgress;

// What every quick report command of a task does: the viewer over the task
// (modal, title bar only) for the report called title, a progress dialog
// when withProgress, the wait cursor and statusText on the main window's
// status bar while build makes the report (build gets the progress sink, or
// null, and returns the HTML), then the viewer runs until closed. GUI thread
// only.
void runQuickReport(QWidget *task, const QString &title, const QString &statusText, bool withProgress,
    const std::function<QString(reProgress *progress)> &build);
