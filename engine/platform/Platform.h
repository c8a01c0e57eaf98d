// Services of the host platform: analytics, the rating prompt, a native
// message box, the writable directory, and the record of calls the game
// makes to its host. On desktop these log and journal what they would do.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Platform {
public:
    // Analytics. Journal: "analytics" {kind:"user-property", name, value}
    // and {kind:"screen", name}.
    static void setAnalyticsUserProperty(const std::string& name, const std::string& value);
    static void setAnalyticsScreen(const std::string& name);
    static const std::string& analyticsScreen();

    // Rating prompt. Journal: "rate" {action:"init"} and {action:"prompt"}.
    // The prompt itself is the handler's to show; without one it is only
    // journaled and logged.
    static void initRating();
    static void showRatingPrompt();
    // Where a backend shows the prompt (the window's message box, the browser's page dialog); without
    // one the prompt is only logged. {} removes it.
    using RatingPromptHandler = std::function<void()>;
    static void setRatingPromptHandler(RatingPromptHandler handler);

    // Shows a native message box when a window backend installed a handler,
    // otherwise writes a log line. Journal: "message-box" {title, text}.
    static void messageBox(const std::string& title, const std::string& text);
    using MessageBoxHandler = std::function<void(const std::string& title, const std::string& text)>;
    // The window backend sets this while a window exists ({} removes it).
    static void setMessageBoxHandler(MessageBoxHandler handler);

    // Where the game may write (settings, shared pictures), with a trailing
    // '/': $XDG_DATA_HOME/wimbrel/ or ~/.local/share/wimbrel/, created on first
    // use. When it cannot be created, logs once and falls back to the current
    // directory ("./").
    static std::string writableDirectory();
    // Overrides the directory (tests, --settings); "" restores the default.
    static void setWritableDirectory(const std::string& dir);

    // A call the game makes to its host activity (on desktop there is none).
    // Journal: "host" {call, args}.
    static void recordHostCall(const std::string& method, const std::string& args);

    // The game's files come in sets a host may still be fetching (the
    // browser downloads them in turn): a screen is opened only once its set
    // is in. On the desktop every set is in from the start.
    enum class ResourceSet { Menu, Screens, Levels };  // Screens: the parents' area, the loading screens
    static bool resourcesIn(ResourceSet set);
    // The host's word: everything still to come (at launch), then each set
    // as it arrives.
    static void setResourcesPending();
    static void setResourcesIn(ResourceSet set);
};

}  // namespace engine
