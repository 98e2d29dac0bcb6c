#pragma once

// Puts the writing workspace into the window: the writing screen as the body
// of the "/writing" location's scaffold and the page tree in its side menu,
// over the state holders that start-up registered. Start-up calls it once,
// before the root view is made.
void installWritingWorkspace();
