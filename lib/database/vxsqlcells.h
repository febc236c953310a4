#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include <QString>
#include <QStringView>
#include <QVariant>

// The values of a statement's rows, one after another, each in 16 bytes: an
// integer or a real in place, a text as its letters among the texts (a text
// equal to the one above it shares them), anything else (blobs, the dates and
// times of Qt's server drivers) as a QVariant beside them. A report reads
// millions of values; a QVariant each costs twice the room and, on the way, a
// copy per value. A whole number keeps the type its driver gave it (the
// servers' drivers give int, short, bool and the like), so it reads back as
// the driver's value.
//
// Cells and letters live in blocks of a fixed size mapped from the system on
// their own, so a reader done with the first rows gives their room straight
// back (releaseBefore()), whichever thread's heap the rows were read into.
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

    vxSqlCells() = default;
    vxSqlCells(const vxSqlCells &other);
    vxSqlCells(vxSqlCells &&other) noexcept;
    vxSqlCells &operator=(const vxSqlCells &other);
    vxSqlCells &operator=(vxSqlCells &&other) noexcept;
    ~vxSqlCells();

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    void clear();
    // Blocks are taken as the cells come: nothing to take ahead.
    void reserve(qsizetype) { }

    void appendNull() { newCell().kind = Kind::Null; }
    void appendInteger(qint64 value) { storeInteger(newCell(), value, QMetaType::LongLong); }
    void appendReal(double value)
    {
        Cell &cell = newCell();
        cell.kind = Kind::Real;
        cell.real = value;
    }
    void appendText(const QString &text);
    // A text given as Latin-1 bytes, as UTF-8 bytes (read as
    // QString::fromUtf8 reads them), or as UTF-16.
    void appendLatin1(const char *letters, qsizetype size);
    void appendUtf8(const char *utf8, qsizetype size);
    void appendText(QStringView text);
    // The same value as cell i, a text sharing its letters.
    void appendCopyOf(qsizetype i);
    // As a value of Qt's drivers gives it: an invalid one is NULL; a whole
    // number of any width (a bool too) an Integer cell, unless it is unsigned
    // beyond qint64.
    void append(const QVariant &value);
    void push_back(const QVariant &value) { append(value); }
    vxSqlCells &operator=(std::initializer_list<QVariant> values);
    // Cell i given value (as append() takes it).
    void set(qsizetype i, const QVariant &value);

    Kind kind(qsizetype i) const { return cell(i).kind; }
    bool isNull(qsizetype i) const { return kind(i) == Kind::Null; }
    qint64 integer(qsizetype i) const { return cell(i).integer; }
    // The type of value(i) (QMetaType::UnknownType for NULL).
    int typeId(qsizetype i) const;
    double real(qsizetype i) const { return cell(i).real; }
    // The letters of a Text cell, valid while the cells are neither changed
    // nor released.
    QStringView textView(qsizetype i) const;
    // The text of a Text cell.
    QString text(qsizetype i) const;
    // Whether two Text cells share their letters (one is a copy of the other).
    bool sameText(qsizetype i, qsizetype j) const;
    // The value as Qt's driver gives it: integers of the type they came as
    // (SQLite's qlonglong), reals double, texts QString; NULL is an invalid
    // QVariant.
    QVariant value(qsizetype i) const;
    // For a reader done with cells [0, end): gives back the blocks that only
    // those cells use, cells and letters, and the long texts and other values
    // stored before the first one a kept block uses. A released cell must not
    // be read again; the cells from end on read as before.
    void releaseBefore(qsizetype end);
    // The bytes held: the blocks, the letters of long texts and the room of
    // the other values (not what those values hold on the heap themselves).
    qsizetype heldBytes() const;
    // The bytes of blocks all cells of the process hold, and the most they
    // held at once since resetPeakBlockBytes(): what reading and handing
    // rows over costs beside the rows kept.
    static qsizetype blockBytes();
    static qsizetype peakBlockBytes();
    static void resetPeakBlockBytes();

    // A block's cells and letters: 1 MiB each, above any size glibc would
    // serve from its heap; a text too long for a block is kept on its own.
    static constexpr int kCellShift = 16;
    static constexpr int kLetterShift = 19;

private:
    struct Cell
    {
        union {
            qint64 integer;
            double real;
            qint64 index; // Text: its first letter (-1: a null text); Other: its place
        };
        Kind kind;
        std::uint16_t type; // Integer: the driver's type (a QMetaType id)
        std::uint32_t letters; // Text: how many, or kLong (index is its place in _longTexts)
    };
    static_assert(sizeof(Cell) == 16, "a cell takes 16 bytes");
    static constexpr qsizetype kCells = qsizetype(1) << kCellShift;
    static constexpr qint64 kLetters = qint64(1) << kLetterShift;
    static constexpr std::uint32_t kLong = 0xffffffffu;

    const Cell &cell(qsizetype i) const { return _cellBlocks[size_t(i >> kCellShift)][i & (kCells - 1)]; }
    Cell &cell(qsizetype i) { return _cellBlocks[size_t(i >> kCellShift)][i & (kCells - 1)]; }
    Cell &newCell()
    {
        if ((_size & (kCells - 1)) == 0)
            addCellBlock();
        return _cellBlocks.back()[_size++ & (kCells - 1)];
    }
    void addCellBlock();
    static void storeInteger(Cell &cell, qint64 value, int type)
    {
        cell.kind = Kind::Integer;
        cell.type = std::uint16_t(type);
        cell.integer = value;
    }
    // Room for n letters; sets cell to them.
    char16_t *letters(Cell &cell, qsizetype n);
    // What cell i uses beside the cells, for releaseBefore().
    void noteUse(qsizetype i, const Cell &cell);
    // Text (null kept apart from empty) into cell i, its letters at the end.
    void storeText(qsizetype i, Cell &cell, QStringView text);
    void copyFrom(const vxSqlCells &other);

    // Per cell block: the first letter block, long text and other value its
    // cells use.
    struct Uses
    {
        qint64 letterBlock;
        qint64 longText;
        qint64 other;
    };

    qsizetype _size = 0;
    std::vector<Cell *> _cellBlocks; // released ones are null
    std::vector<Uses> _uses;
    std::vector<char16_t *> _letterBlocks; // released ones are null
    qint64 _lettersEnd = 0; // where the next text's letters go
    // Long texts and other values by their place; the first ones released.
    std::deque<QString> _longTexts;
    qint64 _longTextsReleased = 0;
    std::deque<QVariant> _others;
    qint64 _othersReleased = 0;
};
