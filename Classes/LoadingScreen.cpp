#include "LoadingScreen.h"

#include "GameGlobals.h"
#include "MainScreen.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
#include "Screens.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Transition.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {

// Background and caption, sized to the window, then the squeeze and a
// listener that only remembers where it was touched.
void buildLoadingLayer(LoadingScreen* layer) {
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    // Sizes follow the window height alone: a 1536 high window gives s = 2 and puts the caption at
    // y = 160.
    const float s = win.height / 768.f;

    // The design centre 512, 384 comes out as half the window's width and height, whatever its
    // shape.
    Sprite* bg = createSprite(layer, "bg.png", Vec2(win.width / 1024.f * 512.f, win.height / 768.f * 384.f),
                              kNoTag, 0);
    bg->setScale(s, s);

    Label* caption =
        createLabelWithTTF(layer, "LOADING...", "ARLRDBD.TTF", Vec2(win.width / 1024.f * 512.f, 80.f * s),
                           70.f, Color3B::WHITE, 0, 999);
    caption->setScale(s);

    squeezeForWideScreen(layer, 0.75f);

    // Dispatch stays as the previous screen left it (normally off).
    listenToTouches(layer);

    layer->scheduleOnce([layer](float dt) { layer->unzipFile(dt); }, LoadingScreen::kWaitSeconds,
                        "unzipFile");
}

}  // namespace

Scene* LoadingScreen::createScene() { return createSceneWith<LoadingScreen>(); }

bool LoadingScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    return true;
}

bool LoadingScreen::init() {
    if (!Layer::init()) return false;
    buildLoadingLayer(this);
    return true;
}

// The level routing: the screen table's row for the code, faded in or not.
void LoadingScreen::unzipFile(float) {
    // A level is built only once its files are in (the browser may still be
    // fetching them): until then the loading screen stays.
    if (!Platform::resourcesIn(Platform::ResourceSet::Levels)) {
        scheduleOnce([this](float dt) { unzipFile(dt); }, kFilesPollSeconds, "unzipFile");
        return;
    }
    const ScreenRow* row = screenOfLevel(WhichLevel);
    if (!row || !row->create) {
        // No level to open: the player stays here.
        log("LoadingScreen: no scene for level %d", WhichLevel);
        return;
    }
    Scene* next = row->create();
    Director::getInstance()->replaceScene(row->fadeIn ? TransitionFade::create(0.5f, next) : next);
}

Scene* LoadingScreenToLevel::createScene() { return createSceneWith<LoadingScreenToLevel>(); }

void LoadingScreenToLevel::unzipFile(float) {
    Director::getInstance()->replaceScene(MainScreen::createScene());
}
