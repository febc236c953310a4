#pragma once

#include <QString>

class QWidget;

// The command that opens web pages, read once at start-up by
// readBrowserCommand(): the first entry of $BROWSER (entries are separated by
// ':'; its "%s" stands for the page, as the variable's convention has it),
// else "xdg-open %1". Null until read.
extern QString browserCommand;

void readBrowserCommand();

// Starts browserCommand for url without waiting, when url is an http or
// https address, or a file URL inside the program's data folder (where it
// keeps the pages it saved); anything else (an engine pack may name any
// address) is refused with a warning. The command is split into
// program and arguments first; the url (blanks and '"' percent-encoded) then
// replaces "%1" inside the arguments, or is appended as one last argument when
// the command holds no "%1". No shell is involved, so the url stays exactly one
// argument. False when refused or nothing could be started.
bool openUrl(const QString &url);

// openUrl for a command the user gave in a window: when the address was
// fine but no browser could be started, a warning box (titled caption, on
// parent) says so. True when a browser was started.
bool openUrlFor(QWidget *parent, const QString &caption, const QString &url);

// When widget is a label, opens the target of the first href="..." in its
// text (attribute name in any case, blanks around "=" allowed). True when a
// browser was started.
bool openLabelLink(QWidget *widget);
