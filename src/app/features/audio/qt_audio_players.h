#pragma once

#include "app/features/audio/audio_player.h"

// The players of Qt Multimedia: the white noise through QMediaPlayer (any
// format the system decodes, MP3 among them), the short typing sounds through
// QSoundEffect, which keeps each WAV decoded in memory and so starts it with
// the least delay.
AudioPlayerFactory qtAudioPlayers();
