#pragma once

#include <QString>

#include <optional>

enum class AudioStatus { playing, stopped };

// The ambience: the current white-noise recording (the one last played, or
// the default), whether it plays, and whether the editor plays typing sounds.
// Held in memory only: every run starts with the sounds off.
struct AudioState {
    QString whiteNoise = QStringLiteral("rain");
    AudioStatus status = AudioStatus::stopped;
    bool isSoundEffectOn = false;

    bool operator==(const AudioState&) const = default;

    AudioState copyWith(std::optional<bool> isSoundEffectOn = std::nullopt,
                        std::optional<AudioStatus> status = std::nullopt,
                        std::optional<QString> whiteNoise = std::nullopt) const
    {
        AudioState next = *this;
        if (isSoundEffectOn)
            next.isSoundEffectOn = *isSoundEffectOn;
        if (status)
            next.status = *status;
        if (whiteNoise)
            next.whiteNoise = *whiteNoise;
        return next;
    }

    // Whether an ambience button shows in the accent: white noise plays or
    // typing sounds are on.
    bool isAmbienceOn() const { return status == AudioStatus::playing || isSoundEffectOn; }
};
