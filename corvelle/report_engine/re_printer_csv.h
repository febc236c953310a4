#pragma once

#include <QList>
#include <QString>

#include "re_visitor_printer.h"

// Prints one line per detail row: the key of every entered group level, then
// the row's values, each in double quotes (inner quotes doubled), hidden
// columns left out. With headings and _show_header, a header line of the
// visible titles comes first.
class rePrinterCSV : public reVisitorPrinter
{
public:
    rePrinterCSV(const QString &separator, const QString &row_separator);

    void begin_report(QTextStream *stream, reReport *report) override;
    void end_report(reReport *report) override;
    void begin_group(reGroup *group) override;
    void end_group(reGroup *group) override;
    void begin_detail(reDetail *detail) override;
    void end_detail(reDetail *detail) override;
    void cell(reDetail *detail, int index) override;

    QList<reGroup *> _group; // entered groups, outermost first
    bool _show_header = false;
    QString _separator;
    QString _row_separator;
    reReport *_current_report = nullptr;
    QTextStream *_output = nullptr;

private:
    bool writing() const;
    void field(const QString &text);
    void field(QString &line, const QString &text);
    void write_line();

    bool _row_empty = true; // no field yet on the current line
    QString _line; // the current line, written out whole
    QString _text; // a field's text where the tree holds none to refer to
    QString _group_fields; // the entered groups' fields, without a formatter
    bool _group_fields_made = false;
};
