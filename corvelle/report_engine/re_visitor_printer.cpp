#include "re_visitor_printer.h"

#include "re_detail.h"
#include "re_node_group.h"
#include "re_printer_formatter.h"
#include "re_printer_headings.h"

reVisitorPrinter::~reVisitorPrinter() = default;

void reVisitorPrinter::set_summary(rePrinterSummary *summary)
{
    if (_summary_hook)
        _summary_hook->attach(nullptr);
    _summary_hook = summary;
    if (_summary_hook)
        _summary_hook->attach(this);
}

void reVisitorPrinter::set_headings(rePrinterHeadings *headings)
{
    if (_headings)
        _headings->attach(nullptr);
    _headings = headings;
    if (_headings)
        _headings->attach(this);
}

void reVisitorPrinter::set_formatter(rePrinterFormatter *formatter)
{
    if (_formatter)
        _formatter->attach(nullptr);
    _formatter = formatter;
    if (_formatter)
        _formatter->attach(this);
}

QString reVisitorPrinter::group_field_text(reGroup *group) const
{
    return _formatter ? _formatter->group_text(group) : group->value_at(0).toString();
}

QString reVisitorPrinter::cell_field_text(reDetail *detail, int index) const
{
    return _formatter ? _formatter->cell_text(detail, index) : detail->value_at(index).toString();
}

const QString &reVisitorPrinter::group_field(reGroup *group, QString &scratch) const
{
    if (_formatter) {
        scratch = _formatter->group_text(group);
        return scratch;
    }
    return group->text_at(0, scratch);
}

const QString &reVisitorPrinter::cell_field(reDetail *detail, int index, QString &scratch) const
{
    if (_formatter) {
        scratch = _formatter->cell_text(detail, index);
        return scratch;
    }
    return detail->text_at(index, scratch);
}
