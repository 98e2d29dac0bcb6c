#pragma once

#include "app/features/writing/writing_event.h"
#include "core/clock.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

// What became of an edit handed to the store.
enum class SaveOutcome {
    stored,
    // Refused, for a reason the store did not say.
    failed,
    // The disk holding the data folder is full.
    diskFull,
    // The data folder or the database file may not be written.
    notWritable,
};

// The message key of the notice that tells the writer a save was refused
// and why; empty for `stored`.
QString unstoredMessageKey(SaveOutcome outcome);

// The edits of the open page on their way to the store. A change only marks
// the page as changed; its text is read (once) when the save starts: when
// typing pauses, and at the latest a little under a second after the first
// change the store does not hold. That deadline holds on a loaded machine
// too, where the timer fires late: a change that comes after it starts the
// save itself. One save runs at a time, each with the newest text, in the
// order of the changes. Whatever is about to read or leave the page captures
// or flushes it first. A save the store refused is tried again on its own,
// and `trouble()` says why it failed until a save succeeds.
class PendingPageSave : public QObject {
    Q_OBJECT

  public:
    // The open editor's edit as it stands now; none when no page is open.
    using Reader = std::function<std::optional<PageUpdated>()>;
    // Stores an edit, and says whether it was stored.
    using Saver = std::function<QCoro::Task<SaveOutcome>(PageUpdated)>;
    // Runs the task that drains the saves, so that its owner counts it.
    using Runner = std::function<void(QCoro::Task<void>)>;

    PendingPageSave(Saver save, Runner run, QObject* parent = nullptr);

    // The waits, unscaled by default from the delays table.
    void setWaits(int pauseMs, int longestMs);
    // The wait before a refused save is tried again.
    void setRetryWait(int ms);
    // Where the deadline's time comes from; the system's by default.
    void setClock(const Clock& clock) { _clock = &clock; }

    // The editor whose edits are saved; its owner's going detaches it.
    void attach(QObject* owner, Reader reader);
    // Captures the owner's last edit, then forgets its reader.
    void detach(QObject* owner);

    // The text changed: the save is due after the pause.
    void changed();
    // Reads the edit now, while the editor still shows it, and sends it on
    // its way; for whatever is about to replace or hide the editor.
    void capture();
    // Captures, and finishes when every edit captured so far is stored.
    QCoro::Task<void> flush();

    // Whether an edit waits or is being saved.
    bool isBusy() const { return _draining; }
    int savesStarted() const { return _savesStarted; }
    // Whether the store holds every change made so far.
    bool holdsEverything() const;
    // Why the last save failed, while an edit it refused is not stored yet;
    // `stored` otherwise.
    SaveOutcome trouble() const { return _trouble; }
    // The edits the store refused and has not taken since, oldest first.
    QList<PageUpdated> refused() const { return _failed; }
    // The newest edit of each page that the store may not hold yet, as its
    // editor shows it: refused, being saved, waiting, or not read yet.
    QList<PageUpdated> unheld() const;

  signals:
    // A save starts, with the edit it stores.
    void saving(const PageUpdated& edit);
    // `trouble()` changed.
    void troubleChanged(SaveOutcome trouble);

  private:
    // Coroutines waiting for something to happen here, resumed at once when
    // it does (a signal's wait would resume them later, from the event loop).
    class Waiters {
      public:
        auto next()
        {
            struct Awaiter {
                Waiters& waiters;
                bool await_ready() const { return false; }
                void await_suspend(std::coroutine_handle<> h) { waiters._handles.push_back(h); }
                void await_resume() const {}
            };
            return Awaiter{*this};
        }
        void resumeAll()
        {
            const std::vector<std::coroutine_handle<>> handles = std::exchange(_handles, {});
            for (std::coroutine_handle<> handle : handles)
                handle.resume();
        }

      private:
        std::vector<std::coroutine_handle<>> _handles;
    };

    QCoro::Task<void> _drain();
    void _startDrain();
    void _due();
    void _enqueue(PageUpdated edit);
    std::optional<PageUpdated> _read();
    bool _pastDeadline() const;
    void _setTrouble(SaveOutcome trouble);

    Saver _save;
    Runner _run;
    QPointer<QObject> _owner;
    Reader _reader;
    QTimer _pause;
    QTimer _longest;
    QTimer _retry;
    const Clock* _clock = &Clock::system();
    // When the first change the store does not hold was made (ms).
    qint64 _firstUnheldMs = 0;
    SaveOutcome _trouble = SaveOutcome::stored;
    bool _dirty = false;
    bool _isDue = false;
    bool _draining = false;
    int _savesStarted = 0;
    // Captured edits of editors gone or about to go, oldest first.
    QList<PageUpdated> _queue;
    // Captured edits whose save failed: tried again before the next ones.
    QList<PageUpdated> _failed;
    // The edit being saved.
    std::optional<PageUpdated> _inFlight;
    Waiters _wake;
    Waiters _drained;
};
