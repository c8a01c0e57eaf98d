#include "engine/backend/WindowMessageBox.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

void installWindowMessageBox() {
    Platform::setMessageBoxHandler([](const std::string& title, const std::string& text) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window ||
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), window) != 0)
            log("message box: %s: %s", title.c_str(), text.c_str());
    });
    // A desktop has no store sheet to open; the prompt asks in words.
    Platform::setRatingPromptHandler([] { Platform::messageBox(kRatingTitle, kRatingText); });
}

void removeWindowMessageBox() {
    Platform::setMessageBoxHandler({});
    Platform::setRatingPromptHandler({});
}

}  // namespace engine
