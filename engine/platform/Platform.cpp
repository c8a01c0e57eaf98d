#include "engine/platform/Platform.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/core/Journal.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct PlatformState {
    std::mutex mutex;
    std::string screen;
    std::string writableOverride;
    std::string writableCached;
    Platform::MessageBoxHandler messageBox;
    Platform::RatingPromptHandler ratingPrompt;
};

// One bit per ResourceSet; all in unless a host says otherwise.
std::atomic<unsigned> gResourcesIn{~0u};

PlatformState& state() {
    static PlatformState s;
    return s;
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/wimbrel";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/wimbrel";
    return "";
}

}  // namespace

void Platform::setAnalyticsUserProperty(const std::string& name, const std::string& value) {
    log("analytics: user property '%s' = '%s'", name.c_str(), value.c_str());
    Journal::record("analytics", {{"kind", std::string("user-property")}, {"name", name}, {"value", value}});
}

void Platform::setAnalyticsScreen(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().screen = name;
    }
    log("analytics: screen '%s'", name.c_str());
    Journal::record("analytics", {{"kind", std::string("screen")}, {"name", name}});
}

const std::string& Platform::analyticsScreen() { return state().screen; }

void Platform::initRating() {
    log("rate: prompt service ready");
    Journal::record("rate", {{"action", std::string("init")}});
}

void Platform::showRatingPrompt() {
    log("rate: showing the rating prompt");
    Journal::record("rate", {{"action", std::string("prompt")}});
    RatingPromptHandler handler;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        handler = state().ratingPrompt;
    }
    if (handler) handler();
}

void Platform::setRatingPromptHandler(RatingPromptHandler handler) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().ratingPrompt = std::move(handler);
}

void Platform::messageBox(const std::string& title, const std::string& text) {
    Journal::record("message-box", {{"title", title}, {"text", text}});
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        handler = state().messageBox;
    }
    if (handler)
        handler(title, text);
    else
        log("message box: %s: %s", title.c_str(), text.c_str());
}

void Platform::setMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().messageBox = std::move(handler);
}

std::string Platform::writableDirectory() {
    PlatformState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.writableCached.empty()) return s.writableCached;
    std::string dir = s.writableOverride.empty() ? defaultDataDir() : s.writableOverride;
    std::error_code ec;
    if (dir.empty() || (!std::filesystem::create_directories(dir, ec) && ec)) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("platform: cannot create writable directory '%s' (%s); using the current directory",
                     dir.c_str(),
                     dir.empty() ? "neither XDG_DATA_HOME nor HOME is set" : ec.message().c_str());
        }
        return "./";  // not cached: a later call may succeed
    }
    s.writableCached = withSlash(dir);
    return s.writableCached;
}

void Platform::setWritableDirectory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().writableOverride = dir;
    state().writableCached.clear();
}

void Platform::recordHostCall(const std::string& method, const std::string& args) {
    log("host: %s(%s)", method.c_str(), args.c_str());
    Journal::record("host", {{"call", method}, {"args", args}});
}

bool Platform::resourcesIn(ResourceSet set) { return (gResourcesIn.load() >> unsigned(set)) & 1u; }

void Platform::setResourcesPending() { gResourcesIn = 0u; }

void Platform::setResourcesIn(ResourceSet set) { gResourcesIn |= 1u << unsigned(set); }

}  // namespace engine
