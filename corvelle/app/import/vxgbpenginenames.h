#pragma once

#include <QString>

// The engine id a name of the outside ranking tool stands for, compared
// exactly (case-sensitive) with the simplified, trimmed name; -1 for a name
// the tool has that no engine here matches, and for any other name. The
// names of the engines this program's catalogue ships (Google, Bing,
// DuckDuckGo) give those engines' ids; the others the id of the tool's own
// catalogue, which the engine list has only when the user added that engine.
int gbpEngineId(const QString &name);
