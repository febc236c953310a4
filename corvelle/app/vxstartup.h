#pragma once

#include <QPixmap>
#include <QString>
#include <QtGlobal>

// Start-up of corvelle: builds the process-wide objects in their fixed order,
// chooses where diagnostics go, registers with the event log, reads the
// documents of an unattended run, refuses to start without SQL drivers, shows
// the splash screen, installs the translators, builds the main window and runs
// the event loop. Returns the process exit code: the event loop's result, or
// 0 when the program stops for want of SQL drivers.
int corvelleMain(int argc, char *argv[]);

// The message handlers; exactly one is installed for the life of the process.
// Both drop messages beginning "QDate::fromString" or "QPixmap". The debug
// handler writes "Debug: ", "Warning: " or "Fatal: " lines to debugLog; the
// other one writes events of category 1 to the event log. A fatal message
// ends the process.
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
void eventLogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The splash picture: "splash.png" over what the desktop shows behind it.
QPixmap splashPixmap();

// Text of the box shown when no SQL driver can be loaded.
QString sqlDriverProblemText(const QString &driverPath);

// Has the settings say when they stop being saved (their lock cannot be
// taken). An interactive run shows one box and goes on: sayIfSettingsAreNotSaved(),
// which its start calls before its own dialogs, shows it when that was found
// already; after it, the box shows as soon as the event loop runs. The auto
// and the service mode say it where they end, with their error codes.
// watchSettingsSaving() comes before the first settings are read.
void watchSettingsSaving();
void sayIfSettingsAreNotSaved();
