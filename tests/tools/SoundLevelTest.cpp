// Loudness of the generated sounds: every group has a level and each of its
// files is made to it, and a tune sits well under the notes played over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "Synth.h"

using namespace assettest;

namespace {

double levelOf(const std::string& file) {
    const Sound s = decodeMp3(file);
    return assetgen::loudnessDb(s.gapless(), s.rate);
}

std::vector<float> tone(double hz, double amplitude, double seconds) {
    std::vector<float> p(size_t(seconds * 44100));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / 44100));
    return p;
}

TEST(SoundLevels, MeasureIsTheRmsOfTheSoundingPartOnly) {
    // A full-scale sine is -3.01 dB; half of it 6.02 dB less.
    EXPECT_NEAR(assetgen::loudnessDb(tone(440, 1, 1)), -3.01, 0.05);
    EXPECT_NEAR(assetgen::loudnessDb(tone(440, 0.5, 1)), -9.03, 0.05);
    // A second of silence after it changes nothing...
    std::vector<float> withPause = tone(440, 0.5, 1);
    withPause.resize(withPause.size() * 2, 0.f);
    EXPECT_NEAR(assetgen::loudnessDb(withPause), -9.03, 0.05);
    // ...nor does a faint tail 30 dB under it.
    std::vector<float> withTail = tone(440, 0.5, 1);
    const std::vector<float> tail = tone(440, 0.5 / 31.6, 1);
    withTail.insert(withTail.end(), tail.begin(), tail.end());
    EXPECT_NEAR(assetgen::loudnessDb(withTail), -9.03, 0.05);
}

TEST(SoundLevels, SetLoudnessReachesTheLevelWithoutPassingTheCeiling) {
    struct Case {
        std::vector<float> pcm;
        double target;
    };
    // A quiet tone raised, a loud one lowered, and a tone with a sharp attack
    // ten times its level, which only the limiter lets reach the level.
    std::vector<float> attack = tone(300, 0.1, 1);
    for (size_t i = 0; i < 220; ++i) attack[i] *= 10;
    for (Case c : {Case{tone(300, 0.01, 1), -14}, Case{tone(300, 0.9, 1), -12}, Case{attack, -9}}) {
        assetgen::setLoudness(c.pcm, c.target);
        EXPECT_NEAR(assetgen::loudnessDb(c.pcm), c.target, 0.1);
        float peak = 0;
        for (float v : c.pcm) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.98f);
    }
}

struct Group {
    const char* name;
    double target;  // dBFS, by loudnessDb
    std::vector<std::string> files;
};

std::vector<std::string> numbered(const std::string& pattern, int from, int to) {
    std::vector<std::string> v;
    for (int n = from; n <= to; ++n) {
        char buf[64];
        std::snprintf(buf, sizeof buf, pattern.c_str(), n);
        v.push_back(buf);
    }
    return v;
}

std::vector<std::string> calls() {
    std::vector<std::string> v;
    for (const char* n :
         {"cow",      "sheep",    "hen",      "chick",  "rooster",   "goat",    "mountain_goat",
          "duck",     "pig",      "horse",    "rabbit", "buffalo",   "cat",     "dog",
          "elephant", "tiger",    "lion",     "bird",   "snake",     "zebra",   "panda",
          "monkey",   "giraffe",  "squirrel", "bear",   "baby_deer", "kangroo", "leopard",
          "wolf",     "reindeer", "rhino",    "hippo",  "echidna"})
        v.push_back(std::string(n) + "1.mp3");
    return v;
}

// The levels the generator makes each group to (Sounds.cpp), within the
// MP3 encoder's small change.
const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {"notes", -15,
         [] {
             auto v = numbered("1_%d.mp3", 1, 8), x = numbered("2_%d.mp3", 1, 8);
             v.insert(v.end(), x.begin(), x.end());
             return v;
         }()},
        {"drums", -15, numbered("3_%d.mp3", 1, 10)},
        {"tunes", -21.5,
         [] {
             auto v = numbered("btn_piano(%d).mp3", 2, 6);
             v.push_back("bg.mp3");
             return v;
         }()},
        {"calls", -15, calls()},
        {"clicks", -15, {"btn_1.mp3", "btn.mp3", "word complite win sound.mp3"}},
    };
    return g;
}

TEST(SoundLevels, EveryFileIsAtItsGroupsLevel) {
    for (const Group& g : groups())
        for (const std::string& file : g.files) {
            SCOPED_TRACE(std::string(g.name) + ": " + file);
            EXPECT_NEAR(levelOf(file), g.target, 1.0);
        }
}

TEST(SoundLevels, TunesAreAtLeastSixDecibelsUnderTheNotesPlayedOverThem) {
    double quietestNote = 0, loudestTune = -120;
    for (const Group& g : groups()) {
        if (std::string(g.name) == "notes")
            for (const auto& f : g.files) quietestNote = std::min(quietestNote, levelOf(f));
        if (std::string(g.name) == "tunes")
            for (const auto& f : g.files)
                if (f != "bg.mp3") loudestTune = std::max(loudestTune, levelOf(f));
    }
    EXPECT_LE(loudestTune, quietestNote - 6) << "quietest note " << quietestNote << " dB";
}

}  // namespace
