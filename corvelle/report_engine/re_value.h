#pragma once

#include <QVariant>

// One cell of a report tree: a QVariant with an ordering for the group sort.
// Values of different types, and types without an ordering, never compare
// less; the latter write a debug line.
class reValue : public QVariant
{
public:
    using QVariant::QVariant;
    reValue() = default;
    reValue(const QVariant &other)
        : QVariant(other)
    { }
    reValue(QVariant &&other) noexcept
        : QVariant(std::move(other))
    { }

    bool operator<(const reValue &other) const;
};
