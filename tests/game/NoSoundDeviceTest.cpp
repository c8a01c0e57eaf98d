// No sound device: the audio engine asked for one that cannot open says so
// once and falls back to the null backend; the game plays on in silence with
// every sound still asked for (and journaled).
#include <cstdlib>

#include "GameFixture.h"
#include "engine/audio/AudioBackend.h"
#include "engine/backend/MixerAudioBackend.h"

using namespace engine;

namespace {

class NoSoundDevice : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!machineHasGL()) SKIP_WITHOUT_GL("needs a GL view: the piano key it plays is a pixel test");
        // A driver that does not exist: SDL cannot open any device.
        ::setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    }
    void TearDown() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        GameFixture::TearDown();
    }
    static int deviceLines() {
        int n = 0;
        for (const LogLine& l : Log::lines()) n += l.text.find("audio: no sound device") != std::string::npos;
        return n;
    }
};

TEST_F(NoSoundDevice, IsReportedOnceAndTheGamePlaysSilently) {
    expectErrorLine("audio: no sound device");
    engine::installMixerAudio();
    AudioEngine::init(true);
    ASSERT_NE(AudioEngine::backend(), nullptr);
    EXPECT_STREQ(AudioEngine::backend()->name(), "null");
    EXPECT_EQ(deviceLines(), 1);
    EXPECT_EQ(errorLines(), 1);

    launch();
    director()->setDrawFrames(false);
    ASSERT_EQ(screenType(), "MainScreen");
    tapNode(findSpriteByFile("btn_piano.png"));
    advance(6.0);
    ASSERT_EQ(screenType(), "PianoMovePlayScene");
    tapNode(findSpriteByFile("btn_piano_keyboard4.png"));
    EXPECT_FALSE(events("effect", "file", "1_4.mp3").empty()) << "the game still asks for its sounds";
    EXPECT_FALSE(events("music", "file", "bg.mp3").empty());

    // A second start of the audio (the next launch) says nothing new.
    quitGame();
    AudioEngine::end();
    engine::installMixerAudio();
    AudioEngine::init(true);
    EXPECT_STREQ(AudioEngine::backend()->name(), "null");
    launch();
    frames(60);
    EXPECT_EQ(deviceLines(), 1);
    EXPECT_EQ(errorLines(), 1) << "nothing else went wrong";
}

}  // namespace
