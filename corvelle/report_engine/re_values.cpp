#include "re_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

struct reValues::Cell
{
    enum Tag : quint8
    {
        Invalid,
        Int,
        LongLong,
        Double,
        Other, // a reValue of its own on the heap
        NullText,
        ShortLatin1, // the letters in data
        ShortUtf16,
        Latin1, // data: offset and length among the packed texts
        Utf16
    };
    static constexpr qsizetype kShort = 14; // bytes of data

    unsigned char data[kShort];
    quint8 length; // of a short text, in letters
    quint8 tag;

    template <class T> T get() const
    {
        T v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    template <class T> void set(T v) { std::memcpy(data, &v, sizeof v); }
    quint32 offset() const { return get<quint32>(); }
    quint32 letters() const
    {
        quint32 n;
        std::memcpy(&n, data + 4, sizeof n);
        return n;
    }
    bool isText() const { return tag >= NullText; }
};
static_assert(sizeof(reValues::Cell) == 16, "a value takes 16 bytes");

namespace {

using Cell = reValues::Cell;

// Where a value goes: its tag and, for a text packed behind the values, its
// place there. A text too long for the packed room keeps its reValue.
struct tPacking
{
    quint8 tag = Cell::Invalid;
    qsizetype at = 0; // first packed byte
    qsizetype end = 0; // the packed texts' size after it
};

bool fitsLatin1(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    char16_t all = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        all |= p[i];
    return all < 0x100;
}

tPacking packing(const reValue &value, qsizetype textSize, bool latin1)
{
    tPacking p;
    p.end = textSize;
    if (!value.isValid())
        return p;
    if (value.isNull()) { // a null value of a type: as it is
        p.tag = Cell::Other;
        return p;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
        p.tag = Cell::Int;
        return p;
    case QMetaType::LongLong:
        p.tag = Cell::LongLong;
        return p;
    case QMetaType::Double:
        p.tag = Cell::Double;
        return p;
    case QMetaType::QString:
        break;
    default:
        p.tag = Cell::Other;
        return p;
    }
    const QString &text = *static_cast<const QString *>(value.constData());
    const qsizetype n = text.size();
    if (text.isNull()) {
        p.tag = Cell::NullText;
    } else if (latin1 && n <= Cell::kShort) {
        p.tag = Cell::ShortLatin1;
    } else if (!latin1 && n * 2 <= Cell::kShort) {
        p.tag = Cell::ShortUtf16;
    } else {
        p.at = latin1 ? textSize : (textSize + 1) & ~qsizetype(1); // two-byte letters at even places
        p.end = p.at + (latin1 ? n : n * 2);
        p.tag = latin1 ? Cell::Latin1 : Cell::Utf16;
        if (p.end > qsizetype(std::numeric_limits<quint32>::max())) {
            p = tPacking();
            p.end = textSize;
            p.tag = Cell::Other;
        }
    }
    return p;
}

bool isLatin1Text(const reValue &value)
{
    return value.typeId() == QMetaType::QString && fitsLatin1(*static_cast<const QString *>(value.constData()));
}

// The digits of a whole number into scratch, without an allocation once
// scratch has room (QVariant::toString() gives the same).
const QString &digits(qlonglong number, QString &scratch)
{
    char buffer[24];
    char *end = buffer + sizeof buffer;
    char *at = end;
    qulonglong rest = number < 0 ? 0 - qulonglong(number) : qulonglong(number);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (number < 0)
        *--at = '-';
    scratch.truncate(0);
    scratch.append(QLatin1StringView(at, end - at));
    return scratch;
}

} // namespace

reValues::reValues(const reValues &other)
{
    *this = other;
}

reValues &reValues::operator=(const reValues &other)
{
    if (this == &other)
        return *this;
    clear();
    if (!other._d || other._d->size == 0)
        return *this;
    const qsizetype n = other._d->size;
    grow(n, other._d->textSize, true);
    std::memcpy(cells(), other.cells(), size_t(n) * sizeof(Cell));
    std::memcpy(texts(), other.texts(), other._d->textSize);
    _d->size = qint32(n);
    _d->textSize = other._d->textSize;
    Cell *c = cells();
    for (qsizetype i = 0; i < n; ++i)
        if (c[i].tag == Cell::Other)
            c[i].set(new reValue(*c[i].get<const reValue *>()));
    return *this;
}

reValues::~reValues()
{
    clear();
}

reValues::Cell *reValues::cells() const
{
    return reinterpret_cast<Cell *>(reinterpret_cast<char *>(_d) + sizeof(Block));
}

char *reValues::texts() const
{
    return reinterpret_cast<char *>(_d) + sizeof(Block) + size_t(_d->capacity) * sizeof(Cell);
}

void reValues::grow(qsizetype values, qsizetype textBytes, bool exact)
{
    const qsizetype size = this->size();
    const qsizetype capacity = _d ? _d->capacity : 0;
    const qsizetype textSize = _d ? _d->textSize : 0;
    const qsizetype textCapacity = _d ? _d->textCapacity : 0;
    qsizetype newCapacity = std::max(capacity, size + values);
    qsizetype newTextCapacity = std::max(textCapacity, textSize + textBytes);
    if (!exact) {
        if (newCapacity > capacity)
            newCapacity = std::max(newCapacity, capacity * 2);
        if (newTextCapacity > textCapacity)
            newTextCapacity = std::max(newTextCapacity, textCapacity * 2);
    }
    if (_d && newCapacity == capacity && newTextCapacity == textCapacity)
        return;
    if (newCapacity > std::numeric_limits<qint32>::max()
        || newTextCapacity > qsizetype(std::numeric_limits<quint32>::max()))
        qBadAlloc();
    const size_t bytes = sizeof(Block) + size_t(newCapacity) * sizeof(Cell) + size_t(newTextCapacity);
    auto *d = static_cast<Block *>(std::realloc(_d, bytes));
    if (!d)
        qBadAlloc();
    if (!_d) {
        d->size = 0;
        d->textSize = 0;
    }
    _d = d;
    // The texts move up behind the new cells.
    const char *oldTexts = reinterpret_cast<char *>(d) + sizeof(Block) + size_t(capacity) * sizeof(Cell);
    char *newTexts = reinterpret_cast<char *>(d) + sizeof(Block) + size_t(newCapacity) * sizeof(Cell);
    if (newTexts != oldTexts && textSize > 0)
        std::memmove(newTexts, oldTexts, size_t(textSize));
    d->capacity = qint32(newCapacity);
    d->textCapacity = quint32(newTextCapacity);
}

void reValues::put(qsizetype c, const reValue &value)
{
    const bool latin1 = isLatin1Text(value);
    const tPacking p = packing(value, _d->textSize, latin1);
    Cell &cell = cells()[c];
    cell.tag = p.tag;
    cell.length = 0;
    switch (p.tag) {
    case Cell::Int:
        cell.set(*static_cast<const int *>(value.constData()));
        return;
    case Cell::LongLong:
        cell.set(*static_cast<const qlonglong *>(value.constData()));
        return;
    case Cell::Double:
        cell.set(*static_cast<const double *>(value.constData()));
        return;
    case Cell::Other:
        cell.set(new reValue(value));
        return;
    case Cell::Invalid:
    case Cell::NullText:
        return;
    default:
        break;
    }
    const QString &text = *static_cast<const QString *>(value.constData());
    const qsizetype n = text.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
    unsigned char *to = cell.data;
    if (p.tag == Cell::Latin1 || p.tag == Cell::Utf16) {
        cell.set(quint32(p.at));
        std::memcpy(cell.data + 4, &n, sizeof(quint32));
        to = reinterpret_cast<unsigned char *>(texts() + p.at);
        _d->textSize = quint32(p.end);
    } else {
        cell.length = quint8(n);
    }
    if (p.tag == Cell::ShortLatin1 || p.tag == Cell::Latin1) {
        for (qsizetype i = 0; i < n; ++i)
            to[i] = static_cast<unsigned char>(from[i]);
    } else {
        std::memcpy(to, from, size_t(n) * 2);
    }
}

void reValues::destroyCells(qsizetype first, qsizetype end)
{
    Cell *c = cells();
    for (qsizetype i = first; i < end; ++i)
        if (c[i].tag == Cell::Other)
            delete c[i].get<reValue *>();
}

reValue reValues::at(qsizetype i) const
{
    const Cell &cell = cells()[i];
    switch (cell.tag) {
    case Cell::Int:
        return reValue(cell.get<int>());
    case Cell::LongLong:
        return reValue(cell.get<qlonglong>());
    case Cell::Double:
        return reValue(cell.get<double>());
    case Cell::Other:
        return *cell.get<const reValue *>();
    case Cell::NullText:
        return reValue(QString());
    case Cell::ShortLatin1:
        return reValue(QString::fromLatin1(reinterpret_cast<const char *>(cell.data), cell.length));
    case Cell::ShortUtf16: {
        char16_t letters[Cell::kShort / 2];
        std::memcpy(letters, cell.data, size_t(cell.length) * 2);
        return reValue(QString(reinterpret_cast<const QChar *>(letters), cell.length));
    }
    case Cell::Latin1:
        return reValue(QString::fromLatin1(texts() + cell.offset(), qsizetype(cell.letters())));
    case Cell::Utf16:
        return reValue(
            QString(reinterpret_cast<const QChar *>(texts() + cell.offset()), qsizetype(cell.letters())));
    default:
        return reValue();
    }
}

void reValues::reserve(qsizetype values)
{
    if (values > size())
        grow(values - size(), 0, true);
}

void reValues::append(const reValue &value)
{
    const qsizetype textSize = _d ? _d->textSize : 0;
    const tPacking p = packing(value, textSize, isLatin1Text(value));
    grow(1, p.end - textSize, false);
    put(_d->size, value);
    ++_d->size;
}

void reValues::append(const reValue *values, qsizetype n)
{
    if (n <= 0)
        return;
    qsizetype end = _d ? _d->textSize : 0;
    const qsizetype textSize = end;
    for (qsizetype i = 0; i < n; ++i)
        end = packing(values[i], end, isLatin1Text(values[i])).end;
    grow(n, end - textSize, true);
    for (qsizetype i = 0; i < n; ++i) {
        put(_d->size, values[i]);
        ++_d->size;
    }
}

void reValues::insert(qsizetype i, qsizetype n, const reValue &value)
{
    if (n <= 0)
        return;
    i = std::clamp(i, qsizetype(0), size());
    const qsizetype textSize = _d ? _d->textSize : 0;
    qsizetype end = textSize;
    for (qsizetype k = 0; k < n; ++k)
        end = packing(value, end, isLatin1Text(value)).end;
    grow(n, end - textSize, true);
    Cell *c = cells();
    std::memmove(c + i + n, c + i, size_t(_d->size - i) * sizeof(Cell));
    for (qsizetype k = 0; k < n; ++k)
        put(i + k, value);
    _d->size += qint32(n);
}

void reValues::clear()
{
    if (!_d)
        return;
    destroyCells(0, _d->size);
    std::free(_d);
    _d = nullptr;
}

const QString &reValues::text(qsizetype i, QString &scratch) const
{
    static const QString null;
    static const QString empty(QLatin1StringView(""));
    if (i < 0 || i >= size())
        return null;
    const Cell &cell = cells()[i];
    switch (cell.tag) {
    case Cell::Int:
        return digits(cell.get<int>(), scratch);
    case Cell::LongLong:
        return digits(cell.get<qlonglong>(), scratch);
    case Cell::NullText:
        return null;
    case Cell::ShortLatin1:
    case Cell::Latin1: {
        const bool inPlace = cell.tag == Cell::ShortLatin1;
        const qsizetype n = inPlace ? cell.length : qsizetype(cell.letters());
        if (n == 0)
            return empty;
        scratch.truncate(0);
        scratch.append(QLatin1StringView(
            inPlace ? reinterpret_cast<const char *>(cell.data) : texts() + cell.offset(), n));
        return scratch;
    }
    case Cell::ShortUtf16: {
        char16_t letters[Cell::kShort / 2];
        std::memcpy(letters, cell.data, size_t(cell.length) * 2);
        scratch.truncate(0);
        scratch.append(reinterpret_cast<const QChar *>(letters), cell.length);
        return scratch;
    }
    case Cell::Utf16:
        scratch.truncate(0);
        scratch.append(reinterpret_cast<const QChar *>(texts() + cell.offset()), qsizetype(cell.letters()));
        return scratch;
    default:
        scratch = at(i).toString();
        return scratch;
    }
}

namespace {

// A text value's letters, one or two bytes each.
struct tLetters
{
    const char *p;
    qsizetype n;
    bool latin1;
};

} // namespace

bool reValues::less(const reValues &a, qsizetype i, const reValues &b, qsizetype j)
{
    const Cell *ca = i >= 0 && i < a.size() ? &a.cells()[i] : nullptr;
    const Cell *cb = j >= 0 && j < b.size() ? &b.cells()[j] : nullptr;
    const auto plain = [](const Cell *c) { return c && c->tag != Cell::Invalid && c->tag != Cell::Other; };
    // Invalid values and the ones on the heap (a null value of a type may
    // meet its type in place) take reValue's own way, debug line and all.
    if (!plain(ca) || !plain(cb))
        return a.value(i) < b.value(j);
    if (ca->isText() != cb->isText() || (!ca->isText() && ca->tag != cb->tag))
        return false;
    switch (ca->tag) {
    case Cell::Int:
        return ca->get<int>() < cb->get<int>();
    case Cell::LongLong:
        return ca->get<qlonglong>() < cb->get<qlonglong>();
    case Cell::Double:
        return ca->get<double>() < cb->get<double>();
    default:
        break;
    }
    // QString's order: UTF-16 code units, a null text as an empty one.
    const auto letters = [](const reValues &values, const Cell *c) -> tLetters {
        switch (c->tag) {
        case Cell::ShortLatin1:
            return { reinterpret_cast<const char *>(c->data), c->length, true };
        case Cell::ShortUtf16:
            return { reinterpret_cast<const char *>(c->data), c->length, false };
        case Cell::Latin1:
            return { values.texts() + c->offset(), qsizetype(c->letters()), true };
        case Cell::Utf16:
            return { values.texts() + c->offset(), qsizetype(c->letters()), false };
        default:
            return { "", 0, true };
        }
    };
    const tLetters la = letters(a, ca);
    const tLetters lb = letters(b, cb);
    char16_t bufferA[Cell::kShort / 2];
    char16_t bufferB[Cell::kShort / 2];
    // A short text's two-byte letters may lie at an odd place: copied out.
    const auto view = [](const tLetters &l, const Cell *c, char16_t *buffer) {
        if (c->tag == Cell::ShortUtf16) {
            std::memcpy(buffer, l.p, size_t(l.n) * 2);
            return QStringView(buffer, l.n);
        }
        return QStringView(reinterpret_cast<const char16_t *>(l.p), l.n);
    };
    int order;
    if (la.latin1 && lb.latin1)
        order = QtPrivate::compareStrings(QLatin1StringView(la.p, la.n), QLatin1StringView(lb.p, lb.n));
    else if (la.latin1)
        order = QtPrivate::compareStrings(QLatin1StringView(la.p, la.n), view(lb, cb, bufferB));
    else if (lb.latin1)
        order = QtPrivate::compareStrings(view(la, ca, bufferA), QLatin1StringView(lb.p, lb.n));
    else
        order = QtPrivate::compareStrings(view(la, ca, bufferA), view(lb, cb, bufferB));
    return order < 0;
}
