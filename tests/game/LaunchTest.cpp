// Launch: the order of the sequence, the settings it writes on the first and
// later runs, the design fit, the layout flags and the lifecycle.
#include <ostream>

#include "GameFixture.h"

using engine::Journal;
using engine::JournalEvent;
using engine::Settings;

namespace {

// The launch's own traces, in the order they were made.
std::vector<std::string> launchTrace() {
    std::vector<std::string> out;
    for (const JournalEvent& e : Journal::events()) {
        // Only these kinds and the two branches below enter the trace. Other events, such as
        // effects, are dropped, so they can't disturb the comparison with the expected list.
        if (e.ev == "rate" || e.ev == "music" || e.ev == "host" || e.ev == "scene") {
            // Each kind keeps its telling value under a different field name, so the inner choice
            // picks the field: a music event whose file is bg.mp3 becomes "music:bg.mp3".
            out.push_back(e.ev + ":" +
                          e.getString(e.ev == "rate"    ? "action"
                                      : e.ev == "host"  ? "call"
                                      : e.ev == "music" ? "file"
                                                        : "name"));
        } else if (e.ev == "analytics") {
            out.push_back("analytics:" + e.getString("kind") + ":" + e.getString("name"));
        } else if (e.ev == "settings") {
            // Only the key goes in. The stored values are checked by reading the settings back in
            // the first-run test.
            out.push_back("settings:" + e.getString("key"));
        }
    }
    return out;
}

}  // namespace

using LaunchTest = GameFixture;

// The whole list is compared at once, so a missing, extra or swapped step fails. The main menu's
// own scene event has to come last, after its analytics screen view.
TEST_F(LaunchTest, RunsTheSequenceInOrderAndShowsTheMainMenu) {
    launch();
    const std::vector<std::string> expected = {
        "rate:init",
        "analytics:user-property:Wimbrel",
        "music:bg.mp3",
        "host:hideMoreButton",
        "settings:ScaleRatio",
        "settings:IasAppLoadeFirstTime",
        "settings:TotaleCoins",
        "analytics:screen:Lorimel : MainScreen",
        "scene:MainScreen",
    };
    EXPECT_EQ(launchTrace(), expected);
    EXPECT_EQ(screenType(), "MainScreen");

    // The trace shows only the kind and name of this event, so its value is checked here. The size
    // is asserted first because indexing an empty list would be undefined.
    auto property = events("analytics", "kind", "user-property");
    ASSERT_EQ(property.size(), 1u);
    EXPECT_EQ(property[0].getString("value"), "");

    // The track loops, and the menu does not touch its volume.
    auto music = events("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0].getBool("loop"));
    EXPECT_TRUE(events("music-volume").empty());
    EXPECT_TRUE(events("stop-music").empty());

    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_TRUE(director()->isAnimating());
}

// The pointer from the first call is dropped on purpose; only the one from the latest call must
// match getInstance().
TEST_F(LaunchTest, AnEntryCallReplacesTheInstance) {
    GameApplicationEntry();
    GameApplication* again = GameApplicationEntry();
    EXPECT_EQ(GameApplication::getInstance(), again);
}

TEST_F(LaunchTest, KeepsTheViewTheDriverMade) {
    std::unique_ptr<engine::GLView> own = std::make_unique<engine::NullGLView>(engine::Size(800.f, 600.f));
    // The raw pointer is taken before the move, since own is null afterwards. Comparing addresses
    // then proves that the director holds this very view and not a new one.
    engine::GLView* raw = own.get();
    ASSERT_TRUE(launchGame(std::move(own)));
    EXPECT_EQ(director()->getOpenGLView(), raw);
    EXPECT_EQ(raw->getDesignResolutionSize(), engine::Size(1024.f, 768.f));
}

// The game makes no view of its own: the platform entry must hand it one.
TEST_F(LaunchTest, WithoutAViewRunsOnOneThatDrawsNothingAndSaysSo) {
    expectErrorLine("launch: no view was given");
    ASSERT_TRUE(launchGame(nullptr));
    ASSERT_NE(director()->getOpenGLView(), nullptr);
    EXPECT_FALSE(director()->getOpenGLView()->hasGL());
    EXPECT_TRUE(logContains("launch: no view was given"));
    frames(2);
    EXPECT_EQ(screenType(), "MainScreen");
}

TEST_F(LaunchTest, FirstRunWritesExactlyThreeKeys) {
    launch();
    // Read back what reached the disk, not what is cached in memory.
    Settings::reset();
    Settings::setPath(settingsPath());
    // An exact count, so any further key that launch starts to write will fail here and in the
    // later-runs test.
    EXPECT_EQ(Settings::keyCount(), 3);
    EXPECT_TRUE(Settings::getBoolForKey("IasAppLoadeFirstTime", false));
    EXPECT_TRUE(Settings::hasKey("TotaleCoins"));
    // The default of -1 tells a stored 0 from a missing key; with a default of 0 the two would
    // look the same.
    EXPECT_EQ(Settings::getIntegerForKey("TotaleCoins", -1), 0);
    EXPECT_FLOAT_EQ(Settings::getFloatForKey("ScaleRatio", -1.f), 1.0f);
}

// Two launches over the same settings file, with the values changed in between. The coins must
// survive the second launch, while the scale ratio must not.
TEST_F(LaunchTest, LaterRunsLeaveTheCoinsAloneAndRewriteTheScaleRatio) {
    launch();
    quitGame();
    // Whatever the host application put there since.
    Settings::setIntegerForKey("TotaleCoins", 42);
    // A value that launch itself doesn't write, so reading 1.0 at the end proves that the second
    // launch overwrote it.
    Settings::setFloatForKey("ScaleRatio", 2.5f);
    ASSERT_TRUE(Settings::flush());
    quitGame();

    launch();
    // These counts are for the second launch alone. The first one also wrote the keys and started
    // the track, so its events must be gone from the journal by now.
    EXPECT_TRUE(events("settings", "key", "TotaleCoins").empty());
    EXPECT_TRUE(events("settings", "key", "IasAppLoadeFirstTime").empty());
    EXPECT_EQ(events("settings", "key", "ScaleRatio").size(), 1u);
    // The music switch is not remembered: the track starts again.
    EXPECT_EQ(events("music", "file", "bg.mp3").size(), 1u);

    Settings::reset();
    Settings::setPath(settingsPath());
    EXPECT_EQ(Settings::keyCount(), 3);
    EXPECT_EQ(Settings::getIntegerForKey("TotaleCoins", -1), 42);
    EXPECT_FLOAT_EQ(Settings::getFloatForKey("ScaleRatio", -1.f), 1.0f);
    EXPECT_TRUE(Settings::getBoolForKey("IasAppLoadeFirstTime", false));
}

// Launch sets the first two values; the others must still hold their starting values. Note that
// WhichRams starts at 1, not 0.
TEST_F(LaunchTest, SetsTheWideScreenFlagsOnEveryFrameAndLeavesTheOtherGlobals) {
    launch();
    EXPECT_TRUE(isIphone);
    EXPECT_FLOAT_EQ(I5Width, 88.0f);
    EXPECT_EQ(WhichLevel, 0);
    EXPECT_EQ(WhichObject, 0);
    EXPECT_EQ(WhichRams, 1);
    EXPECT_EQ(TotalTap, 0);
    EXPECT_EQ(WhichSongLayer, 0);
    EXPECT_TRUE(IsBgMusic);
    EXPECT_TRUE(isEffectOn);
    EXPECT_FALSE(IsBgMusicPlayScene);
}

// The window size, followed by the design size expected for it.
struct FrameCase {
    float w, h;
    float designW, designH;
};
// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case, so it
// has to stay in the same namespace as FrameCase.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << " to " << c.designW << "x" << c.designH;
}

class DesignResolutionTest : public GameFixture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DesignResolutionTest, FitsTheDesignToTheWholeFrame) {
    const FrameCase c = GetParam();
    launch(engine::Size(c.w, c.h));
    engine::GLView* view = director()->getOpenGLView();
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(c.designW, c.designH));
    // Exact fit: each axis stretched on its own, no bars, nothing cropped.
    EXPECT_FLOAT_EQ(view->getScaleX(), c.w / c.designW);
    // For a 1920 x 1080 frame the scales are 1920 / 1024 = 1.875 across and 1080 / 768 = 1.40625
    // up, so the two axes may differ.
    EXPECT_FLOAT_EQ(view->getScaleY(), c.h / c.designH);
    EXPECT_TRUE(isIphone);
    EXPECT_FLOAT_EQ(I5Width, 88.0f);
}

// The last two cases pin the border between the shapes: a square 900 x 900 frame gets the portrait
// design, and a single pixel more width than height, 769 x 768, gets the landscape one.
INSTANTIATE_TEST_SUITE_P(Frames, DesignResolutionTest,
                         ::testing::Values(FrameCase{1024, 768, 1024, 768}, FrameCase{1920, 1080, 1024, 768},
                                           FrameCase{1080, 1920, 768, 1024}, FrameCase{900, 900, 768, 1024},
                                           FrameCase{769, 768, 1024, 768}),
                         [](const auto& info) {
                             // Casting to int keeps the decimal point out, because GoogleTest
                             // allows only letters, digits and underscores in these names. They
                             // must also be unique, so two cases can't share a frame size.
                             return std::to_string(int(info.param.w)) + "x" +
                                    std::to_string(int(info.param.h));
                         });

TEST_F(LaunchTest, BackgroundOnlyStopsTheFrameLoop) {
    launch();
    // Let the title start rocking first, so that its rotation has something to freeze.
    advance(1.0);
    engine::Node* title = findSpriteByFile("title_1.png");
    ASSERT_NE(title, nullptr);
    const float rotation = title->getRotation();
    const uint64_t frame = director()->frameCount();
    const size_t before = Journal::events().size();

    director()->enterBackground();
    EXPECT_FALSE(director()->isAnimating());
    // Two seconds pass in the background, yet neither the frame count nor the title's rotation may
    // move.
    advance(2.0);
    EXPECT_EQ(director()->frameCount(), frame);
    EXPECT_FLOAT_EQ(title->getRotation(), rotation);

    director()->enterForeground();
    EXPECT_TRUE(director()->isAnimating());
    // Neither side touched the audio (or anything else that leaves a trace).
    EXPECT_EQ(Journal::events().size(), before);
    EXPECT_EQ(screenType(), "MainScreen");

    frames(1);
    // Exactly one more frame: the time spent in the background isn't made up with extra frames.
    EXPECT_EQ(director()->frameCount(), frame + 1);
    frames(9);                                  // the title turns a step every few frames
    EXPECT_NE(title->getRotation(), rotation);  // the rocking goes on
}
