/*
 * Gives each text as the tree value's toString() and makes nothing bold, so a subclass overrides
 * only what it wants to change. Group texts come from value 0 of the group, cell texts from the
 * value at the cell's index.
 */
#include "re_printer_formatter.h"

#include "re_detail.h"
#include "re_node_group.h"

void rePrinterFormatter::attach(reVisitorPrinter *printer)
{
    _printer = printer;
}

QString rePrinterFormatter::heading_text(reGroup *group)
{
    return group->value_at(0).toString();
}

bool rePrinterFormatter::heading_bold(reGroup *)
{
    return false;
}

QString rePrinterFormatter::subheading_text(reGroup *group)
{
    return group->value_at(0).toString();
}

bool rePrinterFormatter::subheading_bold(reGroup *)
{
    return false;
}

QString rePrinterFormatter::group_text(reGroup *group)
{
    return group->value_at(0).toString();
}

bool rePrinterFormatter::group_bold(reGroup *)
{
    return false;
}

QString rePrinterFormatter::cell_text(reDetail *detail, int index)
{
    return detail->value_at(index).toString();
}

bool rePrinterFormatter::row_start(reDetail *)
{
    return false;
}

bool rePrinterFormatter::cell_bold(reDetail *, int)
{
    return false;
}

// The colour stays as the printer set it.
void rePrinterFormatter::row_color(QString *) { }

void rePrinterFormatter::row_end() { }
