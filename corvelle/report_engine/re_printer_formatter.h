#pragma once

#include <QString>

class reDetail;
class reGroup;
class reVisitorPrinter;

// Rewrites the texts a printer takes from the tree. The base is a working
// formatter that gives every text unchanged and makes nothing bold. Printers
// write a formatter's texts as they are: escaping for the output is the
// formatter's job (see re_html_text()).
class rePrinterFormatter
{
public:
    rePrinterFormatter() = default;
    virtual ~rePrinterFormatter() = default;

    // The printer it is attached to, or null on detach.
    virtual void attach(reVisitorPrinter *printer);
    // Rich text: the heading of a first-level group.
    virtual QString heading_text(reGroup *group);
    virtual bool heading_bold(reGroup *group);
    // Rich text: the sub-heading row of a second-level group.
    virtual QString subheading_text(reGroup *group);
    virtual bool subheading_bold(reGroup *group);
    // Every printer: a group's leading cell in each detail row.
    virtual QString group_text(reGroup *group);
    virtual bool group_bold(reGroup *group);
    // Every printer: value `index` of a detail row.
    virtual QString cell_text(reDetail *detail, int index);
    // Rich text, before a row's cells; the result is not used.
    virtual bool row_start(reDetail *detail);
    virtual bool cell_bold(reDetail *detail, int index);
    // Rich text, before row_start of every row: the printer's row colour, which
    // the formatter may set while it formats the row's cells.
    virtual void row_color(QString *color);
    // Rich text, after a row's cells.
    virtual void row_end();

    reVisitorPrinter *_printer = nullptr; // not owned
};
