#include "app/features/audio/qt_audio_players.h"

#include "app/features/audio/audio_cubit.h"

#include <QAudioOutput>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A source that neither loads nor fails in this time counts as failed: a
// player left waiting would never publish anything.
constexpr int kLoadMs = 10000;
constexpr auto kCheckEvery = 100ms;

QUrl urlOf(const AudioSource& source)
{
    return source.kind == AudioSource::Kind::asset ? QUrl(QStringLiteral("qrc:/") + source.path)
                                                   : QUrl::fromLocalFile(source.path);
}

QString describe(const AudioSource& source)
{
    return urlOf(source).toString();
}

class SoundEffectPlayer final : public QObject, public AudioPlayer {
  public:
    QCoro::Task<void> stop() override
    {
        ++_stops;
        _effect.stop();
        co_return;
    }

    QCoro::Task<void> setLooping(bool looping) override
    {
        _effect.setLoopCount(looping ? QSoundEffect::Infinite : 1);
        co_return;
    }

    QCoro::Task<void> play(AudioSource source) override
    {
        QPointer<SoundEffectPlayer> self(this);
        const int stops = _stops;
        if (_source != source) {
            _source = source;
            _effect.setSource(urlOf(source));
        }
        // Decoded once, on the first play; every later play starts at once.
        const QDeadlineTimer deadline(kLoadMs);
        while (_effect.status() == QSoundEffect::Loading ||
               _effect.status() == QSoundEffect::Null) {
            if (deadline.hasExpired())
                throw AudioPlayerError("did not load: " + describe(source).toStdString());
            auto changed = qCoro(&_effect, &QSoundEffect::statusChanged, kCheckEvery);
            co_await changed;
            if (!self || _stops != stops)
                co_return;
        }
        if (_effect.status() == QSoundEffect::Error)
            throw AudioPlayerError("cannot play: " + describe(source).toStdString());
        _effect.play();
    }

  private:
    QSoundEffect _effect;
    AudioSource _source;
    int _stops = 0;
};

class MediaAudioPlayer final : public QObject, public AudioPlayer {
  public:
    MediaAudioPlayer() { _player.setAudioOutput(&_output); }

    QCoro::Task<void> stop() override
    {
        ++_stops;
        _player.stop();
        co_return;
    }

    QCoro::Task<void> setLooping(bool looping) override
    {
        _player.setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
        co_return;
    }

    QCoro::Task<void> play(AudioSource source) override
    {
        QPointer<MediaAudioPlayer> self(this);
        const int stops = _stops;
        const QUrl url = urlOf(source);
        // The same source again is kept loaded; a failed one is read anew,
        // as its file may have been replaced since.
        if (_player.source() != url || _player.mediaStatus() == QMediaPlayer::InvalidMedia) {
            _player.setSource(QUrl());
            _player.setSource(url);
        }
        _player.play();
        const QDeadlineTimer deadline(kLoadMs);
        for (;;) {
            if (_player.error() != QMediaPlayer::NoError ||
                _player.mediaStatus() == QMediaPlayer::InvalidMedia)
                throw AudioPlayerError("cannot play " + describe(source).toStdString() + ": " +
                                       _player.errorString().toStdString());
            if (isLoaded(_player.mediaStatus()) &&
                _player.playbackState() == QMediaPlayer::PlayingState)
                co_return;
            if (deadline.hasExpired())
                throw AudioPlayerError("did not load: " + describe(source).toStdString());
            auto changed = qCoro(&_player, &QMediaPlayer::mediaStatusChanged, kCheckEvery);
            co_await changed;
            if (!self || _stops != stops)
                co_return;
        }
    }

  private:
    static bool isLoaded(QMediaPlayer::MediaStatus status)
    {
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
               status == QMediaPlayer::BufferedMedia;
    }

    QMediaPlayer _player;
    QAudioOutput _output;
    int _stops = 0;
};

} // namespace

AudioPlayerFactory qtAudioPlayers()
{
    return [](const QString& playerId) -> std::unique_ptr<AudioPlayer> {
        if (playerId == AudioCubit::whiteNoisePlayerId)
            return std::make_unique<MediaAudioPlayer>();
        return std::make_unique<SoundEffectPlayer>();
    };
}
