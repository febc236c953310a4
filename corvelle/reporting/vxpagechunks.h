#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QVector>

class QTextCursor;
class QTextDocument;

// A report page as the rich-text printer writes it, cut into pieces that a
// text document takes in a few milliseconds each, so that a page of many
// thousand rows can go into the report view bit by bit while the window
// stays live: parsing and laying out such a page at once (setHtml) takes
// tens of seconds.
//
// The body's top-level parts are the pieces. A large table becomes several
// tables of a few rows, each opened with the first one's tag, that follow
// each other without a gap and take the first one's column widths, so that
// they read as one. A page without the printer's shape is one piece.
//
// Each table a text document takes costs it a pass over everything it holds
// (at a few million characters that alone is some 100 ms), so the window
// would freeze longer with every table. From lineTables() on, tables go in as lines instead, one a row, the
// cells at tab stops: the columns of the table's first part when it went in
// as a table, widened where a cell's text needs more (a line does not wrap
// it), the cells' padding and spacing kept between the texts.
class vxPageChunks
{
public:
    // What each piece's HTML goes through before it is shown.
    using Transform = std::function<QString(const QString &html)>;

    // Tables over splitBytes are cut into parts of about partBytes.
    explicit vxPageChunks(const QString &page, Transform transform = {}, int splitBytes = 65536,
        int partBytes = 8192);

    // False when the page is one piece (too small to cut, or not the
    // printer's shape): it then goes in whole.
    bool isCut() const { return _pieces.size() > 1; }
    int count() const { return int(_pieces.size()); }
    int done() const { return int(_next); }
    bool atEnd() const { return _next >= _pieces.size(); }
    // Tables from the next piece on go in as lines.
    void lineTables() { _lined = true; }

    // Appends pieces to document until budgetMs have passed (at least one),
    // in one edit: the first call replaces the document's text.
    void appendSome(QTextDocument *document, int budgetMs);

private:
    struct Piece
    {
        qsizetype from = 0; // the piece is _page from `from` up to `to`
        qsizetype to = 0;
        int table = -1; // the page's table that the piece is a part of; -1: none
        bool continued = false; // a later part of its table
    };

    void cut(int splitBytes, int partBytes);
    QString pieceHtml(const Piece &piece) const;
    void append(QTextCursor &cursor, const Piece &piece);
    bool appendLined(QTextCursor &cursor, const Piece &piece);

    QString _page;
    Transform _transform;
    QString _head; // "<html>" up to and with "<body>"
    QList<Piece> _pieces;
    QList<qsizetype> _tableTags; // per table: its opening tag's line
    QList<qsizetype> _tableTagEnds;
    qsizetype _next = 0;
    // Column widths of the table being shown in parts.
    QVector<double> _widths;
    QVector<double> _edges; // its columns' left edges and its right edge
    int _widthsTable = -1;
    bool _lined = false;
    // Column pitches of the table going in as lines: its first part's
    // columns when that went in as a table, widened to the widest text.
    QList<double> _pitches;
    double _inset = 0;
    double _spacing = 0; // of that table's cells
    double _padding = 0;
    int _tabsTable = -1;
    bool _afterLines = false; // the document ends in a table's line
};
