// The piano's tune panel and the scene's frame update: tunes start from
// their beginning and loop, mute silences by volume and keeps the track
// running, the pictures follow, other instruments silence the tune, and a
// new scene picks up a tune that is still audible.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NumberedName.h"
#include "PianoSceneFixture.h"

using namespace engine;

namespace {

class TunePanel : public PianoSceneFixture {
protected:
    void SetUp() override {
        PianoSceneFixture::SetUp();
        enterFreePlay();
    }
    // The tune button pictures, "P" for pressed and "." for plain, 2..6.
    std::string tunePictures() const {
        std::string out;
        for (int k = 2; k <= 6; ++k) {
            const std::string& f = tuneButton(k)->getFileName();
            out += f == numberedName("btn_piano_music%d_press.png", k) ? 'P'
                   : f == numberedName("btn_piano_music%d.png", k)     ? '.'
                                                                       : '?';
        }
        return out;
    }
    bool muteShowsOn() const { return scene->muteButton->getFileName() == "btn_piano_mute_on.png"; }
    // A tap on a panel button, then long enough for its pulse to end.
    void press(Sprite* button) {
        tapNode(button);
        advance(0.15);
    }
    // What the audio journal heard of the background track, in order.
    static std::vector<std::string> trackCalls() {
        std::vector<std::string> out;
        for (const JournalEvent& e : Journal::events()) {
            if (e.ev == "music")
                out.push_back(e.getString("file") + (e.getBool("loop") ? " loop" : " once"));
            else if (e.ev == "stop-music")
                out.push_back(e.getBool("release") ? "stop release" : "stop");
            else if (e.ev == "music-volume")
                out.push_back("volume " + std::to_string(e.getNumber("value")).substr(0, 3));
        }
        return out;
    }
    using Calls = std::vector<std::string>;
};

TEST_F(TunePanel, ATuneStartsFromItsBeginningAndAnotherReplacesIt) {
    press(tuneButton(6));
    EXPECT_EQ(trackCalls(), (Calls{"volume 1.0", "stop", "btn_piano(6).mp3 loop"}));
    EXPECT_EQ(tunePictures(), "....P");
    EXPECT_TRUE(muteShowsOn());
    EXPECT_TRUE(IsBgMusicPlayScene);
    EXPECT_TRUE(scene->isTuneChosen);
    EXPECT_EQ(clicks(), 1);

    Journal::clear();
    press(tuneButton(4));
    EXPECT_EQ(trackCalls(), (Calls{"volume 1.0", "stop", "btn_piano(4).mp3 loop"}));
    EXPECT_EQ(tunePictures(), "..P..");

    // The tune on show again: it starts over.
    Journal::clear();
    press(tuneButton(4));
    EXPECT_EQ(trackCalls(), (Calls{"volume 1.0", "stop", "btn_piano(4).mp3 loop"}));
    EXPECT_EQ(tunePictures(), "..P..");
}

TEST_F(TunePanel, MuteSilencesByVolumeAndASecondMuteChangesNothing) {
    press(tuneButton(3));
    Journal::clear();

    press(scene->muteButton);
    EXPECT_EQ(trackCalls(), Calls{"volume 0.0"});  // the tune runs on, unheard
    EXPECT_EQ(tunePictures(), ".....");
    EXPECT_FALSE(muteShowsOn());
    EXPECT_FALSE(IsBgMusicPlayScene);
    EXPECT_FALSE(scene->isTuneChosen);
    EXPECT_EQ(clicks(), 1);

    Journal::clear();
    press(scene->muteButton);
    EXPECT_TRUE(trackCalls().empty());
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(muteShowsOn());
    EXPECT_FALSE(IsBgMusicPlayScene);

    Journal::clear();
    press(tuneButton(2));
    EXPECT_EQ(trackCalls(), (Calls{"volume 1.0", "stop", "btn_piano(2).mp3 loop"}));
    EXPECT_EQ(tunePictures(), "P....");
    EXPECT_TRUE(muteShowsOn());
}

TEST_F(TunePanel, MuteBeforeAnyTuneOnlyClicks) {
    press(scene->muteButton);
    EXPECT_TRUE(trackCalls().empty());
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(tuneButton(2)->getNumberOfRunningActions() + scene->muteButton->getNumberOfRunningActions(), 0);
}

TEST_F(TunePanel, APressDuringTheButtonsPulseIsIgnored) {
    struct Case {
        const char* name;
        bool mute;
    };
    for (const Case& c : {Case{"tune", false}, Case{"mute", true}}) {
        SCOPED_TRACE(c.name);
        press(tuneButton(5));  // something for mute to silence
        Journal::clear();
        Sprite* b = c.mute ? scene->muteButton : tuneButton(5);
        tapNode(b);
        EXPECT_EQ(b->getNumberOfRunningActions(), 1);
        EXPECT_LT(b->getScale(), 1.f);
        tapNode(b);  // within the 0.1 s
        advance(0.2);
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(trackCalls().size(), c.mute ? 1u : 3u);
        EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    }
}

TEST_F(TunePanel, TheFrameUpdateKeepsTheMutePictureInStepWithTheFlag) {
    for (bool audible : {true, false, true}) {
        IsBgMusicPlayScene = audible;
        frames(1);
        EXPECT_EQ(muteShowsOn(), audible);
    }
}

class TunePanelSwitch : public TunePanel, public ::testing::WithParamInterface<int> {};

TEST_P(TunePanelSwitch, AnotherInstrumentSilencesTheTuneAndThePianoStaysSilent) {
    press(tuneButton(4));
    Journal::clear();
    switchTo(GetParam());
    EXPECT_EQ(trackCalls(), Calls{"volume 0.0"});
    EXPECT_FALSE(IsBgMusicPlayScene);
    EXPECT_FALSE(scene->isTuneChosen);
    EXPECT_EQ(tunePictures(), ".....");
    EXPECT_FALSE(muteShowsOn());

    Journal::clear();
    switchTo(1);
    EXPECT_EQ(trackCalls(), Calls{"volume 0.0"});
    EXPECT_FALSE(muteShowsOn());
    // Nothing left to unmute.
    press(scene->muteButton);
    EXPECT_EQ(trackCalls(), Calls{"volume 0.0"});
}

std::string otherName(const ::testing::TestParamInfo<int>& info) {
    return info.param == 2 ? "xylophone" : "drums";
}
INSTANTIATE_TEST_SUITE_P(Instruments, TunePanelSwitch, ::testing::Values(2, 3), otherName);

// The flag outlives the scene: a new scene built while a tune is audible
// keeps it audible, with the mute button on and every tune button plain.
class TunePanelEntering : public PianoSceneFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TunePanelEntering, ANewSceneFollowsTheFlag) {
    const bool audible = GetParam();
    launch();
    IsBgMusicPlayScene = audible;
    Journal::clear();
    director()->replaceScene(PianoMovePlayScene::createScene());
    frames(1);
    scene = dynamic_cast<PianoMovePlayScene*>(screen());
    ASSERT_NE(scene, nullptr);
    const auto volumes = musicVolumes();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_DOUBLE_EQ(volumes[0], audible ? 1.0 : 0.0);
    EXPECT_TRUE(events("music").empty());  // the track itself is left alone
    EXPECT_TRUE(events("stop-music").empty());
    EXPECT_EQ(scene->muteButton->getFileName(), audible ? "btn_piano_mute_on.png" : "btn_piano_mute_off.png");
    for (int k = 2; k <= 6; ++k)
        EXPECT_EQ(tuneButton(k)->getFileName(), numberedName("btn_piano_music%d.png", k));
    EXPECT_FALSE(scene->isTuneChosen);

    // Mute silences the inherited tune; a second mute cannot bring it back.
    Journal::clear();
    tapNode(scene->muteButton);
    advance(0.15);
    tapNode(scene->muteButton);
    EXPECT_EQ(musicVolumes(), audible ? std::vector<double>{0.0} : std::vector<double>{});
    EXPECT_FALSE(IsBgMusicPlayScene);
}

std::string flagName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "audible" : "silent"; }
INSTANTIATE_TEST_SUITE_P(Flag, TunePanelEntering, ::testing::Values(true, false), flagName);

TEST_F(TunePanel, LeavingByTheBackButtonKeepsTheTuneAndTheFlag) {
    press(tuneButton(5));
    Journal::clear();
    tapNode(scene->backButton);
    frames(1);
    ASSERT_EQ(screenType(), "LoadingScreenToLevel");
    EXPECT_TRUE(trackCalls().empty());
    EXPECT_TRUE(IsBgMusicPlayScene);
}

}  // namespace
