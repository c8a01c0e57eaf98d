// The native message box for desktop windows.
#pragma once

namespace engine {

// Routes Platform::messageBox to an SDL message box over the current window.
// The window view calls this when its window opens; without a window the
// handler only logs.
void installWindowMessageBox();
void removeWindowMessageBox();

}  // namespace engine
