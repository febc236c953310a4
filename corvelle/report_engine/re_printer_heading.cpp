/*
 * Holds one column's settings and gives its width as decimal text; the constructor leaves _valign
 * and _type at their defaults.
 */
#include "re_printer_heading.h"

rePrinterHeading::rePrinterHeading(const QString &title, int width, bool hidden, int header_align, int align)
    : _width(width)
    , _hidden(hidden)
    , _header_align(header_align)
    , _align(align)
    , _title(title)
{ }

QString rePrinterHeading::width_text() const
{
    return QString::number(_width);
}
