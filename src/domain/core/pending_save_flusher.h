#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Stores whatever the writer typed and the store does not hold yet; it
// finishes once the text is stored (or its save has failed). Whoever reads
// or sends the stored pages (the sync, a sign-out, the exit) awaits it first.
using PendingSaveFlusher = std::function<QCoro::Task<void>()>;

// What of the writer's text the store does not hold.
struct UnstoredText {
    // The message key that tells the writer why ("pageNotStoredDiskFull").
    QString reasonKey;
    // For the log: which pages, and how long their texts are; never the text.
    QString summary;
};

// Says, once the saves have run, what the store lacks; none when it holds
// everything typed so far. Whoever ends the session or the run asks first.
using UnstoredCheck = std::function<std::optional<UnstoredText>()>;
