/*
 * Turns the calls of a report traversal into XML text, buffering each record in one string and
 * sending it to the stream when the row ends. begin_report() must come first, as it sets the
 * stream and the root name that the later calls use. Entered groups form a stack whose values are
 * repeated at the start of each record, ahead of the row's own cells.
 */
#include "re_printer_xml.h"

#include <QDebug>
#include <QTextStream>

#include "re_assert.h"
#include "re_detail.h"
#include "re_printer_headings.h"
#include "re_report.h"
#include "re_text.h"
#include "re_visitor.h"

namespace {
constexpr const char *sourceFile = "report_engine/re_printer_xml.cpp";
}

rePrinterXML::rePrinterXML() = default;

bool rePrinterXML::writing() const
{
    return _output && !reVisitor::is_cancelled();
}

// Fills the list up to k on demand: without headings, k = 2 on an empty list adds Col1, Col2 and
// Col3. The reference holds until the next append.
const QString &rePrinterXML::name(int k)
{
    while (_names.size() <= k) {
        const int i = int(_names.size());
        _names.append(_headings ? to_xml_name(_headings->at(i)._title) : QStringLiteral("Col%1").arg(i + 1));
    }
    return _names.at(k);
}

void rePrinterXML::field(int k, const QString &text)
{
    const QString &n = name(k);
    _line += QLatin1String("\t\t<");
    _line += n;
    _line += QLatin1Char('>');
    append_xml_text(_line, text);
    _line += QLatin1String("</");
    _line += n;
    _line += QLatin1String(">\n");
}

void rePrinterXML::begin_report(QTextStream *stream, reReport *report)
{
    if (reVisitor::is_cancelled())
        return;
    _group.clear();
    _names.clear();
    _current_report = report;
    // Stored before the null test, so that a null stream makes the later calls of this print do
    // nothing.
    _output = stream;
    if (!stream) {
        qDebug("No output stream assigned to xml!");
        return;
    }
    _root_name = to_xml_name(report->get_value(0).toString());
    *_output << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    *_output << '<' << _root_name << ">\n";
}

void rePrinterXML::end_report(reReport *)
{
    if (writing())
        *_output << "</" << _root_name << ">\n";
}

void rePrinterXML::begin_group(reGroup *group)
{
    if (writing())
        _group.append(group);
}

void rePrinterXML::end_group(reGroup *)
{
    if (!writing())
        return;
    if (_group.isEmpty()) {
        RE_WARN_ASSERT("!_group.empty()", sourceFile);
        return;
    }
    _group.removeLast();
}

void rePrinterXML::begin_detail(reDetail *)
{
    if (!writing())
        return;
    _line.truncate(0); // keeps the capacity for the next record
    _line += QLatin1String("\t<Record>\n");
    for (qsizetype i = 0; i < _group.size(); ++i) {
        if (!is_hidden(int(i)))
            field(int(i), group_field_text(_group.at(i)));
    }
}

void rePrinterXML::cell(reDetail *detail, int index)
{
    // Groups take the first positions: with two entered, cell 0 is position 2 for both the name
    // and the hidden test.
    const int k = int(_group.size()) + index;
    if (!writing() || is_hidden(k))
        return;
    field(k, cell_field_text(detail, index));
}

// A record is written whole; cancelled within it, the fields so far.
void rePrinterXML::end_detail(reDetail *)
{
    if (!_output)
        return;
    if (!reVisitor::is_cancelled())
        _line += QLatin1String("\t</Record>\n");
    if (!_line.isEmpty())
        *_output << _line;
    _line.truncate(0);
}
