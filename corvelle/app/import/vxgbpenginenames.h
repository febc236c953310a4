#pragma once

#include <QString>

// The engine id a name of the outside ranking tool stands for, compared
// exactly (case-sensitive) with the simplified, trimmed name; -1 for a name
// the tool has that no engine here matches, and for any other name.
int gbpEngineId(const QString &name);
