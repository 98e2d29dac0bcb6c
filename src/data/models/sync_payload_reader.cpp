/*
 * Turns the service's sync replies into domain change sets. pulledReply() and pushedReply() are
 * the outer calls: they run the throwing readers and turn an exception into a failed reply. Below
 * them readChangeMap() splits the changes by collection, and readChangeSet() reads the lists
 * through the JSON models into entities. Errors have two levels: a bad item becomes a
 * SyncItemError in its place in the list, while a bad envelope, timestamp or list fails the whole
 * reply.
 */
#include "data/models/sync_payload_reader.h"

#include "data/models/notebook_model.h"
#include "data/models/page_model.h"
#include "data/models/story_model.h"
#include "domain/core/errors.h"

#include <QRegularExpression>

namespace syncpayload {

namespace {

QString name(const char* key)
{
    return QString::fromLatin1(key);
}

// An item read where it lies in the parsed reply: the reply is parsed once.
// An item of the wrong shape keeps why, for the engine to skip it alone.
template <typename Model> SyncItem readItem(const Json& item, const char* record)
{
    try {
        json::requireObject(item, record);
        // Both steps are inside the try, so an item that parses but cannot become an entity, such
        // as a page with an unknown type index, is also kept as an error of its own.
        return Model::fromJson(item).toEntity();
    } catch (const std::exception& e) {
        return SyncItemError{QString::fromUtf8(e.what())};
    }
}

template <typename Model>
SyncChangeSet readChangeSet(const Json& value, const char* collection, const char* record)
{
    if (!value.is_object())
        throw TypeError(
            QStringLiteral("the change set \"%1\" is not an object").arg(name(collection)));
    // Stricter than json::member(): a missing or null list throws, so a damaged change set is not
    // taken for one without changes. The reference points into `value`.
    const auto array = [&](const char* key) -> const Json& {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_array())
            throw TypeError(QStringLiteral("\"%1\" of the change set \"%2\" is not an array")
                                .arg(name(key), name(collection)));
        return *it;
    };
    SyncChangeSet set;
    const Json& created = array("created");
    const Json& updated = array("updated");
    set.created.reserve(qsizetype(created.size()));
    set.updated.reserve(qsizetype(updated.size()));
    for (const Json& item : created)
        set.created.append(readItem<Model>(item, record));
    for (const Json& item : updated)
        set.updated.append(readItem<Model>(item, record));
    // An id that is no string is kept as its JSON text, 42 as "42", so one odd id does not fail
    // the set.
    for (const Json& id : array("deleted"))
        set.deleted.append(id.is_string() ? json::toQString(id.get_ref<const std::string&>())
                                          : QString::fromUtf8(json::dump(id)));
    return set;
}

std::optional<SyncChangeMap> optionalChangeMap(const Json& object, const char* key)
{
    const Json* value = json::member(object, key);
    if (!value)
        return std::nullopt;
    return readChangeMap(*value);
}

} // namespace

qint64 readTimestamp(const Json& object, const char* key)
{
    const Json* value = json::member(object, key);
    // There is no fallback: a made-up time such as 0 would pass for a real one.
    if (!value)
        throw TypeError(QStringLiteral("the payload has no \"%1\"").arg(name(key)));
    if (value->is_number_integer())
        return json::integer(object, key, 0);
    if (!value->is_string())
        throw TypeError(QStringLiteral("type '%1' is not an integer for member \"%2\"")
                            .arg(QString::fromLatin1(value->type_name()), name(key)));
    // Needed beside toLongLong(), which by itself also takes "+5" or " 5". In turn `ok` catches
    // what the pattern lets through, such as 9223372036854775808, which is all digits but too
    // large.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    const QString text = json::toQString(value->get_ref<const std::string&>());
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    if (!decimal.match(text).hasMatch() || !ok)
        throw FormatError(QStringLiteral("the member \"%1\" is no decimal integer").arg(name(key)));
    return parsed;
}

SyncChangeMap readChangeMap(const Json& value)
{
    if (!value.is_object())
        throw TypeError(QStringLiteral("type '%1' is not a change map")
                            .arg(QString::fromLatin1(value.type_name())));
    SyncChangeMap map;
    // A collection that is missing or null keeps the map's default, whereas one that is present
    // must be a complete change set.
    if (const Json* found = json::member(value, "notebooks"))
        map.notebooks =
            readChangeSet<NotebookModel>(*found, "notebooks", "a notebook of the sync list");
    if (const Json* found = json::member(value, "stories"))
        map.stories = readChangeSet<StoryModel>(*found, "stories", "a story of the sync list");
    if (const Json* found = json::member(value, "pages"))
        map.pages = readChangeSet<PageModel>(*found, "pages", "a page of the sync list");
    return map;
}

SyncPulledPayload readPulled(const Json& payload)
{
    json::requireObject(payload, "the \"pulled\" payload");
    SyncPulledPayload pulled;
    pulled.timestamp = readTimestamp(payload, "timestamp");
    const Json* changes = json::member(payload, "changes");
    if (!changes)
        throw TypeError(QStringLiteral("the \"pulled\" payload has no \"changes\""));
    pulled.changes = readChangeMap(*changes);
    pulled.schemaVersion = json::string(payload, "schemaVersion");
    return pulled;
}

SyncPushedPayload readPushed(const Json& payload)
{
    json::requireObject(payload, "the \"pushed\" payload");
    SyncPushedPayload pushed;
    // Tested first because boolean() would turn a missing member into false, and a malformed reply
    // would look like a refused push.
    if (!json::member(payload, "changesApplied"))
        throw TypeError(QStringLiteral("the \"pushed\" payload has no \"changesApplied\""));
    pushed.changesApplied = json::boolean(payload, "changesApplied", false);
    // A refused push ends here: its timestamp and changes are not read, so their absence is no
    // error.
    if (!pushed.changesApplied)
        return pushed;
    pushed.timestamp = readTimestamp(payload, "timestamp");
    pushed.schemaVersion = json::string(payload, "schemaVersion");
    // Both maps are optional and stay unset when absent, which differs from a map that is present
    // but empty.
    pushed.changes = optionalChangeMap(payload, "changes");
    pushed.deltaChanges = optionalChangeMap(payload, "deltaChanges");
    return pushed;
}

SyncReply<SyncPulledPayload> pulledReply(const Json& payload) noexcept
{
    try {
        return SyncReply<SyncPulledPayload>::of(readPulled(payload));
    } catch (...) {
        // Catches everything, as an exception leaving a noexcept function would end the program.
        // The exception itself is kept, so the receiver can still tell a TypeError from a
        // FormatError.
        return SyncReply<SyncPulledPayload>::failed(std::current_exception());
    }
}

SyncReply<SyncPushedPayload> pushedReply(const Json& payload) noexcept
{
    try {
        return SyncReply<SyncPushedPayload>::of(readPushed(payload));
    } catch (...) {
        return SyncReply<SyncPushedPayload>::failed(std::current_exception());
    }
}

} // namespace syncpayload
