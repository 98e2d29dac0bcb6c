#pragma once

#include <QList>

#include <functional>
#include <utility>

// A stream of events to listeners, on the event loop. A new listener first
// hears the stream's initial event, then every event added after it.
template <typename T> class EventStream {
  public:
    using Listener = std::function<void(const T&)>;

    explicit EventStream(T initial = {}) : _initial(std::move(initial)) {}

    // Answers a key for `unlisten`.
    int listen(Listener listener)
    {
        const int key = ++_lastKey;
        _listeners.append({key, listener});
        listener(_initial);
        return key;
    }

    void unlisten(int key)
    {
        _listeners.removeIf([key](const Entry& entry) { return entry.key == key; });
    }

    void add(const T& event)
    {
        // A listener may unlisten while it runs: go over a copy.
        const QList<Entry> listeners = _listeners;
        for (const Entry& entry : listeners)
            entry.listener(event);
    }

  private:
    struct Entry {
        int key;
        Listener listener;
    };
    T _initial;
    QList<Entry> _listeners;
    int _lastKey = 0;
};
