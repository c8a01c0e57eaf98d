// The loading screens: layout, the 5.5 s wait, the routing by WhichLevel.
#include <cmath>
#include <ostream>

#include "Contrast.h"
#include "GameFixture.h"
#include "LoadingScreen.h"
#include "Screens.h"
#include "engine/core/Transition.h"

namespace {

// Every test here starts with the game already launched, and then replaces the running scene with
// a loading screen.
class LoadingScreenTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch();
    }
    // Opens a loading screen the way the menu does (input off) and returns
    // the time its first frame ran.
    double open(engine::Scene* scene, bool dispatchOff = true) {
        if (dispatchOff) director()->getEventDispatcher()->setEnabled(false);
        director()->replaceScene(scene);
        // The replacement takes effect with the next frame, so one must run before a test looks at
        // the new screen.
        frames(1);
        return now();
    }
};

// What a WhichLevel code should lead to. With fade set, the level arrives through a half-second
// TransitionFade instead of a direct cut.
struct RouteCase {
    int level;
    const char* screen;  // nullptr: an unknown code, the loading screen stays
    bool fade;
};
// The null check matters: an unknown code has no screen name, and streaming a null char pointer is
// undefined.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << "level " << c.level << " to " << (c.screen ? c.screen : "nothing");
}

}  // namespace

TEST_F(LoadingScreenTest, CaptionAndBackgroundBeforeTheSqueeze) {
    open(LoadingScreen::createScene());
    ASSERT_EQ(screenType(), "LoadingScreen");
    engine::Node* layer = screen();
    // The squeeze sits on the layer alone, to three quarters of the width. The caption and the
    // background keep a scale of 1 of their own, as checked below.
    EXPECT_FLOAT_EQ(layer->getScaleX(), 0.75f);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 1.f);

    engine::Label* caption = findLabelByText("LOADING...", layer);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getParent(), layer);
    EXPECT_EQ(caption->getPosition(), engine::Vec2(512.f, 80.f));
    EXPECT_EQ(caption->getLocalZOrder(), 999);
    EXPECT_EQ(caption->getTag(), 0);
    EXPECT_FLOAT_EQ(caption->getScaleX(), 1.f);
    EXPECT_EQ(caption->getColor(), engine::Color3B::WHITE);
    // After the squeeze the centre is pulled towards the middle.
    EXPECT_NEAR(worldCentre(caption).x, 512.f, 0.5f);

    engine::Sprite* bg = findSpriteByFile("bg.png", layer);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getPosition(), engine::Vec2(512.f, 384.f));
    // Zero here against 999 for the caption, so the caption is drawn on top of the art.
    EXPECT_EQ(bg->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(bg->getScaleX(), 1.f);
}

using LoadingScreenFrameTest = GameFixture;

TEST_F(LoadingScreenFrameTest, ScalesWithTheWindowHeight) {
    // A portrait frame gets the 768 x 1024 design: s = 1024 / 768.
    launch(engine::Size(768.f, 1024.f));
    director()->replaceScene(LoadingScreen::createScene());
    frames(1);
    // About 1.333. The caption is therefore expected at x = 768 / 1024 * 512 = 384 and y = 80 *
    // 1.333 = 106.7, and the background at the middle of the design, (384, 512).
    const float s = 1024.f / 768.f;
    engine::Label* caption = findLabelByText("LOADING...", screen());
    ASSERT_NE(caption, nullptr);
    EXPECT_NEAR(caption->getPositionX(), 768.f / 1024.f * 512.f, 1e-3f);
    EXPECT_NEAR(caption->getPositionY(), 80.f * s, 1e-3f);
    EXPECT_FLOAT_EQ(caption->getScaleX(), s);
    EXPECT_FLOAT_EQ(caption->getScaleY(), s);
    engine::Sprite* bg = findSpriteByFile("bg.png", screen());
    ASSERT_NE(bg, nullptr);
    EXPECT_NEAR(bg->getPositionX(), 384.f, 1e-3f);
    EXPECT_NEAR(bg->getPositionY(), 512.f, 1e-3f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), s);
}

// Long waits: no drawing, so the frames cost next to nothing.
class LoadingRouteTest : public GameFixture, public ::testing::WithParamInterface<RouteCase> {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch({1024.f, 768.f}, /*drawing=*/false);
    }
};

TEST_P(LoadingRouteTest, OpensTheLevelAfterFiveAndAHalfSeconds) {
    const RouteCase c = GetParam();
    // The level is set before the loading screen is made, as the screen gets no argument that
    // tells it where to go.
    WhichLevel = c.level;
    director()->getEventDispatcher()->setEnabled(false);
    director()->replaceScene(LoadingScreen::createScene());
    frames(1);
    const double shown = now();
    // Stop two frames short of the wait, when nothing may have changed. The three frames after
    // that end one frame past it, when the route must have been taken.
    advance(LoadingScreen::kWaitSeconds - 2 * kFrame);
    EXPECT_EQ(screenType(), "LoadingScreen");
    advance(3 * kFrame);
    if (!c.screen) {
        // An unknown code: no way out.
        advance(10.0);
        EXPECT_EQ(screenType(), "LoadingScreen");
        EXPECT_EQ(sceneNames().back(), "LoadingScreen");
        return;
    }
    if (c.fade) {
        // During the fade the transition itself is the running scene and touches are still off.
        // Half a second and one frame later the level has taken over.
        ASSERT_NE(dynamic_cast<engine::TransitionFade*>(runningScene()), nullptr);
        EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
        advance(0.5 + kFrame);
    } else {
        EXPECT_EQ(dynamic_cast<engine::TransitionScene*>(runningScene()), nullptr);
    }
    EXPECT_EQ(screenType(), c.screen);
    auto arrived = events("scene", "name", c.screen);
    ASSERT_EQ(arrived.size(), 1u);
    // The level's scene event is timed from the loading screen's first frame: 5.5 s for a cut, 6.0
    // s with a fade, give or take two frames.
    EXPECT_NEAR(arrived[0].t - shown, LoadingScreen::kWaitSeconds + (c.fade ? 0.5 : 0.0), 2 * kFrame + 1e-9);
    // Input was switched off before the loading screen opened, so it has to be on again once the
    // level is there.
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Levels, LoadingRouteTest,
                         ::testing::Values(RouteCase{1, "PianoMovePlayScene", false},
                                           RouteCase{2, "PianoSelectedPlayScene", false},
                                           RouteCase{3, "FarmAnimal", true},
                                           RouteCase{4, "AlphabetScreen", true},
                                           RouteCase{5, "NumberScreen", true}, RouteCase{0, nullptr, false},
                                           RouteCase{unknownLevel(), nullptr, false},
                                           RouteCase{-1, nullptr, false}),
                         [](const auto& info) {
                             // GoogleTest names can't contain a minus sign, so -1 becomes
                             // level_minus1.
                             const int l = info.param.level;
                             return l < 0 ? "level_minus" + std::to_string(-l) : "level_" + std::to_string(l);
                         });

// A host still fetching the levels' files (the browser): the loading screen
// holds past its wait, then opens the level as soon as they are in.
class LoadingHoldTest : public LoadingRouteTest {};

TEST_P(LoadingHoldTest, HoldsUntilTheLevelsFilesAreIn) {
    const RouteCase c = GetParam();
    FilesStillComing coming;
    // Only the set for the screens is in; the one for the levels is withheld until the second call
    // below.
    engine::Platform::setResourcesIn(engine::Platform::ResourceSet::Screens);
    WhichLevel = c.level;
    director()->getEventDispatcher()->setEnabled(false);
    director()->replaceScene(LoadingScreen::createScene());
    frames(1);
    // Thirty seconds beyond the normal wait, so the hold can't be mistaken for a slow route.
    advance(LoadingScreen::kWaitSeconds + 30.0);
    EXPECT_EQ(screenType(), "LoadingScreen");
    EXPECT_EQ(sceneNames().back(), "LoadingScreen");
    const double in = now();
    engine::Platform::setResourcesIn(engine::Platform::ResourceSet::Levels);
    // The files are looked for at intervals, so arrival may lag by up to one poll, plus the fade
    // and two frames of slack.
    advance(LoadingScreen::kFilesPollSeconds + 2 * kFrame + (c.fade ? 0.5 : 0.0));
    EXPECT_EQ(screenType(), c.screen);
    auto arrived = events("scene", "name", c.screen);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_LE(arrived[0].t - in, LoadingScreen::kFilesPollSeconds + (c.fade ? 0.5 : 0.0) + 2 * kFrame + 1e-9);
}

// The derived class is a suite of its own and needs its own cases. Unknown codes are left out,
// because this test expects a screen to arrive and uses its name without a null check.
INSTANTIATE_TEST_SUITE_P(Levels, LoadingHoldTest,
                         ::testing::Values(RouteCase{1, "PianoMovePlayScene", false},
                                           RouteCase{2, "PianoSelectedPlayScene", false},
                                           RouteCase{3, "FarmAnimal", true},
                                           RouteCase{4, "AlphabetScreen", true},
                                           RouteCase{5, "NumberScreen", true}),
                         [](const auto& info) { return "level_" + std::to_string(info.param.level); });

TEST_F(LoadingScreenTest, TappingDuringTheWaitChangesNothing) {
    WhichLevel = 0;  // stay, so only the wait and the taps matter
    open(LoadingScreenToLevel::createScene(), /*dispatchOff=*/false);
    // The cast gives access to touchPoint, and it holds because the screen opened here is also a
    // LoadingScreen.
    auto* layer = dynamic_cast<LoadingScreen*>(screen());
    ASSERT_NE(layer, nullptr);
    const size_t effects = events("effect").size();
    // Even with input on, a tap is only remembered.
    for (int i = 0; i < 10; ++i) {
        tapDesign(512.f, 384.f);
        advance(0.3);
    }
    EXPECT_EQ(screenType(), "LoadingScreenToLevel");
    EXPECT_NEAR(layer->touchPoint.x, 512.f, 0.5f);  // world 512 is the layer's centre
    EXPECT_EQ(events("effect").size(), effects);
    // Each round above is counted as 0.3 s plus two frames for the tap. Taking the ten rounds off
    // the wait leaves the clock two frames short of its end.
    advance(LoadingScreen::kWaitSeconds - 10 * (0.3 + 2 * kFrame) - 2 * kFrame);
    EXPECT_EQ(screenType(), "LoadingScreenToLevel");
    // Now two frames past the wait, so the taps haven't put it off. With level 0 this screen goes
    // to the main menu, while a plain LoadingScreen stays where it is.
    advance(4 * kFrame);
    EXPECT_EQ(screenType(), "MainScreen");
}

TEST_F(LoadingScreenTest, LeavesTouchDispatchAsItWas) {
    // Both states are tried, since a screen that forced dispatch on or off would still pass with
    // one of them.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        director()->getEventDispatcher()->setEnabled(on);
        director()->replaceScene(LoadingScreen::createScene());
        frames(2);
        EXPECT_EQ(director()->getEventDispatcher()->isEnabled(), on);
    }
}

// The white caption reads over the art behind it: every pixel of bg.png
// under the caption's whole box, as the squeezed screen shows it, is dark
// enough for 4.5 : 1 against white.
TEST_F(LoadingScreenTest, CaptionContrastsWithEveryPixelBehindIt) {
    open(LoadingScreen::createScene());
    engine::Node* layer = screen();
    engine::Label* caption = findLabelByText("LOADING...", layer);
    engine::Sprite* bg = findSpriteByFile("bg.png", layer);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(bg, nullptr);
    engine::Image art;
    // The pixels come from the picture file, not from a drawn frame, so the caption's own white
    // can't get into the measurement.
    ASSERT_TRUE(art.loadPNG(engine::TextureCache::fullPath("bg.png")));
    const engine::Rect box = worldBox(caption);
    // Guards against an empty or tiny box, with which the loops would check next to nothing and
    // the test would pass.
    ASSERT_GT(box.size.width, 200.f);
    double worst = 1e9;
    engine::Vec2 where;
    for (float y = box.getMinY(); y <= box.getMaxY(); y += 1)
        for (float x = box.getMinX(); x <= box.getMaxX(); x += 1) {
            // Goes from world to the sprite's own space, which undoes the layer's squeeze and the
            // sprite's placing, so the point can be used as a picture position.
            const engine::Vec2 local = bg->convertToNodeSpace({x, y});
            // Node y runs upwards while picture rows run down from the top, so local y = 0 maps to
            // the last row, height - 1.
            const int col = int(local.x), row = art.height - 1 - int(local.y);
            ASSERT_TRUE(col >= 0 && row >= 0 && col < art.width && row < art.height);
            // Four bytes per pixel, stored row by row.
            const uint8_t* p = &art.rgba[size_t((row * art.width + col) * 4)];
            const double ratio = testsupport::contrast(1.0, testsupport::luminance(p));  // white text
            if (ratio < worst) worst = ratio, where = {x, y};
        }
    // The lowest ratio decides, and its world position is printed so that the offending spot in
    // the art can be found.
    EXPECT_GE(worst, 4.5) << "at (" << where.x << ", " << where.y << ")";
}
