// Free play end to end: tests/game/PianoFreePlay.script runs in the real
// `wimbrel --headless`, and its journal and scene dumps must show every key,
// bar and drum it touched sounding in order, the tunes and the mute button
// working through the track's volume, and the three layouts on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "NeedsGL.h"
#include "NumberedName.h"

namespace fs = std::filesystem;
using headless::dumpNodes;
using nlohmann::json;

namespace {

// Visible sprites of the dump showing `file`.
std::vector<json> shown(const std::vector<json>& nodes, const std::string& file) {
    std::vector<json> out;
    for (const json& n : nodes)
        if (n.value("file", "") == file && n.value("visible", false)) out.push_back(n);
    return out;
}

bool onScreen(const json& n) {
    const auto& b = n["bbox"];
    return b[0].get<double>() < 1024 && b[0].get<double>() + b[2].get<double>() > 0 &&
           b[1].get<double>() < 768 && b[1].get<double>() + b[3].get<double>() > 0;
}

class PianoFreePlayHeadless : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = headless::freshFolder("freeplay");
        exitCode_ = headless::runScript(dir_, headless::sourceScript("PianoFreePlay.script"));
        events_ = headless::readJournal(dir_ / "j.jsonl");
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    void SetUp() override {
        if (const std::string noGL = headless::noGLLine(events_); !noGL.empty())
            SKIP_WITHOUT_GL("the keys are pixel tests: " << noGL);
        ASSERT_EQ(exitCode_, 0);
    }

    // Events from the loading screen's end (the free-play scene is built in
    // its last frame) until the returning loading screen comes on show.
    static std::vector<json> inFreePlay() {
        std::vector<json> out;
        bool in = false;
        for (const json& e : events_) {
            if (e["ev"] == "scene" && e["name"] == "LoadingScreenToLevel") break;
            if (in && !(e["ev"] == "scene")) out.push_back(e);
            if (e["ev"] == "scene" && e["name"] == "LoadingScreen") in = true;
        }
        return out;
    }

    static inline fs::path dir_;
    static inline int exitCode_ = -1;
    static inline std::vector<json> events_;
};

// Each test of this suite reruns the script when CTest gives it its own
// process, so the checks are grouped in two: what was heard, what was shown.
TEST_F(PianoFreePlayHeadless, TheJournalHearsEveryTouchTuneAndScreen) {
    std::vector<std::string> scenes;
    for (const json& e : events_)
        if (e["ev"] == "scene") scenes.push_back(e["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScreen", "LoadingScreen", "PianoMovePlayScene",
                                                "LoadingScreenToLevel", "MainScreen"}));

    std::vector<std::string> expected;
    for (int n = 1; n <= 8; ++n) expected.push_back(numberedName("1_%d.mp3", n));
    for (int n : {3, 4, 3}) expected.push_back(numberedName("1_%d.mp3", n));
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= 8; ++n) expected.push_back(numberedName("2_%d.mp3", n));
    for (int n = 1; n <= 10; ++n) expected.push_back(numberedName("3_%d.mp3", n));
    expected.push_back("3_9.mp3");

    std::vector<std::string> notes;
    int clicks = 0;
    std::map<std::string, int64_t> lastHandle;
    int64_t lastStop = -1;
    for (const json& e : inFreePlay()) {
        if (e["ev"] == "stop-effect") lastStop = e["handle"].get<int64_t>();
        if (e["ev"] != "effect") continue;
        const std::string file = e["file"];
        EXPECT_FALSE(e["loop"].get<bool>()) << file;
        EXPECT_DOUBLE_EQ(e["pitch"].get<double>(), 1.0) << file;
        EXPECT_DOUBLE_EQ(e["gain"].get<double>(), 1.0) << file;
        if (file == "btn_1.mp3") {
            ++clicks;
            continue;
        }
        notes.push_back(file);
        // A piano key stops its own previous note (none the first time) just
        // before it plays; nothing else is ever stopped.
        if (file.rfind("1_", 0) == 0) {
            EXPECT_EQ(lastStop, lastHandle.count(file) ? lastHandle[file] : 0) << file;
        } else {
            EXPECT_EQ(lastStop, -1) << file;
        }
        lastStop = -1;
        lastHandle[file] = e["handle"].get<int64_t>();
    }
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(clicks, 3 + 2 + 3 + 1);  // tunes, mutes, instrument buttons, back

    std::vector<std::string> tunes;
    std::vector<double> volumes;
    int stops = 0;
    for (const json& e : inFreePlay()) {
        if (e["ev"] == "music") {
            tunes.push_back(e["file"]);
            EXPECT_TRUE(e["loop"].get<bool>());
        } else if (e["ev"] == "music-volume") {
            volumes.push_back(e["value"].get<double>());
        } else if (e["ev"] == "stop-music") {
            EXPECT_FALSE(e["release"].get<bool>());
            ++stops;
        }
    }
    EXPECT_EQ(tunes, (std::vector<std::string>{"btn_piano(4).mp3", "btn_piano(6).mp3", "btn_piano(2).mp3"}));
    EXPECT_EQ(stops, 3);
    // Entering, tune 4, tune 6, mute, (mute again: nothing), tune 2,
    // the xylophone, the drums, the piano again; leaving changes nothing.
    EXPECT_EQ(volumes, (std::vector<double>{0, 1, 1, 0, 1, 0, 0, 0}));
}

TEST_F(PianoFreePlayHeadless, EachLayoutShowsItsPiecesAndTheShotsWereTaken) {
    struct Layout {
        const char* dump;
        const char* piece;
        int count;
        const char* decor;  // shown only with the piano
    };
    const Layout layouts[] = {{"piano.json", "btn_piano_keyboard%d.png", 8, "piano_keyboard.png"},
                              {"xylophone.json", "xylophone_btn%d.png", 8, "xylophone.png"},
                              {"drums.json", "drum%d.png", 10, nullptr},
                              {"piano-again.json", "btn_piano_keyboard%d.png", 8, "piano_teddy.png"}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.dump);
        const auto nodes = dumpNodes(dir_ / l.dump);
        for (int n = 1; n <= l.count; ++n) {
            const auto pieces = shown(nodes, numberedName(l.piece, n));
            ASSERT_FALSE(pieces.empty()) << n;
            // The drums' touch areas use the same pictures but stay invisible.
            EXPECT_EQ(pieces.size(), 1u) << n;
            EXPECT_TRUE(onScreen(pieces[0])) << n;
        }
        if (l.decor) {
            EXPECT_EQ(shown(nodes, l.decor).size(), 1u);
        }
        EXPECT_EQ(shown(nodes, "piano_keyboard.png").size(),
                  std::string(l.piece).rfind("btn_piano", 0) == 0 ? 1u : 0u);
    }
    const auto home = dumpNodes(dir_ / "home.json");
    ASSERT_GE(home.size(), 2u);
    EXPECT_EQ(home[1].value("type", ""), "MainScreen");

    for (const char* shot : {"piano.png", "piano-held.png", "piano-tune6.png", "xylophone.png",
                             "xylophone-slide.png", "drums.png", "drums-hit.png"}) {
        SCOPED_TRACE(shot);
        std::ifstream in(dir_ / shot, std::ios::binary);
        ASSERT_TRUE(in.good());
        char magic[8] = {};
        in.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        EXPECT_GT(fs::file_size(dir_ / shot), 20000u);  // a drawn screen, not a blank one
    }
}

}  // namespace
