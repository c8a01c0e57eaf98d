#include "SelectSongScreen.h"

#include <algorithm>
#include <string>

#include "GameGlobals.h"
#include "LoadingScreen.h"
#include "NativeInterface.h"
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
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr float kSlideTime = 0.1f;
constexpr uint8_t kDimmed = 150;
constexpr uint8_t kFull = 255;

}  // namespace

Scene* SelectSongScreen::createScene() { return createSceneWith<SelectSongScreen>(); }

float SelectSongScreen::PageWidth() { return 1024.0f + I5Width; }

Vec2 SelectSongScreen::SongButtonHome(int song) {
    const int slot = (song - 1) % kSongsPerPage;
    const int p = (song - 1) / kSongsPerPage;
    const int row = slot / 2;
    const int column = slot % 2;
    return {292.0f + 444.168f * float(column) + float(p) * PageWidth(),
            768.0f - (238.604f + 115.08f * float(row))};
}

void SelectSongScreen::FitTitle(Label* label, const Node* plate) {
    // The plate's ends carry a star each; the text keeps to the middle 80 %.
    const float room = plate->getContentSize().width * 0.8f;
    const float width = label->getContentSize().width;
    label->setScale(width > room && width > 0.0f ? room / width : 1.0f);
}

bool SelectSongScreen::init() {
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Lorimel : SelectSongScreen");

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    dispatcher->setEnabled(true);

    if (IsBgMusic) {
        AudioEngine::playBackgroundMusic("bg.mp3", true);
        AudioEngine::setBackgroundMusicVolume(1.0f);
    } else {
        AudioEngine::setBackgroundMusicVolume(0.0f);
    }

    background = Sprite::create("bg.png");
    background->setPosition(512.0f, 384.0f);
    addChild(background, 0);

    // One cloud now, then one every few seconds for as long as the list lives.
    CreateCloud(0.0f);
    const int cloudEvery = Random::uniformInt(9, 12);
    schedule([this](float dt) { CreateCloud(dt); }, float(cloudEvery), "CreateCloud");

    titlePlate = Sprite::create("select_song_screen.png");
    titlePlate->setPosition(512.0f, 698.964f);
    addChild(titlePlate, 1);
    AddIdleWobble(titlePlate);

    backButton = Sprite::create("btn_back.png");
    backButton->setPosition(84.713f - I5Width, 694.964f);
    addChild(backButton, 1);
    AddIdleWobble(backButton);

    nextArrow = Sprite::create("btn_next.png");
    nextArrow->setPosition(989.0f + I5Width, 344.0f);
    addChild(nextArrow, 1);
    prevArrow = Sprite::create("btn_prev.png");
    prevArrow->setPosition(35.0f - I5Width, 344.0f);
    addChild(prevArrow, 1);

    for (int song = 1; song <= kSongCount; ++song) {
        Sprite* button = Sprite::create("btn_select_song.png");
        button->setPosition(SongButtonHome(song));
        addChild(button, 2);
        Label* label = Label::createWithBMFont("font.fnt", "");
        const Size size = button->getContentSize();
        label->setPosition(size.width * 0.5f, size.height * 0.5f);
        button->addChild(label, 3);
        label->setString(SongTitle(song));
        FitTitle(label, button);
        AddIdleWobble(button);
        songButtons[song - 1] = button;
        songLabels[song - 1] = label;
    }

    // Coming back from a song shows the page that was on show when it was picked.
    if (WhichSongLayer >= 1) {
        WhichSongLayer = std::min(WhichSongLayer, int32_t(kPageCount - 1));
        page = WhichSongLayer;
        SlideSongs(-PageWidth() * float(page));
    }
    if (page > 2) nextArrow->setOpacity(kDimmed);
    if (page < 1) prevArrow->setOpacity(kDimmed);

    if (isIphone) setScaleX(0.85f);
    return true;
}

void SelectSongScreen::CreateCloud(float) {
    const uint32_t r = Random::arc4random();
    const int picture = int(r % 2) + 1;
    const float height = picture == 1 ? 668.0f : 568.0f;
    Sprite* cloud = Sprite::create("cloud" + std::to_string(picture) + ".png");
    cloud->setPosition(-300.0f, height);
    addChild(cloud, 0);
    cloud->runAction(Sequence::create(MoveTo::create(30.0f, Vec2(1324.0f, height)), RemoveSelf::create()));
}

void SelectSongScreen::AddIdleWobble(Node* node) {
    // Each node keeps its own pause, so the buttons drift out of step.
    const float u = float(double(Random::arc4random()) / 4294967296.0);
    SkewBy* skew = SkewBy::create(0.2f, 0.0f, 2.0f);
    node->runAction(
        RepeatForever::create(Sequence::create(skew, skew->reverse(), DelayTime::create(2.0f + 4.0f * u),
                                               ScaleTo::create(0.1f, 1.05f), ScaleTo::create(0.1f, 1.0f))));
}

void SelectSongScreen::PressFeedback(Node* node) {
    AudioEngine::playEffect("btn_1.mp3", false, 1.0f, 0.0f, 1.0f);
    node->runAction(Sequence::create(ScaleTo::create(0.1f, 0.9f), ScaleTo::create(0.1f, 1.0f)));
}

void SelectSongScreen::SlideSongs(float dx) {
    for (Sprite* button : songButtons) button->runAction(MoveBy::create(kSlideTime, Vec2(dx, 0.0f)));
}

void SelectSongScreen::EmptyTextureCache() {
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
        cache->removeAllTextures();
        cache->removeUnusedTextures();
    }
}

bool SelectSongScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (getChildByTag(5000)) return true;

    const bool arrowsIdle =
        nextArrow->getNumberOfRunningActions() == 0 && prevArrow->getNumberOfRunningActions() == 0;
    if (arrowsIdle && nextArrow->getBoundingBox().containsPoint(touchPoint) && page < kPageCount - 1 &&
        nextArrow->getOpacity() > 250) {
        ++WhichSongLayer;
        ++page;
        PressFeedback(nextArrow);
        SlideSongs(-PageWidth());
        prevArrow->setOpacity(kFull);
        if (page > 2) nextArrow->setOpacity(kDimmed);
    }
    // Re-read: the next arrow may have just started its press.
    const bool arrowsIdleNow =
        nextArrow->getNumberOfRunningActions() == 0 && prevArrow->getNumberOfRunningActions() == 0;
    if (arrowsIdleNow && prevArrow->getBoundingBox().containsPoint(touchPoint) && page > 0 &&
        prevArrow->getOpacity() > 250) {
        --WhichSongLayer;
        --page;
        PressFeedback(prevArrow);
        SlideSongs(PageWidth());
        nextArrow->setOpacity(kFull);
        if (page < 1) prevArrow->setOpacity(kDimmed);
    }

    if (backButton->getBoundingBox().containsPoint(touchPoint) &&
        backButton->getNumberOfRunningActions() == 1) {
        EmptyTextureCache();
        Director::getInstance()->getEventDispatcher()->setEnabled(false);
        PressFeedback(backButton);
        Director::getInstance()->replaceScene(
            TransitionFade::create(0.5f, LoadingScreenToLevel::createScene()));
        return true;
    }

    // A button in its page slide or press runs two actions and is deaf.
    for (int song = 1; song <= kSongCount; ++song) {
        Sprite* button = songButtons[song - 1];
        if (!button->getBoundingBox().containsPoint(touchPoint) || button->getNumberOfRunningActions() != 1)
            continue;
        WhichLevel = 2;
        EmptyTextureCache();
        TotalTap = SongNoteCount(song);
        WhichRams = song;
        Director::getInstance()->getEventDispatcher()->setEnabled(false);
        PressFeedback(button);
        Director::getInstance()->replaceScene(TransitionFade::create(0.0f, LoadingScreen::createScene()));
        break;
    }
    return true;
}

void SelectSongScreen::onTouchMoved(Touch*, Event*) {}

void SelectSongScreen::onTouchEnded(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    log("Vec2(%.0f,%.0f)", touchPoint.x, touchPoint.y);
}
