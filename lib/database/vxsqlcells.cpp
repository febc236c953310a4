/*
 * Stores cells of 16 bytes in mapped blocks and finds what does not fit in a cell by a running
 * position: letters by their place in one long sequence, long texts and other values by the order
 * they were stored in. Appending takes a cell with newCell(), fills it and records through
 * noteUse() what it refers to beyond itself. Reading goes the other way, from cell to position to
 * block or deque. releaseBefore() combines the recorded uses to learn what the kept cells still
 * need. Positions are not renumbered after a release, so cells never have to be rewritten. The
 * block counters are shared by the whole process, while everything else belongs to one object,
 * which has no lock.
 */
#include "vxsqlcells.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace {

constexpr size_t kBlockBytes = size_t(1) << 20;

// Atomic because objects in several threads may map and unmap blocks at once. Relaxed order is
// enough: the counts guard no other data.
std::atomic<qsizetype> blocksHeld { 0 };
std::atomic<qsizetype> blocksPeak { 0 };

// A block mapped on its own: freeing it gives its room back at once. glibc
// would serve a block this size from the mapping it grows only until its
// threshold has risen past it, as it does once the first is freed.
void *mapBlock()
{
    // Anonymous pages come zeroed, and Kind::Null is 0, so a cell of a new block is NULL until it
    // is filled.
    void *block = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    const qsizetype held = blocksHeld.fetch_add(1, std::memory_order_relaxed) + 1;
    qsizetype peak = blocksPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread's count is stored or
    // another thread has stored one at least as high.
    while (held > peak && !blocksPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) { }
    return block;
}

void unmapBlock(void *block)
{
    // Released blocks stay in their vectors as null, so clear() and a repeated releaseBefore()
    // come here with null, which must not lower the count.
    if (!block)
        return;
    munmap(block, kBlockBytes);
    blocksHeld.fetch_sub(1, std::memory_order_relaxed);
}

// Reads the stored object without conversion, so T must be exactly the type that value.typeId()
// names. set() ensures this by calling it only under the matching case.
template <typename T> T as(const QVariant &value)
{
    return *static_cast<const T *>(value.constData());
}

// An integer cell's value as the type its driver gave it.
QVariant integerValue(qint64 value, int type)
{
    switch (type) {
    case QMetaType::Int:
        return QVariant(int(value));
    case QMetaType::UInt:
        return QVariant(uint(value));
    case QMetaType::Short:
        return QVariant::fromValue(short(value));
    case QMetaType::UShort:
        return QVariant::fromValue(ushort(value));
    case QMetaType::Char:
        return QVariant::fromValue(char(value));
    case QMetaType::SChar:
        return QVariant::fromValue(static_cast<signed char>(value));
    case QMetaType::UChar:
        return QVariant::fromValue(uchar(value));
    case QMetaType::Long:
        return QVariant::fromValue(long(value));
    case QMetaType::ULong:
        return QVariant::fromValue(ulong(value));
    case QMetaType::ULongLong:
        return QVariant(qulonglong(value));
    case QMetaType::Bool:
        return QVariant(value != 0);
    default:
        return QVariant(qlonglong(value));
    }
}

} // namespace

// 65536 cells of 16 bytes and 524288 letters of 2 bytes both make 1048576 bytes. mapBlock(),
// unmapBlock() and the copies in copyFrom() use that one size for both kinds, so a changed shift
// must keep both products equal to it.
static_assert((size_t(1) << vxSqlCells::kCellShift) * 16 == kBlockBytes, "a cell block is a block");
static_assert((size_t(1) << vxSqlCells::kLetterShift) * sizeof(char16_t) == kBlockBytes, "a letter block is a block");

vxSqlCells::vxSqlCells(const vxSqlCells &other)
{
    copyFrom(other);
}

vxSqlCells::vxSqlCells(vxSqlCells &&other) noexcept
{
    *this = std::move(other);
}

vxSqlCells &vxSqlCells::operator=(const vxSqlCells &other)
{
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

// Clearing first means the swaps hand other an empty state, so the moved-from object can be filled
// again.
vxSqlCells &vxSqlCells::operator=(vxSqlCells &&other) noexcept
{
    if (this != &other) {
        clear();
        std::swap(_size, other._size);
        _cellBlocks.swap(other._cellBlocks);
        _uses.swap(other._uses);
        _letterBlocks.swap(other._letterBlocks);
        std::swap(_lettersEnd, other._lettersEnd);
        _longTexts.swap(other._longTexts);
        std::swap(_longTextsReleased, other._longTextsReleased);
        _others.swap(other._others);
        std::swap(_othersReleased, other._othersReleased);
    }
    return *this;
}

vxSqlCells::~vxSqlCells()
{
    clear();
}

// Expects this object to be empty, as after clear() or in a constructor, since blocks are added to
// the vectors. The result shares no block with other, so either can be changed or released alone.
void vxSqlCells::copyFrom(const vxSqlCells &other)
{
    // Letters stay where they were, so the cells copy as they are.
    _size = other._size;
    _uses = other._uses;
    _lettersEnd = other._lettersEnd;
    _longTexts = other._longTexts;
    _longTextsReleased = other._longTextsReleased;
    _others = other._others;
    _othersReleased = other._othersReleased;
    _cellBlocks.reserve(other._cellBlocks.size());
    for (Cell *block : other._cellBlocks) {
        // A released block is copied as null rather than left out: a cell finds its block by
        // position in the vector, and skipping one would shift all that follow.
        _cellBlocks.push_back(block ? static_cast<Cell *>(mapBlock()) : nullptr);
        if (block)
            std::memcpy(_cellBlocks.back(), block, kBlockBytes);
    }
    _letterBlocks.reserve(other._letterBlocks.size());
    for (char16_t *block : other._letterBlocks) {
        _letterBlocks.push_back(block ? static_cast<char16_t *>(mapBlock()) : nullptr);
        if (block)
            std::memcpy(_letterBlocks.back(), block, kBlockBytes);
    }
}

// Brings every member back to its initial value. The positions and the released counts must return
// to 0 together with their containers, or the next text or value would be looked up in the wrong
// place.
void vxSqlCells::clear()
{
    for (Cell *block : _cellBlocks)
        unmapBlock(block);
    for (char16_t *block : _letterBlocks)
        unmapBlock(block);
    _size = 0;
    _cellBlocks.clear();
    _uses.clear();
    _letterBlocks.clear();
    _lettersEnd = 0;
    _longTexts.clear();
    _longTextsReleased = 0;
    _others.clear();
    _othersReleased = 0;
}

void vxSqlCells::addCellBlock()
{
    _cellBlocks.push_back(static_cast<Cell *>(mapBlock()));
    constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    // Keeps _uses parallel to _cellBlocks, one entry each. The largest qint64 stands for no use,
    // so the first std::min() in noteUse() replaces it.
    _uses.push_back({ kNone, kNone, kNone });
}

// Sets the cell's kind, position and length, but leaves the letters for the caller to write.
// Returns null only for n == 0, where there is nothing to write. The caller must still call
// noteUse() afterwards, since the cell's index is not known here.
char16_t *vxSqlCells::letters(Cell &cell, qsizetype n)
{
    cell.kind = Kind::Text;
    if (n == 0) {
        cell.index = -2; // empty, not null
        cell.letters = 0;
        return nullptr;
    }
    // From 131072 letters on, a text is kept as a QString. The room left unused at the end of a
    // block is thus always less than a quarter of it.
    if (n >= kLetters / 4) {
        // Rare: kept whole, as a block of its own.
        cell.letters = kLong;
        // The place counts released texts too: with 3 released and 2 still held, the new one gets
        // place 5 and is found at 5 - 3 = 2 in the deque.
        cell.index = _longTextsReleased + qint64(_longTexts.size());
        _longTexts.push_back(QString(n, Qt::Uninitialized));
        return reinterpret_cast<char16_t *>(_longTexts.back().data());
    }
    // A text never spans two blocks: one too long for what is left starts the next.
    if ((_lettersEnd & (kLetters - 1)) + n > kLetters || _lettersEnd >> kLetterShift >= qint64(_letterBlocks.size())) {
        // Skips the rest of the last block. With _lettersEnd at 524000 and n = 1000, block 0 has
        // only 288 letters left, so _lettersEnd moves to 524288, the start of block 1. If the last
        // block was filled exactly, _lettersEnd already stands there and must not move.
        if (_lettersEnd >> kLetterShift < qint64(_letterBlocks.size()))
            _lettersEnd = qint64(_letterBlocks.size()) << kLetterShift;
        _letterBlocks.push_back(static_cast<char16_t *>(mapBlock()));
    }
    cell.index = _lettersEnd;
    cell.letters = std::uint32_t(n);
    _lettersEnd += n;
    return _letterBlocks[size_t(cell.index >> kLetterShift)] + (cell.index & (kLetters - 1));
}

// Lowers the minimum of the block that holds cell i. It is never raised, so a cell overwritten by
// set() still counts with its former letters: a release may then keep more than needed, but not
// less. Null and empty texts have a negative index and use nothing.
void vxSqlCells::noteUse(qsizetype i, const Cell &cell)
{
    Uses &uses = _uses[size_t(i >> kCellShift)];
    if (cell.kind == Kind::Other)
        uses.other = std::min(uses.other, cell.index);
    else if (cell.kind != Kind::Text || cell.index < 0)
        return;
    else if (cell.letters == kLong)
        uses.longText = std::min(uses.longText, cell.index);
    else
        uses.letterBlock = std::min(uses.letterBlock, cell.index >> kLetterShift);
}

void vxSqlCells::appendText(QStringView text)
{
    // Taken before newCell(), which raises _size.
    const qsizetype i = _size;
    storeText(i, newCell(), text);
}

void vxSqlCells::storeText(qsizetype i, Cell &cell, QStringView text)
{
    // A null text gets index -1 and an empty one -2, both with 0 letters. textView() tells them
    // apart by that index alone.
    if (text.isNull()) {
        cell.kind = Kind::Text;
        cell.index = -1;
        cell.letters = 0;
        return;
    }
    char16_t *out = letters(cell, text.size());
    if (out)
        std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    noteUse(i, cell);
}

void vxSqlCells::appendText(const QString &text)
{
    appendText(QStringView(text));
}

void vxSqlCells::appendLatin1(const char *latin1, qsizetype size)
{
    const qsizetype i = _size;
    Cell &cell = newCell();
    char16_t *out = letters(cell, size);
    const auto *in = reinterpret_cast<const unsigned char *>(latin1);
    // Latin-1 codes equal their UTF-16 units, so each byte is simply widened. Reading them as
    // unsigned char matters: a signed 0xE9 would become 0xFFE9. For size 0, out is null and the
    // loop does not run.
    for (qsizetype c = 0; c < size; ++c)
        out[c] = in[c];
    noteUse(i, cell);
}

void vxSqlCells::appendUtf8(const char *utf8, qsizetype size)
{
    const auto *in = reinterpret_cast<const unsigned char *>(utf8);
    // Bytes below 0x80 mean the same in UTF-8 and Latin-1, so pure ASCII goes straight into the
    // letter block without a temporary QString. An empty input passes this test too and becomes an
    // empty text, not a null one.
    if (std::all_of(in, in + size, [](unsigned char c) { return c < 0x80; }))
        appendLatin1(utf8, size);
    else
        appendText(QString::fromUtf8(utf8, size));
}

void vxSqlCells::appendCopyOf(qsizetype i)
{
    const Cell copy = cell(i);
    const qsizetype to = _size;
    newCell() = copy;
    // The copy's own block must record the use. If cell 65536 copies cell 65535, cell block 1 then
    // notes the letter block of cell block 0's text, and releaseBefore(65536) keeps those letters.
    noteUse(to, copy);
}

QStringView vxSqlCells::textView(qsizetype i) const
{
    const Cell &c = cell(i);
    // Tested first, because for a long text index is a place in _longTexts and not a letter
    // position.
    if (c.letters == kLong)
        return _longTexts.at(size_t(c.index - _longTextsReleased));
    if (c.letters == 0)
        return c.index == -1 ? QStringView() : QStringView(u"", 0);
    return QStringView(_letterBlocks[size_t(c.index >> kLetterShift)] + (c.index & (kLetters - 1)), c.letters);
}

QString vxSqlCells::text(qsizetype i) const
{
    const Cell &c = cell(i);
    // Returns the stored QString, which shares its letters by reference count, where going through
    // textView() would copy them all. For other texts toString() makes the copy and keeps null
    // apart from empty.
    if (c.letters == kLong)
        return _longTexts.at(size_t(c.index - _longTextsReleased));
    return textView(i).toString();
}

bool vxSqlCells::sameText(qsizetype i, qsizetype j) const
{
    const Cell &a = cell(i);
    const Cell &b = cell(j);
    // Compares positions, not letters: equal texts stored separately give false. Any two null
    // texts match, as do any two empty ones, since they carry the same index and length.
    return a.kind == Kind::Text && b.kind == Kind::Text && a.index == b.index && a.letters == b.letters;
}

void vxSqlCells::releaseBefore(qsizetype end)
{
    end = std::clamp(end, qsizetype(0), _size);
    // The block holding cell end stays, and so does what any cell of it or
    // after it uses: a copy may share the letters or the value of an earlier
    // cell.
    const size_t kept = size_t(end >> kCellShift);
    // With end = 70000, kept is 1: cells 0 to 65535 go, while 65536 to 69999 stay because they
    // share a block with cell 70000.
    for (size_t b = 0; b < kept && b < _cellBlocks.size(); ++b) {
        unmapBlock(_cellBlocks[b]);
        _cellBlocks[b] = nullptr;
    }
    // Starts from the positions the next stored items would get, so whatever no kept block uses
    // falls before them. The letter block still being filled is not before _lettersEnd and
    // survives even when no kept cell uses it.
    Uses first { _lettersEnd >> kLetterShift, _longTextsReleased + qint64(_longTexts.size()),
        _othersReleased + qint64(_others.size()) };
    for (size_t b = kept; b < _uses.size(); ++b) {
        first.letterBlock = std::min(first.letterBlock, _uses[b].letterBlock);
        first.longText = std::min(first.longText, _uses[b].longText);
        first.other = std::min(first.other, _uses[b].other);
    }
    for (size_t b = 0; qint64(b) < first.letterBlock && b < _letterBlocks.size(); ++b) {
        unmapBlock(_letterBlocks[b]);
        _letterBlocks[b] = nullptr;
    }
    // The count rises with each text taken from the front, so place minus count still finds the
    // remaining ones.
    for (; _longTextsReleased < first.longText; ++_longTextsReleased)
        _longTexts.pop_front();
    for (; _othersReleased < first.other; ++_othersReleased)
        _others.pop_front();
}

qsizetype vxSqlCells::blockBytes()
{
    return blocksHeld.load(std::memory_order_relaxed) * qsizetype(kBlockBytes);
}

qsizetype vxSqlCells::peakBlockBytes()
{
    return blocksPeak.load(std::memory_order_relaxed) * qsizetype(kBlockBytes);
}

void vxSqlCells::resetPeakBlockBytes()
{
    // Starts again from what is held now rather than from 0, so blocks already mapped count toward
    // the next peak.
    blocksPeak.store(blocksHeld.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

qsizetype vxSqlCells::heldBytes() const
{
    const auto held = [](const auto &blocks) {
        return qsizetype(std::count_if(blocks.begin(), blocks.end(), [](const void *b) { return b != nullptr; }));
    };
    qsizetype bytes = (held(_cellBlocks) + held(_letterBlocks)) * qsizetype(kBlockBytes);
    for (const QString &text : _longTexts)
        bytes += text.size() * qsizetype(sizeof(char16_t));
    return bytes + qsizetype(_others.size() * sizeof(QVariant));
}

vxSqlCells &vxSqlCells::operator=(std::initializer_list<QVariant> values)
{
    clear();
    for (const QVariant &value : values)
        append(value);
    return *this;
}

void vxSqlCells::append(const QVariant &value)
{
    if (value.isValid() && value.typeId() == QMetaType::QString) {
        appendText(*static_cast<const QString *>(value.constData()));
        return;
    }
    // set() needs an existing cell, so a NULL one is added first. Strings took the direct way
    // above.
    newCell().kind = Kind::Null;
    set(size() - 1, value);
}

// Cell i must exist and not be released. The former value's letters or QVariant are not freed
// here; they stay until releaseBefore() or clear().
void vxSqlCells::set(qsizetype i, const QVariant &value)
{
    if (!value.isValid()) {
        cell(i).kind = Kind::Null;
        return;
    }
    const int type = value.typeId();
    switch (type) {
    case QMetaType::LongLong:
        storeInteger(cell(i), as<qlonglong>(value), type);
        return;
    case QMetaType::Int:
        storeInteger(cell(i), as<int>(value), type);
        return;
    case QMetaType::UInt:
        storeInteger(cell(i), as<uint>(value), type);
        return;
    case QMetaType::Short:
        storeInteger(cell(i), as<short>(value), type);
        return;
    case QMetaType::UShort:
        storeInteger(cell(i), as<ushort>(value), type);
        return;
    case QMetaType::Char:
        storeInteger(cell(i), as<char>(value), type);
        return;
    case QMetaType::SChar:
        storeInteger(cell(i), as<signed char>(value), type);
        return;
    case QMetaType::UChar:
        storeInteger(cell(i), as<uchar>(value), type);
        return;
    case QMetaType::Long:
        storeInteger(cell(i), as<long>(value), type);
        return;
    case QMetaType::Bool:
        storeInteger(cell(i), as<bool>(value) ? 1 : 0, type);
        return;
    case QMetaType::ULong:
        // A value above 9223372036854775807 would turn negative as qint64, so it leaves the switch
        // and is kept whole as a QVariant.
        if (as<ulong>(value) > ulong(std::numeric_limits<qint64>::max()))
            break;
        storeInteger(cell(i), qint64(as<ulong>(value)), type);
        return;
    case QMetaType::ULongLong:
        if (as<qulonglong>(value) > qulonglong(std::numeric_limits<qint64>::max()))
            break;
        storeInteger(cell(i), qint64(as<qulonglong>(value)), type);
        return;
    case QMetaType::Double:
        cell(i).kind = Kind::Real;
        cell(i).real = *static_cast<const double *>(value.constData());
        return;
    case QMetaType::QString: {
        // Its letters go at the end, as a new text's.
        storeText(i, cell(i), *static_cast<const QString *>(value.constData()));
        return;
    }
    default:
        break;
    }
    // Types without a case, such as float, byte arrays and dates, also end here and read back
    // unchanged.
    Cell &c = cell(i);
    c.kind = Kind::Other;
    c.index = _othersReleased + qint64(_others.size());
    _others.push_back(value);
    noteUse(i, c);
}

QVariant vxSqlCells::value(qsizetype i) const
{
    const Cell &c = cell(i);
    switch (c.kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Integer:
        return integerValue(c.integer, c.type);
    case Kind::Real:
        return QVariant(c.real);
    case Kind::Text:
        return QVariant(text(i));
    case Kind::Other:
        break;
    }
    return _others.at(size_t(c.index - _othersReleased));
}

// Answers without building a QVariant. A null text still reports QString, unlike a NULL cell.
int vxSqlCells::typeId(qsizetype i) const
{
    const Cell &c = cell(i);
    switch (c.kind) {
    case Kind::Null:
        return QMetaType::UnknownType;
    case Kind::Integer:
        return c.type;
    case Kind::Real:
        return QMetaType::Double;
    case Kind::Text:
        return QMetaType::QString;
    case Kind::Other:
        break;
    }
    return _others.at(size_t(c.index - _othersReleased)).typeId();
}
