#pragma once

#include <QList>
#include <QString>
#include <QTextStream>

#include "re_visitor_printer.h"

class reRichTextLegend;
class reRichTextNotes;

// Prints a report tree as one HTML page: head with an optional style block,
// header, legend, notes, the data tables and the footer. It escapes nothing:
// tree texts reach the page through the formatter, whose job that is
// (re_html_text()); header, footer, legend and notes are HTML already.
//
// _group_style: 0 prints every group level as leading cells of each row in
// one table; 1 prints first-level groups as headings with a table each; 2 as
// 1, with second-level groups as sub-heading rows. The printer lowers it for
// trees too shallow for it (the lowered value stays until the owner sets it
// again). The owner also stores the output stream in _stream.
class rePrinterRichText : public reVisitorPrinter
{
public:
    rePrinterRichText();
    ~rePrinterRichText() override;

    void begin_report(QTextStream *stream, reReport *report) override;
    void end_report(reReport *report) override;
    void begin_group(reGroup *group) override;
    void end_group(reGroup *group) override;
    void begin_detail(reDetail *detail) override;
    void end_detail(reDetail *detail) override;
    void cell(reDetail *detail, int index) override;

    virtual void set_header(const QString &header);
    virtual void set_footer(const QString &footer);
    // CSS font value, e.g. "8pt Verdana".
    virtual void set_font(const QString &font);
    // CSS font-size value, e.g. "x-small".
    virtual void set_font_size(const QString &size);
    void set_legend(reRichTextLegend *legend);
    void set_notes(reRichTextNotes *notes);

    // Element writers; a row stream given, they write there instead of the
    // output. Numbers of -1 and empty texts write no attribute.
    virtual void table_begin(
        const QString &width, const QString &bgcolor, int border, int cellspacing, int cellpadding);
    virtual void table_end();
    virtual void th_begin(
        const QString &width, const QString &bgcolor, int colspan, int rowspan, int align, int valign);
    virtual void th_end();
    virtual void tr_begin(QTextStream *row);
    virtual void tr_end(QTextStream *row);
    virtual void td_begin(const QString &width, const QString &bgcolor, int colspan, int rowspan, int align,
        int valign, QTextStream *row);
    virtual void td_end(QTextStream *row);
    virtual void span_begin();
    virtual void span_end();
    virtual void div_begin();
    virtual void div_end();
    virtual void print_header(reReport *report);
    virtual void print_title(reReport *report);
    virtual void print_legend(reReport *report);
    virtual void print_notes(reReport *report);
    // Summary rows serve a summary attachment, which the program never has.
    virtual void print_report_summary(reReport *report);
    virtual void print_group_summary(reGroup *group);
    virtual void print_summary_row(reGroup *group);
    virtual void print_footer(reReport *report);
    virtual void begin_group_style1(reGroup *group);
    virtual void end_group_style1(reGroup *group);
    virtual void begin_group_style2(reGroup *group);
    virtual void end_group_style2(reGroup *group);
    virtual void begin_group_style0(reGroup *group);
    virtual void end_group_style0(reGroup *group);
    virtual void print_headings();
    virtual void blank_row();
    virtual void blank_row_wide();

    qint32 _group_style = 0;
    QString _header;
    QString _footer;
    QString _font;
    QString _font_size;
    reRichTextNotes *_notes = nullptr; // not owned
    reRichTextLegend *_legend = nullptr; // not owned
    QList<reGroup *> _group; // entered groups printed as leading cells, outermost first
    reReport *_current_report = nullptr;
    QString _row_color; // the current row's background; a formatter may set it
    QString _row; // the current detail row, written out whole by end_detail
    QTextStream _row_stream; // writes into _row

protected:
    // Group levels printed as headings: 0, 1 or 2 by the group style.
    int heading_levels() const;
    void adjust_group_style(reReport *report);
    int subheading_span() const;

private:
    bool writing() const;
    void write_tabs(QTextStream &out, int n);
    void put(QTextStream *row, const QString &text);
    void append_cell_attributes(QString &out, const QString &width, const QString &bgcolor, int colspan,
        int rowspan, int align, int valign);
    // The width attribute text of heading index: its width when above 0.
    const QString &width_of(int index) const;
    void write_group_heading(reGroup *group);
    void end_inner_group();

    QString _tag; // the element being written
    QString _text; // a cell's text where the tree holds none to refer to
    QList<QString> _widths; // width_of() of each heading, made when the print begins
    int _last_visible = -1; // the last heading that is not hidden
};
