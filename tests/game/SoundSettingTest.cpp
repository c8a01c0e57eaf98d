// The settings panel: layout and pictures from the switches, idle pulses,
// press gating, the sound and music switches, the rating prompt, the shared
// picture of the menu, and home.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EnginePrinters.h"
#include "GameFixture.h"
#include "MainScreen.h"
#include "NeedsGL.h"
#include "ScreenKit.h"
#include "SoundSetting.h"
#include "engine/platform/Platform.h"
#include "engine/render/Menu.h"

using engine::Node;
using engine::Sprite;
using engine::TouchPhase;
using engine::Vec2;

namespace {

class SoundSettingTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        sharedDir_ = (tempDir() / "writable").string() + "/";
        std::filesystem::create_directories(sharedDir_);
        engine::Platform::setWritableDirectory(sharedDir_);
    }
    void TearDown() override {
        engine::Platform::setWritableDirectory("");
        GameFixture::TearDown();
    }

    // Launches and opens the panel the way the gate's right answer does.
    void open(engine::Size frame = {1024.f, 768.f}, bool drawing = true) {
        launch(frame, drawing);
        menu = dynamic_cast<MainScreen*>(screen());
        ASSERT_NE(menu, nullptr);
        menu->PopUpSoundCall(0.f);
        frames(1);
        panel = dynamic_cast<SoundSetting*>(menu->getChildByTag(kPopUpTag));
        ASSERT_NE(panel, nullptr);
    }
    // A tap on a button's middle, as the player sees it.
    void tap(const Node* button) { tapNode(button); }
    static std::vector<std::string> effectsSince(double t) {
        std::vector<std::string> out;
        for (const auto& e : eventsSince(t, "effect")) out.push_back(e.getString("file"));
        return out;
    }
    std::vector<Sprite*> buttons() const {
        return {panel->rateButton, panel->shareButton, panel->soundButton, panel->musicButton};
    }
    const std::string& sharedDir() const { return sharedDir_; }

    MainScreen* menu = nullptr;
    SoundSetting* panel = nullptr;

private:
    std::string sharedDir_;
};

struct SwitchCase {
    bool effects;
    bool music;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << "sound " << (c.effects ? "on" : "off") << ", music " << (c.music ? "on" : "off");
}

class SoundSettingLayoutTest : public SoundSettingTest, public ::testing::WithParamInterface<SwitchCase> {};

}  // namespace

TEST_P(SoundSettingLayoutTest, BuildsTheTableWithPicturesFromTheSwitches) {
    const SwitchCase c = GetParam();
    launch();
    menu = dynamic_cast<MainScreen*>(screen());
    ASSERT_NE(menu, nullptr);
    isEffectOn = c.effects;
    IsBgMusic = c.music;
    // The pictures follow the switches as they are when the panel is built.
    menu->PopUpSoundCall(0.f);
    panel = dynamic_cast<SoundSetting*>(menu->getChildByTag(kPopUpTag));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 50000);
    EXPECT_EQ(panel->getParent(), menu);

    struct Row {
        Sprite* sprite;
        std::string file;
        Vec2 position;
        int tag;
        int z;
    };
    const Row rows[] = {
        {panel->overlay, "overlay.png", {512.f, 384.f}, 0, 0},
        {panel->panelBackground, "settings_bg.png", {512.f, 438.664f}, 0, 0},
        {panel->rateButton, "btn_rate.png", {637.25f, 517.984f}, 1, 1},
        {panel->shareButton, "btn_share.png", {381.25f, 517.984f}, 3, 3},
        {panel->soundButton, c.effects ? "btn_sound_on.png" : "btn_sound_off.png", {574.f, 421.008f}, 5, 5},
        {panel->musicButton, c.music ? "btn_music_on.png" : "btn_music_off.png", {444.f, 421.008f}, 6, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        ASSERT_NE(r.sprite, nullptr);
        EXPECT_EQ(r.sprite->getParent(), panel);
        EXPECT_EQ(r.sprite->getFileName(), r.file);
        EXPECT_NEAR(r.sprite->getPositionX(), r.position.x, 1e-3f);
        EXPECT_NEAR(r.sprite->getPositionY(), r.position.y, 1e-3f);
        EXPECT_EQ(r.sprite->getTag(), r.tag);
        EXPECT_EQ(r.sprite->getLocalZOrder(), r.z);
    }
    ASSERT_NE(panel->homeMenu, nullptr);
    ASSERT_NE(panel->homeItem, nullptr);
    EXPECT_EQ(panel->homeMenu->getParent(), panel);
    EXPECT_EQ(panel->homeMenu->getPosition(), Vec2(0.f, 0.f));
    EXPECT_EQ(panel->homeMenu->getLocalZOrder(), 20);
    EXPECT_EQ(panel->homeItem->getParent(), panel->homeMenu);
    EXPECT_EQ(panel->homeItem->getNormalFile(), "btn_home_shop.png");
    EXPECT_NEAR(panel->homeItem->getPositionX(), 512.f, 1e-3f);
    EXPECT_NEAR(panel->homeItem->getPositionY(), 300.16f, 1e-3f);
    // The panel takes the menu's squeeze: the home item sits at the middle.
    EXPECT_NEAR(worldCentre(panel->homeItem).x, 512.f, 0.01f);
    EXPECT_NEAR(worldCentre(panel->rateButton).x, 512.f + (637.25f - 512.f) * 0.85f, 0.01f);
    // Each button runs its idle pulse and nothing else.
    for (Node* b : std::vector<Node*>{panel->homeItem, panel->rateButton, panel->shareButton,
                                      panel->soundButton, panel->musicButton})
        EXPECT_EQ(b->getNumberOfRunningActions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Switches, SoundSettingLayoutTest,
                         ::testing::Values(SwitchCase{true, true}, SwitchCase{false, true},
                                           SwitchCase{true, false}, SwitchCase{false, false}),
                         [](const auto& info) {
                             return std::string(info.param.effects ? "SoundOn" : "SoundOff") +
                                    (info.param.music ? "MusicOn" : "MusicOff");
                         });

TEST_F(SoundSettingTest, IdlePulsesWaitFourSecondsThenRunTheirOwnRandomSteps) {
    launch({1024.f, 768.f}, /*drawing=*/false);
    menu = dynamic_cast<MainScreen*>(screen());
    ASSERT_NE(menu, nullptr);
    // The panel draws four step lengths per button from the 32-bit source,
    // button by button: home, rate, share, sound, music.
    engine::Random::seedAll(77);
    std::vector<double> cycle;
    for (int b = 0; b < 5; ++b) {
        double sum = 4.0;
        for (int k = 0; k < 4; ++k) sum += 0.5 + 0.2 * double(engine::Random::arc4random()) / 4294967295.0;
        cycle.push_back(sum);
    }
    engine::Random::seedAll(77);
    const double t0 = now();
    menu->PopUpSoundCall(0.f);
    panel = dynamic_cast<SoundSetting*>(menu->getChildByTag(kPopUpTag));
    ASSERT_NE(panel, nullptr);
    const std::vector<Node*> pulsing{panel->homeItem, panel->rateButton, panel->shareButton,
                                     panel->soundButton, panel->musicButton};
    std::vector<double> lastMoving(5, 0.0);
    std::vector<float> largest(5, 0.f);
    while (now() - t0 < 7.5) {
        frames(1);
        const double t = now() - t0;
        for (size_t i = 0; i < pulsing.size(); ++i) {
            const float s = pulsing[i]->getScaleX();
            largest[i] = std::max(largest[i], s);
            if (std::abs(s - 1.f) > 1e-5f) lastMoving[i] = t;
            if (t < 4.0 - kFrame) {
                EXPECT_FLOAT_EQ(s, 1.f) << i;
            }
        }
    }
    std::set<long> distinct;
    for (size_t i = 0; i < pulsing.size(); ++i) {
        SCOPED_TRACE(i);
        // The four steps end together with the cycle, between 6.0 s and 6.8 s.
        EXPECT_GE(cycle[i], 6.0);
        EXPECT_LE(cycle[i], 6.8);
        EXPECT_NEAR(lastMoving[i], cycle[i], 2 * kFrame);
        EXPECT_GT(largest[i], 1.04f);
        EXPECT_LE(largest[i], 1.05f + 1e-4f);
        EXPECT_EQ(pulsing[i]->getNumberOfRunningActions(), 1);
        distinct.insert(std::lround(lastMoving[i] / kFrame));
    }
    // Out of step with each other.
    EXPECT_GE(distinct.size(), 3u);
}

TEST_F(SoundSettingTest, RateClicksAsksForThePromptAndPresses) {
    open();
    const double t0 = now();
    tap(panel->rateButton);
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"btn.mp3"});
    const auto rate = eventsSince(t0, "rate");
    ASSERT_EQ(rate.size(), 1u);
    EXPECT_EQ(rate[0].getString("action"), "prompt");
    // The press, from the frame of the touch: 0.9 after 0.1 s, back to 1.0
    // after 0.2 s, then the pulse alone (within a frame: 0.1 / 6 in scale).
    EXPECT_EQ(panel->rateButton->getNumberOfRunningActions(), 2);
    advance(0.1 - kFrame);
    EXPECT_NEAR(panel->rateButton->getScaleX(), 0.9f, 0.1f / 6.f + 1e-4f);
    advance(0.1 + kFrame);
    EXPECT_FLOAT_EQ(panel->rateButton->getScaleX(), 1.f);
    EXPECT_EQ(panel->rateButton->getNumberOfRunningActions(), 1);
    // Nothing reached the menu below.
    EXPECT_EQ(WhichLevel, 0);
    EXPECT_EQ(screenType(), "MainScreen");
}

TEST_F(SoundSettingTest, AButtonIsDeafDuringItsPress) {
    open();
    struct Probe {
        Sprite* button;
        const char* ev;  // what a press is heard as
    };
    for (const Probe& p : {Probe{panel->rateButton, "rate"}, Probe{panel->soundButton, "effects-volume"},
                           Probe{panel->musicButton, "music-volume"}}) {
        SCOPED_TRACE(p.ev);
        const double t0 = now();
        tap(p.button);
        tap(p.button);  // 2 frames later: the press still runs
        EXPECT_EQ(eventsSince(t0, p.ev).size(), 1u);
        EXPECT_EQ(effectsSince(t0).size(), 1u);
        advance(0.3);
        tap(p.button);  // the press is over: heard again
        EXPECT_EQ(eventsSince(t0, p.ev).size(), 2u);
        advance(0.3);
    }
}

TEST_F(SoundSettingTest, SoundOffSilencesLaterEffectsAndOnBringsThemBack) {
    open();
    double t0 = now();
    tap(panel->soundButton);
    std::vector<std::string> audio;
    for (const auto& e : engine::Journal::events())
        if (e.t >= t0 && (e.ev == "effect" || e.ev == "effects-volume"))
            audio.push_back(e.ev + ":" + e.getString("file"));
    // Click first, then the switch (which silences the click as well).
    EXPECT_EQ(audio, (std::vector<std::string>{"effect:btn.mp3", "effects-volume:"}));
    ASSERT_EQ(eventsSince(t0, "effects-volume").size(), 1u);
    EXPECT_DOUBLE_EQ(eventsSince(t0, "effects-volume")[0].getNumber("value", -1), 0.0);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getEffectsVolume(), 0.f);
    EXPECT_FALSE(isEffectOn);
    EXPECT_EQ(panel->soundButton->getFileName(), "btn_sound_off.png");
    // The music is not touched.
    EXPECT_TRUE(eventsSince(t0, "music-volume").empty());
    EXPECT_TRUE(IsBgMusic);

    advance(0.3);
    t0 = now();
    tap(panel->soundButton);
    ASSERT_EQ(eventsSince(t0, "effects-volume").size(), 1u);
    EXPECT_DOUBLE_EQ(eventsSince(t0, "effects-volume")[0].getNumber("value", -1), 1.0);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getEffectsVolume(), 1.f);
    EXPECT_TRUE(isEffectOn);
    EXPECT_EQ(panel->soundButton->getFileName(), "btn_sound_on.png");
}

TEST_F(SoundSettingTest, MusicOffKeepsTheTrackRunningAndOnRestartsItAtFullVolume) {
    open();
    ASSERT_TRUE(engine::AudioEngine::isBackgroundMusicPlaying());
    double t0 = now();
    tap(panel->musicButton);
    ASSERT_EQ(eventsSince(t0, "music-volume").size(), 1u);
    EXPECT_DOUBLE_EQ(eventsSince(t0, "music-volume")[0].getNumber("value", -1), 0.0);
    EXPECT_TRUE(eventsSince(t0, "stop-music").empty());
    EXPECT_TRUE(eventsSince(t0, "music").empty());
    EXPECT_TRUE(engine::AudioEngine::isBackgroundMusicPlaying());
    EXPECT_FALSE(IsBgMusic);
    EXPECT_EQ(panel->musicButton->getFileName(), "btn_music_off.png");
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"btn.mp3"});

    advance(0.3);
    t0 = now();
    tap(panel->musicButton);
    std::vector<std::string> order;
    for (const auto& e : engine::Journal::events())
        if (e.t >= t0 && (e.ev == "music" || e.ev == "music-volume" || e.ev == "stop-music"))
            order.push_back(e.ev);
    // A fresh start of the track, then full volume.
    EXPECT_EQ(order, (std::vector<std::string>{"music", "music-volume"}));
    const auto music = eventsSince(t0, "music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].getString("file"), "bg.mp3");
    EXPECT_TRUE(music[0].getBool("loop"));
    EXPECT_DOUBLE_EQ(eventsSince(t0, "music-volume")[0].getNumber("value", -1), 1.0);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 1.f);
    EXPECT_TRUE(IsBgMusic);
    EXPECT_EQ(panel->musicButton->getFileName(), "btn_music_on.png");
    // The sound switch is not touched.
    EXPECT_TRUE(eventsSince(t0, "effects-volume").empty());
}

TEST_F(SoundSettingTest, HomeShrinksThePanelInHalfASecondAndTheMenuAnswersAgain) {
    open();
    engine::RefPtr<SoundSetting> held(panel);
    const double t0 = now();
    // The home item fires when the finger lifts on it.
    const Vec2 at = worldCentre(panel->homeItem);
    touchDesign(TouchPhase::Began, at.x, at.y);
    frames(1);
    EXPECT_TRUE(effectsSince(t0).empty());
    touchDesign(TouchPhase::Ended, at.x, at.y);
    frames(1);
    const double shrinkStart = now() - kFrame;
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"btn.mp3"});
    EXPECT_EQ(panel->homeItem->getNumberOfRunningActions(), 2);  // pulse and press
    advance(0.25 - (now() - shrinkStart));
    // Halfway through the back-in-out ease the panel is at half size; a frame
    // either way moves the ease's steep middle by about 0.19.
    EXPECT_NEAR(panel->getScaleX(), 0.5f, 0.2f);
    EXPECT_FLOAT_EQ(panel->getScaleY(), panel->getScaleX());
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), panel);
    // A second tap while it shrinks changes nothing.
    tap(panel->homeItem);
    EXPECT_EQ(effectsSince(t0).size(), 1u);
    advance(0.5 - (now() - shrinkStart) - 2 * kFrame);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), panel);
    advance(3 * kFrame);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.f);
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
    EXPECT_EQ(WhichLevel, 0);

    tapNode(menu->levelButton("numbers"));
    EXPECT_EQ(WhichLevel, 5);
}

TEST_F(SoundSettingTest, MusicOffStaysOffAfterHomeAndInTheSongList) {
    open();
    tap(panel->musicButton);
    advance(0.3);
    tap(panel->homeItem);
    advance(0.6);
    ASSERT_EQ(menu->getChildByTag(kPopUpTag), nullptr);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.f);
    const double t0 = now();
    tapNode(menu->levelButton("songs"));
    frames(2);
    ASSERT_EQ(screenType(), "SelectSongScreen");
    EXPECT_TRUE(eventsSince(t0, "music").empty());
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.f);
}

TEST_F(SoundSettingTest, LevelButtonsAreDeafWhileThePanelIsOpen) {
    open();
    for (Sprite* b : menu->levelButtons) {
        tapNode(b);
        EXPECT_EQ(WhichLevel, 0);
    }
    advance(0.2);
    EXPECT_EQ(sceneNames(), std::vector<std::string>{"MainScreen"});
    EXPECT_EQ(menu->getChildByTag(kPopUpTag), panel);
}

TEST_F(SoundSettingTest, TwoQuickShareTapsGiveOnePictureAndOneShareCall) {
    open();
    if (!hasGL()) SKIP_WITHOUT_GL("no EGL context on this machine");
    const double t0 = now();
    const Vec2 at = worldCentre(panel->shareButton);
    touchNow(TouchPhase::Began, at.x, at.y);
    touchNow(TouchPhase::Ended, at.x, at.y);
    // The picture is drawn and saved with the next frame; nothing is shared before.
    EXPECT_TRUE(eventsSince(t0, "file-saved").empty());
    EXPECT_TRUE(eventsSince(t0, "host").empty());
    frames(1);
    EXPECT_EQ(eventsSince(t0, "host").size(), 1u);
    touchDesign(TouchPhase::Began, at.x, at.y);
    touchDesign(TouchPhase::Ended, at.x, at.y);
    frames(3);

    const std::string path = sharedDir() + "my_image.jpg";
    const auto saved = eventsSince(t0, "file-saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].getString("path"), path);
    const auto host = eventsSince(t0, "host");
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].getString("call"), "OpenShareActivityWithScore");
    EXPECT_EQ(host[0].getString("args"), "0");
    // The save, the logged path, then the call.
    const auto& all = engine::Journal::events();
    auto savedAt = std::find_if(all.begin(), all.end(), [](const auto& e) { return e.ev == "file-saved"; });
    auto loggedAt = std::find_if(all.begin(), all.end(), [&](const auto& e) {
        return e.ev == "log" && e.getString("text") == "filepath : " + path;
    });
    auto hostAt = std::find_if(all.begin(), all.end(), [](const auto& e) {
        return e.ev == "host" && e.getString("call") == "OpenShareActivityWithScore";
    });
    ASSERT_NE(loggedAt, all.end());
    EXPECT_LT(savedAt, loggedAt);
    EXPECT_LT(loggedAt, hostAt);
    // With no share sheet on the desktop, a message box says where the picture is.
    const auto boxes = eventsSince(t0, "message-box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].getString("title"), "Picture saved");
    EXPECT_NE(boxes[0].getString("text").find(path), std::string::npos) << boxes[0].getString("text");
    EXPECT_EQ(effectsSince(t0), std::vector<std::string>{"btn.mp3"});
    EXPECT_EQ(panel->shareButton->getNumberOfRunningActions(), 2);  // pulse and the one press
    EXPECT_TRUE(std::filesystem::exists(path));
}

namespace {

// Mean absolute difference of the RGB channels over a box (design units of a
// 1024 x 768 screen) of two pictures of equal size.
double meanDiff(const engine::Image& a, const engine::Image& b, engine::Rect box) {
    const double sx = a.width / 1024.0, sy = a.height / 768.0;
    const int x0 = std::clamp(int(box.getMinX() * sx), 0, a.width - 1);
    const int x1 = std::clamp(int(box.getMaxX() * sx), x0 + 1, a.width);
    // Rows run top to bottom; design y runs upwards.
    const int y0 = std::clamp(int(a.height - box.getMaxY() * sy), 0, a.height - 1);
    const int y1 = std::clamp(int(a.height - box.getMinY() * sy), y0 + 1, a.height);
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4 + size_t(c);
                sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
                ++n;
            }
    return n ? sum / double(n) : 0.0;
}

class SharedPictureTest : public SoundSettingTest, public ::testing::WithParamInterface<engine::Size> {};

}  // namespace

TEST_P(SharedPictureTest, ShowsTheMenuWithoutCloudsForParentsButtonOrPanel) {
    const engine::Size frame = GetParam();
    open(frame);
    if (!hasGL()) SKIP_WITHOUT_GL("no EGL context on this machine");
    // A cloud right over the title and the buttons, where the picture must not show it.
    Sprite* cloud = findSpriteByFile("cloud1.png", menu);
    if (!cloud) cloud = findSpriteByFile("cloud2.png", menu);
    ASSERT_NE(cloud, nullptr);
    cloud->stopAllActions();
    cloud->setPosition(300.f, 400.f);
    frames(1);

    // What the player sees now, with the clouds, the for-parents button and the panel.
    const std::string screenPath = (tempDir() / "screen.png").string();
    ASSERT_TRUE(screenshot(screenPath));
    tap(panel->shareButton);
    frames(1);
    const std::string path = sharedDir() + "my_image.jpg";
    ASSERT_EQ(events("file-saved").size(), 1u);

    engine::Image shared;
    ASSERT_TRUE(engine::Image::loadJPEG(path, shared));
    EXPECT_EQ(shared.width, int(frame.width));
    EXPECT_EQ(shared.height, int(frame.height));

    // The menu's own picture: the screen with only what the share draws.
    for (const char* file : {"cloud1.png", "cloud2.png"})
        for (Sprite* c : findAllByFile(file, menu)) c->setVisible(false);
    menu->forParentsButton->setVisible(false);
    panel->setVisible(false);
    frames(1);
    const std::string menuPath = (tempDir() / "menu.png").string();
    ASSERT_TRUE(screenshot(menuPath));
    engine::Image screenShot, menuShot;
    ASSERT_TRUE(screenShot.loadPNG(screenPath));
    ASSERT_TRUE(menuShot.loadPNG(menuPath));
    ASSERT_EQ(menuShot.width, shared.width);
    ASSERT_EQ(menuShot.height, shared.height);

    // The whole picture is the menu's, within the JPEG's loss (larger on a
    // small frame) and a frame of the title's rocking.
    EXPECT_LT(meanDiff(shared, menuShot, engine::Rect(0, 0, 1024, 768)), 5.0);
    struct Region {
        const char* what;
        engine::Rect box;
    };
    const Region regions[] = {
        {"background", engine::Rect(412, 320, 200, 40)},
        {"title", worldBox(menu->title)},
        {"piano button", worldBox(menu->levelButton("piano"))},
        {"numbers button", worldBox(menu->levelButton("numbers"))},
    };
    for (const Region& r : regions) {
        SCOPED_TRACE(r.what);
        EXPECT_LT(meanDiff(shared, menuShot, r.box), 10.0);
    }
    // Where the screen showed what the share leaves out, the picture differs
    // from the screen and agrees with the menu alone.
    const Region absent[] = {
        {"cloud", worldBox(cloud)},
        {"for-parents button", worldBox(menu->forParentsButton)},
        {"panel's share button", worldBox(panel->shareButton)},
        {"panel's home button", worldBox(panel->homeItem)},
    };
    for (const Region& r : absent) {
        SCOPED_TRACE(r.what);
        EXPECT_GT(meanDiff(shared, screenShot, r.box), 40.0);
        EXPECT_LT(meanDiff(shared, menuShot, r.box), 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SharedPictureTest,
                         ::testing::Values(engine::Size(1024.f, 768.f), engine::Size(640.f, 480.f)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });
