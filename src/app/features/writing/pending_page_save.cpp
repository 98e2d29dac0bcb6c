#include "app/features/writing/pending_page_save.h"

#include "app/core/timing/delays.h"
#include "core/utils/logger.h"

#include <algorithm>
#include <utility>

PendingPageSave::PendingPageSave(Saver save, Runner run, QObject* parent)
    : QObject(parent), _save(std::move(save)), _run(std::move(run))
{
    _pause.setSingleShot(true);
    _longest.setSingleShot(true);
    setWaits(Delays::scaled(Delays::pageSavePauseMs), Delays::scaled(Delays::pageSaveLongestMs));
    connect(&_pause, &QTimer::timeout, this, &PendingPageSave::_due);
    connect(&_longest, &QTimer::timeout, this, &PendingPageSave::_due);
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
    _dirty = true;
    _pause.start();
    if (!_longest.isActive())
        _longest.start();
    if (!_draining)
        _startDrain();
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
        bool saved = false;
        try {
            QCoro::Task<bool> stored = _save(*next);
            saved = co_await std::move(stored);
        } catch (...) {
            // Whatever broke, the saves go on: a flush waiting for them
            // would otherwise wait for ever.
            Logger::error(QStringLiteral("pending save: a save broke off"), std::current_exception());
        }
        if (!self)
            co_return;
        // The text is kept for the next save (the next change, flush or
        // capture), before any newer text of its page.
        if (!saved)
            _failed.append(std::move(*next));
    }
    _draining = false;
    _drained.resumeAll();
}
