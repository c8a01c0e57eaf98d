#include "SoundSetting.h"

#include <initializer_list>

#include "FamilyVoicesScreen.h"
#include "GameGlobals.h"
#include "MainScreen.h"
#include "NativeInterface.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderTexture.h"

using namespace engine;

namespace {

void click() { playOnce("btn.mp3"); }

void press(Node* button) { pressFeedback(button, 0.1f); }

// 0.5 s to 0.7 s, drawn afresh for every step so the buttons drift apart.
float pulseStep() { return float(0.5 + 0.2 * double(Random::arc4random()) / 4294967295.0); }

Action* idlePulse() {
    const float d1 = pulseStep();
    const float d2 = pulseStep();
    const float d3 = pulseStep();
    const float d4 = pulseStep();
    return RepeatForever::create(Sequence::create(
        DelayTime::create(4.f), EaseBounceOut::create(ScaleTo::create(d1, 1.05f)),
        EaseBounceIn::create(ScaleTo::create(d2, 1.0f)), EaseBounceOut::create(ScaleTo::create(d3, 1.05f)),
        EaseBounceIn::create(ScaleTo::create(d4, 1.0f))));
}

}  // namespace

bool SoundSetting::init() {
    if (!Layer::init()) return false;

    listenToTouches(this, TouchCancel::AsEnded);

    overlay = createSprite(this, "overlay.png", Vec2(512.f, 384.f), 0, 0);
    panelBackground = createSprite(this, "settings_bg.png", Vec2(512.f, 438.664f), 0, 0);
    rateButton = createSprite(this, "btn_rate.png", Vec2(637.25f, 517.984f), 1, 1);
    shareButton = createSprite(this, "btn_share.png", Vec2(381.25f, 517.984f), 3, 3);
    soundButton = createSprite(this, isEffectOn ? "btn_sound_on.png" : "btn_sound_off.png",
                               Vec2(574.f, 421.008f), 5, 5);
    musicButton =
        createSprite(this, IsBgMusic ? "btn_music_on.png" : "btn_music_off.png", Vec2(444.f, 421.008f), 6, 6);

    homeItem = MenuItemImage::create("btn_home_shop.png", "btn_home_shop.png",
                                     [this](Ref* sender) { HomeCallback(sender); });
    homeItem->setPosition(512.f, 300.16f);
    homeMenu = Menu::create(homeItem);
    homeMenu->setPosition(0.f, 0.f);
    addChild(homeMenu, 20);

    for (Node* n : std::initializer_list<Node*>{homeItem, rateButton, shareButton, soundButton, musicButton})
        n->runAction(idlePulse());
    // After the others, so their pulses draw the same random numbers as before.
    voicesButton = createSprite(this, "btn_family_voices.png", Vec2(512.f, 517.984f), 7, 7);
    voicesButton->runAction(idlePulse());
    return true;
}

bool SoundSetting::hit(Sprite* button) const {
    // Anything besides the idle pulse is a press still running.
    return touchedAtRest(button, touchPoint, 1);
}

bool SoundSetting::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (hit(rateButton)) {
        RateCall();
    } else if (hit(shareButton)) {
        ShareCall();
    } else if (hit(soundButton)) {
        SoundCall();
    } else if (hit(musicButton)) {
        MusicCall();
    } else if (hit(voicesButton)) {
        VoicesCall();
    }
    return true;
}

void SoundSetting::onTouchMoved(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
}

void SoundSetting::onTouchEnded(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
}

void SoundSetting::RateCall() {
    click();
    Platform::showRatingPrompt();
    press(rateButton);
}

void SoundSetting::ShareCall() {
    press(shareButton);
    click();
    auto* menu = dynamic_cast<MainScreen*>(getParent());
    if (!menu) return;
    const Size px = Director::getInstance()->getWinSizeInPixels();
    RenderTexture* target = RenderTexture::create(int(px.width), int(px.height));
    if (!target->framebuffer()) {
        // Without a target of its own the menu would be drawn onto the screen.
        logError("SoundSetting: no render target for the shared picture");
        return;
    }
    // The menu draws in design units; keeping that projection fills the
    // whole target whatever the window's pixel size.
    target->setKeepMatrix(true);
    target->beginWithClear(0.f, 0.f, 0.f, 1.f);
    menu->ShareScene(0.f);
    target->end();
    // The callback runs during a later frame's drawing, when this panel may be
    // gone: it holds nothing of it.
    target->saveToFile(NativeInterface::kSharePicture, RenderTexture::Format::JPEG,
                       [](RenderTexture*, const std::string& path) {
                           log("filepath : %s", path.c_str());
                           NativeInterface::OpenShareActivityWithScore(0);
                       });
}

void SoundSetting::SoundCall() {
    press(soundButton);
    click();
    if (isEffectOn) {
        AudioEngine::setEffectsVolume(0.0f);
        soundButton->setTexture("btn_sound_off.png");
        isEffectOn = false;
    } else {
        AudioEngine::setEffectsVolume(1.0f);
        isEffectOn = true;
        soundButton->setTexture("btn_sound_on.png");
    }
}

void SoundSetting::MusicCall() {
    press(musicButton);
    click();
    if (IsBgMusic) {
        // Silenced, not stopped: the track keeps its place.
        AudioEngine::setBackgroundMusicVolume(0.0f);
        musicButton->setTexture("btn_music_off.png");
        IsBgMusic = false;
    } else {
        AudioEngine::playBackgroundMusic("bg.mp3", true);
        AudioEngine::setBackgroundMusicVolume(1.0f);
        IsBgMusic = true;
        musicButton->setTexture("btn_music_on.png");
    }
}

void SoundSetting::VoicesCall() {
    if (closing_) return;
    press(voicesButton);
    click();
    Node* menu = getParent();
    auto* screen = engine::create<FamilyVoicesScreen>();
    if (!menu || !screen) return;
    // One pop-up at a time: the screen takes the panel's tag, so the menu
    // stays deaf, and the panel goes at the next step.
    closing_ = true;
    menu->addChild(screen, 50000, kPopUpTag);
    setVisible(false);
    runAction(RemoveSelf::create());
}

void SoundSetting::HomeCallback(Ref*) {
    // One shrink is enough; a second tap while it runs changes nothing.
    if (closing_) return;
    closing_ = true;
    press(homeItem);
    click();
    runAction(Sequence::create(EaseBackInOut::create(ScaleTo::create(0.5f, 0.f)), RemoveSelf::create()));
}
