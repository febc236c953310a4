#include "re_printer_csv.h"

#include <QDebug>
#include <QTextStream>

#include "re_assert.h"
#include "re_detail.h"
#include "re_printer_headings.h"
#include "re_report.h"
#include "re_text.h"
#include "re_visitor.h"

namespace {
constexpr const char *sourceFile = "report_engine/re_printer_csv.cpp";

// A field in double quotes; an inner quote is doubled so that readers keep
// the field boundaries.
void appendQuoted(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    qsizetype run = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('"')); at >= 0; at = text.indexOf(QLatin1Char('"'), run)) {
        out += QStringView(text).mid(run, at + 1 - run);
        out += QLatin1Char('"');
        run = at + 1;
    }
    out += QStringView(text).mid(run);
    out += QLatin1Char('"');
}
} // namespace

rePrinterCSV::rePrinterCSV(const QString &separator, const QString &row_separator)
    : _separator(separator)
    , _row_separator(row_separator)
{ }

bool rePrinterCSV::writing() const
{
    return _output && !reVisitor::is_cancelled();
}

void rePrinterCSV::field(const QString &text)
{
    if (!_row_empty)
        _line += _separator;
    _row_empty = false;
    appendQuoted(_line, text);
}

void rePrinterCSV::write_line()
{
    if (!_line.isEmpty())
        *_output << _line;
    _line.truncate(0); // keeps the capacity for the next line
}

void rePrinterCSV::begin_report(QTextStream *stream, reReport *report)
{
    if (reVisitor::is_cancelled())
        return;
    _group.clear();
    _current_report = report;
    _output = stream;
    if (!stream) {
        qDebug("No output stream assigned to report!");
        return;
    }
    _line.truncate(0);
    if (!_headings || !_show_header)
        return;
    _row_empty = true;
    for (const rePrinterHeading &heading : std::as_const(_headings->_items)) {
        if (!heading._hidden)
            field(strip_markup(heading._title));
    }
    if (!_row_empty)
        _line += _row_separator;
    write_line();
}

void rePrinterCSV::end_report(reReport *) { }

void rePrinterCSV::begin_group(reGroup *group)
{
    if (writing())
        _group.append(group);
}

void rePrinterCSV::end_group(reGroup *)
{
    if (!writing())
        return;
    if (_group.isEmpty()) {
        RE_WARN_ASSERT("!_group.empty()", sourceFile);
        return;
    }
    _group.removeLast();
}

void rePrinterCSV::begin_detail(reDetail *)
{
    if (!writing())
        return;
    _line.truncate(0);
    _row_empty = true;
    for (qsizetype i = 0; i < _group.size(); ++i) {
        if (!is_hidden(int(i)))
            field(group_field_text(_group.at(i)));
    }
}

void rePrinterCSV::cell(reDetail *detail, int index)
{
    if (!writing() || is_hidden(int(_group.size()) + index))
        return;
    field(cell_field_text(detail, index));
}

// A line is written whole; cancelled within it, the fields so far.
void rePrinterCSV::end_detail(reDetail *)
{
    if (!_output)
        return;
    if (!reVisitor::is_cancelled())
        _line += _row_separator;
    write_line();
}
