/*
 * Turns the calls of a report walk into an HTML page. begin_report writes the head and the opening
 * parts and settles the group style, which decides whether a group becomes a heading with its own
 * table, a sub-heading row or leading cells kept in _group. Each detail row is built in _row by
 * begin_detail and cell, and end_detail sends it out once its colour is known. Calls must nest as
 * the tree does: report, groups, details, cells. Without a stream or after a cancel, the walk's
 * calls return early.
 */
#include "re_printer_rich_text.h"

#include <QDebug>
#include <QIODevice>

#include "re_assert.h"
#include "re_detail.h"
#include "re_printer_formatter.h"
#include "re_printer_headings.h"
#include "re_report.h"
#include "re_rich_text_legend.h"
#include "re_rich_text_notes.h"
#include "re_visitor.h"

namespace {
constexpr const char *sourceFile = "report_engine/re_printer_rich_text.cpp";

const QLatin1String nbsp("&nbsp;");
// tr_begin spells the same mark in its row tag; if the two differ, end_detail finds no place for
// the colour and the mark stays in the page.
constexpr QStringView bgcolorMark(u"%bgcolor%");

// A row colour ends up inside an attribute: only a colour name or #rgb /
// #rrggbb is written.
bool isColor(const QString &color)
{
    const qsizetype n = color.size();
    if (n == 0)
        return false;
    if (color.at(0) == QLatin1Char('#')) {
        // The sizes count the '#': 4 characters for #rgb, 7 for #rrggbb; "#12345" has 6 and is
        // refused.
        if (n != 4 && n != 7)
            return false;
        for (qsizetype i = 1; i < n; ++i) {
            const char16_t u = color.at(i).unicode();
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                return false;
        }
        return true;
    }
    for (const QChar c : color) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
            return false;
    }
    return true;
}

// The leading space lets the text follow the tag name or another attribute directly; null tells
// append_cell_attributes to write no attribute.
const char *alignText(int align)
{
    switch (align) {
    case 1:
        return " align=left";
    case 2:
        return " align=center";
    case 3:
        return " align=right";
    default:
        return nullptr;
    }
}

const char *valignText(int valign)
{
    switch (valign) {
    case 1:
        return " valign=top";
    case 2:
        return " valign=middle";
    case 3:
        return " valign=bottom";
    default:
        return nullptr;
    }
}

QString widthOf(const rePrinterHeading &heading)
{
    return heading._width > 0 ? QString::number(heading._width) : QString();
}

// As += QString::number(n), without the temporary text.
void appendNumber(QString &out, int n)
{
    // Room for the longest int, -2147483648, at 11 characters. Digits are filled in from the end:
    // -40 gives '0', '4', then '-', and the text runs from at to end.
    char digits[12];
    char *const end = digits + sizeof digits;
    char *at = end;
    // Negating as unsigned also works for the smallest int, whose positive value no int can hold.
    unsigned rest = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (n < 0)
        *--at = '-';
    out += QLatin1StringView(at, end - at);
}

} // namespace

rePrinterRichText::rePrinterRichText()
{
    // The stream keeps a pointer to _row. _row is declared before it and so is destroyed after it.
    _row_stream.setString(&_row, QIODevice::WriteOnly);
}

rePrinterRichText::~rePrinterRichText() = default;

// A cancel stops the output where it stands, so closing tags may be absent from the page. Methods
// that use _stream directly rely on this test, as it also rules out a null stream.
bool rePrinterRichText::writing() const
{
    return _stream && !reVisitor::is_cancelled();
}

void rePrinterRichText::write_tabs(QTextStream &out, int n)
{
    for (int i = 0; i < n; ++i)
        out << '\t';
}

int rePrinterRichText::heading_levels() const
{
    return _group_style == 0 ? 0 : _group_style == 1 ? 1 : 2;
}

// Spans the columns right of the empty first cell: with 5 visible headings and style 2 it is 5 - 2
// = 3. Without headings the tree's column count is used.
int rePrinterRichText::subheading_span() const
{
    return (_headings ? _headings->visible_count() : column_count(_current_report)) - heading_levels();
}

void rePrinterRichText::set_header(const QString &header)
{
    _header = header;
}

void rePrinterRichText::set_footer(const QString &footer)
{
    _footer = footer;
}

void rePrinterRichText::set_font(const QString &font)
{
    _font = font;
}

void rePrinterRichText::set_font_size(const QString &size)
{
    _font_size = size;
}

// The old legend is detached before the new one is attached, so setting the same legend again
// leaves it attached.
void rePrinterRichText::set_legend(reRichTextLegend *legend)
{
    if (_legend)
        _legend->attach(nullptr);
    _legend = legend;
    if (_legend)
        _legend->attach(this);
}

void rePrinterRichText::set_notes(reRichTextNotes *notes)
{
    if (_notes)
        _notes->attach(nullptr);
    _notes = notes;
    if (_notes)
        _notes->attach(this);
}

// ---------------------------------------------------------------- elements

void rePrinterRichText::put(QTextStream *row, const QString &text)
{
    // The row stream only ever appends to _row: append there directly.
    if (row == &_row_stream)
        _row += text;
    else
        *(row ? row : _stream) << text;
}

void rePrinterRichText::table_begin(
    const QString &width, const QString &bgcolor, int border, int cellspacing, int cellpadding)
{
    if (!writing())
        return;
    _tag = QStringLiteral("\t<table");
    if (!bgcolor.isEmpty())
        _tag += QLatin1String(" bgcolor=") + bgcolor;
    if (!width.isEmpty() && width != QLatin1String("-1") && width != QLatin1String("0"))
        _tag += QLatin1String(" width=") + width;
    if (border != -1)
        _tag += QLatin1String(" border=") + QString::number(border);
    if (cellspacing != -1)
        _tag += QLatin1String(" cellspacing=") + QString::number(cellspacing);
    if (cellpadding != -1)
        _tag += QLatin1String(" cellpadding=") + QString::number(cellpadding);
    _tag += QLatin1String(">\n");
    put(nullptr, _tag);
}

void rePrinterRichText::table_end()
{
    if (writing())
        *_stream << "\t</table>\n";
}

// Finishes a tag the caller has begun: appends the attributes and the closing bracket, so nothing
// may be added to the tag afterwards. Values are written without quotes, so width and bgcolor must
// hold no spaces.
void rePrinterRichText::append_cell_attributes(QString &out, const QString &width, const QString &bgcolor,
    int colspan, int rowspan, int align, int valign)
{
    if (!bgcolor.isEmpty()) {
        out += QLatin1String(" bgcolor=");
        out += bgcolor;
    }
    // A heading's width_text() gives "-1" or "0" where no width is set; neither may reach the
    // page.
    if (!width.isEmpty() && width != QLatin1String("-1") && width != QLatin1String("0")) {
        out += QLatin1String(" width=");
        out += width;
    }
    if (colspan != -1) {
        out += QLatin1String(" colspan=");
        appendNumber(out, colspan);
    }
    if (rowspan != -1) {
        out += QLatin1String(" rowspan=");
        appendNumber(out, rowspan);
    }
    if (const char *a = alignText(align))
        out += QLatin1String(a);
    if (const char *v = valignText(valign))
        out += QLatin1String(v);
    out += QLatin1Char('>');
}

void rePrinterRichText::th_begin(
    const QString &width, const QString &bgcolor, int colspan, int rowspan, int align, int valign)
{
    if (!writing())
        return;
    _tag.truncate(0);
    _tag += QLatin1String("\t\t\t<th");
    append_cell_attributes(_tag, width, bgcolor, colspan, rowspan, align, valign);
    put(nullptr, _tag);
}

void rePrinterRichText::th_end()
{
    if (writing())
        *_stream << "</th>\n";
}

// A tag for a row stream carries the colour mark, since the colour may be set only while the cells
// are formatted; a tag written straight to the output could not be changed later.
void rePrinterRichText::tr_begin(QTextStream *row)
{
    if (!writing())
        return;
    static const QString rowTag = QStringLiteral("\t\t<tr%bgcolor%>\n");
    static const QString plainTag = QStringLiteral("\t\t<tr>\n");
    put(row, row ? rowTag : plainTag);
}

void rePrinterRichText::tr_end(QTextStream *row)
{
    static const QString tag = QStringLiteral("\t\t</tr>\n");
    if (writing())
        put(row, tag);
}

void rePrinterRichText::td_begin(const QString &width, const QString &bgcolor, int colspan, int rowspan,
    int align, int valign, QTextStream *row)
{
    if (!writing())
        return;
    // Into the row directly when it goes there (put() would copy it).
    QString &out = row == &_row_stream ? _row : _tag;
    // _row already holds the row's tag and earlier cells, so only _tag may be emptied here.
    if (&out == &_tag)
        _tag.truncate(0);
    out += QLatin1String("\t\t\t<td");
    append_cell_attributes(out, width, bgcolor, colspan, rowspan, align, valign);
    if (&out == &_tag)
        put(row, _tag);
}

void rePrinterRichText::td_end(QTextStream *row)
{
    static const QString tag = QStringLiteral("</td>\n");
    if (writing())
        put(row, tag);
}

void rePrinterRichText::span_begin()
{
    if (writing())
        *_stream << "<span>";
}

void rePrinterRichText::span_end()
{
    if (writing())
        *_stream << "</span>";
}

void rePrinterRichText::div_begin()
{
    if (writing())
        *_stream << "<div>";
}

void rePrinterRichText::div_end()
{
    if (writing())
        *_stream << "</div>";
}

// ---------------------------------------------------------------- page parts

void rePrinterRichText::print_header(reReport *)
{
    if (!writing())
        return;
    write_tabs(*_stream, 1);
    *_stream << _header;
}

void rePrinterRichText::print_footer(reReport *)
{
    if (!writing())
        return;
    write_tabs(*_stream, 1);
    *_stream << _footer;
}

void rePrinterRichText::print_title(reReport *report)
{
    if (!writing())
        return;
    write_tabs(*_stream, 1);
    if (_headings)
        *_stream << _headings->_title << "<br>" << _headings->_subtitle;
    else
        *_stream << report->get_value(0).toString();
    *_stream << '\n';
}

void rePrinterRichText::print_legend(reReport *)
{
    // Leaves before the table is opened, so an empty legend makes no empty table or line break.
    if (!writing() || !_legend || _legend->_items.isEmpty())
        return;
    table_begin(QStringLiteral("100%"), QStringLiteral("#f0f0f0"), -1, -1, -1);
    for (const auto &pair : std::as_const(_legend->_items)) {
        tr_begin(nullptr);
        td_begin(QString(), QString(), -1, -1, -1, -1, nullptr);
        *_stream << pair.first;
        if (!pair.first.isEmpty())
            *_stream << nbsp;
        *_stream << pair.second;
        td_end(nullptr);
        tr_end(nullptr);
    }
    table_end();
    write_tabs(*_stream, 1);
    *_stream << "<br>\n";
}

void rePrinterRichText::print_notes(reReport *)
{
    if (!writing() || !_notes)
        return;
    write_tabs(*_stream, 1);
    *_stream << "<p>";
    for (const auto &pair : std::as_const(_notes->_items))
        *_stream << pair.second;
    *_stream << "</p>\n";
}

void rePrinterRichText::print_report_summary(reReport *) { }

void rePrinterRichText::print_group_summary(reGroup *) { }

void rePrinterRichText::print_summary_row(reGroup *) { }

void rePrinterRichText::print_headings()
{
    if (!writing())
        return;
    const int levels = heading_levels();
    tr_begin(nullptr);
    // Sits above the empty cell that begin_detail and the sub-heading rows put first in these
    // styles.
    if (_group_style != 0) {
        th_begin(QString(), QString(), -1, -1, -1, -1);
        *_stream << nbsp;
        th_end();
    }
    if (_headings) {
        // Starts after the levels printed as headings: style 1 skips heading 0, style 2 skips 0
        // and 1.
        for (int k = levels; k < _headings->_items.size(); ++k) {
            const rePrinterHeading &heading = _headings->_items.at(k);
            if (heading._hidden)
                continue;
            th_begin(heading.width_text(), QStringLiteral("#f0f0f0"), -1, -1, heading._header_align, -1);
            *_stream << "<b>" << heading._title << "</b>";
            th_end();
        }
    } else {
        const int columns = column_count(_current_report) - levels;
        for (int n = 1; n <= columns; ++n) {
            th_begin(QString(), QString(), -1, -1, -1, -1);
            *_stream << "Col " << n;
            th_end();
        }
    }
    tr_end(nullptr);
}

void rePrinterRichText::blank_row()
{
    if (!writing())
        return;
    const int span
        = (_headings ? _headings->visible_count() : column_count(_current_report)) - heading_levels();
    tr_begin(nullptr);
    td_begin(QString(), QString(), -1, -1, -1, -1, nullptr);
    *_stream << nbsp;
    td_end(nullptr);
    td_begin(QString(), QString(), span, -1, -1, -1, nullptr);
    *_stream << nbsp;
    td_end(nullptr);
    tr_end(nullptr);
}

// One cell over the columns that blank_row fills with two, hence span + 1: 5 visible headings in
// style 2 give 3 + 1 = 4.
void rePrinterRichText::blank_row_wide()
{
    if (!writing())
        return;
    const int span
        = (_headings ? _headings->visible_count() : column_count(_current_report)) - heading_levels();
    tr_begin(nullptr);
    td_begin(QString(), QString(), span + 1, -1, -1, -1, nullptr);
    *_stream << nbsp;
    td_end(nullptr);
    tr_end(nullptr);
}

// ---------------------------------------------------------------- report

void rePrinterRichText::begin_report(QTextStream *stream, reReport *report)
{
    if (reVisitor::is_cancelled())
        return;
    // Stored even when null: writing() is then false and the later calls of the walk do nothing.
    _stream = stream;
    if (!stream) {
        qDebug("No output stream assigned to rich text!");
        return;
    }
    _current_report = report;
    // A print cancelled inside a group leaves entries here, since end_group then removes none.
    _group.clear();
    // The headings stay as they are during a print: their cell widths are
    // worked out once.
    _widths.clear();
    // Stays -1 when every heading is hidden, which matches no column. With 5 headings and only the
    // last one hidden it becomes 3.
    _last_visible = -1;
    if (_headings) {
        for (const rePrinterHeading &heading : std::as_const(_headings->_items))
            _widths.append(widthOf(heading));
        for (qsizetype i = _headings->_items.size() - 1; i >= 0 && _last_visible < 0; --i) {
            if (!_headings->_items.at(i)._hidden)
                _last_visible = int(i);
        }
    }
    QTextStream &out = *_stream;
    out << "<html>\n";
    out << "\t<head>\n";
    out << "\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n";
    // The block is written when either value is set. font comes before font-size because the CSS
    // font shorthand resets the size; the other order would lose it.
    if (!_font.isEmpty() || !_font_size.isEmpty()) {
        out << "\t\t<style><!-- \n";
        out << "\t\tbody,td,th,a,p,.h { ";
        if (!_font.isEmpty())
            out << "font: " << _font << ';';
        if (!_font_size.isEmpty())
            out << " font-size: " << _font_size << ';';
        out << " }\n";
        out << "\t\t//--></style>\n";
    }
    out << "\t</head>\n";
    out << "\t<body>\n";
    print_header(report);
    print_legend(report);
    // Position 1 puts the notes before the data, 2 after it and 3 in both places; end_report
    // prints the later ones.
    if (_notes && (_notes->_position == 1 || _notes->_position == 3))
        print_notes(report);
    // No table is opened for an empty tree, and end_report makes the same test before closing one.
    if (report->_children.isEmpty()) {
        out << report->_no_records;
        return;
    }
    // Must come before the first group is entered: the style picks the begin and end methods and
    // the columns, so it may not change during the walk.
    adjust_group_style(report);
    if (_group_style == 0) {
        if (!_header.isEmpty() || (_legend && !_legend->_items.isEmpty()))
            out << "\t\t<br><br><hr>\n";
        table_begin(QString(), QString(), -1, -1, -1);
        print_headings();
    }
}

// Steps down in order, so a style of 2 can fall to 1 and then to 0 in one call.
void rePrinterRichText::adjust_group_style(reReport *report)
{
    if (_group_style == 2 && !has_two_group_levels(report))
        _group_style = 1;
    if (_group_style == 1 && !has_subgroups(report))
        _group_style = 0;
    // Each heading level takes a column from the rows. With 2 visible headings style 2 would leave
    // 2 - 2 = 0 columns, so it becomes 1; style 1 with a single one becomes 0.
    if (_headings) {
        const int n = _headings->visible_count();
        if (_group_style == 1 && n == 1)
            _group_style = 0;
        else if (_group_style == 2 && n == 2)
            _group_style = 1;
    }
}

void rePrinterRichText::end_report(reReport *report)
{
    if (!writing())
        return;
    if (!report->_children.isEmpty() && _group_style == 0)
        table_end();
    if (_notes && (_notes->_position == 2 || _notes->_position == 3))
        print_notes(report);
    print_footer(report);
    *_stream << "\t</body>\n";
    *_stream << "</html>\n\n";
}

// ---------------------------------------------------------------- groups

void rePrinterRichText::begin_group(reGroup *group)
{
    // A group without children prints nothing. end_group makes the same test, so entries in _group
    // and open tables stay paired.
    if (!writing() || group->_children.isEmpty())
        return;
    if (_group_style == 1)
        begin_group_style1(group);
    else if (_group_style == 2)
        begin_group_style2(group);
    else
        begin_group_style0(group);
}

void rePrinterRichText::end_group(reGroup *group)
{
    if (!writing() || group->_children.isEmpty())
        return;
    if (_group_style == 1)
        end_group_style1(group);
    else if (_group_style == 2)
        end_group_style2(group);
    else
        end_group_style0(group);
}

void rePrinterRichText::begin_group_style0(reGroup *group)
{
    if (writing())
        _group.append(group);
}

void rePrinterRichText::end_group_style0(reGroup *)
{
    if (writing() && !_group.isEmpty())
        _group.removeLast();
}

// Leaves the group's table open; the style's end method closes it at depth 1. Callers have checked
// writing() already.
void rePrinterRichText::write_group_heading(reGroup *group)
{
    QTextStream &out = *_stream;
    out << "\t<br><font size=+2>";
    if (_formatter) {
        // Asked once and kept, so the opening and closing tags match whatever the formatter does
        // in between.
        const bool bold = _formatter->heading_bold(group);
        if (bold)
            out << "<b>";
        out << _formatter->heading_text(group);
        if (bold)
            out << "</b>";
    } else {
        out << group->value_at(0).toString();
    }
    out << "<hr></font>\n";
    table_begin(QString(), QString(), -1, -1, -1);
    print_headings();
}

void rePrinterRichText::end_inner_group()
{
    // An end without its begin is reported and skipped, as removeLast needs an entry.
    if (_group.isEmpty()) {
        RE_WARN_ASSERT("!_group.empty()", sourceFile);
        return;
    }
    _group.removeLast();
}

void rePrinterRichText::begin_group_style1(reGroup *group)
{
    if (!writing())
        return;
    if (group->_depth == 1)
        write_group_heading(group);
    else
        _group.append(group);
}

void rePrinterRichText::end_group_style1(reGroup *group)
{
    if (!writing())
        return;
    if (group->_depth == 1)
        table_end();
    else
        end_inner_group();
}

void rePrinterRichText::begin_group_style2(reGroup *group)
{
    if (!writing())
        return;
    if (group->_depth == 1) {
        write_group_heading(group);
        return;
    }
    if (group->_depth != 2) {
        _group.append(group);
        return;
    }
    QTextStream &out = *_stream;
    tr_begin(nullptr);
    // The empty cell indents the sub-heading and matches the first cell of the heading and detail
    // rows; subheading_span() covers the rest.
    td_begin(QStringLiteral("16"), QString(), -1, -1, -1, -1, nullptr);
    out << nbsp;
    td_end(nullptr);
    td_begin(QString(), QString(), subheading_span(), -1, -1, -1, nullptr);
    if (_formatter) {
        const bool bold = _formatter->subheading_bold(group);
        if (bold)
            out << "<b>";
        out << _formatter->subheading_text(group);
        if (bold)
            out << "</b>";
    } else {
        out << group->value_at(0).toString();
    }
    td_end(nullptr);
    tr_end(nullptr);
}

void rePrinterRichText::end_group_style2(reGroup *group)
{
    if (!writing())
        return;
    // Depth 2 has nothing to undo: its sub-heading row was closed at once and it never entered
    // _group.
    if (group->_depth == 1)
        table_end();
    else if (group->_depth != 2)
        end_inner_group();
}

// ---------------------------------------------------------------- detail rows

void rePrinterRichText::begin_detail(reDetail *detail)
{
    if (!writing())
        return;
    _row.truncate(0); // keeps the capacity for the next row
    // Cleared for each row, so a colour set for one row does not carry over to the next.
    _row_color.clear();
    if (_formatter) {
        // The formatter gets the address before any text is asked for, so it can set the colour
        // while handling the row's groups and cells.
        _formatter->row_color(&_row_color);
        _formatter->row_start(detail);
    }
    tr_begin(&_row_stream);
    if (_group_style != 0) {
        td_begin(QStringLiteral("16"), QStringLiteral("white"), -1, -1, -1, -1, &_row_stream);
        _row += nbsp;
        td_end(&_row_stream);
    }
    const int levels = heading_levels();
    // _group.at(0) belongs to the first heading after the heading levels: in style 1 the outermost
    // inner group is at 1 + 0 = 1.
    for (qsizetype i = 0; i < _group.size(); ++i) {
        reGroup *group = _group.at(i);
        const int k = levels + int(i);
        if (_headings && _headings->at(k)._hidden)
            continue;
        const rePrinterHeading *heading = _headings ? &_headings->at(k) : nullptr;
        td_begin(heading ? width_of(k) : QString(), QString(), -1, -1, heading ? heading->_align : -1, -1,
            &_row_stream);
        if (_formatter) {
            const bool bold = _formatter->group_bold(group);
            if (bold)
                _row += QLatin1String("<b>");
            _row += _formatter->group_text(group);
            if (bold)
                _row += QLatin1String("</b>");
        } else {
            _row += group_field(group, _text);
        }
        td_end(&_row_stream);
    }
}

void rePrinterRichText::cell(reDetail *detail, int index)
{
    if (!writing())
        return;
    static const QString whole = QStringLiteral("100%");
    static const QString none;
    const QString *width = &none;
    int align = -1;
    if (_headings) {
        // Values follow the heading levels and the leading groups: style 1 with one inner group
        // puts value 2 at 1 + 1 + 2 = 4.
        const int k = heading_levels() + int(_group.size()) + index;
        const rePrinterHeading &heading = _headings->at(k);
        if (heading._hidden)
            return;
        // The last printed column asks for the full width, so it takes up the room the others
        // leave.
        width = k == _last_visible ? &whole : &width_of(k);
        align = heading._align;
    } else if (index == detail->_values.size() - 1) {
        width = &whole;
    }
    td_begin(*width, none, -1, -1, align, -1, &_row_stream);
    if (_formatter) {
        const bool bold = _formatter->cell_bold(detail, index);
        if (bold)
            _row += QLatin1String("<b>");
        _row += _formatter->cell_text(detail, index);
        if (bold)
            _row += QLatin1String("</b>");
    } else {
        _row += cell_field(detail, index, _text);
    }
    td_end(&_row_stream);
}

void rePrinterRichText::end_detail(reDetail *)
{
    if (!writing())
        return;
    if (_formatter)
        _formatter->row_end();
    tr_end(&_row_stream);
    // Only the row's own tag: a cell text holding the mark stays as it is.
    // The row goes out around the mark, unmoved.
    const qsizetype at = QStringView(_row).indexOf(bgcolorMark);
    // A row tag without the mark, as an override of tr_begin may write, goes out as it is.
    if (at < 0) {
        *_stream << _row;
        return;
    }
    *_stream << QStringView(_row).first(at);
    // An empty or refused colour writes nothing, which leaves a plain row tag once the mark is
    // dropped.
    if (isColor(_row_color))
        *_stream << " bgcolor=\"" << _row_color << '"';
    *_stream << QStringView(_row).sliced(at + bgcolorMark.size());
}

// An index outside the list gives a static empty text, so the returned reference stays valid and
// no width is written.
const QString &rePrinterRichText::width_of(int index) const
{
    static const QString none;
    return index >= 0 && index < _widths.size() ? _widths.at(index) : none;
}
