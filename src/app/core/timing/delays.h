#pragma once

#include <QCoro/QCoroTask>

// Every fixed wait of the state holders, dialogs and screens (not animations:
// those are in the motion table). The environment variable PENMOOR_DELAY_SCALE
// (a factor, default 1) scales them all; tests run with 0.
namespace Delays {

double scale();
// A wait of the table, scaled; 0 when waits are off.
int scaled(int milliseconds);
// Waits for a wait of the table, scaled. Even a wait scaled to 0 returns
// through the event loop, so that handlers interleave in tests as they do
// in use.
QCoro::Task<void> wait(int milliseconds);

// Add each fixed wait here, named for what waits.
inline constexpr int toastVisibleMs = 2000;
// A toast of a sentence or two that the writer must take in (where a text
// that left the page went) stays this long.
inline constexpr int toastToReadMs = 8000;
// Between one toast fading out and the next one showing.
inline constexpr int toastGapMs = 100;
// The writing screen's placeholder before a loaded or downloaded page shows.
inline constexpr int pageLoadMs = 500;
// The page tree's placeholder before a built tree shows.
inline constexpr int pageTreeLoadMs = 500;
// A writing-item dialog's busy confirm button after the store answered.
inline constexpr int itemSaveMs = 500;
// The notebook grid's placeholder before the loaded notebooks show.
inline constexpr int notebookListLoadMs = 500;
// The recycle bin's and the recent pages' placeholders before their rows show.
inline constexpr int listLoadMs = 300;
// The page-version dialog's placeholder before the loaded versions show.
inline constexpr int versionListLoadMs = 500;
// The sign-in screen's pause after the server's reply.
inline constexpr int loginReplyMs = 300;
// The first-sync screen's pause between a finished first sync and its notice.
inline constexpr int firstSyncFinishedMs = 3000;
// The open page is saved once typing pauses this long (longer than the gap
// between two keys of a writer who types on, so that typing makes one save
// at the longest wait below, not one a key)...
inline constexpr int pageSavePauseMs = 500;
// ...and, while typing goes on, at the latest this long after the first change
// the store does not hold: with the save itself, under a second.
inline constexpr int pageSaveLongestMs = 900;
// A save the store refused (a full disk) is tried again this long after.
inline constexpr int pageSaveRetryMs = 2000;
// ...and never sooner than this, with the waits off too.
inline constexpr int pageSaveLeastRetryMs = 50;
// The search bar's pause in typing before it searches, and the least time a
// search shows its loading state after the store answered.
inline constexpr int searchDebounceMs = 300;
inline constexpr int searchResultMs = 300;
// How long the credential store may take during a sign-in before the screen
// says that it waits for it (a keyring prompt may be open elsewhere).
inline constexpr int credentialStoreAnswerMs = 3000;
// A finished download's loading card before its success notice.
inline constexpr int downloadDoneMs = 2000;
// The font chooser's loading state before its list shows.
inline constexpr int fontListLoadMs = 300;
// An imported font's pause before its success notice and its choice.
inline constexpr int fontImportDoneMs = 500;
// The white-noise chooser's loading indicator before its chips show.
inline constexpr int whiteNoiseListMs = 300;
// Work the writer waits for (downloads, an export, a large text coming in)
// shows the loading card once it has lasted this long.
inline constexpr int longWorkMs = 500;

} // namespace Delays
