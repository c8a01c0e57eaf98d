#include "AnimalBoard.h"

#include "FarmAnimal.h"
#include "ForestAnimal.h"
#include "GameGlobals.h"
#include "NodeHelpers.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

constexpr float kButtonRowY = 715.5f;

}  // namespace

Sprite* AnimalBoard::eyelid(int i) const {
    if (i < 1 || i >= int(eyelids.size())) return nullptr;
    return eyelids[size_t(i)];
}

void AnimalBoard::findRange(int& first, int& last) const {
    first = 1;
    last = count_;
}

void AnimalBoard::build(const char* background) {
    addBackground(background);
    addBackButton();
    addModeHighlight();
    boardHighlight = createSprite(this, "btn_press.png", Vec2(656.f + I5Width, kButtonRowY), kNoTag, 2);

    farmButton = createSprite(this, "btn_farm_animal.png", Vec2(143.f - I5Width, kButtonRowY), kNoTag, 2);
    jungleButton = createSprite(this, "btn_jungle_animal.png", Vec2(235.f - I5Width, kButtonRowY), kNoTag, 2);
    addModeButtons(789.f, true);

    Sprite* own = farm_ ? farmButton : jungleButton;
    own->setOpacity(kSelected);
    boardHighlight->setPositionX(own->getPositionX());
    selectSpeakMode();

    // Later animals are drawn over earlier ones where they overlap.
    for (int i = 1; i <= count_; ++i) {
        const AnimalInfo& a = animal(i);
        Sprite* s = createSprite(this, a.eyesOpen, a.position, 0, 0);
        items.push_back(s);
    }
    foundFlags.assign(items.size(), false);
    for (int i = 1; i <= count_; ++i) {
        const AnimalInfo& a = animal(i);
        Sprite* body = items[size_t(i)];
        const float h = body->getContentSize().height;
        eyelids.push_back(createSprite(body, a.eyesClosed, Vec2(a.ex, h - a.ey), 0, 0));
    }
    for (int i = 1; i <= count_; ++i) eyelids[size_t(i)]->setVisible(false);
    for (int i = 1; i <= count_; ++i) startBlinking(eyelids[size_t(i)]);

    registerTouchListener();
    boardMode = kSpeak;
    squeezeForWideScreen(this);
}

// Each animal keeps its own period for the whole visit. The loop runs on the
// eyelid, so the layer's stops and the busy gate never touch it.
void AnimalBoard::startBlinking(Sprite* lid) {
    const int d = Random::uniformInt(2, 5);
    lid->runAction(RepeatForever::create(Sequence::create(DelayTime::create(float(d)), Show::create(),
                                                          DelayTime::create(0.2f), Hide::create())));
}

void AnimalBoard::PlaySound(int i) {
    const AnimalInfo& a = animal(i);
    if (boardMode == kVoice) {
        runAction(SoundAction::create(a.callClip, a.callSlot, 0));
    } else if (boardMode == kSpeak) {
        runAction(SoundAction::create(a.nameClip, a.nameSlot, 0));
    }
}

bool AnimalBoard::touchBoardButtons() {
    if (touchSwitch(farmButton, false)) return true;
    return touchSwitch(jungleButton, true);
}

// Only the other board's button is free; it acts even while a clip plays.
bool AnimalBoard::touchSwitch(Sprite* button, bool toForest) {
    if (!contains(button, touchPoint) || button->getOpacity() != kFree) return false;
    stopEverything();
    playClick();
    button->setOpacity(kSelected);
    // No transition: touch input stays as it is.
    Director::getInstance()->replaceScene(toForest ? ForestAnimal::createScene() : FarmAnimal::createScene());
    return true;
}
