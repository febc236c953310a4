#pragma once

// The C runtime's rand() as the query program's pauses and profile choice
// expect it: values 0..32767, a sequence fixed by the seed. A small LCG of our
// own (the classic constants), so the range is the same on every platform.
// One process-wide state; the query program has one thread.
constexpr int vxRandMax = 32767;

void vxSrand(unsigned seed);
int vxRand();
