// The real game in a real window for the window benchmarks: the desktop
// build's view, sound device and frame loop, driven from the bench.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "WindowLoop.h"
#include "engine/core/Types.h"

class PianoMovePlayScene;
namespace engine {
class Node;
class Scene;
}  // namespace engine

class WindowGame {
public:
    // Opens the window with sound (SDL's dummy audio driver unless
    // SDL_AUDIODRIVER says otherwise) and launches the game to its menu.
    bool start(engine::Size window, std::string* error);
    ~WindowGame();

    // Runs frames for `seconds` of wall time, or until `done` holds.
    void runFor(double seconds, const std::function<bool()>& done = nullptr);
    // The layer of the running screen, by its type name ("MainScreen"...), or null.
    engine::Node* screen(const char* typeName) const;
    // Replaces the menu with free play on the piano and waits until it is shown.
    PianoMovePlayScene* openFreePlayPiano();
    // Replaces the running screen with `create`'s and waits until the layer
    // named typeName is shown; false if it never is.
    bool open(const char* typeName, const std::function<engine::Scene*()>& create);
    // Where the centre of `node` lies on the X screen (root window pixels).
    engine::Vec2 rootPoint(engine::Node* node) const;

private:
    std::unique_ptr<WindowLoop> loop_;
    std::string settingsPath_;
};

// The CPU clock of the process (the wall clock is engine::monotonicSeconds).
double processCpuSeconds();  // user + system, every thread
// A --window argument, "WxH" with both at least 64; false when it is not one.
bool parseWindowSize(const char* text, engine::Size* out);
// Seconds since the process started (from /proc; 10 ms steps).
double secondsSinceProcessStart();
