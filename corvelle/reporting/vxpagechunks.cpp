#include "vxpagechunks.h"

#include <numeric>
#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// The lines of the printer's page that the cut relies on.
const QString kHeadStart = QStringLiteral("<html>\n\t<head>");
const QString kBodyStart = QStringLiteral("\n\t<body>\n");
const QString kBodyEnd = QStringLiteral("\t</body>\n");
const QString kTableStart = QStringLiteral("\t<table");
const QString kTableEnd = QStringLiteral("\t</table>\n");
const QString kRowStart = QStringLiteral("\t\t<tr");
const QString kPageEnd = QStringLiteral("\t</body>\n</html>\n");
const QString kRowEnd = QStringLiteral("\t\t</tr>\n");
const QString kCellStart = QStringLiteral("\t\t\t<t");
const QString kCellBreak = QStringLiteral("\n\t\t\t<t");
const QString kRowBreak = QStringLiteral("\n\t\t</tr>\n");
// A table's cell spacing and padding when its tag sets none, as rich text
// reads it.
constexpr double kDefaultCellSpacing = 2;
constexpr double kDefaultCellPadding = 0;

bool startsAt(const QString &text, qsizetype at, const QString &what)
{
    return QStringView(text).mid(at).startsWith(what);
}

// The start of the line after the one at `at` (the text's end when none).
qsizetype nextLine(const QString &text, qsizetype at, qsizetype end)
{
    const qsizetype newline = text.indexOf(QLatin1Char('\n'), at);
    return newline < 0 || newline >= end ? end : newline + 1;
}

// The last table of the document: the one whose cells end right before the
// document's last block.
QTextTable *lastTable(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!cursor.movePosition(QTextCursor::PreviousBlock))
        return nullptr;
    return cursor.currentTable();
}

// The first table from position on. Within an edit the document has not
// placed the tables it took in its frames yet (QTextCursor::currentTable()
// gives none or the one before): a table's cells start with a mark in its
// format, which names it.
QTextTable *tableFrom(QTextDocument *document, int position)
{
    QTextBlock block = document->findBlock(position);
    // The empty line before it can carry the format of the table above.
    for (int i = 0; i < 4 && block.isValid(); ++i, block = block.next())
        if (auto *table = qobject_cast<QTextTable *>(document->objectForFormat(block.charFormat()));
            table && table->firstPosition() >= position)
            return table;
    return nullptr;
}

// The left edges of table's columns and its right edge, from its layout,
// read through the first row whose cells span one column each; empty when
// there is none.
QVector<double> columnEdges(QTextDocument *document, QTextTable *table)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QRectF frame = layout->frameBoundingRect(table);
    const int columns = table->columns();
    for (int row = 0; row < table->rows() && columns > 0; ++row) {
        QVector<double> edges;
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (!cell.isValid() || cell.columnSpan() != 1 || cell.rowSpan() != 1)
                break;
            edges << layout->blockBoundingRect(cell.firstCursorPosition().block()).left();
        }
        if (edges.size() == columns)
            return edges << frame.right();
    }
    return {};
}

QVector<double> pitches(const QVector<double> &edges)
{
    QVector<double> result;
    for (qsizetype i = 0; i + 1 < edges.size(); ++i)
        result << edges.at(i + 1) - edges.at(i);
    return result;
}

void setColumnWidths(QTextTable *table, const QVector<double> &widths)
{
    if (!table || table->columns() != widths.size())
        return;
    // The last column keeps its own width: a later part's longer text in it
    // would wrap, and no column follows it.
    QVector<QTextLength> lengths;
    for (qsizetype i = 0; i + 1 < widths.size(); ++i)
        lengths << QTextLength(QTextLength::FixedLength, std::max(1.0, widths.at(i)));
    lengths << QTextLength();
    QTextTableFormat format = table->format();
    format.setColumnWidthConstraints(lengths);
    table->setFormat(format);
}

// Fixed widths that give table the column pitches it has now; empty when its
// columns cannot be read.
QVector<double> fixedWidths(QTextDocument *document, QTextTable *table, QVector<double> *edges)
{
    *edges = columnEdges(document, table);
    const QVector<double> wanted = pitches(*edges);
    if (wanted.isEmpty())
        return {};
    // A fixed width leaves out the cell's padding and spacing: learn how much
    // from one try.
    setColumnWidths(table, wanted);
    const QVector<double> got = pitches(columnEdges(document, table));
    if (got.size() != wanted.size())
        return {};
    QVector<double> widths;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        widths << wanted.at(i) - (got.at(i) - wanted.at(i));
    setColumnWidths(table, widths);
    return widths;
}

// The value of a printer's tag attribute (name=value, no quotes), empty
// when the tag has none.
QStringView attribute(QStringView tag, QLatin1StringView name)
{
    for (qsizetype at = tag.indexOf(name); at >= 0; at = tag.indexOf(name, at + 1)) {
        const qsizetype value = at + name.size();
        if (at == 0 || tag.at(at - 1) != QLatin1Char(' ') || value >= tag.size()
            || tag.at(value) != QLatin1Char('='))
            continue;
        qsizetype end = value + 1;
        while (end < tag.size() && tag.at(end) != QLatin1Char(' ') && tag.at(end) != QLatin1Char('>'))
            ++end;
        return tag.mid(value + 1, end - value - 1);
    }
    return {};
}

// A table's rows as lines: per row its HTML paragraph, its background and the
// columns each of its cells takes.
struct LinedRows
{
    QString html;
    QStringList backgrounds;
    QList<QList<int>> spans;
    QHash<int, double> widths; // per column: the most its cells ask for in pixels
};

// The rows of a part of the printer's table (its tag line, rows, end line);
// false when it has another shape or a cell spans rows.
bool linedRows(QStringView text, LinedRows &rows)
{
    qsizetype at = 0;
    if (text.startsWith(kTableStart))
        at = text.indexOf(QLatin1Char('\n')) + 1;
    while (at < text.size()) {
        if (text.mid(at) == kTableEnd)
            return true;
        if (!text.mid(at).startsWith(kRowStart))
            return false;
        const qsizetype rowTagEnd = text.indexOf(QLatin1Char('>'), at);
        if (rowTagEnd < 0)
            return false;
        rows.backgrounds
            << attribute(text.mid(at + 3, rowTagEnd - at - 3), QLatin1StringView("bgcolor")).toString();
        rows.spans.append(QList<int>());
        rows.html += QLatin1String("<p>");
        at = rowTagEnd + 2;
        int cells = 0;
        int column = 0;
        while (text.mid(at).startsWith(kCellStart)) {
            const bool heading = text.mid(at + kCellStart.size()).startsWith(QLatin1Char('h'));
            const qsizetype tagEnd = text.indexOf(QLatin1Char('>'), at);
            if (tagEnd < 0)
                return false;
            // A cell's text may go over lines: up to the next cell or the row's end.
            qsizetype end = text.indexOf(kCellBreak, tagEnd);
            const qsizetype rowEnd = text.indexOf(kRowBreak, tagEnd);
            if (rowEnd < 0)
                return false;
            if (end < 0 || end > rowEnd)
                end = rowEnd;
            const QStringView tag = text.mid(at + 3, tagEnd - at - 3);
            const QStringView close = heading ? QStringView(u"</th>") : QStringView(u"</td>");
            QStringView content = text.mid(tagEnd + 1, end - tagEnd - 1);
            if (!attribute(tag, QLatin1StringView("rowspan")).isEmpty() || !content.endsWith(close))
                return false;
            content.chop(close.size());
            if (cells++ > 0)
                rows.html += QLatin1String("<span style=\"white-space:pre\">")
                    + QString(rows.spans.constLast().constLast(), QLatin1Char('\t'))
                    + QLatin1String("</span>");
            const int span = std::max(1, attribute(tag, QLatin1StringView("colspan")).toInt());
            rows.spans.last() << span;
            bool pixels = false;
            const int width = attribute(tag, QLatin1StringView("width")).toInt(&pixels);
            if (pixels && span == 1)
                rows.widths[column] = std::max(rows.widths.value(column), double(width));
            column += span;
            const QStringView background = attribute(tag, QLatin1StringView("bgcolor"));
            if (!background.isEmpty()) {
                rows.html += QLatin1String("<span style=\"background-color:");
                rows.html += background;
                rows.html += QLatin1String("\">");
            }
            if (heading)
                rows.html += QLatin1String("<b>");
            // White space at a cell's ends shows in no table cell.
            rows.html += content.trimmed();
            if (heading)
                rows.html += QLatin1String("</b>");
            if (!background.isEmpty())
                rows.html += QLatin1String("</span>");
            at = end + 1;
        }
        if (!text.mid(at).startsWith(kRowEnd))
            return false;
        rows.html += QLatin1String("</p>");
        at += kRowEnd.size();
    }
    return true;
}

// The widest text of each column in the lines from block on, one a row of
// rows; cells over more columns count for none.
QVector<double> linedWidths(QTextBlock block, const LinedRows &rows, int columns)
{
    QVector<double> widths(columns, 0.0);
    for (auto it = rows.widths.begin(); it != rows.widths.end(); ++it)
        if (it.key() < columns)
            widths[it.key()] = it.value();
    QHash<int, QFontMetricsF> metrics;
    for (const QList<int> &spans : rows.spans) {
        if (!block.isValid())
            break;
        int cell = 0;
        int column = 0;
        int tabs = 0;
        QVector<double> cellWidths(spans.size(), 0.0);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            auto found = metrics.find(fragment.charFormatIndex());
            if (found == metrics.end())
                found
                    = metrics.insert(fragment.charFormatIndex(), QFontMetricsF(fragment.charFormat().font()));
            const QString text = fragment.text();
            qsizetype from = 0;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                if (i < text.size() && text.at(i) != QLatin1Char('\t'))
                    continue;
                if (i > from && cell < spans.size())
                    cellWidths[cell] += found->horizontalAdvance(text.mid(from, i - from));
                from = i + 1;
                if (i < text.size() && cell < spans.size() && ++tabs == spans.at(cell)) {
                    ++cell;
                    tabs = 0;
                }
            }
        }
        for (qsizetype i = 0; i < spans.size(); ++i) {
            if (spans.at(i) == 1 && column < columns)
                widths[column] = std::max(widths.at(column), cellWidths.at(i));
            column += spans.at(i);
        }
        block = block.next();
    }
    return widths;
}

} // namespace

vxPageChunks::vxPageChunks(const QString &page, Transform transform, int splitBytes, int partBytes)
    : _page(page)
    , _transform(std::move(transform))
{
    cut(splitBytes, partBytes);
}

void vxPageChunks::cut(int splitBytes, int partBytes)
{
    const auto whole = [this] {
        _pieces = { Piece { 0, _page.size() } };
        _head.clear();
        _tableTags.clear();
        _tableTagEnds.clear();
    };
    whole();
    const qsizetype bodyAt = _page.indexOf(kBodyStart);
    const qsizetype bodyEnd = _page.lastIndexOf(kBodyEnd);
    if (!_page.startsWith(kHeadStart) || bodyAt < 0 || bodyEnd < bodyAt + kBodyStart.size())
        return;
    const qsizetype bodyStart = bodyAt + kBodyStart.size();
    _head = _page.left(bodyStart);
    _pieces.clear();

    qsizetype text = bodyStart; // start of the text not in a piece yet
    qsizetype at = bodyStart;
    while (at < bodyEnd) {
        if (!startsAt(_page, at, kTableStart)) {
            at = nextLine(_page, at, bodyEnd);
            continue;
        }
        // A table: find its end first; a page without one is not cut.
        qsizetype end = -1;
        for (qsizetype line = nextLine(_page, at, bodyEnd); line < bodyEnd; line = nextLine(_page, line, bodyEnd)) {
            if (startsAt(_page, line, kTableStart))
                break;
            if (startsAt(_page, line, kTableEnd)) {
                end = line + kTableEnd.size();
                break;
            }
        }
        if (end < 0) {
            whole();
            return;
        }
        if (at > text)
            _pieces.append(Piece { text, at });
        const int table = int(_tableTags.size());
        _tableTags.append(at);
        _tableTagEnds.append(nextLine(_page, at, end));
        qsizetype from = at;
        if (end - at > splitBytes) {
            for (qsizetype line = _tableTagEnds.constLast(); line < end; line = nextLine(_page, line, end)) {
                if (line - from >= partBytes && startsAt(_page, line, kRowStart)) {
                    _pieces.append(Piece { from, line, table, from != at });
                    from = line;
                }
            }
        }
        _pieces.append(Piece { from, end, table, from != at });
        at = text = end;
    }
    if (bodyEnd > text)
        _pieces.append(Piece { text, bodyEnd });
    if (_pieces.size() < 2)
        whole();
}

QString vxPageChunks::pieceHtml(const Piece &piece) const
{
    if (_head.isEmpty())
        return _transform ? _transform(_page) : _page;
    QString html = _head;
    if (piece.continued)
        html += QStringView(_page).mid(_tableTags.at(piece.table), _tableTagEnds.at(piece.table) - _tableTags.at(piece.table));
    html += QStringView(_page).mid(piece.from, piece.to - piece.from);
    if (piece.table >= 0 && !QStringView(_page).mid(piece.from, piece.to - piece.from).endsWith(kTableEnd))
        html += kTableEnd;
    html += kPageEnd;
    return _transform ? _transform(html) : html;
}

void vxPageChunks::append(QTextCursor &cursor, const Piece &piece)
{
    if (_lined && piece.table >= 0 && appendLined(cursor, piece))
        return;
    cursor.movePosition(QTextCursor::End);
    // What follows lines starts in an empty line of its own, as it would
    // after a table.
    if (std::exchange(_afterLines, false))
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    if (piece.continued) {
        // The empty paragraph that follows the part before takes no room.
        QTextBlockFormat format = cursor.blockFormat();
        format.setTopMargin(0);
        format.setBottomMargin(0);
        format.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(format);
        QTextCharFormat small;
        small.setFontPointSize(1);
        cursor.setBlockCharFormat(small);
    }
    const int start = cursor.position();
    cursor.insertHtml(pieceHtml(piece));
    if (piece.continued && _widthsTable == piece.table)
        setColumnWidths(tableFrom(cursor.document(), start), _widths);
}

bool vxPageChunks::appendLined(QTextCursor &cursor, const Piece &piece)
{
    LinedRows rows;
    rows.html = _head;
    if (!linedRows(QStringView(_page).mid(piece.from, piece.to - piece.from), rows))
        return false;
    // No white space after the rows: it would end the last one.
    rows.html += QLatin1String("</body></html>");
    QTextDocument *document = cursor.document();
    cursor.movePosition(QTextCursor::End);
    // The rows go into an empty line of their own: the one a table leaves
    // after it, not a rule's.
    if (cursor.block().length() > 1
        || cursor.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    const int start = cursor.position();
    cursor.insertHtml(_transform ? _transform(rows.html) : rows.html);
    if (_tabsTable != piece.table) {
        // The room a table keeps between its cells' texts: the spacing and
        // the padding on both sides, as the shown page's tag has them.
        const QStringView rawTag = QStringView(_page).mid(
            _tableTags.at(piece.table), _tableTagEnds.at(piece.table) - _tableTags.at(piece.table));
        const QString tag = _transform ? _transform(rawTag.toString()) : rawTag.toString();
        bool set = false;
        const int spacing = attribute(tag, QLatin1StringView("cellspacing")).toInt(&set);
        _spacing = set ? std::max(0, spacing) : kDefaultCellSpacing;
        const int padding = attribute(tag, QLatin1StringView("cellpadding")).toInt(&set);
        _padding = set ? std::max(0, padding) : kDefaultCellPadding;
        _pitches.clear();
        _inset = _spacing + _padding;
        // The table's first part went in as a table: its columns, at least.
        if (_widthsTable == piece.table && _edges.size() > 1) {
            _inset = _edges.at(0) - document->documentMargin();
            for (qsizetype column = 1; column + 1 < _edges.size(); ++column)
                _pitches << _edges.at(column) - _edges.at(column - 1);
        }
        _tabsTable = piece.table;
    }
    // A line does not wrap a cell's text as a table would: each column is as
    // wide as the widest text of the part in it, with the room after it.
    int columns = 0;
    for (const QList<int> &spans : std::as_const(rows.spans))
        columns = std::max(columns, int(std::accumulate(spans.begin(), spans.end(), 0)));
    const QVector<double> widths = linedWidths(document->findBlock(start), rows, columns);
    const double room = _spacing + 2 * _padding;
    while (_pitches.size() + 1 < columns)
        _pitches << 0;
    for (qsizetype column = 0; column + 1 < columns; ++column)
        _pitches[column] = std::max(_pitches.at(column), widths.at(column) + room);
    QList<QTextOption::Tab> tabs;
    double x = 0;
    for (qsizetype column = 0; column + 1 < columns; ++column)
        tabs << QTextOption::Tab(x += _pitches.at(column), QTextOption::LeftTab);
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    format.setLeftMargin(_inset);
    format.setTopMargin(_spacing + 2 * _padding);
    format.setBottomMargin(0);
    // A row stays one line, as in a table: wrapped, its cells would leave
    // their columns.
    format.setNonBreakableLines(true);
    QTextCursor lines(document);
    QTextBlock block = document->findBlock(start);
    for (const QString &background : std::as_const(rows.backgrounds)) {
        if (!block.isValid())
            break;
        QTextBlockFormat row = format;
        if (!background.isEmpty())
            row.setBackground(QColor::fromString(background));
        lines.setPosition(block.position());
        lines.setBlockFormat(row);
        block = block.next();
    }
    _afterLines = true;
    return true;
}

void vxPageChunks::appendSome(QTextDocument *document, int budgetMs)
{
    QElapsedTimer timer;
    timer.start();
    if (_next == 0) {
        document->setHtml(pieceHtml(_pieces.at(0)));
        ++_next;
    }
    // One edit for the lot: each edit that adds a table has the document go
    // over all its parts, so they are few.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    while (!atEnd() && !timer.hasExpired(budgetMs)) {
        const Piece &piece = _pieces.at(_next);
        append(cursor, piece);
        ++_next;
        const bool split = piece.table >= 0 && !piece.continued && !atEnd() && _pieces.at(_next).table == piece.table;
        if (split) {
            // Its parts share the first part's columns, read from its layout.
            cursor.endEditBlock();
            QTextTable *table = lastTable(document);
            _widths = table ? fixedWidths(document, table, &_edges) : QVector<double>();
            _widthsTable = piece.table;
            cursor.beginEditBlock();
        }
    }
    cursor.endEditBlock();
}
