// The 5.5 s interstitials: LoadingScreen leads into the level WhichLevel
// names, LoadingScreenToLevel leads back to a new main menu.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"

class LoadingScreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "LoadingScreen"; }

    // The timer callback: opens the next scene (nothing is unpacked).
    virtual void unzipFile(float dt);

    // A touch only leaves where it was.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch*, engine::Event*) {}
    void onTouchEnded(engine::Touch*, engine::Event*) {}

    static constexpr float kWaitSeconds = 5.5f;
    // How often a loading screen past its wait looks again for the files.
    static constexpr float kFilesPollSeconds = 0.25f;
    // Last touch, in the layer's coordinates.
    engine::Vec2 touchPoint;
};

class LoadingScreenToLevel : public LoadingScreen {
public:
    static engine::Scene* createScene();
    const char* typeName() const override { return "LoadingScreenToLevel"; }
    void unzipFile(float dt) override;
};
