#include "SelectSongScreen.h"

#include <algorithm>
#include <string>

#include "GameGlobals.h"
#include "LoadingScreen.h"
#include "NativeInterface.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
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

using namespace engine;

namespace {

constexpr float kSlideTime = 0.1f;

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

bool SelectSongScreen::init() {
    if (!Layer::init()) return false;
    NativeInterface::GASetScreen("Lorimel : SelectSongScreen");

    listenToTouches(this);
    Director::getInstance()->getEventDispatcher()->setEnabled(true);

    if (IsBgMusic) {
        AudioEngine::playBackgroundMusic("bg.mp3", true);
        AudioEngine::setBackgroundMusicVolume(1.0f);
    } else {
        AudioEngine::setBackgroundMusicVolume(0.0f);
    }

    background = createSprite(this, "bg.png", Vec2(512.0f, 384.0f), kNoTag, 0);

    // One cloud now, then one every few seconds for as long as the list lives.
    startClouds(this);

    titlePlate = createSprite(this, "select_song_screen.png", Vec2(512.0f, 698.964f), kNoTag, 1);
    AddIdleWobble(titlePlate);

    backButton = createSprite(this, "btn_back.png", Vec2(84.713f - I5Width, 694.964f), kNoTag, 1);
    AddIdleWobble(backButton);

    nextArrow = createSprite(this, "btn_next.png", Vec2(989.0f + I5Width, 344.0f), kNoTag, 1);
    prevArrow = createSprite(this, "btn_prev.png", Vec2(35.0f - I5Width, 344.0f), kNoTag, 1);

    for (int song = 1; song <= kSongCount; ++song) {
        Sprite* button = createSprite(this, "btn_select_song.png", SongButtonHome(song), kNoTag, 2);
        Label* label = addTitle(button, SongTitle(song));
        // Beside the picture, smaller where a long title would reach it.
        const float room = kTitleRight - kTitleLeft, width = label->getContentSize().width;
        label->setPositionX((kTitleLeft + kTitleRight) / 2);
        if (width > room) label->setScale(room / width);
        Sprite* picture = Sprite::create("song_picture_" + std::to_string(song) + ".png");
        picture->setPosition(SongPicturePlace());
        button->addChild(picture, 4);
        songPictures[song - 1] = picture;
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
    if (page > 2) nextArrow->setOpacity(kUnavailable);
    if (page < 1) prevArrow->setOpacity(kUnavailable);

    squeezeForWideScreen(this);
    return true;
}

void SelectSongScreen::CreateCloud(float) { sendCloud(this); }

void SelectSongScreen::AddIdleWobble(Node* node) {
    // Each node keeps its own pause, so the buttons drift out of step.
    const float u = float(double(Random::arc4random()) / 4294967296.0);
    runIdleWobble(node, 2.0f + 4.0f * u);
}

void SelectSongScreen::PressFeedback(Node* node) {
    playOnce("btn_1.mp3");
    pressFeedback(node, 0.1f);
}

void SelectSongScreen::SlideSongs(float dx) {
    for (Sprite* button : songButtons) button->runAction(MoveBy::create(kSlideTime, Vec2(dx, 0.0f)));
}

bool SelectSongScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertToNodeSpace(touch->getLocation());
    if (getChildByTag(kPopUpTag)) return true;

    const bool arrowsIdle =
        nextArrow->getNumberOfRunningActions() == 0 && prevArrow->getNumberOfRunningActions() == 0;
    if (arrowsIdle && nextArrow->getBoundingBox().containsPoint(touchPoint) && page < kPageCount - 1 &&
        nextArrow->getOpacity() > kPageButtonActsAbove) {
        ++WhichSongLayer;
        ++page;
        PressFeedback(nextArrow);
        SlideSongs(-PageWidth());
        prevArrow->setOpacity(kFree);
        if (page > 2) nextArrow->setOpacity(kUnavailable);
    }
    // Re-read: the next arrow may have just started its press.
    const bool arrowsIdleNow =
        nextArrow->getNumberOfRunningActions() == 0 && prevArrow->getNumberOfRunningActions() == 0;
    if (arrowsIdleNow && prevArrow->getBoundingBox().containsPoint(touchPoint) && page > 0 &&
        prevArrow->getOpacity() > kPageButtonActsAbove) {
        --WhichSongLayer;
        --page;
        PressFeedback(prevArrow);
        SlideSongs(PageWidth());
        nextArrow->setOpacity(kFree);
        if (page < 1) prevArrow->setOpacity(kUnavailable);
    }

    if (touchedAtRest(backButton, touchPoint, 1)) {
        emptyTextureCache();
        Director::getInstance()->getEventDispatcher()->setEnabled(false);
        PressFeedback(backButton);
        Director::getInstance()->replaceScene(
            TransitionFade::create(0.5f, LoadingScreenToLevel::createScene()));
        return true;
    }

    // A button in its page slide or press runs two actions and is deaf.
    for (int song = 1; song <= kSongCount; ++song) {
        Sprite* button = songButtons[song - 1];
        if (!touchedAtRest(button, touchPoint, 1)) continue;
        WhichLevel = 2;
        emptyTextureCache();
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
