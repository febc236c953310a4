#include "vxrand.h"

namespace {
unsigned state = 1;
}

void vxSrand(unsigned seed)
{
    state = seed;
}

int vxRand()
{
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFFu);
}
