#include "PianoMovePlayScene.h"

#include <cstdio>
#include <string>

#include "GameGlobals.h"
#include "HitDetectHelper.h"
#include "LoadingScreen.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Transition.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

const float kTopRowY = 687.981f;
// Pieces 9 and 10 are drums only: the piano and the xylophone have eight
// keys and leave the other two here, off the stage (turned any way).
constexpr float kOffStage = 5000.f;

struct KeyPlace {
    float x, yFromTop, rotation;
};
const KeyPlace kKeys[10] = {
    {340.264f, 521.215f, 30.f},        {391.715f, 544.055f, 24.f},  {444.145f, 561.672f, 17.f},
    {493.059f, 567.757f, 5.f},         {542.804f, 568.028f, -7.f},  {593.183f, 557.913f, -16.f},
    {640.206f, 542.779f, -27.f},       {685.438f, 520.119f, -35.f}, {kOffStage, kOffStage, kOffStage},
    {kOffStage, kOffStage, kOffStage},
};

const float kBarX[10] = {117.5f, 199.5f, 282.5f, 364.5f,    447.5f,
                         529.5f, 612.5f, 694.5f, kOffStage, kOffStage};
const float kBarY = 317.5f;

struct DrumPlace {
    float x, yFromTop;
    int z;
};
const DrumPlace kDrums[10] = {
    {241.469f, 334.096f, 5}, {624.578f, 345.918f, 4}, {422.49f, 346.283f, 4},  {805.446f, 334.096f, 5},
    {323.08f, 515.747f, 4},  {193.084f, 575.235f, 1}, {711.964f, 510.384f, 4}, {857.805f, 575.117f, 1},
    {582.455f, 652.648f, 5}, {461.411f, 652.648f, 5},
};

const Vec2 kPianoBodyAt(493.9f, 330.789f);
const Vec2 kTeddyAt(276.169f, 339.034f);
const Vec2 kPatternAt[4] = {
    {326.926f, 459.474f}, {676.742f, 481.182f}, {282.338f, 532.575f}, {729.371f, 547.047f}};
const Vec2 kMuteAt(416.237f, 310.696f);
const Vec2 kTuneAt[5] = {{516.685f, 358.792f},
                         {400.161f, 391.797f},
                         {640.468f, 389.834f},
                         {620.092f, 308.881f},
                         {515.888f, 449.669f}};

const char* kMuteOn = "btn_piano_mute_on.png";
const char* kMuteOff = "btn_piano_mute_off.png";
const char* kClick = "btn_1.mp3";

std::string fmt(const char* f, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}
std::string fmt(const char* f, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// A quick press: down to 0.9 and back.
void pulse(Node* n) { pressFeedback(n, 0.05f); }

void burstStars(Node* parent, const Vec2& at) {
    ParticleSystemQuad* stars =
        ParticleSystemQuad::create(fmt("StarParticles_%d.plist", int(1 + Random::arc4random() % 3)));
    stars->setPosition(at);
    parent->addChild(stars, 100);
    stars->setScaleX(1.f);
    stars->setScaleY(1.f);
    stars->setAutoRemoveOnFinish(true);
}

}  // namespace

Scene* PianoMovePlayScene::createScene() { return createSceneWith<PianoMovePlayScene>(); }

PianoMovePlayScene::~PianoMovePlayScene() = default;

void PianoMovePlayScene::onEnter() { Layer::onEnter(); }

bool PianoMovePlayScene::init() {
    if (!Layer::init()) return false;
    WhichLevel = 1;
    WhichObject = 1;

    background = createSprite(this, "gameplay1_bg.png", Vec2(512.f, 384.f), kNoTag, 0);
    xylophoneFrame = createSprite(this, "xylophone.png", Vec2(514.5f, 314.f), kNoTag, 1);
    pianoBody = createSprite(this, "piano_keyboard.png", Vec2(512.f, 384.f), kNoTag, 1);
    teddy = createSprite(this, "piano_teddy.png", Vec2(512.f, 384.f), kNoTag, 1);
    for (int n = 1; n <= 4; ++n)
        patterns[n - 1] = createSprite(this, fmt("piano_patten%d.png", n), Vec2(512.f, 384.f), kNoTag, 1);
    touchMarker = createSprite(this, "touchImgae.png", kParked, kNoTag, -1);
    for (int n = 1; n <= 10; ++n) {
        drumHitAreas[n - 1] = createSprite(this, fmt("drum%d.png", n), kParked, n, 1);
        drumHitAreas[n - 1]->setScale(0.85f);
        drumHitAreas[n - 1]->setVisible(false);
        pieces[n - 1] = createSprite(this, fmt("btn_songs%d.png", n), kParked, n, 1);
    }
    for (int n = 1; n <= 8; ++n) {
        pressedKeys[n - 1] = createSprite(this, fmt("btn_piano_keyboard%d_press.png", n), kParked, n, 1);
        pressedKeys[n - 1]->setVisible(false);
    }
    muteButton = createSprite(this, kMuteOn, kParked, 1, 3);
    muteButton->setTexture(IsBgMusicPlayScene ? kMuteOn : kMuteOff);
    for (int k = 2; k <= 6; ++k)
        tuneButtons[k - 2] = createSprite(this, fmt("btn_piano_music%d.png", k), kParked, k, 3);
    backButton =
        createSprite(this, "btn_back.png", Vec2(float(84.758 - double(I5Width)), kTopRowY), kNoTag, 2);
    pianoOption =
        createSprite(this, "btn_piano_option_press.png", Vec2(I5Width + 656.f, kTopRowY), kNoTag, 2);
    xylophoneOption =
        createSprite(this, "btn_xylophone_option.png", Vec2(I5Width + 800.f, kTopRowY), kNoTag, 2);
    drumOption = createSprite(this, "btn_drum_option.png", Vec2(I5Width + 942.f, kTopRowY), kNoTag, 2);

    touchListener = listenToTouches(this);
    Director::getInstance()->getEventDispatcher()->setEnabled(true);

    scheduleUpdate();
    PianoScene(0.f);
    squeezeForWideScreen(this);
    return true;
}

// ---- layouts ----

void PianoMovePlayScene::CommonScene(float) {
    emptyTextureCache();
    switch (WhichObject) {
        case 1:
            scheduleOnce([this](float dt) { PianoScene(dt); }, 0.2f, "PianoScene");
            break;
        case 2:
            scheduleOnce([this](float dt) { InstrumentScene(dt); }, 0.2f, "InstrumentScene");
            break;
        case 3:
            scheduleOnce([this](float dt) { DrumScene(dt); }, 0.2f, "DrumScene");
            break;
        default:
            break;
    }
}

void PianoMovePlayScene::ResetTunePanel() {
    AudioEngine::setBackgroundMusicVolume(0.0f);
    isTuneChosen = false;
    muteButton->setTexture(kMuteOff);
    IsBgMusicPlayScene = false;
    for (int k = 2; k <= 6; ++k) tuneButtons[k - 2]->setTexture(fmt("btn_piano_music%d.png", k));
}

void PianoMovePlayScene::HidePianoDecor() {
    for (Sprite* s : {pianoBody, teddy, patterns[0], patterns[1], patterns[2], patterns[3]}) {
        s->setVisible(false);
        s->setPosition(kParked);
    }
    muteButton->setPosition(kParked);
    for (Sprite* t : tuneButtons) t->setPosition(kParked);
}

void PianoMovePlayScene::PianoScene(float) {
    AudioEngine::setBackgroundMusicVolume(IsBgMusicPlayScene ? 1.0f : 0.0f);
    isSwitching = false;
    for (Sprite* b : {pianoOption, xylophoneOption, drumOption}) b->setOpacity(kFree);
    xylophoneFrame->setVisible(false);
    // An instrument's pieces go together, so the next switch frees them whole.
    TextureCache::loadTogether([&] {
        for (int n = 1; n <= 10; ++n) {
            Sprite* key = pieces[n - 1];
            const KeyPlace& k = kKeys[n - 1];
            key->setTexture(fmt("btn_piano_keyboard%d.png", n));
            key->setLocalZOrder(1);
            key->setRotation(k.rotation);
            key->setPosition(Vec2(k.x, 768.f - k.yFromTop));
            key->setAnchorPoint(Vec2(0.5f, 1.f));  // keys hang from their top edge
            // A key left lit by a finger that never lifted must not stay hidden.
            key->setVisible(true);
            drumHitAreas[n - 1]->setPosition(kParked);
        }
    });
    for (int n = 1; n <= 8; ++n) {
        Sprite* lit = pressedKeys[n - 1];
        const KeyPlace& k = kKeys[n - 1];
        lit->setLocalZOrder(1);
        lit->setRotation(k.rotation);
        lit->setPosition(Vec2(k.x, 768.f - k.yFromTop));
        lit->setAnchorPoint(Vec2(0.5f, 1.f));
        lit->setVisible(false);
    }
    pianoBody->setVisible(true);
    pianoBody->setPosition(kPianoBodyAt);
    teddy->setVisible(true);
    teddy->setPosition(kTeddyAt);
    for (int n = 0; n < 4; ++n) {
        patterns[n]->setVisible(true);
        patterns[n]->setPosition(kPatternAt[n]);
    }
    muteButton->setPosition(kMuteAt);
    for (int k = 0; k < 5; ++k) tuneButtons[k]->setPosition(kTuneAt[k]);
}

void PianoMovePlayScene::InstrumentScene(float) {
    ResetTunePanel();
    isSwitching = false;
    for (Sprite* b : {pianoOption, xylophoneOption, drumOption}) b->setOpacity(kFree);
    xylophoneFrame->setVisible(true);
    TextureCache::loadTogether([&] {
        for (int n = 1; n <= 10; ++n) {
            Sprite* bar = pieces[n - 1];
            bar->setTexture(fmt("xylophone_btn%d.png", n));
            bar->setLocalZOrder(1);
            bar->setRotation(0.f);
            bar->setPosition(Vec2(kBarX[n - 1], kBarY));
            bar->setAnchorPoint(Vec2(0.5f, 0.5f));
            bar->setVisible(true);
            drumHitAreas[n - 1]->setPosition(kParked);
        }
    });
    for (Sprite* lit : pressedKeys) lit->setVisible(false);
    HidePianoDecor();
}

void PianoMovePlayScene::DrumScene(float) {
    ResetTunePanel();
    isSwitching = false;
    for (Sprite* b : {pianoOption, xylophoneOption, drumOption}) b->setOpacity(kFree);
    xylophoneFrame->setVisible(false);
    TextureCache::loadTogether([&] {
        for (int n = 1; n <= 10; ++n) {
            Sprite* drum = pieces[n - 1];
            Sprite* area = drumHitAreas[n - 1];
            const DrumPlace& d = kDrums[n - 1];
            const Vec2 at(d.x, 768.f - d.yFromTop);
            drum->setTexture(fmt("drum%d.png", n));
            drum->setPosition(at);
            drum->setRotation(0.f);
            if (n >= 9) {
                // The two back drums stand on their bottom edge; their touch
                // areas sit higher, over the drum heads.
                area->setPosition(Vec2(at.x, at.y + 60.f));
                drum->setAnchorPoint(Vec2(0.5f, 0.f));
            } else {
                area->setPosition(at);
                drum->setAnchorPoint(Vec2(0.5f, 0.5f));
            }
            drum->setLocalZOrder(d.z);
            area->setLocalZOrder(d.z);
            drum->setVisible(true);
        }
    });
    for (Sprite* lit : pressedKeys) lit->setVisible(false);
    HidePianoDecor();
}

// ---- touches ----

bool PianoMovePlayScene::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (getChildByTag(kPopUpTag)) return true;

    if (teddy->getBoundingBox().containsPoint(touchPoint) && teddy->getNumberOfRunningActions() == 0 &&
        !isSwitching) {
        teddy->runAction(Sequence::create(RotateTo::create(0.3f, -5.f), RotateTo::create(0.3f, 5.f),
                                          RotateTo::create(0.3f, 0.f)));
    }

    Sprite* options[3] = {pianoOption, xylophoneOption, drumOption};
    for (int i = 0; i < 3; ++i) {
        if (options[i]->getBoundingBox().containsPoint(touchPoint) && options[i]->getOpacity() == kFree &&
            !isSwitching) {
            PressInstrumentButton(i + 1);
            return true;
        }
    }

    if (touchedAtRest(backButton, touchPoint, 0) && !isSwitching) {
        playOnce(kClick);
        pulse(backButton);
        Director::getInstance()->replaceScene(
            TransitionFade::create(0.f, LoadingScreenToLevel::createScene()));
        return true;
    }

    switch (WhichObject) {
        case 1:
            PlayPianoKeys(touch);
            break;
        case 2:
            PlayXylophoneBars(touch);
            break;
        case 3:
            PlayDrums();
            break;
        default:
            break;
    }
    return true;
}

void PianoMovePlayScene::PressInstrumentButton(int which) {
    playOnce(kClick);
    if (which != 1) IsBgMusicPlayScene = false;
    isSwitching = true;
    // A note left pending by another finger belongs to the old instrument.
    isSoundPending = false;
    pianoOption->setTexture(which == 1 ? "btn_piano_option_press.png" : "btn_piano_option.png");
    xylophoneOption->setTexture(which == 2 ? "btn_xylophone_option_press.png" : "btn_xylophone_option.png");
    drumOption->setTexture(which == 3 ? "btn_drum_option_press.png" : "btn_drum_option.png");
    Sprite* pressed = which == 1 ? pianoOption : which == 2 ? xylophoneOption : drumOption;
    pressed->setOpacity(kSelected);
    WhichObject = which;
    CommonScene(0.f);
}

void PianoMovePlayScene::PlayPianoKeys(Touch* touch) {
    touchMarker->setPosition(touchPoint);
    for (int n = 1; n <= 8; ++n) {
        Sprite* key = pieces[n - 1];
        // The in-use mark is checked first: it spares a held key the pixel test.
        if (key->getOpacity() == kFree && HitDetectHelper::hitTest(key, touch, 0.f, 0.f)) {
            PianoTexture(n);
            isSoundPending = true;
            break;
        }
    }
    if (touchedAtRest(muteButton, touchPoint, 0)) {
        PressMuteButton();
        return;
    }
    for (int k = 2; k <= 6; ++k) {
        Sprite* b = tuneButtons[k - 2];
        if (touchedAtRest(b, touchPoint, 0)) {
            PressTuneButton(k);
            return;
        }
    }
}

void PianoMovePlayScene::PlayXylophoneBars(Touch* touch) {
    touchMarker->setPosition(touchPoint);
    for (int n = 1; n <= 8; ++n) {
        Sprite* bar = pieces[n - 1];
        if (bar->getOpacity() == kFree && HitDetectHelper::hitTest(bar, touch, 0.f, 0.f)) {
            StrikeBar(n);
            return;
        }
    }
}

void PianoMovePlayScene::PlayDrums() {
    for (int n = 1; n <= 10; ++n) {
        if (!drumHitAreas[n - 1]->getBoundingBox().containsPoint(touchPoint)) continue;
        Sprite* drum = pieces[n - 1];
        playOnce(fmt("3_%d.mp3", n));
        pulse(drum);
        Vec2 at = drum->getPosition();
        if (n >= 9) at.y += 50.f;
        burstStars(this, at);
        return;
    }
}

void PianoMovePlayScene::PianoTexture(int n) {
    for (int m = 1; m <= 8; ++m) {
        pressedKeys[m - 1]->setVisible(false);
        pieces[m - 1]->setVisible(true);
        pieces[m - 1]->setOpacity(kFree);
    }
    pieces[n - 1]->setOpacity(kSelected);
    pieces[n - 1]->setVisible(false);
    pressedKeys[n - 1]->setVisible(true);
    currentNote = n;

    if (WhichObject >= 0 && WhichObject < 4 && n >= 0 && n < 22) {
        // A key struck again cuts its own note short; other keys ring on.
        uint32_t& handle = noteEffectIds[WhichObject][n];
        AudioEngine::stopEffect(handle);
        handle = playOnce(fmt("%d_%d.mp3", WhichObject, n));
    }
    ShowMusicSymbols();
}

void PianoMovePlayScene::ShowMusicSymbols() {
    const uint32_t r1 = Random::arc4random();
    const uint32_t r = Random::arc4random();
    const int r2 = int(1 + r % 3);
    const bool left = (r1 % 2) == 0;
    const Vec2 leftPath[2][4] = {{{327.f, 491.f}, {335.f, 520.f}, {342.f, 570.f}, {355.f, 620.f}},
                                 {{327.f, 491.f}, {320.f, 520.f}, {312.f, 570.f}, {305.f, 620.f}}};
    const Vec2 rightPath[2][4] = {{{680.f, 491.f}, {685.f, 520.f}, {692.f, 570.f}, {700.f, 620.f}},
                                  {{680.f, 491.f}, {675.f, 520.f}, {668.f, 570.f}, {658.f, 620.f}}};
    const Vec2 starts[2] = {{327.f, 455.f}, {680.f, 470.f}};
    for (int side = 0; side < 2; ++side) {
        const Vec2* path = side == 0 ? leftPath[left ? 1 : 0] : rightPath[left ? 1 : 0];
        Sprite* symbol = Sprite::create(fmt("new_music_symbol%d.png", r2));
        // The picture is drawn at the size the symbol starts at, so it
        // only ever shrinks on screen.
        symbol->setScale(1.f);
        symbol->setPosition(starts[side]);
        addChild(symbol, 99);
        Action* rise = Sequence::create(MoveTo::create(0.15f, path[0]), MoveTo::create(0.15f, path[1]),
                                        MoveTo::create(0.15f, path[2]), MoveTo::create(0.15f, path[3]));
        symbol->runAction(RepeatForever::create(
            Sequence::create(Spawn::create(ScaleTo::create(0.6f, 0.5f), rise), Hide::create(),
                             ScaleTo::create(0.f, 0.f), RemoveSelf::create())));
    }
}

void PianoMovePlayScene::StrikeBar(int n) {
    for (int m = 1; m <= 8; ++m) {
        pieces[m - 1]->setTexture(fmt("xylophone_btn%d.png", m));
        pieces[m - 1]->setOpacity(kFree);
    }
    Sprite* bar = pieces[n - 1];
    bar->setOpacity(kSelected);
    currentNote = n;
    isSoundPending = true;
    bar->setTexture(fmt("xylophone_btn%d_press.png", n));
    burstStars(this, bar->getPosition());
}

void PianoMovePlayScene::onTouchMoved(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (WhichObject == 1) {
        touchMarker->setPosition(touchPoint);
        for (int n = 1; n <= 8; ++n) {
            Sprite* key = pieces[n - 1];
            if (key->getOpacity() == kFree && HitDetectHelper::hitTest(key, touch, 0.f, 0.f)) {
                isSoundPending = true;
                PianoTexture(n);
                break;
            }
        }
    } else if (WhichObject == 2) {
        touchMarker->setPosition(touchPoint);
        const Vec2 m = touchMarker->getPosition();
        // Every bar the 5 x 5 square around the finger reaches is struck.
        for (int n = 1; n <= 8; ++n) {
            Sprite* bar = pieces[n - 1];
            const Size s = bar->getContentSize();
            const AffineTransform t = bar->getNodeToParentTransform();
            const Vec2 outline[4] = {t.apply(Vec2(0.f, 0.f)), t.apply(Vec2(s.width, 0.f)),
                                     t.apply(Vec2(s.width, s.height)), t.apply(Vec2(0.f, s.height))};
            if (polyRect(outline, 4, m.x - 2.5f, m.y - 2.5f, 5.f, 5.f) && bar->getOpacity() == kFree)
                StrikeBar(n);
        }
    }
}

void PianoMovePlayScene::onTouchEnded(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (getChildByTag(kPopUpTag)) return;
    currentNote = 0;
    isSoundPending = false;
    if (WhichObject == 1) {
        for (int m = 1; m <= 8; ++m) {
            pieces[m - 1]->setOpacity(kFree);
            pressedKeys[m - 1]->setVisible(false);
            pieces[m - 1]->setVisible(true);
        }
    } else if (WhichObject == 2) {
        touchMarker->setPosition(touchPoint);
        for (int m = 1; m <= 8; ++m) {
            pieces[m - 1]->setTexture(fmt("xylophone_btn%d.png", m));
            pieces[m - 1]->setOpacity(kFree);
        }
    }
}

// ---- tune panel and frame update ----

void PianoMovePlayScene::PressTuneButton(int k) {
    pulse(tuneButtons[k - 2]);
    playOnce(kClick);
    for (int j = 2; j <= 6; ++j)
        tuneButtons[j - 2]->setTexture(
            fmt(j == k ? "btn_piano_music%d_press.png" : "btn_piano_music%d.png", j));
    isTuneChosen = true;
    AudioEngine::setBackgroundMusicVolume(1.0f);
    IsBgMusicPlayScene = true;
    muteButton->setTexture(kMuteOn);
    AudioEngine::stopBackgroundMusic(false);
    AudioEngine::playBackgroundMusic(fmt("btn_piano(%d).mp3", k), true);
}

void PianoMovePlayScene::PressMuteButton() {
    pulse(muteButton);
    playOnce(kClick);
    if (IsBgMusicPlayScene) {
        for (int k = 2; k <= 6; ++k) tuneButtons[k - 2]->setTexture(fmt("btn_piano_music%d.png", k));
        AudioEngine::setBackgroundMusicVolume(0.0f);
        muteButton->setTexture(kMuteOff);
        IsBgMusicPlayScene = false;
        isTuneChosen = false;
    } else if (isTuneChosen) {
        AudioEngine::setBackgroundMusicVolume(1.0f);
        IsBgMusicPlayScene = true;
        muteButton->setTexture(kMuteOn);
    }
}

void PianoMovePlayScene::update(float) {
    muteButton->setTexture(IsBgMusicPlayScene ? kMuteOn : kMuteOff);
    if (isSoundPending && WhichObject != 1) {
        isSoundPending = false;
        playOnce(fmt("%d_%d.mp3", WhichObject, currentNote));
    }
}

// ---- geometry ----

bool PianoMovePlayScene::lineLine(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                  float y4) {
    const float d = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    // Parallel or collinear: the quotients below would be infinite or NaN.
    if (d == 0.f) return false;
    const float uA = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / d;
    const float uB = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / d;
    return uA >= 0.f && uA <= 1.f && uB >= 0.f && uB <= 1.f;
}

bool PianoMovePlayScene::lineRect(float x1, float y1, float x2, float y2, float rx, float ry, float rw,
                                  float rh) {
    return lineLine(x1, y1, x2, y2, rx, ry, rx, ry + rh) ||            // left
           lineLine(x1, y1, x2, y2, rx + rw, ry, rx + rw, ry + rh) ||  // right
           lineLine(x1, y1, x2, y2, rx, ry, rx + rw, ry) ||            // bottom
           lineLine(x1, y1, x2, y2, rx, ry + rh, rx + rw, ry + rh);    // top
}

bool PianoMovePlayScene::polygonPoint(const Vec2* vertices, int count, float px, float py) {
    if (count < 1) return false;
    bool inside = false;
    for (int i = 0; i < count; ++i) {
        const Vec2& a = vertices[i];
        const Vec2& b = vertices[(i + 1) % count];
        if (((a.y > py && b.y < py) || (a.y < py && b.y > py)) &&
            px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

bool PianoMovePlayScene::polyRect(const Vec2* vertices, int count, float rx, float ry, float rw, float rh) {
    if (count < 1) return false;
    for (int i = 0; i < count; ++i) {
        const Vec2& a = vertices[i];
        const Vec2& b = vertices[(i + 1) % count];
        if (lineRect(a.x, a.y, b.x, b.y, rx, ry, rw, rh)) return true;
    }
    // No edge crosses: the rectangle may still lie wholly inside.
    return polygonPoint(vertices, count, rx, ry);
}
