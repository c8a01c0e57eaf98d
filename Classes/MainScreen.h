// The main menu: the hub every level starts from and returns to.
#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

struct ScreenRow;

class MainScreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "MainScreen"; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // The parents' gate, 3 s into an unbroken hold of the for-parents button.
    void OpenParents(float dt);
    // The settings panel; the gate calls it on the menu after a right answer.
    void PopUpSoundCall(float dt);
    // Draws the menu's picture (no clouds, no for-parents button, no pop-ups)
    // into the current render target.
    void ShareScene(float dt);
    void CreateCloud(float dt);
    void ButtonPianoRandomPlay(float dt);
    // The level button by its key in the screen table ("piano"); null if none.
    engine::Sprite* levelButton(const char* key) const;

    // Nodes, owned by the scene graph.
    engine::Sprite* background = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* titleKeys[8] = {};
    // One per screen with a menu button (Screens.h), in the table's order.
    std::vector<engine::Sprite*> levelButtons;
    engine::Sprite* forParentsButton = nullptr;
    engine::Sprite* overlay = nullptr;
    engine::Sprite* holdHint = nullptr;
    // Last touch, in the layer's coordinates.
    engine::Vec2 touchPoint;

private:
    void startParentsPulse();
    bool tryLevelButton(engine::Sprite* button, const ScreenRow& row);
    void hideHoldOverlay();
    std::vector<const ScreenRow*> buttonRows_;  // the row of each of levelButtons
};
