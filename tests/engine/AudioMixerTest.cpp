// The SDL2_mixer backend on SDL's dummy driver (CTest sets
// SDL_AUDIODRIVER=dummy): real decoding, voices and the output stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "AudioTestFiles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioFiles.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"

using namespace engine;
using audiotest::waitFor;
using audiotest::Wave;

namespace {

int countLines(const std::string& needle) {
    int n = 0;
    for (const LogLine& l : Log::lines())
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::setQuiet(true);
        audiofiles::resetReported();
        AudioEngine::setEffectsVolume(1.f);
        AudioEngine::setBackgroundMusicVolume(1.f);
        installMixerAudio();
        AudioEngine::init(true);
        ASSERT_STREQ(AudioEngine::backend()->name(), "sdl2_mixer");
        AudioEngine::setSearchPath(dir.path);
        // A square wave at 0.8 of full scale: its peak is known exactly.
        audiotest::writeWav(dir.file("square.wav"), audiotest::tone(2.0, 220, 0.8, Wave::Square));
        ASSERT_TRUE(audiotest::writeMp3(dir.file("tone.mp3"), audiotest::tone(1.0, 440, 0.5, Wave::Sine)));
        Log::clear();
    }
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setSearchPath("");
        Director::destroyInstance();
    }
    MixerInfo info(bool reset = false) {
        MixerInfo i;
        EXPECT_TRUE(queryMixer(AudioEngine::backend(), &i, reset));
        return i;
    }
    // The loudest output over 16 buffers (about 90 ms, past an MP3 encoder's
    // lead-in of silence) mixed after this call.
    MixerInfo settle() {
        uint64_t from = info(true).mixedFrames;
        EXPECT_TRUE(waitFor([&] { return info().mixedFrames >= from + 16 * uint64_t(info().bufferFrames); }))
            << "the device stopped mixing";
        return info();
    }
    audiotest::TempDir dir;
};

TEST_F(AudioMixerTest, OpensWithShortBuffer) {
    MixerInfo i = info();
    EXPECT_TRUE(i.frequency == 44100 || i.frequency == 48000) << i.frequency;
    EXPECT_LE(i.bufferFrames, 512);
    EXPECT_GE(i.mixChannels, 32);
    EXPECT_EQ(i.outputChannels, 2);
}

TEST_F(AudioMixerTest, DecodesMp3AndPlaysAndStopsByHandle) {
    AudioEngine::preloadEffect("tone.mp3");
    EXPECT_EQ(info().cachedEffects, 1);
    EXPECT_EQ(countLines("audio:"), 0) << "decoding the MP3 went wrong";
    unsigned int a = AudioEngine::playEffect("tone.mp3", true);
    // The decoded tone reaches the output: a 0.5 sine at -6 dB headroom.
    EXPECT_NEAR(settle().peakAfterLimiter, 0.25f, 0.03f);
    unsigned int b = AudioEngine::playEffect("tone.mp3", true);
    EXPECT_EQ(info().cachedEffects, 1);  // decoded once
    EXPECT_EQ(AudioEngine::playingEffects(), 2);
    // Their phase offset depends on when the device callback ran, so the sum
    // may land anywhere from cancelling to doubling; it must never exceed two
    // voices' worth.
    float both = settle().peakAfterLimiter;
    EXPECT_LT(both, 0.53f);
    AudioEngine::stopEffect(a);
    EXPECT_EQ(AudioEngine::playingEffects(), 1);
    AudioEngine::stopEffect(a);
    EXPECT_EQ(AudioEngine::playingEffects(), 1);
    AudioEngine::stopEffect(b);
    EXPECT_EQ(AudioEngine::playingEffects(), 0);
    // A one-shot ends by itself; stopping it afterwards is harmless.
    unsigned int once = AudioEngine::playEffect("tone.mp3");
    EXPECT_EQ(AudioEngine::playingEffects(), 1);
    EXPECT_TRUE(waitFor([] { return AudioEngine::playingEffects() == 0; }));
    unsigned int next = AudioEngine::playEffect("tone.mp3", true);
    AudioEngine::stopEffect(once);  // its voice may now belong to `next`
    EXPECT_EQ(AudioEngine::playingEffects(), 1);
    AudioEngine::stopEffect(next);
    EXPECT_EQ(AudioEngine::playingEffects(), 0);
}

TEST_F(AudioMixerTest, VolumesAndPanScaleTheOutput) {
    struct Case {
        const char* what;
        std::function<void()> start;
        float effects, music;  // volumes
        float left, right;     // expected peaks per side
    };
    const float p = 0.8f * 0.5f;  // the square's peak after headroom
    const Case cases[] = {
        {"effect centre", [] { AudioEngine::playEffect("square.wav", true); }, 1.f, 1.f, p, p},
        {"effect at half volume", [] { AudioEngine::playEffect("square.wav", true); }, 0.5f, 1.f, p / 2,
         p / 2},
        {"effect at half gain", [] { AudioEngine::playEffect("square.wav", true, 1.f, 0.f, 0.5f); }, 1.f, 1.f,
         p / 2, p / 2},
        {"effect panned left", [] { AudioEngine::playEffect("square.wav", true, 1.f, -1.f, 1.f); }, 1.f, 1.f,
         p, 0},
        {"effect panned right", [] { AudioEngine::playEffect("square.wav", true, 1.f, 1.f, 1.f); }, 1.f, 1.f,
         0, p},
        {"effect muted", [] { AudioEngine::playEffect("square.wav", true); }, 0.f, 1.f, 0, 0},
        {"music", [] { AudioEngine::playBackgroundMusic("square.wav", true); }, 1.f, 1.f, p, p},
        {"music at quarter volume", [] { AudioEngine::playBackgroundMusic("square.wav", true); }, 1.f, 0.25f,
         p / 4, p / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioEngine::setEffectsVolume(c.effects);
        AudioEngine::setBackgroundMusicVolume(c.music);
        c.start();
        MixerInfo i = settle();
        EXPECT_NEAR(i.peakLeft, c.left, 0.01f);
        EXPECT_NEAR(i.peakRight, c.right, 0.01f);
        AudioEngine::stopAllEffects();
        AudioEngine::stopBackgroundMusic();
    }
}

TEST_F(AudioMixerTest, ChangingEffectsVolumeReachesSoundingEffects) {
    AudioEngine::playEffect("square.wav", true);
    EXPECT_NEAR(settle().peakAfterLimiter, 0.4f, 0.01f);
    AudioEngine::setEffectsVolume(0.25f);
    EXPECT_NEAR(settle().peakAfterLimiter, 0.1f, 0.01f);
}

TEST_F(AudioMixerTest, SixteenEffectsAtOnceDoNotClip) {
    for (int i = 0; i < 16; ++i) AudioEngine::playEffect("square.wav", true);
    EXPECT_EQ(AudioEngine::playingEffects(), 16);
    MixerInfo i = settle();
    // Summed in float they reach 16 * 0.4, which only the limiter brings down.
    EXPECT_GT(i.peakBeforeLimiter, 1.5f);
    EXPECT_LE(i.peakAfterLimiter, 1.0f);
    EXPECT_GT(i.peakAfterLimiter, 0.9f);
}

// The pool starts small and grows as fast drumming needs, up to the limit
// (what happens past it: AudioContractTest).
TEST_F(AudioMixerTest, FastDrummingGrowsTheVoicesUpToTheLimit) {
    int before = info().mixChannels;
    for (int i = 0; i < kEffectVoices + 10; ++i) AudioEngine::playEffect("tone.mp3", true, 1.f, 0.f, 0.1f);
    EXPECT_EQ(AudioEngine::playingEffects(), kEffectVoices);
    EXPECT_EQ(info().mixChannels, kEffectVoices);
    EXPECT_GT(info().mixChannels, before);
}

TEST_F(AudioMixerTest, MusicStartsFromItsBeginningAndStopKeepsIt) {
    AudioEngine::playBackgroundMusic("square.wav", true);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    ASSERT_TRUE(waitFor([this] { return info().musicPosition > 0.3; }));
    AudioEngine::playBackgroundMusic("square.wav", true);  // the same track again restarts it
    EXPECT_LT(info().musicPosition, 0.2);
    AudioEngine::stopBackgroundMusic();
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    EXPECT_GE(info().musicPosition, 0.0) << "the track was released on stop";
    AudioEngine::playBackgroundMusic("tone.mp3", false);  // another track replaces it
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    EXPECT_TRUE(waitFor([] { return !AudioEngine::isBackgroundMusicPlaying(); }));  // one pass, then silence
    AudioEngine::stopBackgroundMusic(true);
    EXPECT_LT(info().musicPosition, 0.0);
}

TEST_F(AudioMixerTest, BadFilesAreLoggedOnceAndStaySilent) {
    std::ofstream(dir.file("junk.mp3")) << "ID3 but nothing that decodes, really not a sound";
    std::ofstream(dir.file("empty.mp3"));
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {{"junk.mp3", "audio: cannot decode "},
                          {"empty.mp3", "audio: cannot decode "},
                          {"absent.mp3", "audio: missing file "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Log::clear();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(AudioEngine::playEffect(c.file), 0u);
            AudioEngine::preloadEffect(c.file);
        }
        EXPECT_EQ(countLines(std::string(c.line) + dir.file(c.file)), 1);
        EXPECT_EQ(AudioEngine::playingEffects(), 0);
        AudioEngine::playBackgroundMusic(c.file, true);
        EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    }
    EXPECT_EQ(info().cachedEffects, 0);
}

// A file replaced on disk (a new family recording) is heard only after
// unloading: the cache would go on playing the old one, and unloading stops
// what still sounds of it rather than leaving a voice on freed samples.
TEST_F(AudioMixerTest, UnloadingAReplacedFileDecodesItAfresh) {
    std::vector<int16_t> loud(22050, 16000), soft(22050, 1600);
    audiotest::writeWav(dir.file("take.wav"), loud, 22050);
    const unsigned a = AudioEngine::playEffect("take.wav", true);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(info().cachedEffects, 1);
    const float before = settle().peakAfterLimiter;
    audiotest::writeWav(dir.file("take.wav"), soft, 22050);
    AudioEngine::unloadEffect("take.wav");
    EXPECT_EQ(info().cachedEffects, 0);
    EXPECT_EQ(AudioEngine::playingEffects(), 0);
    AudioEngine::stopEffect(a);  // a handle of the freed sound: harmless
    AudioEngine::playEffect("take.wav", true);
    const float after = settle().peakAfterLimiter;
    EXPECT_LT(after, before * 0.3f) << before << " then " << after;
    AudioEngine::unloadEffect("never-played.wav");  // nothing cached: nothing to do
    EXPECT_EQ(info().cachedEffects, 1);
}

// An effect is decoded whole: one that would last an hour is refused from
// its headers, with one line, while the same file streams as music.
TEST_F(AudioMixerTest, AnEffectTooLongToDecodeWholeIsRefusedButStreamsAsMusic) {
    audiotest::writeSilentMp3(dir.file("long.mp3"), size_t(4) << 20);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(AudioEngine::playEffect("long.mp3"), 0u);
        AudioEngine::preloadEffect("long.mp3");
    }
    EXPECT_EQ(countLines("audio: cannot load " + dir.file("long.mp3") +
                         " (4194 s long, over the 30 s a sound effect may last)"),
              1);
    EXPECT_EQ(AudioEngine::playingEffects(), 0);
    EXPECT_EQ(info().cachedEffects, 0);
    AudioEngine::playBackgroundMusic("long.mp3", false);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
}

}  // namespace

// The latency benchmark's stamps: one per effect that sounds, under its own
// handle, after it was started; none for an effect that never leaves silence.
class AudioMixerOnsetTest : public AudioMixerTest {
protected:
    void SetUp() override {
        setMixerOnsetStamps(true);
        AudioMixerTest::SetUp();
    }
    void TearDown() override {
        setMixerOnsetStamps(false);
        AudioMixerTest::TearDown();
    }
};

TEST_F(AudioMixerOnsetTest, StampsTheFirstAudibleSampleOfEachEffect) {
    std::vector<int16_t> late = audiotest::tone(0.1, 440, 0.0, Wave::Sine);
    const std::vector<int16_t> beep = audiotest::tone(0.2, 440, 0.5, Wave::Square);
    late.insert(late.end(), beep.begin(), beep.end());
    audiotest::writeWav(dir.file("late.wav"), late);
    audiotest::writeWav(dir.file("silent.wav"), audiotest::tone(0.2, 440, 0.0, Wave::Sine));
    for (const char* f : {"square.wav", "late.wav", "silent.wav"}) AudioEngine::preloadEffect(f);
    std::vector<EffectOnset> onsets;
    takeMixerOnsets(AudioEngine::backend(), &onsets);
    onsets.clear();

    const double before = monotonicSeconds();
    const unsigned int a = AudioEngine::playEffect("square.wav");
    const unsigned int b = AudioEngine::playEffect("late.wav");
    const unsigned int quiet = AudioEngine::playEffect("silent.wav");
    ASSERT_TRUE(waitFor([&] {
        takeMixerOnsets(AudioEngine::backend(), &onsets);
        return onsets.size() >= 2;
    }));
    settle();  // the silent one had time to sound, had it been loud
    takeMixerOnsets(AudioEngine::backend(), &onsets);
    ASSERT_EQ(onsets.size(), 2u);
    for (const EffectOnset& o : onsets) {
        EXPECT_TRUE(o.handle == a || o.handle == b) << o.handle;
        EXPECT_NE(o.handle, quiet);
        EXPECT_GE(o.startedAt, before);
        EXPECT_GT(o.firstSampleAt, o.startedAt);
    }
    EXPECT_NE(onsets[0].handle, onsets[1].handle);
    // The one that starts with silence is heard after the one that does not.
    const EffectOnset& first = onsets[0].handle == a ? onsets[0] : onsets[1];
    const EffectOnset& second = onsets[0].handle == a ? onsets[1] : onsets[0];
    EXPECT_GT(second.firstSampleAt, first.firstSampleAt);
    EXPECT_GT(info().callbacks, 0u);
}
