/*
 * Keeps the printer last attached, in place of any earlier one.
 */
#include "re_rich_text_notes.h"

void reRichTextNotes::attach(reVisitorPrinter *printer)
{
    _printer = printer;
}
