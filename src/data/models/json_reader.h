#pragma once

#include "core/date_time.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

using Json = nlohmann::ordered_json;

// Strict readers of decoded JSON. Every member is checked for its kind before
// it is read (nlohmann's get<int>() would quietly take true or 12.5): a value
// of the wrong kind is a TypeError, a date text that does not parse a
// FormatError; a missing or null member takes the default.
namespace json {

QString toQString(const std::string& text);
std::string fromQString(const QString& text);

// The object itself, or the value of its "data" member when it has one; what is
// read must be an object.
const Json& unwrapData(const Json& value, const char* record);
void requireObject(const Json& value, const char* record);

// nullptr for a missing or null member.
const Json* member(const Json& object, const char* key);

QString string(const Json& object, const char* key, const QString& fallback = {});
std::optional<QString> optionalString(const Json& object, const char* key);
// A value beyond 64 bits is a TypeError, as a value of the wrong kind is.
qint64 integer(const Json& object, const char* key, qint64 fallback);
// The same for a field held as int: a value outside its range is a TypeError,
// where a plain cast would wrap (2^32 + 1 would read as 1).
int int32(const Json& object, const char* key, int fallback);
bool boolean(const Json& object, const char* key, bool fallback);
std::optional<DateTime> date(const Json& object, const char* key);

Json dateValue(const std::optional<DateTime>& date);
Json optionalStringValue(const std::optional<QString>& text);

// Encoding and decoding of whole texts. Invalid UTF-8 (the editor can hold
// lone surrogates) is replaced rather than failing the dump.
QByteArray dump(const Json& value);
// The same text as nlohmann writes it, without the copy into a QByteArray: a
// push carries whole pages.
std::string dumpText(const Json& value);
// A FormatError when the bytes are not JSON or nest deeper than
// boundedjson::kMaxDepth.
Json parse(const QByteArray& bytes);

} // namespace json
