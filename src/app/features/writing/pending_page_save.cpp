#include "app/features/writing/pending_page_save.h"

#include "app/core/timing/delays.h"
#include "core/utils/logger.h"

#include <algorithm>
#include <utility>

QString unstoredMessageKey(SaveOutcome outcome)
{
    switch (outcome) {
    case SaveOutcome::stored:
        return QString();
    case SaveOutcome::diskFull:
        return QStringLiteral("pageNotStoredDiskFull");
    case SaveOutcome::notWritable:
        return QStringLiteral("pageNotStoredNotWritable");
    case SaveOutcome::failed:
        break;
    }
    return QStringLiteral("pageNotStored");
}

PendingPageSave::PendingPageSave(Saver save, Runner run, QObject* parent)
    : QObject(parent), _save(std::move(save)), _run(std::move(run))
{
    _pause.setSingleShot(true);
    _longest.setSingleShot(true);
    // A coarse timer may fire 5 % late; the deadline has no room for that.
    _longest.setTimerType(Qt::PreciseTimer);
    _retry.setSingleShot(true);
    setWaits(Delays::scaled(Delays::pageSavePauseMs), Delays::scaled(Delays::pageSaveLongestMs));
    // Even with the waits off, a store that keeps refusing is not asked
    // again in a busy loop.
    setRetryWait(std::max(Delays::scaled(Delays::pageSaveRetryMs), Delays::pageSaveLeastRetryMs));
    connect(&_pause, &QTimer::timeout, this, &PendingPageSave::_due);
    connect(&_longest, &QTimer::timeout, this, &PendingPageSave::_due);
    connect(&_retry, &QTimer::timeout, this, &PendingPageSave::_startDrain);
}

void PendingPageSave::setRetryWait(int ms)
{
    _retry.setInterval(ms);
}

bool PendingPageSave::holdsEverything() const
{
    return !_dirty && !_draining && _queue.isEmpty() && _failed.isEmpty();
}

QList<PageUpdated> PendingPageSave::unheld() const
{
    // Oldest first, so that a later edit of a page replaces an earlier one.
    QList<PageUpdated> edits = _failed;
    if (_inFlight)
        edits.append(*_inFlight);
    edits.append(_queue);
    if (_dirty && _owner && _reader)
        if (std::optional<PageUpdated> edit = _reader())
            edits.append(std::move(*edit));
    QList<PageUpdated> newest;
    for (PageUpdated& edit : edits) {
        newest.removeIf([&](const PageUpdated& e) { return e.pageId == edit.pageId; });
        newest.append(std::move(edit));
    }
    return newest;
}

void PendingPageSave::setWaits(int pauseMs, int longestMs)
{
    _pause.setInterval(pauseMs);
    _longest.setInterval(longestMs);
}

void PendingPageSave::attach(QObject* owner, Reader reader)
{
    if (_owner && _owner != owner)
        detach(_owner);
    _owner = owner;
    _reader = std::move(reader);
}

void PendingPageSave::detach(QObject* owner)
{
    if (!owner || _owner != owner)
        return;
    capture();
    _owner = nullptr;
    _reader = nullptr;
}

void PendingPageSave::changed()
{
    if (!_dirty) {
        _dirty = true;
        _firstUnheldMs = _clock->now().microsecondsSinceEpoch() / 1000;
    }
    _pause.start();
    if (!_longest.isActive())
        _longest.start();
    // On a busy machine the timer fires late, after the keys queued before
    // it: a key past the deadline starts the save itself.
    if (!_isDue && _pastDeadline())
        _isDue = true;
    if (!_draining || _isDue)
        _startDrain();
}

bool PendingPageSave::_pastDeadline() const
{
    // With the waits off the timer is due at the next turn of the loop.
    const int longest = _longest.interval();
    if (!_dirty || longest <= 0)
        return false;
    return _clock->now().microsecondsSinceEpoch() / 1000 - _firstUnheldMs >= longest;
}

void PendingPageSave::_setTrouble(SaveOutcome trouble)
{
    if (_trouble == trouble)
        return;
    _trouble = trouble;
    Q_EMIT troubleChanged(trouble);
}

void PendingPageSave::capture()
{
    if (_dirty)
        if (std::optional<PageUpdated> edit = _read())
            _enqueue(std::move(*edit));
    _startDrain();
}

QCoro::Task<void> PendingPageSave::flush()
{
    QPointer<PendingPageSave> self(this);
    capture();
    while (self && _draining) {
        auto drained = _drained.next();
        co_await drained;
    }
}

void PendingPageSave::_due()
{
    _isDue = true;
    _wake.resumeAll();
}

std::optional<PageUpdated> PendingPageSave::_read()
{
    _dirty = false;
    _isDue = false;
    _pause.stop();
    _longest.stop();
    if (!_owner || !_reader)
        return std::nullopt;
    return _reader();
}

void PendingPageSave::_enqueue(PageUpdated edit)
{
    // A newer edit of the page last queued takes the older one's place; an
    // edit of another page waits its turn behind it.
    if (!_queue.isEmpty() && _queue.last().pageId == edit.pageId)
        _queue.last() = std::move(edit);
    else
        _queue.append(std::move(edit));
}

void PendingPageSave::_startDrain()
{
    if (_draining) {
        _wake.resumeAll();
        return;
    }
    // A failed edit goes first, unless a newer edit of its page is queued.
    for (qsizetype i = _failed.size() - 1; i >= 0; --i) {
        const PageUpdated& failed = _failed.at(i);
        const bool newer = std::any_of(_queue.cbegin(), _queue.cend(), [&](const PageUpdated& e) {
            return e.pageId == failed.pageId;
        });
        if (!newer)
            _queue.prepend(failed);
    }
    _failed.clear();
    if (_queue.isEmpty() && !_dirty)
        return;
    _draining = true;
    _run(_drain());
}

QCoro::Task<void> PendingPageSave::_drain()
{
    QPointer<PendingPageSave> self(this);
    while (true) {
        std::optional<PageUpdated> next;
        if (!_queue.isEmpty()) {
            next = _queue.takeFirst();
        } else if (_dirty && _isDue) {
            next = _read();
        } else if (_dirty && (_pause.isActive() || _longest.isActive())) {
            auto woken = _wake.next();
            co_await woken;
            if (!self)
                co_return;
            continue;
        } else {
            break;
        }
        if (!next)
            continue;
        ++_savesStarted;
        Q_EMIT saving(*next);
        SaveOutcome outcome = SaveOutcome::failed;
        _inFlight = *next;
        try {
            QCoro::Task<SaveOutcome> stored = _save(*next);
            outcome = co_await std::move(stored);
        } catch (...) {
            // Whatever broke, the saves go on: a flush waiting for them
            // would otherwise wait for ever.
            Logger::error(QStringLiteral("pending save: a save broke off"),
                          std::current_exception());
        }
        if (!self)
            co_return;
        _inFlight.reset();
        // The text is kept for the next save (the retry, the next change,
        // flush or capture), before any newer text of its page.
        if (outcome != SaveOutcome::stored) {
            _failed.append(std::move(*next));
            _setTrouble(outcome);
        } else {
            // A refused edit of this page is older than the text just stored
            // (the saves keep the order of the changes): tried again, it
            // would put its older text back over the newer one for good.
            _failed.removeIf([&](const PageUpdated& e) { return e.pageId == next->pageId; });
            if (_failed.isEmpty())
                _setTrouble(SaveOutcome::stored);
        }
    }
    _draining = false;
    if (!_failed.isEmpty() && !_retry.isActive())
        _retry.start();
    _drained.resumeAll();
}
