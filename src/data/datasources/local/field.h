#pragma once

#include "data/datasources/local/sql.h"
#include "domain/core/enums.h"

#include <optional>

// One stored property of a model: its column, and how its value is bound to
// a write and read from a row. A collection lists its fields once, in one
// table; the column list, the bindings and the reads all walk that table, so
// adding a column cannot shift the position of another.
template <typename Model> struct Field {
    const char* name;
    const char* type; // TEXT or INTEGER
    void (*bind)(sql::Binder& q, const Model& m);
    void (*read)(const sql::Row& row, int column, Model& m);
};

// Fields of the usual kinds, made from a pointer to the model's member.
namespace field {

template <typename> struct MemberTraits;
template <typename C, typename T> struct MemberTraits<T C::*> {
    using Class = C;
};
template <auto M> using ClassOf = typename MemberTraits<decltype(M)>::Class;

template <auto M> constexpr Field<ClassOf<M>> text(const char* name)
{
    using C = ClassOf<M>;
    // The record outlives the run of its put: its texts are bound in place.
    return {name, "TEXT", [](sql::Binder& q, const C& m) { q.lastingText(m.*M); },
            [](const sql::Row& r, int c, C& m) { m.*M = sql::text(r, c); }};
}

template <auto M> constexpr Field<ClassOf<M>> optionalText(const char* name)
{
    using C = ClassOf<M>;
    return {name, "TEXT", [](sql::Binder& q, const C& m) { q.optionalText(m.*M); },
            [](const sql::Row& r, int c, C& m) { m.*M = sql::optionalText(r, c); }};
}

// An int property; a missing value reads as the 32-bit null marker.
template <auto M> constexpr Field<ClassOf<M>> integer32(const char* name)
{
    using C = ClassOf<M>;
    return {name, "INTEGER", [](sql::Binder& q, const C& m) { sql::bind(q, m.*M); },
            [](const sql::Row& r, int c, C& m) { m.*M = sql::integer32(r, c); }};
}

template <auto M> constexpr Field<ClassOf<M>> integer(const char* name)
{
    using C = ClassOf<M>;
    return {name, "INTEGER", [](sql::Binder& q, const C& m) { sql::bind(q, qint64(m.*M)); },
            [](const sql::Row& r, int c, C& m) { m.*M = sql::integer(r, c); }};
}

template <auto M> constexpr Field<ClassOf<M>> optionalInteger(const char* name)
{
    using C = ClassOf<M>;
    return {name, "INTEGER", [](sql::Binder& q, const C& m) { q.optionalInteger(m.*M); },
            [](const sql::Row& r, int c, C& m) { m.*M = sql::optionalInteger(r, c); }};
}

template <auto M> constexpr Field<ClassOf<M>> boolean(const char* name)
{
    using C = ClassOf<M>;
    return {name, "INTEGER", [](sql::Binder& q, const C& m) { sql::bind(q, m.*M ? 1 : 0); },
            [](const sql::Row& r, int c, C& m) { m.*M = sql::boolean(r, c); }};
}

template <auto M> constexpr Field<ClassOf<M>> date(const char* name)
{
    using C = ClassOf<M>;
    return {name, "INTEGER", [](sql::Binder& q, const C& m) { q.date(m.*M); },
            [](const sql::Row& r, int c, C& m) { m.*M = sql::date(r, c); }};
}

// An enum stored as its index. A null (a table that gained the column) reads
// as the model's default, as a missing member does; a stored index outside
// the enum's values is a RangeError.
template <auto M> constexpr Field<ClassOf<M>> enumeration(const char* name)
{
    using C = ClassOf<M>;
    return {name, "INTEGER", [](sql::Binder& q, const C& m) { sql::bind(q, enumIndex(m.*M)); },
            [](const sql::Row& r, int c, C& m) {
                using E = std::remove_cvref_t<decltype(m.*M)>;
                m.*M = sql::isNull(r, c) ? C{}.*M : enumFromIndex<E>(sql::integer(r, c));
            }};
}

// A record that this one refers to, stored as text by its store converter
// (its id, "" for none).
template <auto M, typename Converter> constexpr Field<ClassOf<M>> reference(const char* name)
{
    using C = ClassOf<M>;
    return {name, "TEXT",
            [](sql::Binder& q, const C& m) { sql::bind(q, Converter::toStored(m.*M)); },
            [](const sql::Row& r, int c, C& m) { m.*M = Converter::fromStored(sql::text(r, c)); }};
}

} // namespace field
