/*
 * Ties each enum to a table of names and converts between a value, its index and its text. The
 * names stand in declaration order, so a value's integer form is the position of its name:
 * enumName and enumText read the table that way, and enumFromIndex takes its size as the upper
 * bound. Inserting or reordering an enumerator needs the same change in its PENMOOR_ENUM_INFO
 * line, and for a stored enum it also changes what existing data means.
 */
#pragma once

#include <QString>

#include <array>
#include <string_view>

// Stored enums: their index is what the database and the JSON forms hold.
enum class PageType { page, group, externalLink, draft };
enum class SyncItemStatus { created, updated, deleted, synced, onDemand };
enum class SyncStatus {
    disconnected,
    connected,
    readyToPull,
    pulling,
    readyToPush,
    pushing,
    error,
    finished,
    stopped,
    firstSyncFinished,
    firstSyncRequired,
};

// Held in memory only.
enum class WritingItemType { notebook, story, page };
enum class AuthenticationStatus { unknown, authenticated, unauthenticated };
enum class FormType { create, edit };
enum class ErrorType { auth, common, network };
enum class ContentSnapshotType { page };
enum class SyncType { autoSync };

// Left without a general definition, so enumName, enumText and enumFromIndex do not compile for an
// enum that has no PENMOOR_ENUM_INFO line.
template <typename E> struct EnumInfo;

#define PENMOOR_ENUM_INFO(E, ...)                                                                  \
    template <> struct EnumInfo<E> {                                                               \
        static constexpr std::string_view typeName = #E;                                           \
        static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__});              \
    };

PENMOOR_ENUM_INFO(PageType, "page", "group", "externalLink", "draft")
PENMOOR_ENUM_INFO(SyncItemStatus, "created", "updated", "deleted", "synced", "onDemand")
PENMOOR_ENUM_INFO(SyncStatus, "disconnected", "connected", "readyToPull", "pulling", "readyToPush",
                  "pushing", "error", "finished", "stopped", "firstSyncFinished",
                  "firstSyncRequired")
PENMOOR_ENUM_INFO(WritingItemType, "notebook", "story", "page")
PENMOOR_ENUM_INFO(AuthenticationStatus, "unknown", "authenticated", "unauthenticated")
PENMOOR_ENUM_INFO(FormType, "create", "edit")
PENMOOR_ENUM_INFO(ErrorType, "auth", "common", "network")
PENMOOR_ENUM_INFO(ContentSnapshotType, "page")
// "auto" is a C++ keyword; the value keeps it as its name.
PENMOOR_ENUM_INFO(SyncType, "auto")
#undef PENMOOR_ENUM_INFO

[[noreturn]] void throwEnumRangeError(std::string_view typeName, qint64 index);

template <typename E> constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

// Does no range check, so the value must be a declared enumerator. SyncStatus::pulling is index 3
// and gives "pulling".
template <typename E> QString enumName(E value)
{
    const auto name = EnumInfo<E>::names[static_cast<size_t>(value)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// "PageType.page"
template <typename E> QString enumText(E value)
{
    const auto type = EnumInfo<E>::typeName;
    return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + u'.' +
           enumName(value);
}

// The value at a stored index; a RangeError for any index outside the values.
template <typename E> E enumFromIndex(qint64 index)
{
    // The check runs on the full qint64, before the cast, so a huge index cannot wrap into range.
    // PageType has four names: 3 gives draft, while 4 and -1 throw.
    if (index < 0 || index >= static_cast<qint64>(EnumInfo<E>::names.size()))
        throwEnumRangeError(EnumInfo<E>::typeName, index);
    return static_cast<E>(index);
}
