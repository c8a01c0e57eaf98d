#include "LearningBoard.h"

#include <cstdio>

#include "GameGlobals.h"
#include "HitDetectHelper.h"
#include "LoadingScreen.h"
#include "NodeHelpers.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

const char* const LearningBoard::kPraiseClips[6] = {"Awesome.mp3",       "Congratulations.mp3",
                                                    "How smart.mp3",     "Perfect.mp3",
                                                    "Thats amazing.mp3", "You are the best.mp3"};
const char* const LearningBoard::kTryAgainClips[5] = {"Its a wrong one.mp3", "No No No.mp3", "Nooo.mp3",
                                                      "Not that one my dear.mp3", "Ooo Try again.mp3"};

namespace {

constexpr float kButtonRowY = 715.5f;

}  // namespace

LearningBoard::~LearningBoard() = default;

bool LearningBoard::init() { return Layer::init(); }

void LearningBoard::update(float) {}

Sprite* LearningBoard::item(int i) const {
    if (i < 1 || i >= int(items.size())) return nullptr;
    return items[size_t(i)];
}

// --- building ---------------------------------------------------------------

Sprite* LearningBoard::addBackground(const char* file) {
    return createSprite(this, file, Vec2(512.f, 384.f), kNoTag, 0);
}

void LearningBoard::addBackButton() {
    backButton = createSprite(this, "btn_back.png", Vec2(44.758f - I5Width, 718.f), kNoTag, 2);
}

void LearningBoard::addModeHighlight() {
    // Added before the mode buttons at the same z, so it stays behind them.
    modeHighlight = createSprite(this, "btn_press.png", Vec2(656.f + I5Width, kButtonRowY), kNoTag, 2);
}

void LearningBoard::addModeButtons(float speakX, bool withVoice) {
    speakButton = createSprite(this, "btn_speak.png", Vec2(speakX + I5Width, kButtonRowY), kNoTag, 2);
    if (withVoice)
        voiceButton =
            createSprite(this, "btn_anuimal_voice.png", Vec2(881.f + I5Width, kButtonRowY), kNoTag, 2);
    findButton = createSprite(this, "btn_find_animal.png", Vec2(973.f + I5Width, kButtonRowY), kNoTag, 2);
}

void LearningBoard::selectSpeakMode() {
    speakButton->setOpacity(kSelected);
    modeHighlight->setPositionX(speakButton->getPositionX());
    boardMode = kSpeak;
}

Sprite* LearningBoard::addItem(const std::string& file, const Vec2& position, int zOrder) {
    Sprite* s = createSprite(this, file, position, kNoTag, zOrder);
    items.push_back(s);
    foundFlags.assign(items.size(), false);
    return s;
}

void LearningBoard::registerTouchListener() { listenToTouches(this); }

// --- touches ----------------------------------------------------------------

void LearningBoard::storeTouch(Touch* touch) { touchPoint = convertToNodeSpace(touch->getLocation()); }

bool LearningBoard::onTouchBegan(Touch* touch, Event*) {
    storeTouch(touch);
    if (getChildByTag(kPopUpTag)) return true;

    // Every reaction starts a slot on the layer, so once one item has reacted
    // the rest of the loop finds the board busy.
    for (int i = 1; i <= itemCount(); ++i) {
        Sprite* it = items[size_t(i)];
        if (getNumberOfRunningActions() != 0 || it->getNumberOfRunningActions() != 0) continue;
        if (!HitDetectHelper::hitTest(it, touch, 0.f, 0.f)) continue;
        reactToItem(i);
    }

    touchPageButtons();

    if (touchBoardButtons()) return true;
    if (touchModeButton(speakButton, kSpeak)) return true;
    if (voiceButton && touchModeButton(voiceButton, kVoice)) return true;
    if (touchFindButton()) return true;
    touchBackButton();
    return true;
}

void LearningBoard::onTouchMoved(Touch* touch, Event*) { storeTouch(touch); }

void LearningBoard::onTouchEnded(Touch* touch, Event*) {
    storeTouch(touch);
    log("Vec2(%.0f,%.0f)", touchPoint.x, touchPoint.y);
}

void LearningBoard::reactToItem(int i) {
    Sprite* it = items[size_t(i)];
    if (boardMode == kFind) {
        const bool right = i == targetIndex;
        if (right) starBurst(it);
        animateButton(it, 1.f);
        PlayVocals(right);
        return;
    }
    starBurst(it);
    animateButton(it, 1.f);
    playItemClip(i);
}

bool LearningBoard::contains(const Node* button, const Vec2& p) {
    return button && button->getBoundingBox().containsPoint(p);
}

bool LearningBoard::touchModeButton(Sprite* button, int mode) {
    if (!contains(button, touchPoint) || button->getOpacity() != kFree) return false;
    stopEverything();
    boardMode = mode;
    playClick();
    modeHighlight->setPositionX(button->getPositionX());
    speakButton->setOpacity(mode == kSpeak ? kSelected : kFree);
    if (voiceButton) voiceButton->setOpacity(mode == kVoice ? kSelected : kFree);
    findButton->setOpacity(kFree);
    return true;
}

bool LearningBoard::touchFindButton() {
    if (!contains(findButton, touchPoint) || findButton->getOpacity() != kFree) return false;
    if (getNumberOfRunningActions() != 0) return false;
    if (findStopsEverything()) stopEverything();
    boardMode = kFind;
    playClick();
    modeHighlight->setPositionX(findButton->getPositionX());
    speakButton->setOpacity(kFree);
    if (voiceButton) voiceButton->setOpacity(kFree);
    FindAnimal();
    return true;
}

bool LearningBoard::touchBackButton() {
    if (!contains(backButton, touchPoint) || backButton->getNumberOfRunningActions() != 0) return false;
    stopEverything();
    Touch_Disable();
    playClick();
    pressFeedback(backButton, 0.05f);
    Director::getInstance()->replaceScene(LoadingScreenToLevel::createScene());
    return true;
}

// --- find game --------------------------------------------------------------

void LearningBoard::FindAnimal() {
    if (needNewTarget) {
        needNewTarget = false;
        int first = 1, last = itemCount();
        findRange(first, last);
        bool anyLeft = false;
        for (int i = first; i <= last; ++i) anyLeft = anyLeft || !foundFlags[size_t(i)];
        // Everything here has been found: a new round instead of a draw that
        // could never end. It does not open with the item just found.
        const int avoid = !anyLeft && last > first ? targetIndex : 0;
        if (!anyLeft) {
            for (int i = first; i <= last; ++i) foundFlags[size_t(i)] = false;
            log("%s: all of %d..%d found, new round", typeName(), first, last);
        }
        int r = 0;
        do {
            r = Random::uniformInt(first, last);
        } while (foundFlags[size_t(r)] || r == avoid);
        targetIndex = r;
    }
    runAction(Sequence::create(DelayTime::create(0.f), SoundAction::create(kQuestionClip, kQuestionSlot, 0),
                               SoundAction::create(nameClip(targetIndex), kNameSlot, 0)));
}

void LearningBoard::PlayVocals(bool right) {
    if (right) {
        needNewTarget = true;
        foundFlags[size_t(targetIndex)] = true;
        const int p = Random::uniformInt(1, 6);
        runAction(Sequence::create(SoundAction::create(kWinClip, kWinSlot, 0),
                                   SoundAction::create(kPraiseClips[p - 1], kPraiseSlot, 0),
                                   CallFunc::create([this] { FindAnimal(); })));
        return;
    }
    const int q = Random::uniformInt(1, 5);
    runAction(Sequence::create(SoundAction::create(kTryAgainClips[q - 1], kTryAgainSlot, 0)));
}

// --- small pieces -----------------------------------------------------------

void LearningBoard::animateButton(Node* node, float s) {
    node->runAction(Sequence::create(ScaleTo::create(0.1f, s * 1.2f, s * 0.9f),
                                     ScaleTo::create(0.1f, s * 0.85f, s), ScaleTo::create(0.1f, s, s)));
}

void LearningBoard::Touch_Enable() { Director::getInstance()->getEventDispatcher()->setEnabled(true); }

void LearningBoard::Touch_Disable() { Director::getInstance()->getEventDispatcher()->setEnabled(false); }

void LearningBoard::stopEverything() {
    AudioEngine::stopAllEffects();
    stopAllActions();
}

void LearningBoard::starBurst(Node* at) {
    const unsigned k = 1u + Random::arc4random() % 3u;
    char file[32];
    std::snprintf(file, sizeof file, "StarParticles_%u.plist", k);
    auto* stars = ParticleSystemQuad::create(file);
    stars->setPosition(at->getPosition());
    stars->setScale(1.f, 1.f);
    stars->setAutoRemoveOnFinish(true);
    addChild(stars, 100);
}

void LearningBoard::playClick() { playOnce(kClickClip); }
