/*
 * Finds and counts the headings that are not hidden.
 */
#include "re_printer_headings.h"

void rePrinterHeadings::attach(reVisitorPrinter *printer)
{
    _printer = printer;
}

bool rePrinterHeadings::is_last_visible(int index) const
{
    // Scans from the right: the first visible heading decides, and without one the answer is
    // false.
    for (qsizetype i = _items.size() - 1; i >= 0; --i) {
        if (!_items.at(i)._hidden)
            return i == index;
    }
    return false;
}

int rePrinterHeadings::visible_count() const
{
    int n = 0;
    for (const rePrinterHeading &h : _items)
        n += h._hidden ? 0 : 1;
    return n;
}
