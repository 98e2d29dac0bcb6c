#pragma once

#include "core/date_time.h"
#include "domain/core/box.h"
#include "domain/core/enums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <type_traits>

// The text form of the entity records: "Name(field: value, field: value)".
// An absent value prints as null, an enum as "Type.value", a list between
// square brackets, a nested record through its own toString().
namespace textform {

template <typename T>
concept HasEnumInfo = requires
{
    EnumInfo<T>::typeName;
};

template <typename T>
concept HasToString = requires(const T& v)
{
    {
        v.toString()
        } -> std::convertible_to<QString>;
};

// All overloads are declared before any is defined, so that nested kinds
// (an optional list of records) find each other.
template <typename T> QString of(const T& value);
template <typename T> QString of(const std::optional<T>& value);
template <typename T> QString of(const Box<T>& value);
template <typename T> QString of(const QList<T>& list);

template <typename T> QString of(const std::optional<T>& value)
{
    return value ? of(*value) : QStringLiteral("null");
}

template <typename T> QString of(const Box<T>& value)
{
    return value ? of(*value) : QStringLiteral("null");
}

template <typename T> QString of(const QList<T>& list)
{
    QStringList parts;
    parts.reserve(list.size());
    for (const auto& item : list)
        parts << of(item);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

template <typename T> QString of(const T& value)
{
    if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_integral_v<T>)
        return QString::number(value);
    else if constexpr (HasEnumInfo<T>)
        return enumText(value);
    else if constexpr (HasToString<T>)
        return value.toString();
    else
        static_assert(sizeof(T) == 0, "no text form for this type");
}

} // namespace textform

class TextForm {
  public:
    explicit TextForm(const char* recordName) : _text(QString::fromLatin1(recordName) + u'(') {}

    template <typename T> TextForm& field(const char* name, const T& value)
    {
        return raw(name, textform::of(value));
    }
    // A field whose value is never shown (a password, a token).
    TextForm& hidden(const char* name);

    QString str() const { return _text + u')'; }

  private:
    TextForm& raw(const char* name, const QString& value);

    QString _text;
    bool _first = true;
};
