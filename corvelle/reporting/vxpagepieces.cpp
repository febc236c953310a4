#include "vxpagepieces.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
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
    QVector<QTextLength> lengths;
    for (double width : widths)
        lengths << QTextLength(QTextLength::FixedLength, std::max(1.0, width));
    QTextTableFormat format = table->format();
    format.setColumnWidthConstraints(lengths);
    table->setFormat(format);
}

// Fixed widths that give table the column pitches it has now; empty when its
// columns cannot be read.
QVector<double> fixedWidths(QTextDocument *document, QTextTable *table)
{
    const QVector<double> wanted = pitches(columnEdges(document, table));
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

} // namespace

vxPagePieces::vxPagePieces(const QString &page, Transform transform, int splitBytes, int partBytes)
    : _page(page)
    , _transform(std::move(transform))
{
    cut(splitBytes, partBytes);
}

void vxPagePieces::cut(int splitBytes, int partBytes)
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

int vxPagePieces::rowsLeft() const
{
    if (atEnd())
        return 0;
    const QStringView rest = QStringView(_page).mid(_pieces.at(_next).from, _pieces.constLast().to - _pieces.at(_next).from);
    int rows = 0;
    for (qsizetype at = rest.indexOf(kRowStart); at >= 0; at = rest.indexOf(kRowStart, at + kRowStart.size()))
        if (at == 0 || rest.at(at - 1) == QLatin1Char('\n'))
            ++rows;
    return rows;
}

QString vxPagePieces::pieceHtml(const Piece &piece) const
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

void vxPagePieces::append(QTextCursor &cursor, const Piece &piece)
{
    cursor.movePosition(QTextCursor::End);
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
    cursor.insertHtml(pieceHtml(piece));
    if (piece.continued && _widthsTable == piece.table)
        setColumnWidths(lastTable(cursor.document()), _widths);
}

void vxPagePieces::appendSome(QTextDocument *document, int budgetMs)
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
            _widths = table ? fixedWidths(document, table) : QVector<double>();
            _widthsTable = piece.table;
            cursor.beginEditBlock();
        }
    }
    cursor.endEditBlock();
}
