// The free-play scene's sprites and its three layouts: what a fresh scene
// shows, where each layout puts every piece, the switch between layouts
// with its 0.2 s delay and texture purge, the route in from the loading
// screen and the way back out, the teddy, and an open pop-up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LoadingScreen.h"
#include "NumberedName.h"
#include "PianoSceneFixture.h"
#include "engine/core/Transition.h"

using namespace engine;

namespace {

void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

const Vec2 kParked(100000, 100000);

struct KeyRow {
    float x, y, rotation;
};
const KeyRow kKeys[8] = {{340.264f, 768 - 521.215f, 30},  {391.715f, 768 - 544.055f, 24},
                         {444.145f, 768 - 561.672f, 17},  {493.059f, 768 - 567.757f, 5},
                         {542.804f, 768 - 568.028f, -7},  {593.183f, 768 - 557.913f, -16},
                         {640.206f, 768 - 542.779f, -27}, {685.438f, 768 - 520.119f, -35}};
const float kBarX[8] = {117.5f, 199.5f, 282.5f, 364.5f, 447.5f, 529.5f, 612.5f, 694.5f};
struct DrumRow {
    float x, y;
    int z;
};
const DrumRow kDrums[10] = {{241.469f, 768 - 334.096f, 5}, {624.578f, 768 - 345.918f, 4},
                            {422.49f, 768 - 346.283f, 4},  {805.446f, 768 - 334.096f, 5},
                            {323.08f, 768 - 515.747f, 4},  {193.084f, 768 - 575.235f, 1},
                            {711.964f, 768 - 510.384f, 4}, {857.805f, 768 - 575.117f, 1},
                            {582.455f, 768 - 652.648f, 5}, {461.411f, 768 - 652.648f, 5}};

class PianoScene : public PianoSceneFixture {
protected:
    void expectOptionImages(int shown) {
        EXPECT_EQ(scene->pianoOption->getFileName(),
                  shown == 1 ? "btn_piano_option_press.png" : "btn_piano_option.png");
        EXPECT_EQ(scene->xylophoneOption->getFileName(),
                  shown == 2 ? "btn_xylophone_option_press.png" : "btn_xylophone_option.png");
        EXPECT_EQ(scene->drumOption->getFileName(),
                  shown == 3 ? "btn_drum_option_press.png" : "btn_drum_option.png");
    }
    void expectPianoDecor(bool shown) {
        Sprite* decor[] = {scene->pianoBody,   scene->teddy,       scene->patterns[0],
                           scene->patterns[1], scene->patterns[2], scene->patterns[3]};
        const Vec2 places[] = {{493.9f, 330.789f},   {276.169f, 339.034f}, {326.926f, 459.474f},
                               {676.742f, 481.182f}, {282.338f, 532.575f}, {729.371f, 547.047f}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(decor[i]->isVisible(), shown) << decor[i]->getFileName();
            expectNear(decor[i]->getPosition(), shown ? places[i] : kParked, decor[i]->getFileName().c_str());
        }
        const Vec2 tunes[] = {{516.685f, 358.792f},
                              {400.161f, 391.797f},
                              {640.468f, 389.834f},
                              {620.092f, 308.881f},
                              {515.888f, 449.669f}};
        expectNear(scene->muteButton->getPosition(), shown ? Vec2(416.237f, 310.696f) : kParked, "mute");
        for (int k = 2; k <= 6; ++k)
            expectNear(tuneButton(k)->getPosition(), shown ? tunes[k - 2] : kParked, "tune button");
    }
};

TEST_F(PianoScene, AFreshSceneShowsThePianoWhateverWasChosenBefore) {
    launch();
    Log::clear();
    WhichObject = 3;
    WhichLevel = 0;
    director()->getEventDispatcher()->setEnabled(false);
    director()->replaceScene(PianoMovePlayScene::createScene());
    frames(1);
    scene = dynamic_cast<PianoMovePlayScene*>(screen());
    ASSERT_NE(scene, nullptr);

    EXPECT_STREQ(scene->typeName(), "PianoMovePlayScene");
    EXPECT_EQ(WhichObject, 1);
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_FLOAT_EQ(scene->getScaleX(), 0.85f);  // launch set isIphone
    expectOptionImages(1);
    EXPECT_FALSE(scene->xylophoneFrame->isVisible());
    expectPianoDecor(true);
    EXPECT_FALSE(scene->isSwitching);
    EXPECT_EQ(scene->currentNote, 0);

    // Eight keys on screen, hanging from their top edges; 9 and 10 far away.
    int onScreen = 0;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        Sprite* key = piece(n);
        EXPECT_EQ(key->getFileName(), numberedName("btn_piano_keyboard%d.png", n));
        EXPECT_EQ(key->getTag(), n);
        const Rect box = worldBox(key);
        onScreen += box.getMaxX() > 0 && box.getMinX() < 1024 && box.getMaxY() > 0 && box.getMinY() < 768;
        if (n <= 8) {
            expectNear(key->getPosition(), Vec2(kKeys[n - 1].x, kKeys[n - 1].y), "key");
            EXPECT_FLOAT_EQ(key->getRotation(), kKeys[n - 1].rotation);
            EXPECT_EQ(key->getAnchorPoint(), Vec2(0.5f, 1.f));
            EXPECT_TRUE(key->isVisible());
            EXPECT_EQ(key->getOpacity(), 255);
            Sprite* lit = scene->pressedKeys[n - 1];
            EXPECT_EQ(lit->getFileName(), numberedName("btn_piano_keyboard%d_press.png", n));
            EXPECT_FALSE(lit->isVisible());
            expectNear(lit->getPosition(), key->getPosition(), "lit key");
            EXPECT_FLOAT_EQ(lit->getRotation(), key->getRotation());
        } else {
            EXPECT_FLOAT_EQ(key->getPositionX(), 5000.f);
        }
        EXPECT_EQ(scene->drumHitAreas[n - 1]->getPosition(), kParked);
        EXPECT_FALSE(scene->drumHitAreas[n - 1]->isVisible());
    }
    EXPECT_EQ(onScreen, 8);

    // The top row moves out by the edge margin.
    expectNear(scene->backButton->getPosition(), Vec2(84.758f - 88.f, 687.981f), "back");
    expectNear(scene->pianoOption->getPosition(), Vec2(744.f, 687.981f), "piano button");
    expectNear(scene->xylophoneOption->getPosition(), Vec2(888.f, 687.981f), "xylophone button");
    expectNear(scene->drumOption->getPosition(), Vec2(1030.f, 687.981f), "drum button");
    EXPECT_EQ(scene->touchMarker->getLocalZOrder(), -1);
}

class PianoSceneLayout : public PianoScene, public ::testing::WithParamInterface<int> {};

// Each layout reached from another one: every piece, hit area and decor
// sprite where the layout wants it.
TEST_P(PianoSceneLayout, PlacesEveryPiece) {
    const int which = GetParam();
    enterFreePlay();
    switchTo(which == 1 ? 3 : 1);
    switchTo(which);
    ASSERT_EQ(WhichObject, which);
    EXPECT_FALSE(scene->isSwitching);
    expectOptionImages(which);
    for (Sprite* b : {scene->pianoOption, scene->xylophoneOption, scene->drumOption})
        EXPECT_EQ(b->getOpacity(), 255);
    EXPECT_EQ(scene->xylophoneFrame->isVisible(), which == 2);
    expectPianoDecor(which == 1);

    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        Sprite* p = piece(n);
        Sprite* area = scene->drumHitAreas[n - 1];
        EXPECT_TRUE(p->isVisible());
        if (which == 1) {
            EXPECT_EQ(p->getFileName(), numberedName("btn_piano_keyboard%d.png", n));
            EXPECT_EQ(p->getLocalZOrder(), 1);
            EXPECT_EQ(area->getPosition(), kParked);
        } else if (which == 2) {
            EXPECT_EQ(p->getFileName(), numberedName("xylophone_btn%d.png", n));
            expectNear(p->getPosition(), Vec2(n <= 8 ? kBarX[n - 1] : 5000.f, 317.5f), "bar");
            EXPECT_FLOAT_EQ(p->getRotation(), 0.f);
            EXPECT_EQ(p->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_EQ(p->getLocalZOrder(), 1);
            EXPECT_EQ(area->getPosition(), kParked);
        } else {
            const DrumRow& d = kDrums[n - 1];
            EXPECT_EQ(p->getFileName(), numberedName("drum%d.png", n));
            expectNear(p->getPosition(), Vec2(d.x, d.y), "drum");
            EXPECT_FLOAT_EQ(p->getRotation(), 0.f);
            EXPECT_EQ(p->getLocalZOrder(), d.z);
            EXPECT_EQ(area->getLocalZOrder(), d.z);
            EXPECT_FALSE(area->isVisible());
            EXPECT_FLOAT_EQ(area->getScaleX(), 0.85f);
            EXPECT_FLOAT_EQ(area->getScaleY(), 0.85f);
            if (n >= 9) {
                // Standing on the bottom edge, touched 60 units up.
                EXPECT_EQ(p->getAnchorPoint(), Vec2(0.5f, 0.f));
                expectNear(area->getPosition(), Vec2(d.x, d.y + 60.f), "raised hit area");
            } else {
                EXPECT_EQ(p->getAnchorPoint(), Vec2(0.5f, 0.5f));
                expectNear(area->getPosition(), Vec2(d.x, d.y), "hit area");
            }
        }
    }
    for (Sprite* lit : scene->pressedKeys) EXPECT_FALSE(lit->isVisible());
}

std::string instrumentName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"", "piano", "xylophone", "drums"};
    return names[info.param];
}
INSTANTIATE_TEST_SUITE_P(Instruments, PianoSceneLayout, ::testing::Values(1, 2, 3), instrumentName);

TEST_F(PianoScene, TheNewLayoutComesAfterTwoTenthsOfASecondAndASecondPressIsIgnored) {
    enterFreePlay();
    tapNode(scene->xylophoneOption);
    const double pressed = now();
    EXPECT_TRUE(scene->isSwitching);
    EXPECT_EQ(WhichObject, 2);
    EXPECT_EQ(scene->xylophoneOption->getOpacity(), 253);
    expectOptionImages(2);
    // Still the piano's layout (the touch handlers already work as the
    // xylophone's, so the lifted finger may have re-imaged the keys).
    EXPECT_FLOAT_EQ(piece(1)->getRotation(), 30.f);

    // Another instrument and the same one again, both inside the 0.2 s.
    tapNode(scene->drumOption);
    tapNode(scene->xylophoneOption);
    EXPECT_EQ(WhichObject, 2);
    EXPECT_EQ(clicks(), 1);

    while (piece(1)->getRotation() != 0.f && now() - pressed < 1.0) frames(1);
    // The tap's up frame came after the press; the layout 0.2 s after it.
    EXPECT_NEAR(now() - pressed, 0.2 - kFrame, kFrame * 1.5);
    EXPECT_FALSE(scene->isSwitching);
    EXPECT_EQ(scene->xylophoneOption->getOpacity(), 255);
    advance(0.5);
    EXPECT_EQ(WhichObject, 2);
    EXPECT_EQ(piece(1)->getFileName(), "xylophone_btn1.png");
}

// A second finger switches instruments while the first holds a key: the
// new layout shows every piece and no lit key.
TEST_F(PianoScene, ASwitchUnderAHeldKeyLeavesNoPieceHidden) {
    enterFreePlay();
    down(middleOf(piece(5)), 0);
    frames(1);
    ASSERT_FALSE(piece(5)->isVisible());
    tapNode(scene->xylophoneOption, 1);
    advance(0.25);
    ASSERT_EQ(piece(5)->getFileName(), "xylophone_btn5.png");
    EXPECT_TRUE(piece(5)->isVisible());
    for (Sprite* lit : scene->pressedKeys) EXPECT_FALSE(lit->isVisible());
    up(middleOf(piece(5)), 0);
    frames(1);
    Journal::clear();
    tapNode(piece(5));
    EXPECT_EQ(notesPlayed(), std::vector<std::string>{"2_5.mp3"});
}

TEST_F(PianoScene, PressingTheInstrumentOnShowRebuildsItsLayout) {
    enterFreePlay();
    piece(3)->setOpacity(253);
    piece(3)->setPosition(Vec2(1, 1));
    tapNode(scene->pianoOption);
    EXPECT_TRUE(scene->isSwitching);
    EXPECT_EQ(clicks(), 1);
    advance(0.25);
    EXPECT_FALSE(scene->isSwitching);
    expectNear(piece(3)->getPosition(), Vec2(kKeys[2].x, kKeys[2].y), "key 3");
    EXPECT_EQ(WhichObject, 1);
}

TEST_F(PianoScene, SwitchingLetsThePreviousInstrumentsPicturesGo) {
    enterFreePlay();
    TextureCache* cache = director()->getTextureCache();
    ASSERT_NE(cache->getTextureForKey("btn_piano_keyboard1.png"), nullptr);
    switchTo(2);
    EXPECT_EQ(cache->getTextureForKey("btn_piano_keyboard1.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("piano_keyboard.png"), nullptr);
    // The new layout loaded its pictures again by name.
    EXPECT_NE(cache->getTextureForKey("xylophone_btn1.png"), nullptr);
    EXPECT_EQ(piece(1)->getContentSize(), cache->getTextureForKey("xylophone_btn1.png")->getContentSize());
}

// The pictures share atlas pages, so letting go of the cache entries is not
// enough: the bytes must go too. The texture memory of an instrument on show
// does not depend on which instruments were shown before it (within a
// fiftieth, for page rounding; the pieces are about a tenth of it).
TEST_F(PianoScene, SwitchingReleasesThePreviousInstrumentsTextureBytes) {
    // Texture bytes alive once the instruments in `path` were shown in turn
    // and the last one drawn; each call starts the game afresh.
    auto bytesAfter = [this](const std::vector<int>& path) {
        enterFreePlay();
        for (int which : path)
            if (which != WhichObject) switchTo(which);
        director()->drawScene();  // pages are laid out, compacted and uploaded when drawn
        director()->drawScene();
        const size_t bytes = Texture2D::liveBytes();
        HitDetectHelper::releaseShared();
        GameFixture::TearDown();
        GameFixture::SetUp();
        return bytes;
    };
    const std::vector<std::vector<int>> endingIn[] = {
        {{1, 2, 1}, {1, 3, 1}, {1, 2, 3, 1}},
        {{1, 2}, {1, 3, 2}, {1, 2, 3, 1, 2}},
        {{1, 3}, {1, 2, 3}, {1, 3, 2, 1, 3}},
    };
    for (const auto& paths : endingIn) {
        SCOPED_TRACE(testing::Message() << "ending on instrument " << paths.front().back());
        const size_t first = bytesAfter(paths.front());
        for (size_t i = 1; i < paths.size(); ++i) {
            const size_t bytes = bytesAfter(paths[i]);
            EXPECT_LE(bytes > first ? bytes - first : first - bytes, first / 50)
                << "path " << i << ": " << bytes << " bytes against " << first;
        }
    }
}

TEST_F(PianoScene, TheLoadingScreenOpensItForLevelOneWithoutAFade) {
    launch();
    WhichLevel = 1;
    director()->replaceScene(LoadingScreen::createScene());
    frames(1);
    ASSERT_EQ(screenType(), "LoadingScreen");
    advance(5.5 - 2 * kFrame);
    EXPECT_EQ(screenType(), "LoadingScreen");
    advance(3 * kFrame);
    EXPECT_EQ(screenType(), "PianoMovePlayScene");
    EXPECT_EQ(findNodeByType("TransitionFade"), nullptr);
}

TEST_F(PianoScene, BackLeadsHomeThroughTheReturningLoadingScreenAndLeavesTheTrackAlone) {
    enterFreePlay();
    // Not while a switch runs.
    tapNode(scene->drumOption);
    tapNode(scene->backButton);
    EXPECT_EQ(screenType(), "PianoMovePlayScene");
    EXPECT_EQ(clicks(), 1);
    advance(0.25);

    Journal::clear();
    tapNode(scene->backButton);
    frames(1);
    EXPECT_EQ(screenType(), "LoadingScreenToLevel");
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(events("music").empty());
    EXPECT_TRUE(events("stop-music").empty());
    EXPECT_TRUE(events("music-volume").empty());
    advance(5.6);
    EXPECT_EQ(screenType(), "MainScreen");
}

TEST_F(PianoScene, TheTeddyWigglesOnlyWhenIdle) {
    enterFreePlay();
    Sprite* teddy = scene->teddy;
    const Vec2 paw = middleOf(teddy);
    tapDesign(paw);
    const double start = now() - 2 * kFrame;
    EXPECT_EQ(teddy->getNumberOfRunningActions(), 1);
    // The tap went on to the piano below, which moved the touch marker.
    const Vec2 touched = scene->convertToNodeSpace(paw);
    EXPECT_NEAR(scene->touchMarker->getPositionX(), touched.x, 0.01f);
    EXPECT_NEAR(scene->touchMarker->getPositionY(), touched.y, 0.01f);
    advance(0.3 - 2 * kFrame);
    EXPECT_NEAR(teddy->getRotation(), -5.f, 0.5f);
    tapDesign(paw);  // busy: no second wiggle
    EXPECT_EQ(teddy->getNumberOfRunningActions(), 1);
    while (teddy->getNumberOfRunningActions() > 0 && now() - start < 2.0) frames(1);
    EXPECT_NEAR(now() - start, 0.9, 2 * kFrame);
    EXPECT_FLOAT_EQ(teddy->getRotation(), 0.f);

    // Nor while the instruments switch.
    tapNode(scene->pianoOption);
    tapDesign(paw);
    EXPECT_EQ(teddy->getNumberOfRunningActions(), 0);
}

TEST_F(PianoScene, AnOpenPopUpSilencesTouchDownAndTouchUp) {
    enterFreePlay();
    down(middleOf(piece(3)));
    frames(1);
    ASSERT_EQ(notesPlayed(), std::vector<std::string>{"1_3.mp3"});
    Layer* popup = Layer::create();
    scene->addChild(popup, 10, 5000);
    up(middleOf(piece(3)));
    frames(1);
    EXPECT_EQ(scene->currentNote, 3);  // the release was ignored
    EXPECT_TRUE(scene->pressedKeys[2]->isVisible());
    tapNode(piece(5));
    tapNode(scene->xylophoneOption);
    EXPECT_EQ(notesPlayed(), std::vector<std::string>{"1_3.mp3"});
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(WhichObject, 1);
}

}  // namespace
