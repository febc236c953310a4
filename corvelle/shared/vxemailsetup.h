#pragma once

#include <functional>

class QWidget;

// What a report e-mail does when no SMTP server is set: the Preferences
// dialog opens on its Email page, and the mail goes on only when the dialog
// was accepted with a server entered (accepting stores the settings). The
// dialog belongs to the application, so the main window installs the opener;
// without one (a program or test without the dialog) the answer is false.
// GUI thread only.
using vxEmailSetup = std::function<bool(QWidget *parent)>;

void setEmailSetup(vxEmailSetup setup);
bool runEmailSetup(QWidget *parent);
