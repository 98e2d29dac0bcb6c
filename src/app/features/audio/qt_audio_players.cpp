/*
 * Plays sounds through Qt Multimedia behind the AudioPlayer interface, with one implementation for
 * short effects, one for long recordings and a factory that chooses by player id. A play hands its
 * source to the Qt object and then waits in a coroutine loop, which wakes on a status signal or
 * after a short interval, until the source is ready, has failed or has run out of time. Both
 * players count their stops, and a waiting play that finds the count changed ends quietly. A
 * source that fails is reported to the awaiting caller as an AudioPlayerError.
 */
#include "app/features/audio/qt_audio_players.h"

#include "app/features/audio/audio_cubit.h"

#include <QAudioOutput>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QMediaPlayer>
#include <QPointer>
#include <QScopeGuard>
#include <QSoundEffect>
#include <QUrl>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A source that neither loads nor fails in this time counts as failed: a
// player left waiting would never publish anything.
constexpr int kLoadMs = 10000;
// The longest single wait for a signal. The loops read the state again after it, so the deadline,
// and changes that the awaited signal does not announce, are noticed within about 100 ms.
constexpr auto kCheckEvery = 100ms;

QUrl urlOf(const AudioSource& source)
{
    // "sounds/keydown.wav" becomes "qrc:/sounds/keydown.wav". A disk path goes through
    // fromLocalFile, so that a "#" or "%" in a file name is not read as URL syntax.
    return source.kind == AudioSource::Kind::asset ? QUrl(QStringLiteral("qrc:/") + source.path)
                                                   : QUrl::fromLocalFile(source.path);
}

QString describe(const AudioSource& source)
{
    return urlOf(source).toString();
}

// Both players make their Qt player on first use: the first one starts the
// media back end and the sound server's connection, which start-up need not wait for.
class SoundEffectPlayer final : public QObject, public AudioPlayer {
  public:
    QCoro::Task<void> stop() override
    {
        // Counted even when there is no effect yet, so that a play still waiting for its load sees
        // the change and does not sound afterwards.
        ++_stops;
        if (_effect)
            _effect->stop();
        co_return;
    }

    QCoro::Task<void> setLooping(bool looping) override
    {
        // Remembered because the effect may not exist yet; _loaded applies the value when it
        // creates one.
        _loops = looping ? int(QSoundEffect::Infinite) : 1;
        if (_effect)
            _effect->setLoopCount(_loops);
        co_return;
    }

    QCoro::Task<void> play(AudioSource source) override
    {
        QPointer<SoundEffectPlayer> self(this);
        auto loading = _loaded(std::move(source));
        const bool loaded = co_await loading;
        // self is tested before _effect: the player may have been destroyed during the wait, and
        // then its members must not be read.
        if (loaded && self && _effect)
            _effect->play();
    }
    QCoro::Task<void> load(AudioSource source) override
    {
        auto loading = _loaded(std::move(source));
        // The result is dropped: a stop during the load is no failure, and a source that cannot be
        // decoded has already thrown.
        co_await loading;
    }

  private:
    // False when stopped (or gone) while it loaded.
    QCoro::Task<bool> _loaded(AudioSource source)
    {
        QPointer<SoundEffectPlayer> self(this);
        // The count at the start of this load. If it is 3 here and stop() raises it to 4 during
        // the wait, the next wake-up returns false and play() stays silent.
        const int stops = _stops;
        if (!_effect) {
            _effect = new QSoundEffect(this);
            _effect->setLoopCount(_loops);
        }
        QPointer<QSoundEffect> effect = _effect;
        if (_source != source) {
            _source = source;
            effect->setSource(urlOf(source));
        }
        // Decoded once, on the first play; every later play starts at once.
        const QDeadlineTimer deadline(kLoadMs);
        // Null counts as still loading, so an effect that has not begun to read its source is
        // waited for rather than taken as ready.
        while (effect->status() == QSoundEffect::Loading ||
               effect->status() == QSoundEffect::Null) {
            if (deadline.hasExpired())
                throw AudioPlayerError("did not load: " + describe(source).toStdString());
            // Whether the signal or the timeout ended the wait does not matter, as the loop
            // condition reads the status afresh.
            auto changed = qCoro(effect.get(), &QSoundEffect::statusChanged, kCheckEvery);
            co_await changed;
            if (!self || !effect || _stops != stops)
                co_return false;
        }
        if (effect->status() == QSoundEffect::Error)
            throw AudioPlayerError("cannot play: " + describe(source).toStdString());
        co_return true;
    }

    QSoundEffect* _effect = nullptr;
    AudioSource _source;
    int _loops = 1;
    int _stops = 0;
};

class MediaAudioPlayer final : public QObject, public AudioPlayer {
  public:
    QCoro::Task<void> stop() override
    {
        ++_stops;
        if (_player)
            _player->stop();
        co_return;
    }

    QCoro::Task<void> setLooping(bool looping) override
    {
        _loops = looping ? int(QMediaPlayer::Infinite) : int(QMediaPlayer::Once);
        if (_player)
            _player->setLoops(_loops);
        co_return;
    }

    QCoro::Task<void> play(AudioSource source) override
    {
        QPointer<MediaAudioPlayer> self(this);
        const int stops = _stops;
        if (!_player) {
            _player = new QMediaPlayer(this);
            // QMediaPlayer gives no sound without an audio output. The player is its parent, so
            // both go together.
            _player->setAudioOutput(new QAudioOutput(_player));
            _player->setLoops(_loops);
        }
        QPointer<QMediaPlayer> player = _player;
        const QUrl url = urlOf(source);
        // The same source again is kept loaded; a failed one is read anew,
        // as its file may have been replaced since.
        if (player->source() != url || player->mediaStatus() == QMediaPlayer::InvalidMedia) {
            // Clearing the source first makes the next call a real change even when the URL is the
            // same, which is the case when a failed file is tried again.
            player->setSource(QUrl());
            player->setSource(url);
        }
        player->play();
        const QDeadlineTimer deadline(kLoadMs);
        // The state is examined before the first wait, so a source that is already loaded and
        // playing returns at once. The deadline comes last, so a source that gets ready on the
        // final wake-up still succeeds.
        for (;;) {
            if (player->error() != QMediaPlayer::NoError ||
                player->mediaStatus() == QMediaPlayer::InvalidMedia)
                throw AudioPlayerError("cannot play " + describe(source).toStdString() + ": " +
                                       player->errorString().toStdString());
            // Both conditions are needed: a source can be loaded without playing, and the player
            // can be set to play while the source still loads.
            if (isLoaded(player->mediaStatus()) &&
                player->playbackState() == QMediaPlayer::PlayingState)
                co_return;
            if (deadline.hasExpired())
                throw AudioPlayerError("did not load: " + describe(source).toStdString());
            auto changed = qCoro(player.get(), &QMediaPlayer::mediaStatusChanged, kCheckEvery);
            co_await changed;
            if (!self || !player || _stops != stops)
                co_return;
        }
    }

    QCoro::Task<void> load(AudioSource source) override
    {
        QPointer<MediaAudioPlayer> self(this);
        // A player of its own for each check: a player keeps the error of
        // the source before, and this one never plays.
        QPointer<QMediaPlayer> player = new QMediaPlayer(this);
        // Runs on every way out, the throws included. deleteLater is used because the coroutine
        // may have been resumed from within a signal of this very player.
        const auto release = qScopeGuard([player] {
            if (player)
                player->deleteLater();
        });
        player->setSource(urlOf(source));
        const QDeadlineTimer deadline(kLoadMs);
        for (;;) {
            const QMediaPlayer::MediaStatus status = player->mediaStatus();
            if (player->error() != QMediaPlayer::NoError || status == QMediaPlayer::InvalidMedia)
                throw AudioPlayerError("cannot decode " + describe(source).toStdString() + ": " +
                                       player->errorString().toStdString());
            if (isLoaded(status))
                co_return;
            if (deadline.hasExpired())
                throw AudioPlayerError("did not load: " + describe(source).toStdString());
            auto changed = qCoro(player.get(), &QMediaPlayer::mediaStatusChanged, kCheckEvery);
            co_await changed;
            // Here a vanished player is an error, unlike in play(): a normal return means that the
            // source can be decoded, which was not established. stop() does not cut this check
            // short.
            if (!self || !player)
                throw AudioPlayerError("gone while loading: " + describe(source).toStdString());
        }
    }

  private:
    static bool isLoaded(QMediaPlayer::MediaStatus status)
    {
        // LoadedMedia is reached without playback, the buffering states during it. EndOfMedia and
        // StalledMedia do not count as loaded.
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
               status == QMediaPlayer::BufferedMedia;
    }

    QMediaPlayer* _player = nullptr;
    int _loops = 1;
    int _stops = 0;
};

} // namespace

AudioPlayerFactory qtAudioPlayers()
{
    return [](const QString& playerId) -> std::unique_ptr<AudioPlayer> {
        // Only the two white-noise ids get the media player. Any other id, an unknown one
        // included, gets the WAV-only effect player, so a new player for another format needs its
        // id added here.
        if (playerId == AudioCubit::whiteNoisePlayerId || playerId == AudioCubit::whiteNoiseCheckId)
            return std::make_unique<MediaAudioPlayer>();
        return std::make_unique<SoundEffectPlayer>();
    };
}
