// The audio facade and the null backend: the journal, handles, volumes and
// the bookkeeping of what would be sounding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <set>

#include "AudioTestFiles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioFiles.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

int countLines(const std::string& needle) {
    int n = 0;
    for (const LogLine& l : Log::lines())
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

std::vector<JournalEvent> audioEvents() {
    static const std::set<std::string> kinds = {"effect",         "stop-effect", "stop-all-effects",
                                                "music",          "stop-music",  "music-volume",
                                                "effects-volume", "preload",     "unload"};
    std::vector<JournalEvent> out;
    for (const JournalEvent& e : Journal::events())
        if (kinds.count(e.ev)) out.push_back(e);
    return out;
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        audiofiles::resetReported();
        AudioEngine::init(false);
        AudioEngine::setSearchPath(dir.path);
        AudioEngine::setEffectsVolume(1.f);
        AudioEngine::setBackgroundMusicVolume(1.f);
        audiotest::writeWav(dir.file("half.wav"), audiotest::tone(0.5, 440, 0.5, audiotest::Wave::Sine));
        ASSERT_TRUE(
            audiotest::writeMp3(dir.file("half.mp3"), audiotest::tone(0.5, 440, 0.5, audiotest::Wave::Sine)));
        Journal::clear();
        Log::clear();
    }
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setSearchPath("");
        Director::destroyInstance();
    }
    audiotest::TempDir dir;
};

TEST_F(AudioEngineTest, JournalRecordsEveryCallInOrderWithVirtualTime) {
    struct Case {
        std::function<void()> call;
        std::string ev;
        std::vector<std::pair<std::string, JournalValue>> fields;
    };
    unsigned int handle = 0;
    const std::vector<Case> cases = {
        {[] { AudioEngine::playBackgroundMusic("half.mp3", true); },
         "music",
         {{"file", std::string("half.mp3")}, {"loop", true}}},
        {[&] { handle = AudioEngine::playEffect("half.wav", true, 1.f, -0.5f, 0.8f); },
         "effect",
         {{"file", std::string("half.wav")},
          {"loop", true},
          {"pitch", 1.0},
          {"pan", -0.5},
          {"gain", double(0.8f)}}},
        {[] { AudioEngine::preloadEffect("half.mp3"); }, "preload", {{"file", std::string("half.mp3")}}},
        {[] { AudioEngine::unloadEffect("half.mp3"); }, "unload", {{"file", std::string("half.mp3")}}},
        {[] { AudioEngine::setEffectsVolume(0.25f); }, "effects-volume", {{"value", 0.25}}},
        {[&] { AudioEngine::stopEffect(handle); }, "stop-effect", {}},
        {[] { AudioEngine::stopAllEffects(); }, "stop-all-effects", {}},
        {[] { AudioEngine::setBackgroundMusicVolume(0.5f); }, "music-volume", {{"value", 0.5}}},
        {[] { AudioEngine::stopBackgroundMusic(); }, "stop-music", {{"release", false}}},
    };
    Director* director = Director::getInstance();
    std::vector<double> called;
    for (const Case& c : cases) {
        called.push_back(director->time());
        c.call();
        director->advance(0.25);
    }
    std::vector<JournalEvent> events = audioEvents();
    ASSERT_EQ(events.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].ev);
        EXPECT_EQ(events[i].ev, cases[i].ev);
        EXPECT_NEAR(events[i].t, called[i], 1e-9);
        for (const auto& [key, value] : cases[i].fields) {
            const JournalValue* got = events[i].get(key);
            ASSERT_NE(got, nullptr) << key;
            EXPECT_EQ(*got, value) << key;
        }
    }
    EXPECT_GT(called.back(), called.front() + 1.5);  // time really moved between the calls
    EXPECT_EQ(events[1].getNumber("handle"), double(handle));
    EXPECT_EQ(events[5].getNumber("handle"), double(handle));
}

TEST_F(AudioEngineTest, HandlesAreUniqueAndNeverZero) {
    std::set<unsigned int> seen;
    for (int i = 0; i < 2000; ++i) {
        unsigned int h = AudioEngine::playEffect(i % 2 ? "half.wav" : "missing.mp3");
        EXPECT_NE(h, 0u);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " given twice";
    }
}

TEST_F(AudioEngineTest, StopByHandleStopsOnlyThatEffect) {
    unsigned int a = AudioEngine::playEffect("half.wav", true);
    unsigned int b = AudioEngine::playEffect("half.mp3", true);
    unsigned int c = AudioEngine::playEffect("half.wav", true);
    ASSERT_EQ(AudioEngine::playingEffects(), 3);
    AudioEngine::stopEffect(b);
    EXPECT_EQ(AudioEngine::playingEffects(), 2);
    // Stopping again, an unknown handle or 0 is harmless.
    for (unsigned int h : {b, 0u, c + 1000u}) {
        AudioEngine::stopEffect(h);
        EXPECT_EQ(AudioEngine::playingEffects(), 2) << "after stopping " << h;
    }
    AudioEngine::stopEffect(a);
    EXPECT_EQ(AudioEngine::playingEffects(), 1);
    AudioEngine::stopAllEffects();
    EXPECT_EQ(AudioEngine::playingEffects(), 0);
}

TEST_F(AudioEngineTest, VolumesAreClampedAndReachTheBackend) {
    struct Case {
        float set, expected;
    };
    const Case cases[] = {{0.3f, 0.3f},         {-0.5f, 0.f}, {1.7f, 1.f},
                          {std::nanf(""), 0.f}, {1.f, 1.f},   {0.f, 0.f}};
    auto* null = dynamic_cast<NullAudioBackend*>(AudioEngine::backend());
    ASSERT_NE(null, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        AudioEngine::setEffectsVolume(c.set);
        AudioEngine::setBackgroundMusicVolume(1.f - c.expected);
        EXPECT_FLOAT_EQ(AudioEngine::getEffectsVolume(), c.expected);
        EXPECT_FLOAT_EQ(null->effectsVolume(), c.expected);
        EXPECT_FLOAT_EQ(AudioEngine::getBackgroundMusicVolume(), 1.f - c.expected);
        EXPECT_FLOAT_EQ(null->musicVolume(), 1.f - c.expected);
        EXPECT_FLOAT_EQ(float(Journal::eventsOf("effects-volume").back().getNumber("value", -1)), c.expected);
    }
    // A backend installed later starts with the volumes already chosen.
    AudioEngine::setEffectsVolume(0.4f);
    AudioEngine::setBackend(std::make_unique<NullAudioBackend>());
    auto* fresh = dynamic_cast<NullAudioBackend*>(AudioEngine::backend());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(fresh->effectsVolume(), 0.4f);
}

TEST_F(AudioEngineTest, NullBackendCountsEffectsUntilTheirLengthRunsOut) {
    double now = 0.0;
    auto backend = std::make_unique<NullAudioBackend>([&now] { return now; });
    NullAudioBackend* null = backend.get();
    AudioEngine::setBackend(std::move(backend));
    EXPECT_NEAR(null->lengthOf(dir.file("half.wav"), true), 0.5, 1e-6);
    EXPECT_NEAR(null->lengthOf(dir.file("half.mp3"), true), 0.5, 0.06);  // encoder padding
    AudioEngine::playEffect("half.wav");
    AudioEngine::playEffect("half.mp3");
    AudioEngine::playEffect("half.wav", true);
    struct Step {
        double time;
        int playing;
    };
    for (Step s : {Step{0.0, 3}, Step{0.45, 3}, Step{0.51, 2}, Step{0.6, 1}, Step{100.0, 1}}) {
        now = s.time;
        EXPECT_EQ(AudioEngine::playingEffects(), s.playing) << "at " << s.time;
    }
}

TEST_F(AudioEngineTest, MusicPlaysReplacesAndStops) {
    double now = 0.0;
    AudioEngine::setBackend(std::make_unique<NullAudioBackend>([&now] { return now; }));
    AudioEngine::playBackgroundMusic("half.wav", false);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    now = 0.6;  // a track that does not loop ends
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::playBackgroundMusic("half.mp3", true);
    now = 50.0;
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::stopBackgroundMusic();
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::playBackgroundMusic("gone.mp3", true);
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    std::vector<JournalEvent> music = Journal::eventsOf("music");
    ASSERT_EQ(music.size(), 3u);
    EXPECT_EQ(music[0].getString("file"), "half.wav");
    EXPECT_FALSE(music[0].getBool("loop", true));
    EXPECT_EQ(music[2].getString("file"), "gone.mp3");
}

TEST_F(AudioEngineTest, MissingFileIsLoggedOnceAndStaysSilent) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(AudioEngine::playEffect("nope.mp3"), 0u);
        AudioEngine::preloadEffect("nope.mp3");
    }
    AudioEngine::playBackgroundMusic("nope.mp3", true);
    EXPECT_EQ(countLines("audio: missing file " + dir.file("nope.mp3")), 1);
    EXPECT_EQ(AudioEngine::playingEffects(), 0);
    EXPECT_EQ(Journal::eventsOf("effect").size(), 3u);  // the calls are still journaled
    AudioEngine::playEffect("other.mp3");
    EXPECT_EQ(countLines("audio: missing file " + dir.file("other.mp3")), 1);
}

// A sound that exists but cannot be read (a folder, a FIFO nobody writes
// to) is silent with one line, as a missing one is, and never blocks.
TEST_F(AudioEngineTest, UnreadableFileIsLoggedOnceAndStaysSilent) {
    ASSERT_EQ(::mkdir(dir.file("folder.mp3").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo.mp3").c_str(), 0644), 0);
    for (const char* name : {"folder.mp3", "fifo.mp3"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 3; ++i) EXPECT_NE(AudioEngine::playEffect(name), 0u);
        AudioEngine::playBackgroundMusic(name, true);
        EXPECT_EQ(countLines("audio: cannot read " + dir.file(name)), 1);
        EXPECT_EQ(AudioEngine::playingEffects(), 0);
        EXPECT_LT(audiofiles::probeDuration(dir.file(name)), 0.0);
    }
}

// Headless runs check a sound as the window build does before decoding it:
// what the window would refuse is silent here too, with the same one line.
TEST_F(AudioEngineTest, TheNullBackendRefusesWhatTheWindowWouldNotDecode) {
    std::ofstream(dir.file("junk.mp3")) << "ID3 but nothing that decodes, really not a sound";
    std::ofstream(dir.file("empty.mp3"));
    {
        std::mt19937 random(7);
        std::ofstream noise(dir.file("noise.mp3"), std::ios::binary);
        for (int i = 0; i < 65536; ++i) noise.put(char(random() & 0xff));
    }
    audiotest::writeSilentMp3(dir.file("long.mp3"), size_t(4) << 20);
    struct Case {
        const char* file;
        const char* line;
        bool asMusic;  // whether it still plays as music, which streams
    };
    const Case cases[] = {{"junk.mp3", "audio: cannot decode ", false},
                          {"empty.mp3", "audio: cannot decode ", false},
                          {"noise.mp3", "audio: cannot decode ", false},
                          {"long.mp3", "audio: cannot load ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(AudioEngine::playEffect(c.file), 0u);
            AudioEngine::preloadEffect(c.file);
        }
        EXPECT_EQ(countLines(std::string(c.line) + dir.file(c.file)), 1);
        EXPECT_EQ(AudioEngine::playingEffects(), 0);
        // A fresh backend for music: the effect's verdict is remembered per file.
        AudioEngine::setBackend(std::make_unique<NullAudioBackend>());
        AudioEngine::playBackgroundMusic(c.file, true);
        EXPECT_EQ(AudioEngine::isBackgroundMusicPlaying(), c.asMusic);
        AudioEngine::stopBackgroundMusic(true);
    }
    EXPECT_EQ(countLines("4194 s long, over the 30 s a sound effect may last"), 1);
}

TEST_F(AudioEngineTest, NoDeviceFallsBackToSilence) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    installMixerAudio();
    AudioEngine::init(true);
    if (old) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_STREQ(AudioEngine::backend()->name(), "null");
    EXPECT_EQ(countLines("audio: no sound device ("), 1);
    EXPECT_EQ(countLines("); running silent"), 1);
    EXPECT_NE(AudioEngine::playEffect("half.wav"), 0u);  // and the game goes on
    EXPECT_EQ(AudioEngine::playingEffects(), 1);
}

TEST(AudioFilesTest, ProbeDurationReadsHeadersOrSaysUnknown) {
    audiotest::TempDir dir;
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        double expected;  // negative: unknown
        double tolerance;
    };
    const Case cases[] = {
        {"a.wav", [](const std::string& p) { audiotest::writeWav(p, std::vector<int16_t>(22050)); }, 0.5,
         1e-6},
        {"b.wav", [](const std::string& p) { audiotest::writeWav(p, std::vector<int16_t>(22050), 22050); },
         1.0, 1e-6},
        {"c.mp3",
         [](const std::string& p) {
             audiotest::writeMp3(p, audiotest::tone(2.0, 300, 0.3, audiotest::Wave::Sine));
         },
         2.0, 0.06},
        {"d.mp3",
         [](const std::string& p) {
             audiotest::writeMp3(p, audiotest::tone(0.7, 300, 0.3, audiotest::Wave::Sine, 22050), 22050);
         },
         0.7, 0.1},
        // With the LAME tag: to the sample, the encoder's delay and padding
        // taken off (MPEG-1, MPEG-2 and a length that is no whole frame).
        {"tagged.mp3",
         [](const std::string& p) {
             audiotest::writeMp3(p, audiotest::tone(0.5, 440, 0.5, audiotest::Wave::Sine), 44100, true);
         },
         0.5, 0.5 / 44100},
        {"tagged22.mp3",
         [](const std::string& p) {
             audiotest::writeMp3(p, audiotest::tone(1.0, 300, 0.3, audiotest::Wave::Sine, 22050), 22050,
                                 true);
         },
         1.0, 0.5 / 22050},
        {"tagged-odd.mp3",
         [](const std::string& p) {
             std::vector<int16_t> pcm = audiotest::tone(1.0, 300, 0.3, audiotest::Wave::Sine);
             pcm.resize(12345);
             audiotest::writeMp3(p, pcm, 44100, true);
         },
         12345.0 / 44100, 0.5 / 44100},
        // A chunk whose size wraps a 32-bit sum to a step of nothing: read as
        // unknown, not walked over for ever.
        {"wrapping.wav",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary)
                 << std::string("RIFF\0\0\0\0WAVEjunk\xf8\xff\xff\xff", 20) << std::string(16, '\0');
         },
         -1, 0},
        {"junk.mp3", [](const std::string& p) { std::ofstream(p) << "this is not a sound at all"; }, -1, 0},
        {"absent.mp3", [](const std::string&) {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(dir.file(c.name));
        double got = audiofiles::probeDuration(dir.file(c.name));
        if (c.expected < 0) {
            EXPECT_LT(got, 0.0);
        } else {
            EXPECT_NEAR(got, c.expected, c.tolerance);
        }
    }
}

// The delay and padding come only from a tag whose checksum holds: one
// changed byte in it and the probe counts whole frames, as for a file with
// no tag at all (LAME writes the same sound frames either way).
TEST(AudioFilesTest, ProbeDurationIgnoresADamagedLameTag) {
    audiotest::TempDir dir;
    const std::vector<int16_t> pcm = audiotest::tone(0.5, 440, 0.5, audiotest::Wave::Sine);
    ASSERT_TRUE(audiotest::writeMp3(dir.file("plain.mp3"), pcm));
    ASSERT_TRUE(audiotest::writeMp3(dir.file("tagged.mp3"), pcm, 44100, true));
    const double plain = audiofiles::probeDuration(dir.file("plain.mp3"));
    const double tagged = audiofiles::probeDuration(dir.file("tagged.mp3"));
    EXPECT_NEAR(tagged, 0.5, 0.5 / 44100);
    EXPECT_GT(plain - tagged, 1000.0 / 44100);  // the gap is over a thousand samples

    std::string bytes;
    {
        std::ifstream in(dir.file("tagged.mp3"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t lame = bytes.find("LAME");
    ASSERT_NE(lame, std::string::npos);
    bytes[lame + 21] = char(bytes[lame + 21] ^ 0x01);  // the delay's high bits
    std::ofstream(dir.file("damaged.mp3"), std::ios::binary) << bytes;
    EXPECT_DOUBLE_EQ(audiofiles::probeDuration(dir.file("damaged.mp3")), plain);
}

}  // namespace
