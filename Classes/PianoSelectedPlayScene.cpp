#include "PianoSelectedPlayScene.h"

#include <algorithm>
#include <string>

#include "GameGlobals.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
#include "SelectSongScreen.h"
#include "SongBook.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transition.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;

namespace {

constexpr float kKeyY = 163.757f;
constexpr float kKeyX[PianoSelectedPlayScene::kKeyCount] = {108.692f, 221.58f,  336.093f, 450.0f,
                                                            564.075f, 678.751f, 792.632f, 906.045f};

bool IsKey(int k) { return k >= 1 && k <= PianoSelectedPlayScene::kKeyCount; }

std::string KeyPicture(int k) { return "btn_songs" + std::to_string(k) + ".png"; }
std::string KeyPressedPicture(int k) { return "btn_songs" + std::to_string(k) + "_press.png"; }

void Click() { playOnce("btn_1.mp3"); }

// Where the scene's pictures stand. Each group is added in its order, so a
// later picture draws over an earlier one at the same z. The top row's
// outer buttons move out by the wide-screen margin.
enum class Edge { None, Left, Right };

struct Placement {
    Sprite* PianoSelectedPlayScene::*field;
    const char* file;
    Vec2 at;
    Edge edge;
    int z;
};

using Play = PianoSelectedPlayScene;
constexpr Vec2 kMiddle(512.0f, 384.0f);
constexpr float kTopRowY = 687.98f;

// Behind the keys; the highlight waits off-screen until a key is marked.
const Placement kBehindKeys[] = {
    {&Play::background, "gameplay1_bg.png", kMiddle, Edge::None, 0},
    {&Play::stageBack, "piano_songs_bg_back.png", kMiddle, Edge::None, 0},
    {&Play::keyHighlight, "select_key.png", {50000.0f, 50000.0f}, Edge::None, 1},
};
const Placement kOverKeys = {&Play::stageFront, "piano_songs_bg_front.png", kMiddle, Edge::None, 1};
// The title plate comes first: its song title goes onto it before the buttons.
const Placement kTitlePlate = {&Play::titlePlate, "btn_select_song.png", {512.0f, kTopRowY}, Edge::None, 2};
const Placement kTopRow[] = {
    {&Play::backButton, "btn_back.png", {84.758f, kTopRowY}, Edge::Left, 2},
    {&Play::pianoOption, "btn_piano_option_press.png", {808.933f, kTopRowY}, Edge::Right, 2},
    {&Play::xylophoneOption, "btn_xylophone_option.png", {939.088f, kTopRowY}, Edge::Right, 2},
    {&Play::playButton, "btn_play.png", {214.912f, 687.981f}, Edge::Left, 2},
};

Sprite* place(PianoSelectedPlayScene* scene, const Placement& p) {
    Vec2 at = p.at;
    if (p.edge == Edge::Left) at.x = at.x - I5Width;
    if (p.edge == Edge::Right) at.x = at.x + I5Width;
    Sprite* sprite = createSprite(scene, p.file, at, kNoTag, p.z);
    scene->*p.field = sprite;
    return sprite;
}

}  // namespace

Scene* PianoSelectedPlayScene::createScene() { return createSceneWith<PianoSelectedPlayScene>(); }

Vec2 PianoSelectedPlayScene::KeyPosition(int key) {
    if (!IsKey(key)) return kParked;
    return {kKeyX[key - 1], kKeyY};
}

bool PianoSelectedPlayScene::init() {
    if (!Layer::init()) return false;
    WhichLevel = 2;
    WhichObject = 1;
    AudioEngine::setBackgroundMusicVolume(0.0f);

    // The song list always sets both; anything else (a direct start) gets the
    // book's own count so guided play can never run past the end marker.
    if (WhichRams < 1 || WhichRams > 31) {
        logWarning("PianoSelectedPlayScene: song %d out of range, playing song 1", WhichRams);
        WhichRams = 1;
    }
    if (TotalTap != SongNoteCount(WhichRams)) {
        logWarning("PianoSelectedPlayScene: note count %d does not match song %d, using %d", TotalTap,
                   WhichRams, SongNoteCount(WhichRams));
        TotalTap = SongNoteCount(WhichRams);
    }

    for (const Placement& p : kBehindKeys) place(this, p);
    keyHighlight->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.3f), FadeOut::create(0.0f), DelayTime::create(0.3f), FadeIn::create(0.0f))));

    for (int k = 1; k <= kKeyCount; ++k)
        keys[k - 1] = createSprite(this, KeyPicture(k), KeyPosition(k), kKeyReady, 1);
    place(this, kOverKeys);

    for (int k = 1; k <= kKeyCount; ++k) {
        SkeletonAnimation* bird = SkeletonAnimation::createWithFile("bird.json", "bird.atlas", 1.0f);
        bird->setSkin("skin_" + std::to_string(k));
        bird->setPosition(115.0f * float(k - 1), -70.0f);
        addChild(bird, 1);
        bird->setScale(1.0f, 1.0f);
        bird->setAnimation(0, "animation1", true);
        birds[k - 1] = bird;
    }

    titleLabel = addTitle(place(this, kTitlePlate), SongTitle(WhichRams));
    for (const Placement& p : kTopRow) place(this, p);
    playButton->setTag(kPlayIdle);

    listenToTouches(this);
    Director::getInstance()->getEventDispatcher()->setEnabled(true);

    scheduleOnce([this](float dt) { CheckStartTouch(dt); }, 5.0f, "CheckStartTouch");

    squeezeForWideScreen(this);
    return true;
}

void PianoSelectedPlayScene::HideSlot() {
    for (SkeletonAnimation* bird : birds) {
        for (int s = 1; s <= 3; ++s) bird->setSlotAlpha("music_symbol" + std::to_string(s), 0.0f);
    }
}

void PianoSelectedPlayScene::SHowSlot(int key) {
    HideSlot();
    if (!IsKey(key)) return;
    SkeletonAnimation* bird = birds[key - 1];
    bird->setAnimation(0, "animation2", false);
    bird->addAnimation(0, "animation3", true, 0.0f);
    const int symbol = Random::uniformInt(1, 3);
    bird->setSlotAlpha("music_symbol" + std::to_string(symbol), 1.0f);
}

void PianoSelectedPlayScene::PressFeedback(Node* node) { pressFeedback(node, 0.05f); }

void PianoSelectedPlayScene::PlayNote(int key) {
    playOnce(std::to_string(WhichObject) + "_" + std::to_string(key) + ".mp3");
}

bool PianoSelectedPlayScene::onTouchBegan(Touch* touch, Event*) {
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (getChildByTag(kPopUpTag) || !inputEnabled) return true;

    // Every key is tested: a touch on the seam of two keys presses both.
    for (int k = 1; k <= kKeyCount; ++k) KeyPressTest(k, point);

    if (touchedAtRest(backButton, point, 0)) {
        PressFeedback(backButton);
        Click();
        AudioEngine::stopAllEffects();
        // Nothing of this scene may fire in the frame before the switch.
        inputEnabled = false;
        stopAllActions();
        unscheduleAllCallbacks();
        Director::getInstance()->replaceScene(TransitionFade::create(0.0f, SelectSongScreen::createScene()));
    } else if (touchedAtRest(pianoOption, point, 0) && !demoPlaying) {
        ChooseInstrument(1);
    } else if (touchedAtRest(xylophoneOption, point, 0) && !demoPlaying) {
        ChooseInstrument(2);
    } else if (touchedAtRest(playButton, point, 0)) {
        Click();
        PressFeedback(playButton);
        PlayStopToggle();
    }
    return true;
}

void PianoSelectedPlayScene::ChooseInstrument(int which) {
    pianoOption->setTexture(which == 1 ? "btn_piano_option_press.png" : "btn_piano_option.png");
    xylophoneOption->setTexture(which == 2 ? "btn_xylophone_option_press.png" : "btn_xylophone_option.png");
    WhichObject = which;
    Click();
    PressFeedback(which == 1 ? pianoOption : xylophoneOption);
}

void PianoSelectedPlayScene::onTouchMoved(Touch* touch, Event*) {
    if (!inputEnabled) return;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    for (int k = 1; k <= kKeyCount; ++k) KeyPressTest(k, point);
}

void PianoSelectedPlayScene::onTouchEnded(Touch* touch, Event*) {
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    log("Vec2(%.0f, %.0f)", point.x, point.y);
}

void PianoSelectedPlayScene::CheckStartTouch(float) {
    ResetAll(0.0f);
    inputEnabled = true;
}

void PianoSelectedPlayScene::ResetAll(float) {
    for (Sprite* key : keys) key->setTag(kKeyReady);
    guideStep = 1;
    guideActive = true;
    if (!demoPlaying) scheduleOnce([this](float dt) { RandomNoGenerat(dt); }, 0.3f, "RandomNoGenerat");
}

void PianoSelectedPlayScene::RandomNoGenerat(float) {
    for (int k = 1; k <= kKeyCount; ++k) {
        Sprite* key = keys[k - 1];
        key->setTag(kKeyReady);
        key->setOpacity(kFree);
        key->setTexture(KeyPicture(k));
    }
    expectedKey = SongNote(WhichRams, guideStep);
    if (!demoPlaying) SHowSlot(expectedKey);
    keyHighlight->setPosition(KeyPosition(expectedKey));
}

void PianoSelectedPlayScene::KeyPressTest(int key, const Vec2& point) {
    Sprite* sprite = keys[key - 1];
    if (!sprite->getBoundingBox().containsPoint(point) || sprite->getTag() != kKeyReady || demoPlaying)
        return;
    touchedKey = key;
    touchPending = true;
    PlaySongSelected();
}

void PianoSelectedPlayScene::PlaySongSelected() {
    if (!inputEnabled || !touchPending) return;
    const int k = touchedKey;
    if (!IsKey(k)) return;
    touchPending = false;
    Sprite* key = keys[k - 1];
    if (k == expectedKey) {
        key->setTag(kKeyPlayed);
        keyHighlight->setPosition(kParked);
        if (guideStep == TotalTap) {
            guideActive = false;
            touchedKey = 0;
        }
        PlayNote(k);
        if (guideStep < TotalTap) {
            ++guideStep;
            scheduleOnce([this](float dt) { RandomNoGenerat(dt); }, 0.2f, "RandomNoGenerat");
            touchedKey = 0;
        }
        expectedKey = 0;
    }
    key->runAction(Sequence::create(ImageChangeAction::create(KeyPressedPicture(k), 0.1f),
                                    ImageChangeAction::create(KeyPicture(k), 0.1f)));
    key->setOpacity(kFree);
    if (!guideActive) scheduleOnce([this](float dt) { ResetAll(dt); }, 1.0f, "ResetAll");
}

void PianoSelectedPlayScene::PlayStopToggle() {
    if (playButton->getTag() == kPlayIdle) {
        // A key mark or restart still pending from guided play would land in
        // the middle of the demonstration.
        unschedule("RandomNoGenerat");
        unschedule("ResetAll");
        PlaySong();
        demoPlaying = true;
        playButton->setTexture("btn_stop.png");
        ResetAll(0.0f);
        playButton->setTag(kPlayDemo);
        (WhichObject == 1 ? xylophoneOption : pianoOption)->setOpacity(kUnavailable);
        return;
    }
    stopAllActions();
    demoStep = 0;
    guideActive = true;
    playButton->setTexture("btn_play.png");
    playButton->setTag(kPlayIdle);
    demoPlaying = false;
    pianoOption->setOpacity(kFree);
    xylophoneOption->setOpacity(kFree);
    ResetAll(0.0f);
    keyHighlight->setPosition(kParked);
    SHowSlot(expectedKey);
}

void PianoSelectedPlayScene::PlaySong() {
    ++demoStep;
    demoNote = SongNote(WhichRams, demoStep);
    demoTiming = SongTiming(WhichRams, demoStep);
    const double now = Director::getInstance()->time();
    if (demoStep == 1) demoNextDue_ = now;

    if (IsKey(demoNote)) {
        Sprite* key = keys[demoNote - 1];
        key->setTexture(KeyPressedPicture(demoNote));
        PlayNote(demoNote);
        SHowSlot(demoNote);
        key->runAction(Sequence::create(DelayTime::create(0.0f),
                                        ImageChangeAction::create(KeyPicture(demoNote), demoTiming)));
        keyHighlight->setPosition(KeyPosition(demoNote));
    }

    if (demoStep > TotalTap) {
        pianoOption->setOpacity(kFree);
        xylophoneOption->setOpacity(kFree);
        playButton->setTag(kPlayIdle);
        playButton->setTexture("btn_play.png");
        guideActive = false;
        demoPlaying = false;
        demoStep = 0;
        log("Over");
        scheduleOnce([this](float dt) { ResetAll(dt); }, 0.5f, "ResetAll");
        return;
    }

    const double step = demoTiming != 0.0f ? double(demoTiming) + 0.45 : 0.25;
    demoNextDue_ += step;
    const float wait = float(std::max(0.0, demoNextDue_ - now));
    runAction(Sequence::create(DelayTime::create(wait), CallFunc::create([this] { PlaySong(); })));
}
