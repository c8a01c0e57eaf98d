// Loudness of the generated sounds: every group has a level and each of its
// files is made to it, a tune sits well under the notes played over it, and
// a voice well over the music under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Animals.h"
#include "AssetTestSupport.h"
#include "Measure.h"
#include "NumberedName.h"
#include "Synth.h"

using namespace assettest;

namespace {

using Measure = double (*)(const std::vector<float>&, int);

// Measured on the file as the game decodes it.
double levelOf(const std::string& file, Measure measure = assetgen::loudnessDb) {
    const assetgen::Decoded d = assetgen::decodeMp3Float(readFile(path(file)));
    EXPECT_FALSE(d.pcm.empty()) << file;
    return measure(d.pcm, d.rate);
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

// Integrated loudness as ITU-R BS.1770 defines it: a full-scale 997 Hz sine in
// one channel reads -3.01 LUFS; the K-weighting cuts the lows and lifts the
// highs; the gates leave out silence and a tail 30 dB down, but not the three
// 400 ms blocks that overlap the tone's end by 3/4, 1/2 and 1/4 (so 18.5 of 20
// blocks' worth of tone).
TEST(SoundLevels, LufsFollowsTheStandardsCalibrationAndGates) {
    EXPECT_NEAR(assetgen::lufs(tone(997, 1, 2)), -3.01, 0.05);
    EXPECT_NEAR(assetgen::lufs(tone(997, 0.1, 2)), -23.01, 0.05);
    EXPECT_LT(assetgen::lufs(tone(30, 1, 2)), -3.01 - 5);
    EXPECT_GT(assetgen::lufs(tone(6000, 1, 2)), -3.01 + 3);
    const double overlapped = -23.01 + 10 * std::log10(18.5 / 20);
    std::vector<float> withPause = tone(997, 0.1, 2);
    withPause.resize(withPause.size() * 3, 0.f);
    EXPECT_NEAR(assetgen::lufs(withPause), overlapped, 0.03);
    std::vector<float> withTail = tone(997, 0.1, 2);
    const std::vector<float> tail = tone(997, 0.1 / 31.6, 4);
    withTail.insert(withTail.end(), tail.begin(), tail.end());
    EXPECT_NEAR(assetgen::lufs(withTail), overlapped, 0.03);
    // Shorter than one 400 ms block: measured as a block with silence after it.
    EXPECT_NEAR(assetgen::lufs(tone(997, 0.1, 0.1)), -23.01 - 6.02, 0.1);
    EXPECT_EQ(assetgen::lufs(std::vector<float>(44100, 0.f)), -120);
}

// The loudest 400 ms window: a steady tone reads as its integrated loudness;
// a 100 ms strike as its energy spread over the window, whatever its tail
// does to the integrated figure (a tail 15 dB down passes the gate and pulls
// that figure toward the tail).
TEST(SoundLevels, MomentaryMaximumReadsTheStrikeNotTheTail) {
    EXPECT_NEAR(assetgen::maxMomentaryLufs(tone(997, 1, 2)), -3.01, 0.05);
    const double strike = -3.01 + 10 * std::log10(0.1 / 0.4);
    EXPECT_NEAR(assetgen::maxMomentaryLufs(tone(997, 1, 0.1)), strike, 0.1);
    std::vector<float> struck = tone(997, 1, 0.1);
    struck.resize(struck.size() * 10, 0.f);
    EXPECT_NEAR(assetgen::maxMomentaryLufs(struck), strike, 0.1);
    const double tailPower = std::pow(10.0, -15 / 10.0);
    std::vector<float> ringing = tone(997, 1, 0.1);
    const std::vector<float> tail = tone(997, std::sqrt(tailPower), 0.9);
    ringing.insert(ringing.end(), tail.begin(), tail.end());
    EXPECT_NEAR(assetgen::maxMomentaryLufs(ringing), -3.01 + 10 * std::log10((0.1 + 0.3 * tailPower) / 0.4),
                0.1);
    EXPECT_LT(assetgen::lufs(ringing), assetgen::maxMomentaryLufs(ringing) - 4);
    EXPECT_EQ(assetgen::maxMomentaryLufs(std::vector<float>(44100, 0.f)), -120);
}

// Onset and decay on fixtures with known answers.
TEST(SoundLevels, OnsetAndDecayReadTheirFixtures) {
    // 10 ms of silence, a -50 dB whisper (under the onset gate), then the note.
    std::vector<float> late(441, 0.f);
    const std::vector<float> whisper = tone(440, 0.003, 0.01), note = tone(440, 1, 0.5);
    late.insert(late.end(), whisper.begin(), whisper.end());
    late.insert(late.end(), note.begin(), note.end());
    EXPECT_NEAR(assetgen::onsetSeconds(late), 0.020, 0.0006);
    // A tone dying away with a 0.1 s time constant falls 20 dB in 0.1 * ln 10 s.
    std::vector<float> ring = tone(440, 1, 2);
    for (size_t i = 0; i < ring.size(); ++i) ring[i] *= float(std::exp(-double(i) / 44100 / 0.1));
    EXPECT_NEAR(assetgen::decaySeconds(ring), 0.1 * std::log(10.0), 0.015);
    // One that never falls that far (6 dB in its 0.5 s): the length after
    // its loudest moment, its start.
    std::vector<float> held = tone(440, 1, 0.5);
    for (size_t i = 0; i < held.size(); ++i) held[i] *= float(std::pow(0.5, double(i) / double(held.size())));
    EXPECT_NEAR(assetgen::decaySeconds(held), 0.5, 0.015);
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
    std::string name;
    double target;  // dBFS by loudnessDb, or LUFS by lufs
    std::vector<std::string> files;
    Measure measure = assetgen::loudnessDb;
};

std::vector<std::string> numbered(const std::string& pattern, int from, int to) {
    std::vector<std::string> v;
    for (int n = from; n <= to; ++n) {
        v.push_back(numberedName(pattern.c_str(), n));
    }
    return v;
}

// The manifest's own groups: each sound names the group it is made to.
const std::vector<Group>& groups() {
    static const std::vector<Group> g = [] {
        std::vector<Group> v;
        for (const assetgen::Asset& a : assetgen::manifest()) {
            if (a.kind != assetgen::AssetKind::Sound || a.levelGroup.empty()) continue;
            auto it =
                std::find_if(v.begin(), v.end(), [&](const Group& x) { return x.name == a.levelGroup; });
            if (it == v.end()) it = v.insert(v.end(), Group{a.levelGroup, a.level, {}, a.levelMeasure});
            it->files.push_back(a.name);
        }
        return v;
    }();
    return g;
}

// Every sound is made to a group's level, and measures at it within the MP3
// encoder's small change; a group holds one level.
TEST(SoundLevels, EveryFileIsAtItsGroupsLevel) {
    for (const assetgen::Asset& a : assetgen::manifest())
        if (a.kind == assetgen::AssetKind::Sound) {
            EXPECT_FALSE(a.levelGroup.empty()) << a.name << " is made to no loudness group";
            EXPECT_NE(a.levelMeasure, nullptr) << a.name;
        }
    for (const Group& g : groups())
        for (const std::string& file : g.files) {
            SCOPED_TRACE(g.name + ": " + file);
            const assetgen::Asset* a = assetgen::findAsset(file);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->level, g.target);
            EXPECT_EQ(a->levelMeasure, g.measure);
            EXPECT_NEAR(levelOf(file, g.measure), g.target, 1.0);
        }
}

TEST(SoundLevels, TunesAreAtLeastSixDecibelsUnderTheNotesPlayedOverThem) {
    double quietestNote = 0, loudestTune = -120;
    for (const Group& g : groups()) {
        if (g.name == "notes")
            for (const auto& f : g.files) quietestNote = std::min(quietestNote, levelOf(f));
        if (g.name == "tunes")
            for (const auto& f : g.files)
                if (f != "bg.mp3") loudestTune = std::max(loudestTune, levelOf(f));
    }
    EXPECT_LE(loudestTune, quietestNote - 6) << "quietest note " << quietestNote << " dB";
}

// The mix a child hears: every spoken clip at least 6 dB over bg.mp3 (which
// plays on under the boards), each animal's call within 3 dB of its name, and
// the notes of one instrument even, so none jumps out.
TEST(SoundLevels, VoicesCarryOverTheMusicAndInstrumentsAreEven) {
    const double bg = levelOf("bg.mp3");
    int spoken = 0;
    for (const assetgen::Asset& a : assetgen::manifest())
        if (!a.speechGroup.empty()) {
            EXPECT_GE(levelOf(a.name) - bg, 6) << a.name;
            ++spoken;
        }
    EXPECT_GE(spoken, 129);
    int animals = 0;
    for (const auto* list : {&assetgen::farmAnimals(), &assetgen::forestAnimals()})
        for (const assetgen::Animal& an : *list) {
            EXPECT_NEAR(levelOf(an.callClip), levelOf(an.nameClip), 3)
                << an.callClip << " and " << an.nameClip;
            ++animals;
        }
    EXPECT_GE(animals, 33);
    struct Even {
        const char* what;
        std::vector<std::string> files;
        Measure measure;
        double spread;  // dB (LUFS for the drums) from the quietest to the loudest
    };
    for (const Even& e : {Even{"piano keys", numbered("1_%d.mp3", 1, 8), assetgen::loudnessDb, 1.0},
                          Even{"xylophone bars", numbered("2_%d.mp3", 1, 8), assetgen::loudnessDb, 1.0},
                          Even{"drums", numbered("3_%d.mp3", 1, 10), assetgen::lufs, 1.5}}) {
        std::vector<double> levels;
        for (const std::string& f : e.files) levels.push_back(levelOf(f, e.measure));
        const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
        EXPECT_LE(*hi - *lo, e.spread) << e.what << ": " << *lo << " .. " << *hi;
    }
}

}  // namespace
