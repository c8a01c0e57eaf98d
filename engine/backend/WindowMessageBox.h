// The native message box for desktop windows.
#pragma once

namespace engine {

// Routes Platform::messageBox to an SDL message box over the current window,
// and shows the rating prompt as the desktop's equivalent: a message box
// asking for a rating where the game was installed from. The window view
// calls this when its window opens; without a window the boxes only log.
void installWindowMessageBox();
void removeWindowMessageBox();

inline constexpr const char* kRatingTitle = "Do you like Wimbrel?";
inline constexpr const char* kRatingText =
    "Thank you for playing! If your family enjoys Wimbrel, please give it a rating in the software "
    "centre you installed it from.";

}  // namespace engine
