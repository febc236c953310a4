#pragma once

#include <QString>
#include <QStringList>

// The path of an outside or sibling program. A name with a folder is used as
// it is. A bare name loses a trailing ".exe" and is looked up in the program
// folder first (folder key "app"), then on PATH. Null when not found.
QString findProgram(const QString &name);

// Starts program (a path, as findProgram gives it) with arguments and does not
// wait for it. It runs in a session of its own, in our folder and environment,
// with our standard input, output and error and no other descriptor of ours,
// and goes on after this program ends. Our memory is not copied for it, so the
// start costs the same in a large process as in a small one.
// Returns whether it started.
bool startDetachedProgram(const QString &program, const QStringList &arguments);
