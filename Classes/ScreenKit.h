// What the screens share: the opacity marks that hold a button's state, the
// pop-up tag, where unused sprites wait, and the steps every screen takes
// the same way (a click, a press, emptying the texture cache, hearing its
// touches, the drifting clouds, the wide-screen squeeze).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// Opacity marks. The pictures look the same at 253 and 255, so the opacity
// doubles as the state of a button or key.
inline constexpr uint8_t kSelected = 253;             // the chosen mode, board or instrument; a key held down
inline constexpr uint8_t kFree = 255;                 // usable
inline constexpr uint8_t kUnavailable = 150;          // a dimmed page arrow or instrument
inline constexpr uint8_t kPageButtonActsAbove = 250;  // a page button acts only above this opacity

// Tag of a layer laid over a screen (the parents' gate, the settings panel);
// while a child carries it, a screen ignores its own touch-downs.
inline constexpr int kPopUpTag = 5000;

// The tag of a node nobody gave one (createSprite's tag when none is wanted).
inline constexpr int kNoTag = -1;

// Far off-screen: where sprites a layout does not use wait.
inline constexpr engine::Vec2 kParked{100000.f, 100000.f};

// An effect played once, at full gain, centred, at its own pitch; its handle.
unsigned int playOnce(const std::string& file);

// A press: down to `depth` in `seconds`, back to 1 in as long again.
void pressFeedback(engine::Node* button, float seconds, float depth = 0.9f);

// Whether the touch point lies in the button's bounding box while the
// button runs exactly `restingActions` (its idle loop, if it has one): a
// button still running its press does not answer again.
bool touchedAtRest(const engine::Node* button, const engine::Vec2& point, int restingActions);

// A button's idle loop: a skew and back, a pause, a quick swell, for ever.
void runIdleWobble(engine::Node* button, float pause);

// Remove all textures, then the unused ones, before a screen leaves.
void emptyTextureCache();

// The squeeze of the wide-screen layout, about the layer's centre.
inline constexpr float kWideScreenSqueeze = 0.85f;
void squeezeForWideScreen(engine::Layer* layer, float scaleX = kWideScreenSqueeze);

// A song title centred on its plate, in the bitmap font at its full size.
engine::Label* addTitle(engine::Sprite* plate, const std::string& text);

// What a cancelled touch does: nothing, or what lifting the finger does.
enum class TouchCancel { Dropped, AsEnded };

// Sends the screen's touches to its onTouchBegan / Moved / Ended handlers,
// at scene-graph priority, not swallowed. The dispatch switch is left as it is.
template <class Screen>
engine::EventListenerTouchOneByOne* listenToTouches(Screen* screen,
                                                    TouchCancel cancel = TouchCancel::Dropped) {
    using engine::Event;
    using engine::Touch;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [screen](Touch* t, Event* e) { return screen->onTouchBegan(t, e); };
    listener->onTouchMoved = [screen](Touch* t, Event* e) { screen->onTouchMoved(t, e); };
    listener->onTouchEnded = [screen](Touch* t, Event* e) { screen->onTouchEnded(t, e); };
    if (cancel == TouchCancel::AsEnded)
        listener->onTouchCancelled = [screen](Touch* t, Event* e) { screen->onTouchEnded(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  screen);
    return listener;
}

// One cloud across the sky, left to right in 30 s, then gone.
void sendCloud(engine::Node* layer);
// The time between clouds: 9 to 12 whole seconds, drawn afresh on each call.
float cloudInterval();

// A cloud now, then through the screen's own CreateCloud one every
// cloudInterval() (drawn once for the visit), for as long as the screen lives.
template <class Screen>
void startClouds(Screen* screen) {
    screen->CreateCloud(0.f);
    screen->schedule([screen](float dt) { screen->CreateCloud(dt); }, cloudInterval(), "CreateCloud");
}
