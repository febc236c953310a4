/*
 * Writes a report as separated, quoted text, one line per detail row, with the fields of the open
 * groups repeated in front of the row's own cells. begin_group() and end_group() keep the stack of
 * open groups; begin_detail() starts a line from it, cell() adds to the line and end_detail()
 * writes it out. _row_empty tells field() whether a separator is due, so it must be right before
 * each field is added.
 */
#include "re_printer_csv.h"

#include <algorithm>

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
        // Copies up to and including the quote, and the next line adds its double: a"b becomes
        // "a""b".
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
    field(_line, text);
}

void rePrinterCSV::field(QString &line, const QString &text)
{
    const bool first = _row_empty;
    _row_empty = false;
    // Most fields hold no quote: the separator and the quoted text are
    // written in one piece.
    if (text.indexOf(QLatin1Char('"')) < 0) {
        const qsizetype separator = first ? 0 : _separator.size();
        const qsizetype start = line.size();
        // The 2 is for the enclosing quotes: a one-character separator and the text ab add 5
        // characters. The write pointer is taken after the resize, which may move the buffer.
        line.resize(start + separator + text.size() + 2);
        QChar *out = line.data() + start;
        std::copy_n(_separator.constData(), separator, out);
        out += separator;
        *out++ = QLatin1Char('"');
        std::copy_n(text.constData(), text.size(), out);
        out[text.size()] = QLatin1Char('"');
        return;
    }
    if (!first)
        line += _separator;
    appendQuoted(line, text);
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
    // _output is already null here, so the later calls for this report write nothing.
    if (!stream) {
        qDebug("No output stream assigned to report!");
        return;
    }
    _line.truncate(0);
    _group_fields_made = false;
    if (!_headings || !_show_header)
        return;
    _row_empty = true;
    for (const rePrinterHeading &heading : std::as_const(_headings->_items)) {
        if (!heading._hidden)
            field(strip_markup(heading._title));
    }
    // Still set when no heading was visible; then not even a row separator is written.
    if (!_row_empty)
        _line += _row_separator;
    write_line();
}

void rePrinterCSV::end_report(reReport *) { }

void rePrinterCSV::begin_group(reGroup *group)
{
    if (!writing())
        return;
    _group.append(group);
    // The stack has changed, so the group fields kept for the previous rows no longer apply; the
    // next detail row makes them anew.
    _group_fields_made = false;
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
    _group_fields_made = false;
}

void rePrinterCSV::begin_detail(reDetail *)
{
    if (!writing())
        return;
    _line.truncate(0);
    _row_empty = true;
    // With a formatter the group fields are made again for every row and go straight into the
    // line.
    if (_formatter) {
        for (qsizetype i = 0; i < _group.size(); ++i) {
            if (!is_hidden(int(i)))
                field(group_field(_group.at(i), _text));
        }
        return;
    }
    // Without a formatter the group fields are the same on every row of the
    // group: they are made once.
    if (!_group_fields_made) {
        _group_fields.truncate(0);
        for (qsizetype i = 0; i < _group.size(); ++i) {
            if (!is_hidden(int(i)))
                field(_group_fields, group_field(_group.at(i), _text));
        }
        _group_fields_made = true;
    }
    _line += _group_fields;
    // Even an empty text yields two quotes, so an empty string here means that no group field was
    // made and the first cell takes no separator.
    _row_empty = _group_fields.isEmpty();
}

void rePrinterCSV::cell(reDetail *detail, int index)
{
    // Columns are numbered across the open groups first: with two groups open, cell 0 is column 2.
    // Hidden groups still count.
    if (is_hidden(int(_group.size()) + index) || !writing())
        return;
    field(cell_field(detail, index, _text));
}

// A line is written whole; cancelled within it, the fields so far.
void rePrinterCSV::end_detail(reDetail *)
{
    // Tests the stream alone, not writing(), so that a row cut short by a cancel is still written,
    // without its row separator. If the cancel came before begin_detail(), the line is empty and
    // nothing is written.
    if (!_output)
        return;
    if (!reVisitor::is_cancelled())
        _line += _row_separator;
    write_line();
}
