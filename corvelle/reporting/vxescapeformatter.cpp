/*
 * Passes the base formatter's headings, group texts and cells through re_html_text() as data, so
 * markup characters in them are shown as text.
 */
#include "vxescapeformatter.h"

#include "re_printer_rich_text.h"
#include "re_text.h"

QString vxEscapeFormatter::heading_text(reGroup *group)
{
    return re_html_text(rePrinterFormatter::heading_text(group), reTextOrigin::data);
}

QString vxEscapeFormatter::subheading_text(reGroup *group)
{
    return re_html_text(rePrinterFormatter::subheading_text(group), reTextOrigin::data);
}

bool vxEscapeFormatter::subheading_bold(reGroup *)
{
    // Group style 2 is the one with two heading levels; without a rich-text printer the heading is
    // not bold.
    const auto *printer = dynamic_cast<const rePrinterRichText *>(_printer);
    return printer && printer->_group_style == 2;
}

QString vxEscapeFormatter::group_text(reGroup *group)
{
    return re_html_text(rePrinterFormatter::group_text(group), reTextOrigin::data);
}

QString vxEscapeFormatter::cell_text(reDetail *detail, int index)
{
    return re_html_text(rePrinterFormatter::cell_text(detail, index), reTextOrigin::data);
}
