// The parents' settings panel, opened over the main menu once the gate is
// passed: music and sound switches, the rating prompt, a shared picture of
// the menu, the family voices screen, and home.
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"
#include "engine/render/Menu.h"
#include "engine/render/Sprite.h"

class SoundSetting : public engine::Layer {
public:
    bool init() override;
    const char* typeName() const override { return "SoundSetting"; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // The home item: shrinks the panel away, after which the menu answers again.
    void HomeCallback(engine::Ref* sender);

    // Nodes, owned by the scene graph.
    engine::Sprite* overlay = nullptr;
    engine::Sprite* panelBackground = nullptr;
    engine::Sprite* rateButton = nullptr;
    engine::Sprite* shareButton = nullptr;
    engine::Sprite* soundButton = nullptr;
    engine::Sprite* musicButton = nullptr;
    // Opens the family voices recording screen in the panel's place.
    engine::Sprite* voicesButton = nullptr;
    engine::Menu* homeMenu = nullptr;
    engine::MenuItemImage* homeItem = nullptr;
    // Last touch, in the panel's coordinates.
    engine::Vec2 touchPoint;

private:
    bool hit(engine::Sprite* button) const;
    void RateCall();
    void ShareCall();
    void SoundCall();
    void MusicCall();
    void VoicesCall();
    bool closing_ = false;
};
