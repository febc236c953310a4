#pragma once

#include <QString>

// The path of an outside or sibling program. A name with a folder is used as
// it is. A bare name loses a trailing ".exe" and is looked up in the program
// folder first (folder key "app"), then on PATH. Null when not found.
QString findProgram(const QString &name);
