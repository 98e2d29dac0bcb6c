#pragma once

#include "domain/entities/notebook.h"
#include "domain/entities/page.h"
#include "domain/entities/story.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

// An item of a reply that could not be read, and why: it alone is skipped.
struct SyncItemError {
    QString reason;

    bool operator==(const SyncItemError&) const = default;
};

// One item of a reply. The channel reads each item once, with the rest of
// the reply, into the entity of its collection (or keeps why it could not);
// an item may also come as the JSON text of its object, which its
// repository reads when the item is applied.
using SyncItem = std::variant<QByteArray, Notebook, Story, Page, SyncItemError>;

// The items of one collection that a reply of the sync channel carries; one
// malformed item does not spoil the others.
struct SyncChangeSet {
    QList<SyncItem> created;
    QList<SyncItem> updated;
    QStringList deleted;

    bool isEmpty() const { return created.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};

// The change map of a reply; a collection the reply leaves out is empty.
struct SyncChangeMap {
    SyncChangeSet notebooks;
    SyncChangeSet stories;
    SyncChangeSet pages;

    bool isEmpty() const { return notebooks.isEmpty() && stories.isEmpty() && pages.isEmpty(); }
};

// "pulled": the server's changes since the pull's lastPulledAt.
struct SyncPulledPayload {
    qint64 timestamp = 0;
    SyncChangeMap changes;
    QString schemaVersion;
};

// "pushed": the acknowledgement of a push. When `changesApplied` is false the
// other members are absent.
struct SyncPushedPayload {
    bool changesApplied = false;
    std::optional<qint64> timestamp;
    QString schemaVersion;
    std::optional<SyncChangeMap> changes;
    std::optional<SyncChangeMap> deltaChanges;
};

// A received payload, or why it could not be read. The engine reads it inside
// the step that handles the reply, so that a malformed reply fails that step
// the way any other error there does.
template <typename T> class SyncReply {
  public:
    static SyncReply of(T payload)
    {
        SyncReply reply;
        reply._payload = std::move(payload);
        return reply;
    }
    static SyncReply failed(std::exception_ptr error)
    {
        SyncReply reply;
        reply._error = std::move(error);
        return reply;
    }

    bool isValid() const { return _payload.has_value(); }
    // The payload; rethrows the reading error of a malformed one.
    const T& get() const
    {
        if (_error)
            std::rethrow_exception(_error);
        if (!_payload)
            throw std::logic_error("an empty sync reply");
        return *_payload;
    }

  private:
    std::optional<T> _payload;
    std::exception_ptr _error;
};
