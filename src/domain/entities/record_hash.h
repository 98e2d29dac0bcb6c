/*
 * Folds a record's name and fields into one hash. combine() calls of() on each field; of() unwraps
 * optionals, boxes and lists, then calls qHash, which for a nested record leads back into
 * combine().
 */
#pragma once

#include "core/date_time.h"
#include "domain/core/box.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>

// Deep hashes of record fields, so that equal records hash equally.
namespace recordhash {

// Declared ahead of the definitions so that nested forms, such as a Box of a QList, find the
// overload for their inner type.
template <typename T> size_t of(const T& value);
template <typename T> size_t of(const std::optional<T>& value);
template <typename T> size_t of(const Box<T>& value);
template <typename T> size_t of(const QList<T>& list);

constexpr size_t kAbsent = 0x9e3779b97f4a7c15ULL;

template <typename T> size_t of(const std::optional<T>& value)
{
    return value ? of(*value) : kAbsent;
}

template <typename T> size_t of(const Box<T>& value)
{
    return value ? of(*value) : kAbsent;
}

template <typename T> size_t of(const QList<T>& list)
{
    // Starting from the length gives an empty list the hash 0, while an absent list gives kAbsent.
    size_t seed = list.size();
    QtPrivate::QHashCombine combine;
    for (const auto& item : list)
        seed = combine(seed, of(item));
    return seed;
}

template <typename T> size_t of(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return qHash(static_cast<int>(value));
    else
        return qHash(value);
}

// The record's name and then each field, in field order.
template <typename... Fields>
size_t combine(const char* recordName, size_t seed, const Fields&... fields)
{
    QtPrivate::QHashCombine c;
    // The name goes in first, so records of different types with matching fields start from
    // different seeds.
    seed = c(seed, qHash(QLatin1String(recordName)));
    ((seed = c(seed, of(fields))), ...);
    return seed;
}

} // namespace recordhash
