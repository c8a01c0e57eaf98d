#include "GameApplication.h"

#include "GameGlobals.h"
#include "MainScreen.h"
#include "NativeInterface.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/FileWrite.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/Platform.h"

using namespace engine;

namespace {

GameApplication* gInstance = nullptr;
std::unique_ptr<GameApplication> gOwned;

}  // namespace

GameApplication::GameApplication() { gInstance = this; }

GameApplication::~GameApplication() {
    if (gInstance == this) gInstance = nullptr;
}

GameApplication* GameApplication::getInstance() { return gInstance; }

bool GameApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();

    // Platform services first: the settings panel and the screens report to them.
    Platform::initRating();
    Platform::setAnalyticsUserProperty("Wimbrel", "");

    // The view: the platform entry hands the game its own (window, headless
    // target, canvas or phone surface). Without one the game still runs, drawing nothing.
    if (!director->getOpenGLView()) {
        logError("launch: no view was given; nothing will be drawn");
        director->setOpenGLView(std::make_unique<NullGLView>());
    }
    GLView* view = director->getOpenGLView();

    // A share cut short by a kill leaves its temporary picture: swept at
    // launch too, since a run that shares nothing never replaces it.
    removeStaleReplacements(Platform::writableDirectory() + NativeInterface::kSharePicture);

    // Music starts on every launch: the music switch is not remembered between runs.
    AudioEngine::playBackgroundMusic("bg.mp3", true);

    // The host hides its more-games button (a host without one ignores this).
    NativeInterface::hideMoreButton();

    // The design resolution follows the frame's orientation and is stretched
    // over the whole frame; a square frame counts as portrait.
    const Size frame = view->getFrameSize();
    if (frame.width > frame.height) {
        view->setDesignResolutionSize(1024.f, 768.f, ResolutionPolicy::ExactFit);
    } else {
        view->setDesignResolutionSize(768.f, 1024.f, ResolutionPolicy::ExactFit);
    }

    // Keys the host application reads (the game never does); the first launch
    // also starts the coin count at 0.
    Settings::setFloatForKey(kKeyScaleRatio, 1.0f);
    Settings::flush();
    if (!Settings::getBoolForKey(kKeyFirstTime, false)) {
        Settings::setBoolForKey(kKeyFirstTime, true);
        Settings::flush();
        Settings::setIntegerForKey(kKeyCoins, 0);
        Settings::flush();
    }

    // Multi-touch off; the engine's listeners take one touch at a time anyway.
    NativeInterface::setMultiTouch(false);

    // Every device gets the wide-screen layout.
    isIphone = true;
    I5Width = kWideScreenMargin;

    // The main menu, at 60 frames a second, with the host's pause and resume
    // hooked to the animation.
    Scene* first = MainScreen::createScene();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60.0f);
    director->setLifecycleHooks(
        [] {
            if (GameApplication* app = GameApplication::getInstance()) app->applicationDidEnterBackground();
        },
        [] {
            if (GameApplication* app = GameApplication::getInstance()) app->applicationWillEnterForeground();
        });
    director->runWithScene(first);
    return true;
}

void GameApplication::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void GameApplication::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }

GameApplication* GameApplicationEntry() {
    auto app = std::make_unique<GameApplication>();
    gOwned = std::move(app);  // the old instance, if any, goes here
    gInstance = gOwned.get();
    return gInstance;
}

void GameApplicationShutdown() { gOwned.reset(); }

bool launchGame(std::unique_ptr<GLView> view) {
    GameApplication* app = GameApplicationEntry();
    if (view) Director::getInstance()->setOpenGLView(std::move(view));
    return app->applicationDidFinishLaunching();
}

void endGame() {
    GameApplicationShutdown();
    Director::destroyInstance();
}
