#pragma once

#include <QString>

// A 12-byte object id written as 24 lower-case hex digits: 4 bytes of seconds
// since the epoch, 5 random bytes fixed per process, a 3-byte counter.
namespace ObjectId {
QString generate();
bool isValid(const QString& text);
} // namespace ObjectId
