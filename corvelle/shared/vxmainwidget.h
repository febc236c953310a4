#pragma once

class QWidget;

// The application's main widget: the parent of the shared progress dialog, of
// the overwrite questions and of the help window. Start-up registers the main
// window here; until then (and in tests) it is the top-level widget named
// "mainWindow", if any. Null when there is none. GUI thread only.
void setMainWidget(QWidget *widget);
QWidget *mainWidget();
