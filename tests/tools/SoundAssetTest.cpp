// The generated sounds: they decode without clipping, fit the slots the game
// gives them, the notes start at once and are in tune, and the loops have no seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "Measure.h"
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

// The file as libmpg123 decodes it (the game's decoder): float, gapless.
std::vector<float> decoded(const std::string& name) {
    const assetgen::Decoded d = assetgen::decodeMp3Float(readFile(path(name)));
    EXPECT_EQ(d.rate, 44100) << name;
    return d.pcm;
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

// No file clips in the game's decoder: decoded to float (where an overshoot
// past full scale survives), every sample stays at or under -0.5 dBFS, and
// LAME's 16-bit decoder has nothing at full scale either.
TEST(Sounds, NoDecodedSampleReachesFullScale) {
    const float ceiling = float(std::pow(10.0, -0.5 / 20));
    for (const std::string& name : allMp3()) {
        SCOPED_TRACE(name);
        const std::vector<float> f = decoded(name);
        ASSERT_FALSE(f.empty());
        EXPECT_LE(peak(f), ceiling) << 20 * std::log10(peak(f)) << " dBFS";
        const Sound s = decodeMp3(name);
        EXPECT_EQ(std::count_if(s.pcm.begin(), s.pcm.end(),
                                [](float v) { return v >= 32767 / 32768.f || v <= -1; }),
                  0);
    }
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

// Magnitude of the Hann-windowed DFT of x[from, from + n) at `hz`.
double magnitudeAt(const std::vector<float>& x, size_t from, size_t n, double hz) {
    n = std::min(n, x.size() > from ? x.size() - from : 0);
    const std::complex<double> step = std::polar(1.0, -2 * M_PI * hz / 44100);
    std::complex<double> turn = 1, sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
        sum += w * double(x[from + i]) * turn;
        turn *= step;
    }
    return std::abs(sum) / double(std::max<size_t>(n, 1));
}

// The strongest frequency within a semitone of `nominal`, to a hundredth of a
// cent: a scan in cents, then finer scans around the best.
double fundamentalNear(const std::vector<float>& x, double nominal, double from, double to) {
    const size_t a = size_t(from * 44100), n = size_t((to - from) * 44100);
    double best = 0;
    for (double step : {1.0, 0.1, 0.01}) {
        const double centre = best;
        double top = -1;
        for (double c = centre - (step == 1.0 ? 100 : 10 * step);
             c <= centre + (step == 1.0 ? 100 : 10 * step); c += step) {
            const double m = magnitudeAt(x, a, n, nominal * std::pow(2, c / 1200));
            if (m > top) top = m, best = c;
        }
    }
    return nominal * std::pow(2, best / 1200);
}

double cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

const int kScaleMidi[8] = {60, 62, 64, 65, 67, 69, 71, 72};
double midiHz(int m) { return 440 * std::pow(2, (m - 69) / 12.0); }

// Each key and bar sounds its note of C major within 3 cents, measured on the
// decoded file after its attack.
TEST(Sounds, PianoAndXylophoneAreTunedToTheCMajorScale) {
    struct Instrument {
        const char* prefix;
        double from, to;  // seconds: the window the pitch is read in
    };
    for (const Instrument& in : {Instrument{"1_", 0.1, 0.6}, Instrument{"2_", 0.01, 0.25}})
        for (int k = 1; k <= 8; ++k) {
            const std::string name = in.prefix + std::to_string(k) + ".mp3";
            SCOPED_TRACE(name);
            const double expected = midiHz(kScaleMidi[k - 1]);
            const double heard = fundamentalNear(decoded(name), expected, in.from, in.to);
            EXPECT_NEAR(cents(heard, expected), 0, 3) << heard << " Hz";
        }
}

// A piano's fundamental dies away steadily. Two strings that cancel each other
// make it dip far under its own trend and swell back (a "wah"): its level in
// 50 ms frames stays within 10 dB of the straight line fitted through them.
TEST(Sounds, PianoFundamentalFollowsItsDecayTrend) {
    for (int k = 1; k <= 8; ++k) {
        const std::string name = "1_" + std::to_string(k) + ".mp3";
        SCOPED_TRACE(name);
        const std::vector<float> x = decoded(name);
        const double f0 = fundamentalNear(x, midiHz(kScaleMidi[k - 1]), 0.1, 0.6);
        const size_t frame = 44100 / 20;
        std::vector<double> t, db;
        // Up to where the file fades out (the last 0.3 s).
        for (size_t at = 44100 / 20; at + frame + 44100 * 3 / 10 <= x.size(); at += frame / 2) {
            t.push_back(double(at) / 44100);
            db.push_back(20 * std::log10(magnitudeAt(x, at, frame, f0) + 1e-9));
        }
        ASSERT_GE(t.size(), 20u);
        double st = 0, sd = 0, stt = 0, std_ = 0;
        for (size_t i = 0; i < t.size(); ++i)
            st += t[i], sd += db[i], stt += t[i] * t[i], std_ += t[i] * db[i];
        const double n = double(t.size());
        const double slope = (n * std_ - st * sd) / (n * stt - st * st), offset = (sd - slope * st) / n;
        EXPECT_LT(slope, 0) << "the fundamental does not die away";
        double worst = 0, when = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            const double off = std::fabs(db[i] - (offset + slope * t[i]));
            if (off > worst) worst = off, when = t[i];
        }
        EXPECT_LE(worst, 10) << "at " << when << " s";
    }
}

// The instruments' notes start at once (no latency before the sound: its first
// sample at -40 dB of its peak lies within 1 ms of the file's start) and end
// on a fade, not a cut.
TEST(Sounds, NotesStartAtOnceAndEndOnAFade) {
    std::vector<std::string> notes;
    for (int k = 1; k <= 8; ++k) notes.push_back("1_" + std::to_string(k) + ".mp3");
    for (int k = 1; k <= 8; ++k) notes.push_back("2_" + std::to_string(k) + ".mp3");
    for (int k = 1; k <= 10; ++k) notes.push_back("3_" + std::to_string(k) + ".mp3");
    for (const std::string& name : notes) {
        SCOPED_TRACE(name);
        const std::vector<float> x = decoded(name);
        ASSERT_GT(x.size(), 44100u / 10);
        EXPECT_LE(assetgen::onsetSeconds(x), 0.001);
        const size_t frame = 441;
        double loudest = 0;
        for (size_t at = 0; at + frame <= x.size(); at += frame)
            loudest = std::max(loudest, rms(x, at, frame));
        EXPECT_LT(rms(x, x.size() - frame, frame), loudest * 0.01) << "the last 10 ms are within 40 dB";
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
        // No fade or gap at either end: each end is at least half as loud as
        // the quietest twentieth of the tune's own 30 ms stretches (a struck
        // note dies away before the next one anyway, so that is the measure).
        const size_t edge = 44100 * 3 / 100;
        std::vector<double> stretches;
        for (size_t at = edge; at + 2 * edge <= p.size(); at += edge) stretches.push_back(rms(p, at, edge));
        ASSERT_GT(stretches.size(), 100u);
        std::nth_element(stretches.begin(), stretches.begin() + long(stretches.size() / 20), stretches.end());
        const double quiet = stretches[stretches.size() / 20];
        EXPECT_GT(quiet, 0.02 * rms(p, 0, p.size())) << "the tune itself has gaps";
        EXPECT_GT(rms(p, 0, edge), 0.5 * quiet);
        EXPECT_GT(rms(p, p.size() - edge, edge), 0.5 * quiet);
        // The jump from the last sample to the first is like the tune's own steps.
        std::vector<float> steps;
        for (size_t i = 1; i < p.size(); ++i) steps.push_back(std::fabs(p[i] - p[i - 1]));
        auto nth = steps.begin() + long(steps.size() * 995 / 1000);
        std::nth_element(steps.begin(), nth, steps.end());
        EXPECT_LE(std::fabs(p.front() - p.back()), *nth);
    }
}

}  // namespace
