#pragma once

// Every fixed wait of the state holders, dialogs and screens (not animations:
// those are in the motion table). The environment variable PENMOOR_DELAY_SCALE
// (a factor, default 1) scales them all; tests run with 0.
namespace Delays {

double scale();
// A wait of the table, scaled; 0 when waits are off.
int scaled(int milliseconds);

// Add each fixed wait here, named for what waits.
inline constexpr int toastVisibleMs = 2000;
// Between one toast fading out and the next one showing.
inline constexpr int toastGapMs = 100;

} // namespace Delays
