#pragma once

#include <iterator>
#include <utility>

#include <QString>

#include "re_value.h"

// The values of a report node, all in one heap block: 16 bytes a value, a
// short text inside its 16 bytes, a longer one packed behind the values (one
// byte a letter where every letter fits, else two). A report tree holds a
// value per cell of every row; as a reValue each, a cell took 32 bytes in a
// list block of the row's own and a heap block more per text, three times
// the room of the row's text. A value of a type kept no other way (a date, a
// null value of a type) keeps its QVariant on the heap.
//
// Reading gives a reValue by value; the printers and the sort read a text in
// place (text(), less()). Values read back as they were given: same type,
// same text, null and empty texts apart.
class reValues
{
public:
    reValues() noexcept = default;
    reValues(const reValues &other);
    reValues(reValues &&other) noexcept
        : _d(std::exchange(other._d, nullptr))
    { }
    reValues &operator=(const reValues &other);
    reValues &operator=(reValues &&other) noexcept
    {
        reValues gone(std::move(*this));
        _d = std::exchange(other._d, nullptr);
        return *this;
    }
    ~reValues();

    qsizetype size() const { return _d ? _d->size : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }

    // Value i, 0 <= i < size().
    reValue at(qsizetype i) const;
    reValue operator[](qsizetype i) const { return at(i); }
    // Value i; an invalid value beyond the end.
    reValue value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : reValue(); }

    // Room for values more in all (a text beyond a value's own 16 bytes
    // takes more as it comes).
    void reserve(qsizetype values);
    void append(const reValue &value);
    // Values [values, values + n) at the end, the block grown once to fit.
    void append(const reValue *values, qsizetype n);
    reValues &operator<<(const reValue &value)
    {
        append(value);
        return *this;
    }
    // n copies of value before value i (i == size() appends them).
    void insert(qsizetype i, qsizetype n, const reValue &value);
    void clear();

    // The text of value i as QVariant::toString() gives it: the result is
    // scratch or a text that lives as long as the program, valid until
    // scratch changes. A text value costs no allocation once scratch has
    // room for it.
    const QString &text(qsizetype i, QString &scratch) const;
    // reValue's ordering of a.value(i) and b.value(j), without the copies.
    static bool less(const reValues &a, qsizetype i, const reValues &b, qsizetype j);

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = reValue;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = reValue;

        const_iterator() = default;
        const_iterator(const reValues *values, qsizetype i)
            : _values(values)
            , _i(i)
        { }
        reValue operator*() const { return _values->at(_i); }
        const_iterator &operator++()
        {
            ++_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++_i;
            return was;
        }
        bool operator==(const const_iterator &other) const { return _i == other._i; }
        bool operator!=(const const_iterator &other) const { return _i != other._i; }

    private:
        const reValues *_values = nullptr;
        qsizetype _i = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    struct Cell;

private:
    // The block: this header, capacity cells, then textCapacity bytes of
    // packed texts.
    struct Block
    {
        qint32 size;
        qint32 capacity;
        quint32 textSize;
        quint32 textCapacity;
    };

    Cell *cells() const;
    char *texts() const;
    // Room for values more values and textBytes more packed bytes, at least;
    // exact adds no room beyond it.
    void grow(qsizetype values, qsizetype textBytes, bool exact);
    // Writes value into cell c, its packed text at the end of the texts.
    void put(qsizetype c, const reValue &value);
    void destroyCells(qsizetype first, qsizetype end);

    Block *_d = nullptr;
};
