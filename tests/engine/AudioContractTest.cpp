// The effect voices every backend gives (AudioBackend.h), from the steps in
// AudioContract.json that the browser suite runs against Web Audio too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "AudioTestFiles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioFiles.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Replays one shared list of steps on each backend and compares the voices with the list after
// every step. The fixture opens the backend named by the test's parameter, gives it a short tone
// and closes it through the facade. The test then calls the backend directly with handles from the
// list, so the voices carry over from one step to the next. The log is read at the end to see
// whether a request for another pitch was reported.
nlohmann::json contract() {
    std::ifstream in(std::string(WIMBREL_SOURCE_DIR) + "/tests/engine/AudioContract.json");
    return nlohmann::json::parse(in);
}

struct BackendCase {
    const char* name;
    // Makes the backend under test (the facade keeps the device one).
    std::function<AudioBackend*()> open;
    // Whether a pitch other than 1.0 leaves a line in the log. The null backend leaves none, so a
    // mixer case that had fallen back to it would fail here.
    bool logsPitch;
};

void PrintTo(const BackendCase& c, std::ostream* os) { *os << c.name; }

class AudioContract : public ::testing::TestWithParam<BackendCase> {
protected:
    void SetUp() override {
        // Set before the backend opens, since SDL reads the driver's name when its audio starts; a
        // driver already chosen outside is kept.
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::setQuiet(true);
        Log::clear();
        audiofiles::resetReported();
        audiotest::writeWav(dir.file("tone.wav"), audiotest::tone(0.5, 440, 0.2, audiotest::Wave::Sine));
        // Borrowed: the facade keeps the backend, so the pointer is good only until
        // AudioEngine::end() in TearDown.
        backend_ = GetParam().open();
        ASSERT_NE(backend_, nullptr);
        ASSERT_TRUE(backend_->preload(dir.file("tone.wav")));
    }
    void TearDown() override {
        AudioEngine::end();
        Director::destroyInstance();
    }
    audiotest::TempDir dir;
    AudioBackend* backend_ = nullptr;
};

TEST_P(AudioContract, TheOldestEffectGivesWayAtTheVoiceLimit) {
    const nlohmann::json c = contract();
    EXPECT_EQ(c["voices"].get<int>(), kEffectVoices);
    const std::string file = dir.file("tone.wav");
    // Ranges include both ends: [3, 5] calls f with 3, 4 and 5, and [3, 3] with 3 alone.
    auto each = [](const nlohmann::json& range, const std::function<void(unsigned)>& f) {
        for (unsigned h = range[0].get<unsigned>(); h <= range[1].get<unsigned>(); ++h) f(h);
    };
    // Within a step the order is fixed here, not by the file: play, stop, stopAll, then the
    // checks.
    for (const nlohmann::json& step : c["steps"]) {
        const std::string what = step["what"];
        if (step.contains("play")) {
            const float pitch = step.value("pitch", 1.0f);
            // Looped, so a voice ends only by a stop or by giving way, however long the steps
            // take.
            each(step["play"], [&](unsigned h) { backend_->playEffect(file, true, pitch, 0.f, 0.05f, h); });
        }
        if (step.contains("stop")) each(step["stop"], [&](unsigned h) { backend_->stopEffect(h); });
        if (step.value("stopAll", false)) backend_->stopAll();
        EXPECT_EQ(backend_->playingCount(), step["playing"].get<int>()) << what;
        if (step.contains("sounding"))
            each(step["sounding"],
                 [&](unsigned h) { EXPECT_TRUE(backend_->isEffectPlaying(h)) << what << ": handle " << h; });
        if (step.contains("silent"))
            each(step["silent"],
                 [&](unsigned h) { EXPECT_FALSE(backend_->isEffectPlaying(h)) << what << ": handle " << h; });
    }
    int pitchLines = 0;
    // One line is expected for the whole run, however many effects asked for another pitch.
    for (const LogLine& l : Log::lines())
        pitchLines += l.text.find("pitch other than 1.0") != std::string::npos;
    EXPECT_EQ(pitchLines, GetParam().logsPitch ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioContract,
                         ::testing::Values(BackendCase{"Mixer",
                                                       [] {
                                                           // The mixer has to be installed before init(true),
                                                           // which opens the device.
                                                           installMixerAudio();
                                                           AudioEngine::init(true);
                                                           return AudioEngine::backend();
                                                       },
                                                       true},
                                           BackendCase{"Null",
                                                       [] {
                                                           AudioEngine::init(false);
                                                           return AudioEngine::backend();
                                                       },
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
