/*
 * Answers true for whatever group is asked about, without looking at it.
 */
#include "qrengineoptionsformatter.h"

bool qrEngineOptionsFormatter::heading_bold(reGroup *)
{
    return true;
}
