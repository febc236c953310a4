#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <QList>
#include <QString>
#include <QVariant>

// The values of a statement's rows, one after another, each in 16 bytes: an
// integer or a real in place, a text as its place among the texts (a text
// equal to the one above it shares that entry), anything else (blobs, the
// dates and times of Qt's server drivers) as a QVariant beside them. A report
// reads millions of values; a QVariant each costs twice the room and, on the
// way, a copy per value.
class vxSqlCells
{
public:
    enum class Kind : std::uint8_t
    {
        Null,
        Integer,
        Real,
        Text,
        Other
    };

    qsizetype size() const { return qsizetype(_cells.size()); }
    bool isEmpty() const { return _cells.empty(); }
    void clear();
    void reserve(qsizetype values) { _cells.reserve(size_t(values)); }

    void appendNull() { _cells.push_back(Cell { {}, Kind::Null }); }
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const QString &text);
    // The same value as cell i, a text sharing its entry.
    void appendCopyOf(qsizetype i) { _cells.push_back(_cells[size_t(i)]); }
    // As a value of Qt's drivers gives it: an invalid one is NULL.
    void append(const QVariant &value);
    void push_back(const QVariant &value) { append(value); }
    vxSqlCells &operator=(std::initializer_list<QVariant> values);
    // Cell i given value (as append() takes it).
    void set(qsizetype i, const QVariant &value);

    Kind kind(qsizetype i) const { return _cells[size_t(i)].kind; }
    bool isNull(qsizetype i) const { return kind(i) == Kind::Null; }
    qint64 integer(qsizetype i) const { return _cells[size_t(i)].integer; }
    double real(qsizetype i) const { return _cells[size_t(i)].real; }
    // The text of a Text cell.
    const QString &text(qsizetype i) const { return _texts.at(_cells[size_t(i)].index); }
    // The value as Qt's driver gives it: integers qlonglong, reals double,
    // texts QString; NULL is an invalid QVariant.
    QVariant value(qsizetype i) const;
    // For a reader done with cells [0, end): lets go of the texts that only
    // those cells hold, so a large result gives its memory back as it is
    // read. Those cells read as null texts after, a copy of one too.
    void releaseTextsBefore(qsizetype end);

private:
    struct Cell
    {
        union {
            qint64 integer;
            double real;
            qsizetype index;
        };
        Kind kind;
    };
    static_assert(sizeof(Cell) == 16, "a cell takes 16 bytes");

    std::vector<Cell> _cells;
    QList<QString> _texts;
    QList<QVariant> _others;
    qsizetype _releasedTexts = 0; // texts [0, this) let go of
};
