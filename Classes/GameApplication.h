// The game's answer to the host's lifecycle: load, launch finished,
// background, foreground; and the one launch sequence every entry runs.
#pragma once

#include <memory>

namespace engine {
class GLView;
}

class GameApplication {
public:
    GameApplication();
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // The one instance of the process, or nullptr.
    static GameApplication* getInstance();

    // The launch sequence. Uses the engine's view when one is set (desktop
    // window, headless target); otherwise opens a window titled "Wimbrel".
    bool applicationDidFinishLaunching();
    // Only stop and restart the frame loop; audio and scenes stay as they are.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};

// The library's entry point: makes a new GameApplication, destroying the one
// made by an earlier call.
GameApplication* GameApplicationEntry();
// Destroys the instance made by the entry point (process end, tests).
void GameApplicationShutdown();

// The launch every entry runs (window, headless driver, monkey, browser,
// phone, tests): a new application, the entry's own view handed to the
// director (nullptr: one that draws nothing, logged), then the game started
// on it. Returns whether the game started.
bool launchGame(std::unique_ptr<engine::GLView> view);
// The end of a launch: the application and the director with all it holds.
void endGame();
