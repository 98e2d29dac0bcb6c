/*
 * Reads members of decoded JSON under strict kind checks and builds the JSON values and texts that
 * the models write. Control usually runs from a model's fromJson() through unwrapData() to the
 * typed readers, which look a key up with member() and then test the kind before converting. The
 * optional readers use the plain ones for the check, so both report the same errors. Nothing is
 * shared between calls; the readers hand back copies, while unwrapData() and member() point into
 * the caller's JSON.
 */
#include "data/models/json_reader.h"

#include "domain/core/errors.h"
#include "platform/json/bounded_json.h"

#include <limits>

namespace json {

namespace {

const char* kindOf(const Json& value)
{
    return value.type_name();
}

[[noreturn]] void wrongKind(const char* key, const char* expected, const Json& value)
{
    // The three texts go to one arg() call, which fills the places in a single pass, so a "%1"
    // inside a key is not replaced again.
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' for member \"%3\"")
                        .arg(QString::fromLatin1(kindOf(value)), QString::fromLatin1(expected),
                             QString::fromLatin1(key)));
}

} // namespace

QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQString(const QString& text)
{
    return text.toStdString();
}

void requireObject(const Json& value, const char* record)
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'Map' for %2")
                            .arg(QString::fromLatin1(kindOf(value)), QString::fromLatin1(record)));
}

// The result refers into `value`, so that must outlive it. A "data" member that is null or a list
// is an error here, not a reason to fall back to the outer object.
const Json& unwrapData(const Json& value, const char* record)
{
    requireObject(value, record);
    const auto it = value.find("data");
    if (it == value.end())
        return value;
    requireObject(*it, record);
    return *it;
}

const Json* member(const Json& object, const char* key)
{
    // On a value that is no object find() gives end(), so a list would read as an object with
    // every member missing. Callers check with requireObject() first.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString string(const Json& object, const char* key, const QString& fallback)
{
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        wrongKind(key, "String", *v);
    return toQString(v->get_ref<const std::string&>());
}

std::optional<QString> optionalString(const Json& object, const char* key)
{
    // Tested apart from string(), whose fallback would make a missing text look like an empty one.
    if (!member(object, key))
        return std::nullopt;
    return string(object, key);
}

qint64 integer(const Json& object, const char* key, qint64 fallback)
{
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_number_integer())
        wrongKind(key, "int", *v);
    // nlohmann keeps non-negative numbers it parses as unsigned, so they need their own upper
    // bound: 9223372036854775807 passes, 9223372036854775808 throws where the cast would turn it
    // negative. A number written as 12.0 is a float and has already failed the kind check.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw TypeError(QStringLiteral("the integer of member \"%1\" does not fit in 64 bits")
                                .arg(QString::fromLatin1(key)));
        return static_cast<qint64>(u);
    }
    return v->get<qint64>();
}

int int32(const Json& object, const char* key, int fallback)
{
    const qint64 value = integer(object, key, fallback);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw TypeError(QStringLiteral("the integer %1 of member \"%2\" is outside the range of "
                                       "'int'")
                            .arg(value)
                            .arg(QString::fromLatin1(key)));
    return static_cast<int>(value);
}

bool boolean(const Json& object, const char* key, bool fallback)
{
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        wrongKind(key, "bool", *v);
    return v->get<bool>();
}

std::optional<DateTime> date(const Json& object, const char* key)
{
    if (!member(object, key))
        return std::nullopt;
    const QString text = string(object, key);
    auto parsed = DateTime::parse(text);
    if (!parsed)
        throw FormatError(QStringLiteral("Invalid date format for member \"%1\": %2")
                              .arg(QString::fromLatin1(key), text));
    return parsed;
}

Json dateValue(const std::optional<DateTime>& date)
{
    if (!date)
        return nullptr;
    return fromQString(date->toIso8601String());
}

Json optionalStringValue(const std::optional<QString>& text)
{
    if (!text)
        return nullptr;
    return fromQString(*text);
}

QByteArray dump(const Json& value)
{
    const std::string text = dumpText(value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string dumpText(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json parse(const QByteArray& bytes)
{
    boundedjson::Parsed parsed = boundedjson::parse(bytes);
    // Tested before ok() so that a text nested too deeply gets its own message.
    if (parsed.outcome == boundedjson::Parsed::Outcome::tooDeep)
        throw FormatError(
            QStringLiteral("the text nests deeper than %1 levels").arg(boundedjson::kMaxDepth));
    if (!parsed.ok())
        throw FormatError(QStringLiteral("the text is not JSON"));
    return std::move(parsed.value);
}

} // namespace json
