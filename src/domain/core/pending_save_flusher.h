#pragma once

#include <QCoro/QCoroTask>

#include <functional>

// Stores whatever the writer typed and the store does not hold yet; it
// finishes once the text is stored (or its save has failed). Whoever reads
// or sends the stored pages (the sync, a sign-out, the exit) awaits it first.
using PendingSaveFlusher = std::function<QCoro::Task<void>()>;
