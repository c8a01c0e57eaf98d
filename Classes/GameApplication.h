// The game's answer to the host's lifecycle: load, surface attributes,
// launch finished, background, foreground.
#pragma once

#include <memory>

class GameApplication {
public:
    // Drawing-surface attributes asked for before the surface exists.
    struct GLContextAttrs {
        int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
        int depthBits = 24, stencilBits = 8;
        int multisamplingCount = 0;
    };

    GameApplication();
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // The one instance of the process, or nullptr.
    static GameApplication* getInstance();

    void initGLContextAttrs();
    static GLContextAttrs getGLContextAttrs();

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
