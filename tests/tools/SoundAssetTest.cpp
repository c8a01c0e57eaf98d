// The generated sounds: they decode, fit the slots the game gives them, the
// notes are in tune and the loops have no seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "Speech.h"
#include "engine/backend/MixerAudioBackend.h"

using namespace assettest;

namespace {

std::vector<std::string> allMp3() {
    std::vector<std::string> v;
    for (const assetgen::Asset& a : assetgen::manifest())
        if (a.kind == assetgen::AssetKind::Sound) v.push_back(a.name);
    return v;
}

float peak(const std::vector<float>& p) {
    float m = 0;
    for (float v : p) m = std::max(m, std::fabs(v));
    return m;
}

double rms(const std::vector<float>& p, size_t from, size_t n) {
    double s = 0;
    for (size_t i = from; i < from + n && i < p.size(); ++i) s += double(p[i]) * p[i];
    return std::sqrt(s / double(std::max<size_t>(1, n)));
}

TEST(Sounds, EveryMp3DecodesOnTheMixerBackend) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto backend = engine::createMixerAudioBackend(&why);
    if (!backend) GTEST_SKIP() << "no SDL audio device: " << why;
    for (const std::string& name : allMp3()) EXPECT_TRUE(backend->preload(path(name))) << name;
}

TEST(Sounds, EveryMp3IsMono44kHzAndAudible) {
    const auto names = allMp3();
    ASSERT_GT(names.size(), 150u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Sound s = decodeMp3(name);
        EXPECT_EQ(s.rate, 44100);
        EXPECT_EQ(s.channels, 1);
        EXPECT_GT(s.seconds(), 0.08);
        EXPECT_GT(peak(s.pcm), 0.2f);
        EXPECT_LE(peak(s.pcm), 1.0f);
        EXPECT_GE(s.delay, 0) << "no LAME tag with the encoder delay";
    }
}

// How long the game lets each clip be heard.
struct Slot {
    std::string file;
    double slot, atLeast;  // seconds
};

std::vector<Slot> slots() {
    std::vector<Slot> v;
    for (int i = 1; i <= 26; ++i) {
        v.push_back({"Alpha_" + std::to_string(i) + ".mp3", 1.2, 0.2});
        v.push_back({"Alpha_" + std::to_string(i) + "_1.mp3", 1.2, 0.5});
    }
    for (int n = 1; n <= 20; ++n) v.push_back({"no_" + std::to_string(n) + ".mp3", 1.2, 0.2});
    for (const char* p :
         {"Awesome", "Congratulations", "How smart", "Perfect", "Thats amazing", "You are the best"})
        v.push_back({std::string(p) + ".mp3", 1.58, 0.3});
    for (const char* p : {"Its a wrong one", "No No No", "Nooo", "Not that one my dear", "Ooo Try again"})
        v.push_back({std::string(p) + ".mp3", 1.8, 0.3});
    v.push_back({"can you please find.mp3", 1.66, 0.6});
    v.push_back({"word complite win sound.mp3", 3.0, 1.5});
    for (const char* n :
         {"cow",      "sheep",    "hen",      "chick",  "rooster",   "goat",    "mountain_goat",
          "duck",     "pig",      "horse",    "rabbit", "buffalo",   "cat",     "dog",
          "elephant", "tiger",    "lion",     "bird",   "snake",     "zebra",   "panda",
          "monkey",   "giraffe",  "squirrel", "bear",   "baby_deer", "kangroo", "leopard",
          "wolf",     "reindeer", "rhino",    "hippo",  "echidna"}) {
        const std::string call = std::string(n) + "1.mp3";
        v.push_back({std::string(n) + ".mp3", 1.1, 0.2});
        double slot = 1.1, atLeast = 0.3;
        if (call == "cow1.mp3") slot = 1.59, atLeast = 0.9;
        if (call == "rooster1.mp3") slot = 3.22, atLeast = 1.8;
        if (call == "buffalo1.mp3") slot = 2.0, atLeast = 1.1;
        if (call == "wolf1.mp3") slot = 3.1, atLeast = 1.8;
        v.push_back({call, slot, atLeast});
    }
    return v;
}

// Every spoken clip at one loudness: within 2 dB of the middle one, measured
// on the decoded file over its voiced part.
TEST(Sounds, SpeechIsAllAtOneLevel) {
    std::vector<std::pair<double, std::string>> levels;
    for (const assetgen::Asset& a : assetgen::manifest())
        if (!a.speechGroup.empty())
            levels.push_back({assetgen::speechLevelDb(decodeMp3(a.name).gapless(), 44100), a.name});
    ASSERT_GE(levels.size(), 129u);
    std::sort(levels.begin(), levels.end());
    const double middle = levels[levels.size() / 2].first;
    std::printf("speech levels %.2f .. %.2f dBFS, middle %.2f\n", levels.front().first, levels.back().first,
                middle);
    for (const auto& [level, name] : levels) EXPECT_NEAR(level, middle, 2.0) << name;
}

TEST(Sounds, ClipsFitTheSlotsTheyArePlayedIn) {
    for (const Slot& s : slots()) {
        SCOPED_TRACE(s.file);
        const Sound snd = decodeMp3(s.file);
        const double len = double(snd.gapless().size()) / 44100;
        EXPECT_LE(len, s.slot) << "cut off by its slot";
        EXPECT_GE(len, s.atLeast) << "much shorter than its slot";
    }
}

// Fundamental by normalised autocorrelation over 180..700 Hz.
double pitchOf(const std::vector<float>& x, double from, double to) {
    const size_t a = size_t(from * 44100), n = size_t((to - from) * 44100);
    double best = -1;
    int bestLag = 0;
    std::vector<double> r(400, 0);
    for (int lag = 44100 / 700; lag <= 44100 / 180; ++lag) {
        double num = 0, e1 = 0, e2 = 0;
        for (size_t i = a; i < a + n && i + size_t(lag) < x.size(); ++i) {
            num += double(x[i]) * x[i + size_t(lag)];
            e1 += double(x[i]) * x[i];
            e2 += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
        }
        r[size_t(lag)] = num / std::sqrt(e1 * e2 + 1e-12);
        if (r[size_t(lag)] > best) best = r[size_t(lag)], bestLag = lag;
    }
    // A periodic sound correlates as well at two periods as at one: take the
    // shortest lag that comes close to the best.
    for (int lag = 44100 / 700 + 1; lag < bestLag; ++lag)
        if (r[size_t(lag)] > 0.9 * best && r[size_t(lag)] >= r[size_t(lag - 1)] &&
            r[size_t(lag)] >= r[size_t(lag + 1)]) {
            bestLag = lag;
            break;
        }
    // Parabolic refinement around the chosen lag.
    const double l = r[size_t(bestLag - 1)], c = r[size_t(bestLag)], rr = r[size_t(bestLag + 1)];
    const double shift = (l - 2 * c + rr) != 0 ? 0.5 * (l - rr) / (l - 2 * c + rr) : 0;
    return 44100 / (bestLag + shift);
}

TEST(Sounds, PianoAndXylophoneAreTunedToTheCMajorScale) {
    const int midi[8] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int instrument : {1, 2})
        for (int k = 1; k <= 8; ++k) {
            const std::string name = std::to_string(instrument) + "_" + std::to_string(k) + ".mp3";
            SCOPED_TRACE(name);
            const Sound s = decodeMp3(name);
            const double expected = 440 * std::pow(2, (midi[k - 1] - 69) / 12.0);
            EXPECT_NEAR(pitchOf(s.gapless(), 0.1, 0.5), expected, expected * 0.015);
        }
}

TEST(Sounds, HiHatIsBrightAndBassDrumIsDeep) {
    auto crossings = [](const std::string& name) {
        const std::vector<float> p = decodeMp3(name).gapless();
        int z = 0;
        const size_t n = std::min<size_t>(p.size(), 44100 / 10);
        for (size_t i = 1; i < n; ++i) z += (p[i - 1] < 0) != (p[i] < 0);
        return z;
    };
    EXPECT_GT(crossings("3_1.mp3"), 10 * crossings("3_6.mp3"));
    EXPECT_GT(crossings("3_4.mp3"), 10 * crossings("3_6.mp3"));
}

TEST(Sounds, TunesLoopWithoutASeam) {
    std::vector<std::string> loops = {"bg.mp3"};
    for (int k = 2; k <= 6; ++k) loops.push_back("btn_piano(" + std::to_string(k) + ").mp3");
    for (const std::string& name : loops) {
        SCOPED_TRACE(name);
        const std::vector<float> p = decodeMp3(name).gapless();
        const double len = double(p.size()) / 44100;
        if (name != "bg.mp3") {
            EXPECT_GE(len, 8.0);
            EXPECT_LE(len, 20.0);
        } else {
            EXPECT_GE(len, 8.0);
        }
        // No fade or gap at either end: the ends are as loud as the tune.
        const size_t edge = 44100 * 3 / 100;
        const double whole = rms(p, 0, p.size());
        EXPECT_GT(rms(p, 0, edge), 0.2 * whole);
        EXPECT_GT(rms(p, p.size() - edge, edge), 0.2 * whole);
        // The jump from the last sample to the first is like the tune's own steps.
        std::vector<float> steps;
        for (size_t i = 1; i < p.size(); ++i) steps.push_back(std::fabs(p[i] - p[i - 1]));
        auto nth = steps.begin() + long(steps.size() * 995 / 1000);
        std::nth_element(steps.begin(), nth, steps.end());
        EXPECT_LE(std::fabs(p.front() - p.back()), *nth);
    }
}

}  // namespace
