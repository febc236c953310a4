#pragma once

#include <QtGlobal>

// The engine's invariants are checked with non-fatal warnings in the Qt
// assertion format; the caller then gives up or goes on.
#define RE_WARN_ASSERT(condition, file) qWarning("ASSERT: \"%s\" in %s (%d)", condition, file, __LINE__)
