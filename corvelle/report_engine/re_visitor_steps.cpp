/*
 * Adds one to a running count for each detail row visited, without looking at the row itself.
 */
#include "re_visitor_steps.h"

void reVisitorSteps::detail_visited(reDetail *)
{
    ++_steps;
}
