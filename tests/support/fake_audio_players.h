#pragma once

#include "app/features/audio/audio_player.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace testsupport {

// The ambience's players as one record: every call of every player, in order,
// as "<player id> stop", "<player id> loop" / "unloop" and "<player id> play
// <path>". A player named in `failing` throws on play, as one that cannot
// load does, and "<player id> load <path>" records a load, which fails for a
// file that does not begin as an MP3; while `hold` is set, a play of the white noise waits for
// release(), as a player that is still loading.
class FakeAudioPlayers {
  public:
    struct Record {
        QStringList log;
        QSet<QString> failing;
        bool hold = false;
        // How many held plays have gone on.
        int released = 0;
        // Fires to release the plays that wait.
        std::unique_ptr<QTimer> gate = [] {
            auto timer = std::make_unique<QTimer>();
            timer->setSingleShot(true);
            timer->setInterval(0);
            return timer;
        }();
    };

    FakeAudioPlayers() : _record(std::make_shared<Record>()) {}

    AudioPlayerFactory factory() const
    {
        return [record = _record](const QString& id) -> std::unique_ptr<AudioPlayer> {
            return std::make_unique<Player>(id, record);
        };
    }

    QStringList& log() { return _record->log; }
    QSet<QString>& failing() { return _record->failing; }
    void setHold(bool hold) { _record->hold = hold; }
    int released() const { return _record->released; }
    // The waiting plays go on at the next turn of the event loop.
    void release() { _record->gate->start(); }
    // The record entries that start with the prefix ("key_down_player play").
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& entry : _record->log)
            n += entry.startsWith(prefix) ? 1 : 0;
        return n;
    }

  private:
    // Resumes the waiting play when the gate fires. QCoro's signal awaiter
    // would hand QTimer::timeout's private tag to its slot by a reference
    // to nothing; a slot that takes no arguments is given none.
    struct Opened {
        QTimer* gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(gate, &QTimer::timeout, gate, [waiting, connection] {
                QObject::disconnect(*connection);
                waiting.resume();
            });
        }
        void await_resume() const noexcept {}
    };

    class Player final : public AudioPlayer {
      public:
        Player(QString id, std::shared_ptr<Record> record)
            : _id(std::move(id)), _record(std::move(record))
        {
        }
        QCoro::Task<void> stop() override
        {
            _record->log << _id + QStringLiteral(" stop");
            co_return;
        }
        QCoro::Task<void> setLooping(bool looping) override
        {
            _record->log << _id + (looping ? QStringLiteral(" loop") : QStringLiteral(" unloop"));
            co_return;
        }
        QCoro::Task<void> play(AudioSource source) override
        {
            _record->log << _id + QStringLiteral(" play ") + source.path;
            std::shared_ptr<Record> record = _record;
            if (record->hold && _id == QLatin1String("white_noise_player")) {
                co_await Opened{record->gate.get()};
                ++record->released;
            }
            if (record->failing.contains(_id))
                throw AudioPlayerError("no sound device");
        }
        // Loads what starts as an MP3 does (a frame sync or a tag): enough to
        // tell a recording from a web page or filler.
        QCoro::Task<void> load(AudioSource source) override
        {
            _record->log << _id + QStringLiteral(" load ") + source.path;
            QFile file(source.path);
            const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
            const bool sync =
                head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
            if (!sync && !head.startsWith("ID3"))
                throw AudioPlayerError("not a recording");
            co_return;
        }

      private:
        QString _id;
        std::shared_ptr<Record> _record;
    };

    std::shared_ptr<Record> _record;
};

} // namespace testsupport
