#pragma once

#include <QString>

#include "re_printer_headings.h"

class QTextStream;
class reDetail;
class reGroup;
class rePrinterFormatter;
class reReport;
class reVisitor;
class reVisitorPrinter;

// A summary attachment of a printer. Nothing in the program provides one.
class rePrinterSummary
{
public:
    virtual ~rePrinterSummary() = default;
    virtual void attach(reVisitorPrinter *printer) { }
};

// The base of the four printers. The caller stores the output stream in
// _stream before the print; a printer writes only there. Attachments (stream,
// headings, formatter) are never owned.
//
// Column indexing: a detail row prints one cell per group level that the
// printer repeats on every row, then one per value. With L the group levels
// the printer shows as headings instead (rich text only), the group cell at
// position i uses heading L + i and value c uses heading L + (entered groups)
// + c. A cell whose heading is hidden is not printed at all.
//
// Every operation writes nothing while printing is cancelled
// (reVisitor::set_cancelled).
class reVisitorPrinter
{
public:
    reVisitorPrinter() = default;
    virtual ~reVisitorPrinter();

    virtual void set_summary(rePrinterSummary *summary);
    virtual void set_headings(rePrinterHeadings *headings);
    virtual void set_formatter(rePrinterFormatter *formatter);
    virtual void begin_report(QTextStream *stream, reReport *report) = 0;
    virtual void end_report(reReport *report) = 0;
    virtual void begin_group(reGroup *group) = 0;
    virtual void end_group(reGroup *group) = 0;
    virtual void begin_detail(reDetail *detail) = 0;
    virtual void end_detail(reDetail *detail) = 0;
    virtual void cell(reDetail *detail, int index) = 0;

    QTextStream *_stream = nullptr;
    reVisitor *_visitor = nullptr; // set by reVisitor::set_printer
    rePrinterSummary *_summary_hook = nullptr;
    rePrinterHeadings *_headings = nullptr;
    rePrinterFormatter *_formatter = nullptr;

protected:
    // The column at heading index is hidden (never without headings).
    // Asked for every cell of every row.
    bool is_hidden(int index) const { return _headings && _headings->at(index)._hidden; }
    // A group's leading cell: the formatter's group_text, else value 0.
    QString group_field_text(reGroup *group) const;
    // Value index of a detail row: the formatter's cell_text, else the value.
    QString cell_field_text(reDetail *detail, int index) const;
    // The same two texts without copying a text the tree holds: the result
    // is the tree's own text or scratch, valid until either changes.
    const QString &group_field(reGroup *group, QString &scratch) const;
    const QString &cell_field(reDetail *detail, int index, QString &scratch) const;

private:
    reVisitorPrinter(const reVisitorPrinter &) = delete;
    reVisitorPrinter &operator=(const reVisitorPrinter &) = delete;
};
