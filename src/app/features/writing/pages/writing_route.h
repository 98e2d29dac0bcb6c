#pragma once

#include "app/features/editor/editor_services.h"

// Puts the writing workspace into the window: the writing screen as the body
// of the "/writing" location's scaffold and the page tree in its side menu,
// over the state holders that start-up registered. Start-up calls it once,
// before the root view is made.
void installWritingWorkspace();

// The ambience of the workspace, shared by the writing screen and the zen
// panel: the dialog of typing sounds and white noise (over a black shade),
// whether an ambience button shows in the accent, and the typing sounds of an
// editor, which play only while they are switched on.
void showSoundEffectDialog();
bool isAmbienceOn();
bool isTypingSoundOn();
void playTypingSound(TypingSound sound);
