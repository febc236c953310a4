/*
 * Collects the legend's pairs in call order and remembers the printer.
 */
#include "re_rich_text_legend.h"

void reRichTextLegend::attach(reVisitorPrinter *printer)
{
    _printer = printer;
}

void reRichTextLegend::add(const QString &prompt, const QString &content)
{
    _items.append(qMakePair(prompt, content));
}
