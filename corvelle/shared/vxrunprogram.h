#pragma once

#include <QStringList>

#include "aautooptions.h"

// The batch action "exec": starts the program of "run" (used as written, found
// by findProgram: a bare name in the program folder first, then on PATH) with
// the arguments of "arg", "arg1" .. "arg20" (see runProgramArguments), in the
// folder "working_directory" when that is set. Never through a shell: each
// argument reaches the program as it is, placeholders expanded.
//
// Without the key "wait" it returns once the program was started. With it, it
// also waits for the program's end, at most runProgramWaitSeconds, blocking
// the calling thread without processing events (a batch relies on that); a
// program still running then goes on by itself, also after this program ends.
// Returns whether the program started; a failure is a debug-log warning only.
bool runProgram(const aOption &option);

// The values of "arg", then "arg1" to "arg20", in that order, each with
// placeholders expanded; missing and empty ones are skipped.
QStringList runProgramArguments(const aParams &params);

// -1 without the key "wait"; else its value as a decimal number, or 3600 when
// that is below 1 or not a number.
int runProgramWaitSeconds(const aParams &params);
