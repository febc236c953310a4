#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "re_visitor_printer.h"

// Prints one <Record> element per detail row inside a root element named
// after the report title. Field elements are named after the headings'
// titles (Col1, Col2, ... without headings); names are made valid XML names
// and texts are escaped, so the output always parses.
class rePrinterXML : public reVisitorPrinter
{
public:
    rePrinterXML();

    void begin_report(QTextStream *stream, reReport *report) override;
    void end_report(reReport *report) override;
    void begin_group(reGroup *group) override;
    void end_group(reGroup *group) override;
    void begin_detail(reDetail *detail) override;
    void end_detail(reDetail *detail) override;
    void cell(reDetail *detail, int index) override;

    QList<reGroup *> _group; // entered groups, outermost first
    reReport *_current_report = nullptr;
    QTextStream *_output = nullptr;

private:
    bool writing() const;
    const QString &name(int k);
    void field(int k, const QString &text);

    QString _root_name;
    QStringList _names; // element names by row position, for this print
    QString _line; // the current record, written out whole
};
