#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// What a player plays: a sound of the program's own resources, named by its
// path in the resource folder ("sounds/keydown.wav"), or a file on disk.
struct AudioSource {
    enum class Kind { asset, file };
    Kind kind = Kind::asset;
    QString path;

    static AudioSource asset(QString path) { return {Kind::asset, std::move(path)}; }
    static AudioSource file(QString path) { return {Kind::file, std::move(path)}; }
    bool operator==(const AudioSource&) const = default;
};

// A source that cannot be played: missing, unreadable, or no sound device.
class AudioPlayerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One sound at a time. Each sound of the program has a player of its own, so
// that one sound's stop and start never waits for another's.
class AudioPlayer {
  public:
    virtual ~AudioPlayer() = default;

    virtual QCoro::Task<void> stop() = 0;
    // Whether the next sources start again at their end.
    virtual QCoro::Task<void> setLooping(bool looping) = 0;
    // Plays the source from its beginning, cutting off what plays. Completes
    // once the source has loaded and sounds (or was stopped meanwhile);
    // throws AudioPlayerError when it cannot be played.
    virtual QCoro::Task<void> play(AudioSource source) = 0;
    // Loads the source without sounding it, to learn whether it plays at all;
    // throws AudioPlayerError when it cannot be decoded.
    virtual QCoro::Task<void> load(AudioSource source) = 0;
};

// Makes the player of the given id ("white_noise_player", "key_down_player"...).
using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>(const QString& playerId)>;
