/*
 * Turns a print margin into whole pixels: 2 cm at 300 dpi gives 236.
 */
#include "crlayout.h"

int crLayout::marginPixels(float margin, int dpi) const
{
    double value = margin;
    if (_Units != 0)
        value /= 2.54;
    return int(value * dpi);
}
