#include "re_visitor_printer.h"

#include "re_detail.h"
#include "re_node_group.h"
#include "re_printer_formatter.h"
#include "re_printer_headings.h"

namespace {

// A value's text as QVariant::toString() gives it; a text is not copied and
// a whole number is written into scratch without a new allocation.
const QString &textOf(const reValue &value, QString &scratch)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(value.constData());
    case QMetaType::LongLong: {
        const qlonglong number = *static_cast<const qlonglong *>(value.constData());
        char digits[24];
        char *end = digits + sizeof digits;
        char *at = end;
        qulonglong rest = number < 0 ? 0 - qulonglong(number) : qulonglong(number);
        do {
            *--at = char('0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (number < 0)
            *--at = '-';
        scratch.truncate(0);
        scratch.append(QLatin1StringView(at, end - at));
        return scratch;
    }
    default:
        scratch = value.toString();
        return scratch;
    }
}

} // namespace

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
    return textOf(group->value_at(0), scratch);
}

const QString &reVisitorPrinter::cell_field(reDetail *detail, int index, QString &scratch) const
{
    if (_formatter) {
        scratch = _formatter->cell_text(detail, index);
        return scratch;
    }
    return textOf(detail->value_at(index), scratch);
}
