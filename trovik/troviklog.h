#pragma once

#include <QString>

#include "vxlog.h"

// The query program's log: a vxNullLog until main chooses a log file, then a
// vxEventLog put in its place (main deletes the old object). Lives until exit.
extern vxLog *trovikLog;

// A URL text as it may be logged or recorded: its user name and password
// become "***", also when it does not parse; everything else stays as it was.
QString loggableUrl(const QString &url);
