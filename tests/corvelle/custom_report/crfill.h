#pragma once

#include <type_traits>

#include <QString>

#include "vxxmlbinding.h"

// Test helpers that walk the field list of a bound class: an object with
// every field away from its default (containers with two entries, texts with
// markup), and an object whose texts are all empty but not null.

namespace crFill {

using namespace vxXml::detail;

template <class T> void fill(T &object, int &seed);

template <class V> V filledValue(int &seed)
{
    V value {};
    if constexpr (isObject<V>) {
        fill(value, seed);
    } else if constexpr (isText<V>) {
        value = QStringLiteral("v%1").arg(++seed);
    } else {
        value = V(++seed);
    }
    return value;
}

template <class M> void fillField(M &value, int &seed)
{
    if constexpr (isText<M>) {
        ++seed;
        value = QStringLiteral("<b>t%1</b> & \"q\"\t'x'").arg(seed);
    } else if constexpr (std::is_floating_point_v<M>) {
        ++seed;
        value = M(seed % 100) + M(0.25); // six digits or fewer survive "%g"
    } else if constexpr (std::is_integral_v<M>) {
        ++seed;
        value = M(seed % 2 ? -seed : seed);
    } else {
        fill(value, seed);
    }
}

template <class T> void fill(T &object, int &seed)
{
    if constexpr (IsContainer<T>::value) {
        using Std = typename T::vxXmlStd;
        using Kind = ContainerKind<Std>;
        Std &items = object;
        for (int i = 0; i < 2; ++i) {
            if constexpr (Kind::isMap) {
                // Keys given in descending order: the map must sort them.
                items.emplace(QStringLiteral("key%1").arg(9 - i), filledValue<typename Kind::Value>(seed));
            } else if constexpr (isObject<typename Kind::Value>) {
                Kind::add(items, filledValue<typename Kind::Value>(seed));
            } else {
                Kind::add(items, typename Kind::Value(100 - ++seed)); // descending: sets must sort
            }
        }
    }
    forEachField<T>([&](auto field) { fillField(object.*field.member, seed); });
}

template <class T> T filled(int seed = 0)
{
    T object;
    fill(object, seed);
    return object;
}

// Every text, also of nested objects, set to an empty but not null text;
// containers stay empty. False when the class holds no text at all.
template <class T> bool emptyTexts(T &object)
{
    bool any = false;
    forEachField<T>([&](auto field) {
        using M = typename decltype(field)::Type;
        auto &value = object.*field.member;
        if constexpr (isText<M>) {
            value = QString(QLatin1String(""));
            any = true;
        } else if constexpr (isObject<M>) {
            any = emptyTexts(value) || any;
        }
    });
    return any;
}

template <class T> constexpr int fieldCount()
{
    return int(std::tuple_size_v<decltype(T::xmlFields())>);
}

// The object with only its field number index set away from the default.
template <class T> T withOneField(int index)
{
    T object;
    int seed = 0;
    int i = 0;
    forEachField<T>([&](auto field) {
        if (i++ == index)
            fillField(object.*field.member, seed);
    });
    return object;
}

} // namespace crFill
