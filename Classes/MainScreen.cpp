/*
 * Builds the main menu and turns touches into scene changes. init lays out the title, its keys and
 * one button per screen-table row that has a picture, then squeezes the whole layer. A tap on such
 * a button stores the row's code in WhichLevel and replaces the scene, either at once or through
 * the loading screen. Holding the parents' button for 3 s adds a gate layer instead, and while a
 * child tagged kPopUpTag exists new presses do nothing. The handlers share touchPoint, kept in the
 * layer's own coordinates.
 */
#include "MainScreen.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "GameGlobals.h"
#include "LoadingScreen.h"
#include "NativeInterface.h"
#include "NodeHelpers.h"
#include "PopUpScene.h"
#include "ScreenKit.h"
#include "Screens.h"
#include "SoundSetting.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// The hold timer is scheduled and cancelled under this one key, so both calls must use it.
constexpr const char* kOpenParentsKey = "OpenParents";
// The title rocks in steps of a twentieth of a degree: about a quarter of a
// pixel at its ends, too little to see, so it is drawn again some 17 times a
// second rather than every frame.
constexpr float kTitleStep = 0.05f;
// The pulse loop carries a tag so a new touch-up replaces it instead of
// stacking one more endless loop on the button.
constexpr int kParentsPulseTag = 71;

const Vec2 kTitleKeyPoints[8] = {{336.906f, 425.122f}, {382.016f, 437.955f}, {431.126f, 449.603f},
                                 {478.236f, 454.038f}, {525.346f, 456.298f}, {573.455f, 450.615f},
                                 {620.565f, 441.065f}, {666.675f, 426.104f}};

// One cycle takes 3 + 4 x 0.3 = 4.2 s and ends at kMenuButtonScale, the scale init sets, so it
// repeats without a jump. It must stay a single action: tryLevelButton allows a resting button
// exactly one.
Action* bounceLoop() {
    return RepeatForever::create(Sequence::create(
        DelayTime::create(3.f), EaseBounceOut::create(ScaleTo::create(0.3f, kMenuButtonSwell)),
        EaseBounceIn::create(ScaleTo::create(0.3f, kMenuButtonScale)),
        EaseBounceOut::create(ScaleTo::create(0.3f, kMenuButtonSwell)),
        EaseBounceIn::create(ScaleTo::create(0.3f, kMenuButtonScale))));
}

}  // namespace

Scene* MainScreen::createScene() { return createSceneWith<MainScreen>(); }

bool MainScreen::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();

    NativeInterface::GASetScreen("Lorimel : MainScreen");

    // A cancelled touch also goes through onTouchEnded, so an interrupted hold still stops its
    // timer and hides the overlay.
    listenToTouches(this, TouchCancel::AsEnded);
    // The screen before may have switched input off when it left.
    director->getEventDispatcher()->setEnabled(true);

    background = createSprite(this, "bg.png", Vec2(512.f, 384.f), kNoTag, 0);

    WhichSongLayer = 0;

    startClouds(this);

    title = createSprite(this, "title_1.png", Vec2(512.415f, 559.643f), kNoTag, 10);
    // The angles are absolute, so the rocking cannot drift: the first swing covers 3 degrees,
    // later ones 6 degrees in 7 s.
    title->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(7.f, -3.f, kTitleStep), RotateTo::create(7.f, 3.f, kTitleStep))));

    for (int k = 0; k < 8; ++k) {
        const std::string file = "title_key" + std::to_string(k + 1) + ".png";
        auto* key = Sprite::create(file);
        // The title is upright and the layer unsqueezed right now, so this
        // maps the design point exactly; afterwards the key rocks with the title.
        key->setPosition(title->convertToNodeSpace(kTitleKeyPoints[k]));
        // The negative order puts the key behind the title picture.
        title->addChild(key, -1);
        titleKeys[k] = key;
    }

    for (const ScreenRow& row : screens()) {
        if (!row.button.file) continue;
        Sprite* s = createSprite(this, row.button.file, row.button.at, kNoTag, 0);
        s->setOpacity(kFree);
        s->setScale(kMenuButtonScale);
        s->runAction(bounceLoop());
        levelButtons.push_back(s);
        // Pushed together with its sprite, so index i means the same button in both lists although
        // rows without a picture are skipped. The row's address is kept, so the table must outlive
        // this layer.
        buttonRows_.push_back(&row);
    }

    forParentsButton = createSprite(this, kParentsButton.file,
                                    Vec2(kParentsButton.at.x - I5Width, kParentsButton.at.y), kNoTag, 0);
    forParentsButton->setOpacity(kFree);
    // u lies in [0, 1): a draw of 2147483648 gives 0.5, and so 2 + 4 x 0.5 = 4 for the wobble.
    const double u = double(Random::arc4random()) / 4294967296.0;
    runIdleWobble(forParentsButton, float(2.0 + 4.0 * u));

    // Overlay and hint stay in the layer at scale 0; a hold only has to scale them up.
    overlay = createSprite(this, "overlay.png", Vec2(512.f, 384.f), kNoTag, 999);
    overlay->setScale(0.f);
    holdHint = createSprite(this, "btn_hold_for.png", Vec2(512.f, 384.f), kNoTag, 999);
    holdHint->setScale(0.f);

    schedule([this](float dt) { ButtonPianoRandomPlay(dt); }, 0.5f, "ButtonPianoRandomPlay");

    // Comes last because the placements above are in unsqueezed design coordinates.
    squeezeForWideScreen(this);
    return true;
}

void MainScreen::CreateCloud(float) { sendCloud(this); }

// The pulse lasts 0.4 s and the timer fires every 0.5 s, so picking the same key twice running
// does not normally overlap.
void MainScreen::ButtonPianoRandomPlay(float) {
    const int k = int(Random::arc4random() % 8u);
    titleKeys[k]->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f)));
}

// Gives nullptr for an unknown key and for a row that has no button picture.
Sprite* MainScreen::levelButton(const char* key) const {
    for (size_t i = 0; i < buttonRows_.size(); ++i)
        if (std::strcmp(buttonRows_[i]->button.key, key) == 0) return levelButtons[i];
    return nullptr;
}

// True means the touch is used up, even when the files are not in yet and nothing opens; the
// caller then tries no further button.
bool MainScreen::tryLevelButton(Sprite* button, const ScreenRow& row) {
    // Running anything besides its bounce loop means it is being pressed.
    if (!touchedAtRest(button, touchPoint, 1)) return false;
    // Not before what it opens can be shown: a screen opened at once is a
    // level, the rest open a loading screen.
    const ScreenRow* first = row.button.via ? findScreen(row.button.via) : nullptr;
    if (!Platform::resourcesIn(first ? Platform::ResourceSet::Levels : Platform::ResourceSet::Screens))
        return true;

    Director* director = Director::getInstance();
    emptyTextureCache();
    // Must be set before the scene changes: the loading screen reads it when its wait ends.
    WhichLevel = row.level;
    auto* burst = ParticleSystemQuad::create("RightSel.plist");
    burst->setPosition(button->getPosition());
    addChild(burst);
    burst->setScale(1.f, 1.f);
    NativeInterface::hideMoreButton();
    // Keeps a second tap from starting another change; the next screen has to switch dispatch on
    // again, as init does here.
    director->getEventDispatcher()->setEnabled(false);
    // Before the click, which it would otherwise cut off.
    AudioEngine::stopAllEffects();
    playOnce("btn_1.mp3");
    pressFeedback(button, 0.1f);

    director->replaceScene(first ? first->create() : LoadingScreen::createScene());
    return true;
}

bool MainScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (getChildByTag(kPopUpTag)) return true;

    for (size_t i = 0; i < levelButtons.size(); ++i)
        if (tryLevelButton(levelButtons[i], *buttonRows_[i])) return true;

    if (forParentsButton->getBoundingBox().containsPoint(touchPoint) &&
        Platform::resourcesIn(Platform::ResourceSet::Screens)) {
        // Ends the idle wobble and any pulse, so neither works against the shrink below.
        forParentsButton->stopAllActions();
        playOnce("btn_1.mp3");
        overlay->setScale(1.f);
        holdHint->setScale(1.f);
        scheduleOnce([this](float dt) { OpenParents(dt); }, 3.f, kOpenParentsKey);
        forParentsButton->runAction(
            Spawn::create(MoveBy::create(3.f, Vec2(0.f, 0.f)), ScaleTo::create(0.1f, 0.9f)));
    }
    return true;
}

void MainScreen::onTouchMoved(Touch* touch, Event*) { touchPoint = convertToNodeSpace(touch->getLocation()); }

// A cycle lasts 4 + 4 x 0.3 = 5.2 s and ends at scale 1, the size a released button returns to.
void MainScreen::startParentsPulse() {
    forParentsButton->stopActionByTag(kParentsPulseTag);
    Action* pulse = RepeatForever::create(Sequence::create(
        DelayTime::create(4.f), EaseBounceOut::create(ScaleTo::create(0.3f, kParentsButtonSwell)),
        EaseBounceIn::create(ScaleTo::create(0.3f, 1.0f)),
        EaseBounceOut::create(ScaleTo::create(0.3f, kParentsButtonSwell)),
        EaseBounceIn::create(ScaleTo::create(0.3f, 1.0f))));
    pulse->setTag(kParentsPulseTag);
    forParentsButton->runAction(pulse);
}

// Runs after every touch the layer claimed, wherever it began, since onTouchBegan always returns
// true.
void MainScreen::onTouchEnded(Touch*, Event*) {
    // A hold shorter than 3 s opens nothing.
    unschedule(kOpenParentsKey);
    startParentsPulse();
    // The 0.8 s delay leaves the hint readable after a short tap.
    overlay->runAction(Sequence::create(DelayTime::create(0.8f), ScaleTo::create(0.f, 0.f)));
    holdHint->runAction(Sequence::create(DelayTime::create(0.8f), ScaleTo::create(0.f, 0.f)));
    forParentsButton->runAction(ScaleTo::create(0.1f, 1.0f));
}

void MainScreen::hideHoldOverlay() {
    forParentsButton->runAction(ScaleTo::create(0.1f, 1.0f));
    holdHint->setScale(0.f);
    overlay->setScale(0.f);
}

void MainScreen::OpenParents(float) {
    hideHoldOverlay();
    if (Layer* gate = engine::create<PopUpScene>()) addChild(gate, 999, kPopUpTag);
}

// Uses the same tag as the gate, so onTouchBegan ignores the menu under either, but a higher order
// that draws it above the gate.
void MainScreen::PopUpSoundCall(float) {
    hideHoldOverlay();
    if (Layer* panel = engine::create<SoundSetting>()) addChild(panel, 50000, kPopUpTag);
}

void MainScreen::ShareScene(float) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return;
    // Each node on its own, in the place it has on screen.
    auto draw = [renderer](Node* n) {
        // visit adds the node's own transform, so it is given the parent's: the layer's for
        // buttons, the title's for keys.
        Node* parent = n->getParent();
        const AffineTransform parentToWorld = parent ? parent->getNodeToWorldTransform() : AffineTransform();
        n->visit(*renderer, parentToWorld, 255);
    };
    // The background goes first so that the rest is painted over it; clouds, parents' button and
    // hold overlay are left out.
    draw(background);
    for (Sprite* b : levelButtons) draw(b);
    for (Sprite* k : titleKeys) draw(k);
    draw(title);
}
