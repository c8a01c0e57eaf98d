// The host bridge on desktop: host calls go to the journal, the screen name
// to analytics, the download callback to a message box.
#include <cmath>
#include <limits>

#include "GameFixture.h"

using NativeInterfaceTest = GameFixture;

namespace {

// Records what the bridge asked of it; can pretend a method is missing.
class FakeHost : public NativeHost {
public:
    bool hasHide = true;
    std::vector<std::string> calls;
    std::vector<int64_t> longs;
    bool callStaticVoidMethod(const char* name, const char* signature) override {
        calls.push_back(std::string(name) + signature);
        return hasHide;
    }
    bool callStaticVoidMethodWithLong(const char* name, const char* signature, int64_t arg) override {
        calls.push_back(std::string(name) + signature);
        longs.push_back(arg);
        return true;
    }
};

}  // namespace

TEST_F(NativeInterfaceTest, DesktopHostJournalsTheCalls) {
    NativeInterface::hideMoreButton();
    NativeInterface::OpenShareActivityWithScore(0.0f);
    NativeInterface::OpenShareActivityWithScore(-2.9f);
    auto host = events("host");
    ASSERT_EQ(host.size(), 3u);
    EXPECT_EQ(host[0].getString("call"), "hideMoreButton");
    EXPECT_EQ(host[0].getString("args"), "");
    EXPECT_EQ(host[1].getString("call"), "OpenShareActivityWithScore");
    EXPECT_EQ(host[1].getString("args"), "0");
    EXPECT_EQ(host[2].getString("args"), "-2");
}

TEST_F(NativeInterfaceTest, HostGetsNamesSignaturesAndTruncatedScores) {
    auto fake = std::make_unique<FakeHost>();
    FakeHost* f = fake.get();
    NativeInterface::setHost(std::move(fake));
    NativeInterface::hideMoreButton();
    for (float score : {0.0f, 2.9f, -2.9f, 7.0f, -0.5f}) NativeInterface::OpenShareActivityWithScore(score);
    EXPECT_EQ(f->calls.front(), "hideMoreButton()V");
    EXPECT_EQ(f->calls.back(), "OpenShareActivityWithScore(J)V");
    EXPECT_EQ(f->longs, (std::vector<int64_t>{0, 2, -2, 7, 0}));
    EXPECT_TRUE(events("host").empty());  // the desktop host is out of the way
}

TEST_F(NativeInterfaceTest, ScoreConversionSaturatesInsteadOfOverflowing) {
    const struct {
        float score;
        int64_t expected;
    } cases[] = {
        {0.f, 0},
        {2.9f, 2},
        {-2.9f, -2},
        {1e10f, 10000000000LL},
        {std::nanf(""), 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int64_t>::max()},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<int64_t>::min()},
        {1e30f, std::numeric_limits<int64_t>::max()},
        {-9.2233720e18f, std::numeric_limits<int64_t>::min()},  // exactly -2^63 as a float
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(NativeInterface::scoreToLong(c.score), c.expected);
    }
}

TEST_F(NativeInterfaceTest, AMissingHostMethodCostsOnlyThatFeature) {
    auto fake = std::make_unique<FakeHost>();
    fake->hasHide = false;
    NativeInterface::setHost(std::move(fake));
    launch();
    EXPECT_EQ(screenType(), "MainScreen");
    tapNode(findSpriteByFile("btn_piano.png"));
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_EQ(screenType(), "LoadingScreen");
}

TEST_F(NativeInterfaceTest, ScreenNamesGoToAnalyticsAndMultiTouchDoesNothing) {
    NativeInterface::GASetScreen("Lorimel : SelectSongScreen");
    auto screens = events("analytics", "kind", "screen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].getString("name"), "Lorimel : SelectSongScreen");
    const size_t before = engine::Journal::events().size();
    NativeInterface::setMultiTouch(false);
    NativeInterface::setMultiTouch(true);
    EXPECT_EQ(engine::Journal::events().size(), before);
}

TEST_F(NativeInterfaceTest, DownloadCallbackShowsItsTexts) {
    const struct {
        bool success;
        const char* title;
        const char* text;
    } cases[] = {
        {true, "Image Downloaded...", "Image has been downloaded to Gallery..."},
        {false, "", "There is some problem in downloading the Image. Please try after some time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.success);
        engine::Journal::clear();
        const int level = WhichLevel;
        NativeInterface::nativeImageDownloaded(c.success);
        auto boxes = events("message-box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].getString("title"), c.title);
        EXPECT_EQ(boxes[0].getString("text"), c.text);
        EXPECT_EQ(WhichLevel, level);
    }
}
