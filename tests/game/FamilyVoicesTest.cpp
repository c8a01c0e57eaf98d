// Family recordings: how a take is processed, how it is stored and what a
// board plays once one exists, including a take through SDL's capture
// device fed from a file by its disk driver.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BoardFixture.h"
#include "FamilyVoices.h"
#include "FamilyVoicesScreen.h"
#include "MainScreen.h"
#include "NodeHelpers.h"
#include "ScreenKit.h"
#include "engine/backend/SdlVoiceCapture.h"
#include "engine/core/FileWrite.h"
#include "engine/platform/LastingFiles.h"

namespace fv = familyvoices;

namespace {

constexpr int kRate = fv::kRate;

// A voiced sound: a 180 Hz tone with harmonics, `db` dBFS RMS.
std::vector<int16_t> voice(double seconds, double db) {
    std::vector<int16_t> s(size_t(seconds * kRate));
    // Turns decibels into a linear factor: -20 dB gives 0.1 * 32768 / 0.79, an amplitude of about
    // 4148.
    const double amp = std::pow(10.0, db / 20.0) * 32768.0 / 0.79;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double x = 0.8 * std::sin(2 * M_PI * 180 * t) + 0.4 * std::sin(2 * M_PI * 360 * t) +
                         0.2 * std::sin(2 * M_PI * 540 * t);
        // At 0 dB the amplitude is about 41478, so the peaks pass the 16-bit range and are cut
        // flat here. Without the clamp the conversion to int16_t would be out of range.
        s[i] = int16_t(std::clamp(x * amp, -32768.0, 32767.0));
    }
    return s;
}

// The noise is computed, not random, so each run gets the same samples. They stay within -5 to 5:
// the first three are -5, 5 and 4.
std::vector<int16_t> quiet(double seconds) {
    std::vector<int16_t> s(size_t(seconds * kRate));
    // Room noise at about -75 dBFS, not digital zero.
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(int(i * 7919 % 11) - 5);
    return s;
}

std::vector<int16_t> join(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives an empty string when the file cannot be opened, so a comparison with a recording's bytes
// fails instead of throwing.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

// --- processing ------------------------------------------------------------

struct TakeCase {
    // The name becomes the test's suffix. lead, speech and tail are seconds of noise, tone and
    // noise joined into one take, db is the level handed to voice(), and slot is the longest
    // result allowed, in seconds.
    const char* name;
    double lead, speech, tail, db;
    float slot;
};

class TakeProcessing : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeProcessing, TrimsLevelsCapsAndFades) {
    const TakeCase& c = GetParam();
    const auto take = join({quiet(c.lead), voice(c.speech, c.db), quiet(c.tail)});
    const auto out = fv::processTake(take, c.slot);
    ASSERT_FALSE(out.empty());
    // Speech longer than the slot is expected to fill it: 3.0 s against 1.1 s gives 1.1. For the
    // soft case, 0.6 s of speech, the bounds below let the result run from 0.55 s to 0.8 s.
    const double expected = std::min<double>(c.speech, c.slot);
    // The silence goes but for a 50 ms block of room either side, plus the
    // blocks the edges fall in; never past the slot.
    EXPECT_LE(out.size(), size_t(c.slot * kRate));
    EXPECT_LE(double(out.size()) / kRate, expected + 0.2 + 1e-9);
    EXPECT_GE(double(out.size()) / kRate, std::min<double>(expected, c.slot) - 0.05);
    // The inputs run from -40 to -6 dB, so one target for the four cases shows that soft takes are
    // raised and loud ones lowered.
    EXPECT_NEAR(fv::loudnessDb(out), fv::kTargetDb, 1.0);
    // Faded: both ends start from silence, so no click.
    EXPECT_LE(std::abs(out.front()), 2);
    EXPECT_LE(std::abs(out.back()), 2);
}

INSTANTIATE_TEST_SUITE_P(FamilyVoices, TakeProcessing,
                         ::testing::Values(TakeCase{"Soft", 0.8, 0.6, 0.7, -40.0, 1.2f},
                                           TakeCase{"Loud", 0.3, 0.5, 0.2, -6.0, 1.2f},
                                           TakeCase{"NoSilence", 0.0, 0.9, 0.0, -20.0, 1.1f},
                                           TakeCase{"LongerThanTheSlot", 0.5, 3.0, 0.5, -25.0, 1.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty result is how processTake says there is nothing to keep, both for a take of room noise
// and for one with no samples.
TEST(FamilyVoices, ASilentTakeIsNothing) {
    EXPECT_TRUE(fv::processTake(quiet(2.0), 1.2f).empty());
    EXPECT_TRUE(fv::processTake({}, 1.2f).empty());
}

TEST(FamilyVoices, AShoutIsLevelledWithoutClipping) {
    // Full-scale square-ish speech: levelling down, peaks stay inside.
    auto take = voice(0.8, 0.0);
    // The speech is shorter than the slot, so the length cap plays no part here and the level
    // alone is tested.
    const auto out = fv::processTake(take, 1.2f);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(fv::loudnessDb(out), fv::kTargetDb, 1.0);
    for (int16_t s : out) ASSERT_GT(s, -32768);
}

// --- the stored format -----------------------------------------------------

TEST(FamilyVoices, WavRoundTripsAndOnlyOurFormatIsAccepted) {
    const auto samples = voice(0.3, -18.0);
    const std::string good = fv::encodeWav(samples);
    std::vector<int16_t> back;
    ASSERT_TRUE(fv::decodeWav(good, back));
    EXPECT_EQ(back, samples);

    struct Bad {
        const char* what;
        std::string bytes;
    };
    // Each copy breaks one thing. Cutting 101 bytes, an odd number, leaves the header promising
    // more data than there is and also splits a 16-bit sample.
    std::string stereo = good, rate = good, truncated = good.substr(0, good.size() - 101), notRiff = good;
    // Byte 22 of a WAV header is the low byte of the channel count, and bytes 24 and 25 are the
    // low half of the sample rate, lowest byte first.
    stereo[22] = 2;
    rate[24] = 0x44;  // 44100 in its low byte, so no longer 22050
    rate[25] = static_cast<char>(0xAC);
    notRiff[0] = 'X';
    for (const Bad& b :
         {Bad{"stereo", stereo}, Bad{"another rate", rate}, Bad{"truncated", truncated},
          Bad{"not RIFF", notRiff}, Bad{"empty", ""}, Bad{"header only", good.substr(0, 44)}}) {
        std::vector<int16_t> s;
        EXPECT_FALSE(fv::decodeWav(b.bytes, s)) << b.what;
    }
}

TEST(FamilyVoices, EveryBoardItemIsThereOnceWithItsShortestSlot) {
    std::set<std::string> clips;
    for (const auto& it : fv::items()) {
        // insert reports false in second when the clip was there already, so a duplicate item
        // fails here under its own name.
        EXPECT_TRUE(clips.insert(it.clip).second) << it.clip;
        EXPECT_GT(it.slot, 0.5f) << it.clip;
        EXPECT_FALSE(it.picture.empty()) << it.clip;
    }
    // A set, because an animal that stands on both boards shares one name clip and must count once
    // in the total below.
    std::set<std::string> animals;
    for (const AnimalInfo& a : FarmAnimal::kTable) animals.insert(a.nameClip);
    for (const AnimalInfo& a : ForestAnimal::kTable) animals.insert(a.nameClip);
    // 26 letters with two clips each make the 52, and the numbers make the 20. A new item on a
    // board must be added to this sum as well.
    EXPECT_EQ(clips.size(), 52 + 20 + animals.size() + 1 + 6 + 5);
    EXPECT_FLOAT_EQ(fv::findItem(LearningBoard::kQuestionClip)->slot, LearningBoard::kQuestionSlot);
    for (const char* c : {"Alpha_1.mp3", "Alpha_26_1.mp3", "no_20.mp3", "cow.mp3"})
        EXPECT_TRUE(clips.count(c)) << c;
    // The animal names play in 1.1 s on the board, 1.2 s after the question.
    EXPECT_FLOAT_EQ(fv::findItem("cow.mp3")->slot, 1.1f);
    // Everything at once still fits the budget.
    size_t total = 0;
    // Takes each item at its full slot, the longest that save() stores. If this sum passed the
    // budget, a family that recorded everything would have its last takes refused.
    for (const auto& it : fv::items())
        total += fv::encodeWav(std::vector<int16_t>(size_t(it.slot * kRate))).size();
    EXPECT_LT(total, fv::kBudgetBytes);
}

// --- storage and playback ----------------------------------------------------

class FamilyVoicesStore : public GameFixture {
protected:
    void SetUp() override {
        // The base comes first, since the folder is placed in the test's own temporary directory.
        // Damage is reported once for a file, so that memory is cleared between tests.
        GameFixture::SetUp();
        fv::setFolder((tempDir() / "voices").string());
        fv::resetReported();
    }
    void TearDown() override {
        // The hook is global to the process; left in place, it would spoil the file writes of
        // later tests.
        engine::detail::beforeReplaceHook() = {};
        fv::setFolder("");
        GameFixture::TearDown();
    }
    // Returns the file that really sounded for a clip, or "" if none did. No frame is run: the
    // sound is journalled as soon as the action is started. The journal is cleared first so an
    // earlier effect cannot be taken for this one.
    static std::string played(const std::string& clip) {
        engine::Journal::clear();
        auto* node = engine::Node::create();
        // The node is never added to a scene, so this reference keeps it alive until the release
        // below.
        node->retain();
        node->runAction(SoundAction::create(clip, 1.2f, 0));
        node->stopAllActions();
        node->release();
        const auto effects = engine::Journal::eventsOf("effect");
        return effects.empty() ? "" : effects.back().getString("file");
    }
};

TEST_F(FamilyVoicesStore, SavedTakesPlayOnlyWhileTheSwitchIsOn) {
    // Already processed to fit the 1.2 s slot, so save() has nothing left to cut and the file must
    // give back exactly these samples.
    const auto take = fv::processTake(voice(0.7, -30), 1.2f);
    ASSERT_TRUE(fv::save("Alpha_3.mp3", take));
    std::vector<int16_t> back;
    ASSERT_TRUE(fv::decodeWav(slurp(fv::pathFor("Alpha_3.mp3")), back));
    EXPECT_EQ(back, take);

    EXPECT_EQ(played("Alpha_3.mp3"), "Alpha_3.mp3") << "off by default";
    fv::setEnabled(true);
    EXPECT_EQ(played("Alpha_3.mp3"), fv::pathFor("Alpha_3.mp3"));
    EXPECT_EQ(played("Alpha_4.mp3"), "Alpha_4.mp3") << "no recording: the generated clip";
    EXPECT_EQ(played("btn.mp3"), "btn.mp3") << "not a spoken item";
    // The switch is kept with the settings.
    EXPECT_NE(settingsText().find("familyVoices"), std::string::npos);

    // The switch stays on here, so falling back to the generated clip is due to the missing file
    // alone.
    fv::remove("Alpha_3.mp3");
    EXPECT_FALSE(fv::has("Alpha_3.mp3"));
    EXPECT_EQ(played("Alpha_3.mp3"), "Alpha_3.mp3");
}

TEST_F(FamilyVoicesStore, DeleteAllLeavesNoFile) {
    const auto take = fv::processTake(voice(0.5, -20), 1.2f);
    for (const char* c : {"Alpha_1.mp3", "no_7.mp3", "cow.mp3"}) ASSERT_TRUE(fv::save(c, take));
    EXPECT_GT(fv::storedBytes(), 0u);
    fv::removeAll();
    EXPECT_EQ(fv::storedBytes(), 0u);
    // The byte count could miss a leftover of another kind, such as a temporary file from a save;
    // an empty folder leaves no room for one.
    EXPECT_TRUE(std::filesystem::is_empty(fv::folder()));
}

TEST_F(FamilyVoicesStore, AnOverLongTakeIsCutAtTheSlot) {
    // The take skips processTake on purpose, to show that save() cuts by itself. The slot of
    // cow.mp3 is 1.1 s, so 3 s of sound end up as 24255 samples.
    ASSERT_TRUE(fv::save("cow.mp3", voice(3.0, -18.5)));
    std::vector<int16_t> back;
    ASSERT_TRUE(fv::decodeWav(slurp(fv::pathFor("cow.mp3")), back));
    EXPECT_EQ(back.size(), size_t(1.1f * kRate));
}

TEST_F(FamilyVoicesStore, ADamagedRecordingIsIgnoredWithOneLine) {
    expectErrorLine("family voices: ignoring damaged recording");
    fv::setEnabled(true);
    ASSERT_TRUE(fv::save("no_5.mp3", fv::processTake(voice(0.5, -20), 1.2f)));
    const std::string path = fv::pathFor("no_5.mp3");
    // 60 bytes keep the 44 byte header and eight samples, so the file still looks like a recording
    // until its length is checked.
    spit(path, slurp(path).substr(0, 60));
    EXPECT_EQ(played("no_5.mp3"), "no_5.mp3");
    EXPECT_EQ(played("no_5.mp3"), "no_5.mp3");
    // Two plays but one line: the damage is reported the first time and the file is then passed
    // over quietly.
    EXPECT_EQ(errorLines(), 1);
    // A new take mends it.
    ASSERT_TRUE(fv::save("no_5.mp3", fv::processTake(voice(0.5, -20), 1.2f)));
    EXPECT_EQ(played("no_5.mp3"), path);
}

TEST_F(FamilyVoicesStore, AFailedSaveKeepsTheEarlierRecording) {
    expectErrorLine("family voices: not saved");
    const auto first = fv::processTake(voice(0.5, -20), 1.2f);
    ASSERT_TRUE(fv::save("Alpha_2_1.mp3", first));
    const std::string path = fv::pathFor("Alpha_2_1.mp3");
    const std::string before = slurp(path);

    // The disk gives out before the new file is whole.
    engine::detail::beforeReplaceHook() = [](const std::string& temp) { ::unlink(temp.c_str()); };
    std::string why;
    // The hook removes the finished temporary file just before it would take the old one's place,
    // so the replacement fails. The old recording is untouched because save() does not write into
    // it directly.
    EXPECT_FALSE(fv::save("Alpha_2_1.mp3", fv::processTake(voice(0.9, -20), 1.2f), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(errorLines(), 1);
    // Cleared before the next part, or the save there could fail because of the hook and not
    // because of the budget.
    engine::detail::beforeReplaceHook() = {};

    // The budget is full (a stray big file sits in another item's place).
    spit(fv::pathFor("Alpha_9.mp3"), std::string(fv::kBudgetBytes, 'x'));
    EXPECT_FALSE(fv::save("Alpha_2_1.mp3", fv::processTake(voice(0.9, -20), 1.2f), &why));
    EXPECT_NE(why.find("budget"), std::string::npos) << why;
    EXPECT_EQ(slurp(path), before);
    // One line for each failed save: the lost file first, the full budget second.
    EXPECT_EQ(errorLines(), 2);
}

// A host store as the browser's behaves: it keeps a copy of each file it is
// told about, answers later, and on a failure puts back the copy it kept.
class FakeLastingStore : public engine::LastingFiles::Store {
public:
    // One request still to be answered. failed is run only if the answer is no; a success is not
    // reported back.
    struct Change {
        std::string path;
        bool keep;
        engine::LastingFiles::Failed failed;
    };
    // Queues the request without reading the file, so a test can look at the state between the
    // save and the host's answer.
    void keep(const std::string& path, engine::LastingFiles::Failed failed) override {
        waiting.push_back({path, true, std::move(failed)});
    }
    void forget(const std::string& path, engine::LastingFiles::Failed failed) override {
        waiting.push_back({path, false, std::move(failed)});
    }
    // Answers the oldest change.
    void answer(bool ok) {
        ASSERT_FALSE(waiting.empty());
        // Taken out of the queue before failed is called, so a callback that led to a new request
        // could add to the vector without disturbing this one.
        Change c = std::move(waiting.front());
        waiting.erase(waiting.begin());
        if (ok) {
            // The file is read now, not when keep was called, so the copy holds whatever is on
            // disk at the time of the answer.
            if (c.keep)
                kept[c.path] = slurp(c.path);
            else
                kept.erase(c.path);
            return;
        }
        // The file is put right before failed is called, so the callback finds the earlier
        // recording, or no file if none was ever kept.
        auto it = kept.find(c.path);
        if (it == kept.end())
            ::unlink(c.path.c_str());
        else
            spit(c.path, it->second);
        c.failed("QuotaExceededError: the quota has been exceeded");
    }
    // Requests in the order they came; answer() takes them from the front.
    std::vector<Change> waiting;
    // The host's copies by path, changed only by a successful answer.
    std::map<std::string, std::string> kept;
};

class FamilyVoicesLasting : public FamilyVoicesStore {
protected:
    void SetUp() override {
        FamilyVoicesStore::SetUp();
        auto s = std::make_unique<FakeLastingStore>();
        // Borrowed: LastingFiles owns the store after setStore, and the pointer holds until
        // TearDown sets another one.
        store = s.get();
        engine::LastingFiles::setStore(std::move(s));
    }
    void TearDown() override {
        engine::LastingFiles::setStore(nullptr);
        FamilyVoicesStore::TearDown();
    }
    FakeLastingStore* store = nullptr;
};

TEST_F(FamilyVoicesLasting, TheHostKeepsEveryTakeAndForgetsEveryDeletion) {
    const auto take = fv::processTake(voice(0.5, -20), 1.2f);
    ASSERT_TRUE(fv::save("no_3.mp3", take));
    // save() has already returned true while the host's answer is still open.
    ASSERT_EQ(store->waiting.size(), 1u);
    EXPECT_EQ(store->waiting[0].path, fv::pathFor("no_3.mp3"));
    EXPECT_TRUE(store->waiting[0].keep);
    store->answer(true);
    EXPECT_EQ(store->kept[fv::pathFor("no_3.mp3")], fv::encodeWav(take));

    fv::removeAll();
    // Every item, recorded or not: a copy the folder lost is forgotten too.
    ASSERT_EQ(store->waiting.size(), fv::items().size());
    for (const auto& c : store->waiting) EXPECT_FALSE(c.keep) << c.path;
    while (!store->waiting.empty()) store->answer(true);
    EXPECT_TRUE(store->kept.empty());
}

TEST_F(FamilyVoicesLasting, WhenTheHostIsFullTheEarlierRecordingComesBackWithOneLine) {
    expectErrorLine("family voices: not saved Alpha_5.mp3 (QuotaExceededError");
    fv::setEnabled(true);
    const auto first = fv::processTake(voice(0.5, -20), 1.2f);
    ASSERT_TRUE(fv::save("Alpha_5.mp3", first));
    store->answer(true);
    const std::string path = fv::pathFor("Alpha_5.mp3");
    EXPECT_EQ(played("Alpha_5.mp3"), path);

    const unsigned before = fv::revision();
    engine::Journal::clear();
    ASSERT_TRUE(fv::save("Alpha_5.mp3", fv::processTake(voice(0.9, -30), 1.2f)));
    // The new take is on disk before the host has agreed to it, which is why a refusal has to put
    // the old one back.
    EXPECT_NE(slurp(path), fv::encodeWav(first));
    store->answer(false);
    EXPECT_EQ(slurp(path), fv::encodeWav(first));
    EXPECT_EQ(errorLines(), 1);
    // The save counts as one change and the put-back as another. A rise of just one would mean
    // that the refusal went unannounced.
    EXPECT_GT(fv::revision(), before + 1) << "the screen hears of it";
    // The player forgets the new take it may have decoded.
    const auto unloads = engine::Journal::eventsOf("unload");
    ASSERT_FALSE(unloads.empty());
    EXPECT_EQ(unloads.back().getString("file"), path);
    EXPECT_EQ(played("Alpha_5.mp3"), path);

    // Nothing kept before: the take goes, and the generated clip plays.
    expectErrorLine("family voices: not saved no_9.mp3");
    ASSERT_TRUE(fv::save("no_9.mp3", first));
    store->answer(false);
    EXPECT_FALSE(fv::has("no_9.mp3"));
    EXPECT_EQ(played("no_9.mp3"), "no_9.mp3");
    EXPECT_EQ(errorLines(), 2);
}

// --- the screen and a real capture -------------------------------------------

class FamilyVoicesScreenTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // A skip in the base SetUp ends only that function, so without this check the setup would
        // go on in a test that is already skipped.
        if (IsSkipped()) return;
        fv::setFolder((tempDir() / "voices").string());
        fv::resetReported();
    }
    void TearDown() override {
        // The factory, the folder and the audio driver are global to the process, so each is set
        // back for the tests that follow.
        engine::VoiceCapture::setFactory(nullptr);
        fv::setFolder("");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        BoardFixture::TearDown();
    }
    FamilyVoicesScreen* screen_ = nullptr;
    // ASSERT macros need a function that returns nothing, so the work is done here and openScreen
    // hands out the pointer.
    void open() {
        launch();
        screen_ = engine::create<FamilyVoicesScreen>();
        ASSERT_NE(screen(), nullptr);
        screen()->addChild(screen_, 50000, kPopUpTag);
        frames(1);
    }
    FamilyVoicesScreen* openScreen() {
        open();
        return screen_;
    }
    // An item's place in fv::items(), the number that recording() and a cell's item are compared
    // with; -1 if the clip is not listed.
    static int indexOf(const std::string& clip) {
        const auto& all = fv::items();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].clip == clip) return int(i);
        return -1;
    }
};

// flite's "apple", quietly, after half a second of room noise: the grown-up
// presses record, waits, then speaks softly.
std::string speechForTheMicrophone(const std::string& dir) {
    const std::string speak = std::string(WIMBREL_BINARY_DIR) + "/tools/assetgen/assetgen-speak";
    const std::string raw16 = dir + "/apple16.raw";
    // An empty path tells the test that the synthesiser failed, and the test then stops with its
    // own message.
    if (std::system((speak + " awb 1.0 apple > '" + raw16 + "'").c_str()) != 0) return "";
    const std::string bytes = slurp(raw16);
    std::vector<int16_t> in(bytes.size() / 2);
    std::memcpy(in.data(), bytes.data(), in.size() * 2);
    // 16 kHz to the capture's rate, 12 dB down.
    std::vector<int16_t> out = quiet(0.5);
    // One second of speech, 16000 samples, becomes 22050.
    const size_t n = size_t(double(in.size()) * kRate / 16000);
    // Each new sample is mixed from its two neighbours in the input. Sample 1 falls at 0.726, so
    // it is about 27% of in[0] and 73% of in[1]. Written as j + 1 < n so that an empty input runs
    // no steps instead of wrapping below zero.
    for (size_t j = 0; j + 1 < n; ++j) {
        const double t = double(j) * 16000 / kRate;
        const size_t i = size_t(t);
        const double f = t - double(i);
        const double x = i + 1 < in.size() ? in[i] * (1 - f) + in[i + 1] * f : in[i];
        // A quarter of the amplitude is the 12 dB.
        out.push_back(int16_t(x / 4));
    }
    const auto tail = quiet(0.3);
    out.insert(out.end(), tail.begin(), tail.end());
    const std::string path = dir + "/microphone.raw";
    spit(path, std::string(reinterpret_cast<const char*>(out.data()), out.size() * 2));
    return path;
}

TEST_F(FamilyVoicesScreenTest, ATakeThroughTheCaptureDevicePlaysOnTheBoardInItsSlot) {
    const std::string mic = speechForTheMicrophone(tempDir().string());
    ASSERT_FALSE(mic.empty()) << "the speech synthesiser did not run";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", mic.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    engine::installSdlCapture();

    FamilyVoicesScreen* screen = openScreen();
    const int item = indexOf("Alpha_1.mp3");
    // The test uses cells()[0] below, which is this item's cell only while it is the first in the
    // list.
    ASSERT_EQ(item, 0);
    tapDesign(worldCentre(screen->cells()[0].record));
    ASSERT_EQ(screen->recording(), item);
    // The disk driver reads as fast as it can, then hears silence; the take
    // stops by itself at its slot and lead-in. Frames let the screen poll;
    // the bound is generous, as the driver's thread may wait on a busy machine.
    for (int i = 0; i < 15000 && screen->recording() >= 0; ++i) {
        frames(1);
        ::usleep(2000);
    }
    ASSERT_EQ(screen->recording(), -1) << "the take did not end by itself";
    ASSERT_TRUE(fv::has("Alpha_1.mp3"));
    EXPECT_TRUE(screen->cells()[0].mark->isVisible());
    EXPECT_FALSE(screen->cells()[1].mark->isVisible());

    std::vector<int16_t> stored;
    ASSERT_TRUE(fv::decodeWav(slurp(fv::pathFor("Alpha_1.mp3")), stored));
    EXPECT_LE(stored.size(), size_t(1.2f * kRate));
    // The lower bound catches a trim that takes the quiet speech for room noise; half a second of
    // noise comes before the word.
    EXPECT_GT(stored.size(), size_t(0.2 * kRate)) << "the word itself was trimmed";
    EXPECT_NEAR(fv::loudnessDb(stored), fv::kTargetDb, 1.0);

    // "use family voices", then the letters board plays it in the slot.
    tapDesign(worldCentre(screen->useButton));
    EXPECT_TRUE(fv::enabled());
    director()->replaceScene(makeBoardScene(BoardKind::Alphabet));
    frames(1);
    // Cleared so that what sounded on the recording screen cannot be counted as the board's clip.
    engine::Journal::clear();
    const double t0 = now();
    tapItem(1);
    waitIdle();
    const auto spoken = spokenSince(t0);
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0].file, fv::pathFor("Alpha_1.mp3"));
    // A sound is stopped on a frame, so its length can miss the slot by up to about one frame.
    EXPECT_NEAR(spoken[0].stop - spoken[0].start, AlphabetScreen::kClipSlot, kFrame * 1.5);
}

TEST_F(FamilyVoicesScreenTest, WithoutAMicrophoneThePictureShowsAndNothingIsStored) {
    FamilyVoicesScreen* screen = openScreen();
    // This test installs no capture, so pressing record must fail at once and leave recording() at
    // -1.
    tapDesign(worldCentre(screen->cells()[2].record));
    EXPECT_EQ(screen->recording(), -1);
    EXPECT_TRUE(screen->noMicrophone->isVisible());
    EXPECT_TRUE(logContains("family voices: no microphone"));
    EXPECT_EQ(fv::storedBytes(), 0u);
    // A tap puts it away; the screen goes on as before.
    tapDesign(512.f, 384.f);
    EXPECT_FALSE(screen->noMicrophone->isVisible());
}

TEST_F(FamilyVoicesScreenTest, TheMenuStaysDeafAndBackReturnsToThePanel) {
    FamilyVoicesScreen* screen = openScreen();
    ASSERT_TRUE(fv::save("no_1.mp3", fv::processTake(voice(0.5, -20), 1.2f)));
    // Pages: the numbers' first one shows the mark, delete all takes it away.
    screen->showPage(52 / FamilyVoicesScreen::kPerPage);
    // Looks for the cell that holds no_1 rather than a fixed one, since the page starts exactly at
    // item 52 only if kPerPage divides 52.
    bool marked = false;
    for (const auto& c : screen->cells())
        marked = marked || (c.mark->isVisible() && c.item == indexOf("no_1.mp3"));
    EXPECT_TRUE(marked);
    tapDesign(worldCentre(screen->deleteAllButton));
    EXPECT_EQ(fv::storedBytes(), 0u);
    for (const auto& c : screen->cells()) EXPECT_FALSE(c.mark->isVisible());

    tapDesign(worldCentre(screen->backButton));
    frames(2);
    EXPECT_EQ(findNodeByType("FamilyVoicesScreen"), nullptr);
    EXPECT_NE(findNodeByType("SoundSetting"), nullptr);
}

// A capture that starts, then fails (the browser's microphone, refused by
// the grown-up at its prompt): the picture, one line, nothing stored.
class RefusedLater : public engine::VoiceCapture {
public:
    // Reports success, so the screen goes into its recording state and learns of the refusal
    // later, by polling failed().
    bool start(int, std::string*) override { return true; }
    void take(std::vector<int16_t>&) override {}
    void stop() override { ++stops; }
    bool failed(std::string* why) override {
        // The first two questions are answered with no and the third with the refusal, so the
        // screen has to wait for a while first.
        if (++asked < 3) return false;
        *why = "NotAllowedError: Permission denied";
        return true;
    }
    int asked = 0;
    // Static, because the screen's side owns the capture and may have destroyed it by the time the
    // test reads the count. The test sets it to zero first.
    static inline int stops = 0;
};

TEST_F(FamilyVoicesScreenTest, AMicrophoneRefusedAfterTheStartShowsThePictureAndStopsListening) {
    RefusedLater::stops = 0;
    engine::VoiceCapture::setFactory(
        []() -> std::unique_ptr<engine::VoiceCapture> { return std::make_unique<RefusedLater>(); });
    FamilyVoicesScreen* screen = openScreen();
    tapDesign(worldCentre(screen->cells()[1].record));
    EXPECT_EQ(screen->recording(), 1) << "waiting for the answer";
    EXPECT_FALSE(screen->noMicrophone->isVisible());
    // Four frames leave room for the third question, at which the capture fails.
    frames(4);
    EXPECT_EQ(screen->recording(), -1);
    EXPECT_TRUE(screen->noMicrophone->isVisible());
    EXPECT_TRUE(logContains("family voices: no microphone (NotAllowedError: Permission denied)"));
    EXPECT_GE(RefusedLater::stops, 1) << "the microphone is let go";
    EXPECT_EQ(fv::storedBytes(), 0u);
    // Record again is offered, not stop.
    EXPECT_EQ(screen->cells()[1].record->getTexture(),
              director()->getTextureCache()->getTextureForKey("voices_record.png"));
}

TEST_F(FamilyVoicesScreenTest, AMarkFollowsWhatTheHostStoreKeeps) {
    auto s = std::make_unique<FakeLastingStore>();
    FakeLastingStore* store = s.get();
    // This fixture does not install a store itself, so the test sets one and takes it away again
    // at its end.
    engine::LastingFiles::setStore(std::move(s));
    FamilyVoicesScreen* screen = openScreen();
    ASSERT_TRUE(fv::save("Alpha_1.mp3", fv::processTake(voice(0.5, -20), 1.2f)));
    frames(1);
    EXPECT_TRUE(screen->cells()[0].mark->isVisible());
    expectErrorLine("family voices: not saved Alpha_1.mp3");
    store->answer(false);
    // The refusal changes the files at once, but the mark follows when the screen next runs a
    // frame.
    frames(1);
    EXPECT_FALSE(screen->cells()[0].mark->isVisible()) << "the take was put back to nothing";
    engine::LastingFiles::setStore(nullptr);
}
