#pragma once

#include "app/features/audio/audio_player.h"
#include "app/features/audio/audio_state.h"
#include "domain/usecases/utility/download_usecase.h"
#include "platform/state/cubit.h"

#include <QList>

#include <memory>
#include <optional>

// The ambience of the whole run: typing sounds for the editor and a looping
// white-noise recording, downloaded once from the content server into the
// data folder. Four players, one per sound, so that the sounds never wait for
// each other. "playing" is published only once the player has loaded the
// recording; a failed attempt leaves the state as it was.
class AudioCubit : public Cubit<AudioState> {
    Q_OBJECT
  public:
    static inline const QString whiteNoisePlayerId = QStringLiteral("white_noise_player");
    // Loads each downloaded recording once, never sounding, so that only a
    // file that plays counts as downloaded.
    static inline const QString whiteNoiseCheckId = QStringLiteral("white_noise_check_player");
    static inline const QString keyDownPlayerId = QStringLiteral("key_down_player");
    static inline const QString spacePlayerId = QStringLiteral("space_player");
    static inline const QString enterPlayerId = QStringLiteral("enter_player");
    // The typing sounds in the resources. WAV all three: the low-latency
    // player plays nothing else.
    static inline const QString keydownAsset = QStringLiteral("sounds/keydown.wav");
    static inline const QString spaceAsset = QStringLiteral("sounds/space.wav");
    static inline const QString enterAsset = QStringLiteral("sounds/enter.wav");

    AudioCubit(DownloadUseCase& download, const AudioPlayerFactory& makePlayer);
    ~AudioCubit() override;

    // The recordings of the catalogue, in its order: name and label key.
    struct Recording {
        QString name;
        QString labelKey;
    };
    static const QList<Recording>& catalogue();
    // data folder + "/white_noises/" + name + ".mp3"; empty for a name that
    // could reach outside that folder.
    static QString whiteNoisePath(const QString& name);
    static QString downloadUrl(const QString& name);

    // Plays the recording (the current one when the name is empty) in a loop;
    // nothing when it is not downloaded.
    QCoro::Task<void> playWhiteNoise(QString whiteNoise = {});
    void stop();
    // True when the recording's file is there afterwards, downloading it when
    // missing. A download keeps only a complete file that the media player
    // loads; any other is removed.
    QCoro::Task<bool> loadWhiteNoise(QString name);
    // Whether the recording's file is there (true for an empty name).
    bool checkWhiteNoise(const QString& name) const;

    // Each restarts its own typing sound; a failure is logged, never thrown.
    QCoro::Task<void> playKeydown();
    QCoro::Task<void> playSpace();
    QCoro::Task<void> playEnter();

    void toggleSoundEffect(std::optional<bool> on = std::nullopt);

  private:
    struct TypingSound {
        std::unique_ptr<AudioPlayer> player;
        QString asset;
        QString errorMessage;
        // A sound that fails on every key is reported once, then only logged,
        // until it plays again.
        bool failing = false;
    };
    QCoro::Task<void> _playTypingSound(TypingSound& sound);

    DownloadUseCase& _download;
    std::unique_ptr<AudioPlayer> _whiteNoisePlayer;
    std::unique_ptr<AudioPlayer> _whiteNoiseCheck;
    TypingSound _keydown;
    TypingSound _space;
    TypingSound _enter;
    // Counts the starts and stops of the white noise: a start that finishes
    // loading after a later start or stop publishes nothing.
    int _whiteNoiseTurn = 0;
};
