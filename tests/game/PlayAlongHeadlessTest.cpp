// The headless play-through of song 1: tests/game/PlayAlongSong1.script runs
// in the real `wimbrel --headless`, and its dumps and journal must show a
// player who pressed each marked key and heard the whole song.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "SongBook.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Marked {
    int key = 0;  // 0: the frame is parked
    json node;    // the marked key's sprite
};

// The key under the blinking frame, found the way the script's author did.
Marked markedKey(const fs::path& dump) {
    const std::vector<json> nodes = headless::dumpNodes(dump);
    json highlight;
    for (const json& n : nodes)
        if (n.value("file", "") == "select_key.png") highlight = n;
    EXPECT_FALSE(highlight.is_null()) << dump;
    for (int k = 1; k <= 8; ++k) {
        const std::string normal = "btn_songs" + std::to_string(k) + ".png";
        const std::string pressed = "btn_songs" + std::to_string(k) + "_press.png";
        for (const json& n : nodes) {
            const std::string f = n.value("file", "");
            if ((f == normal || f == pressed) && n["position"] == highlight["position"]) return {k, n};
        }
    }
    return {};
}

bool inside(const json& node, double x, double y) {
    const auto& b = node["bbox"];
    return x >= b[0].get<double>() && x <= b[0].get<double>() + b[2].get<double>() &&
           y >= b[1].get<double>() && y <= b[1].get<double>() + b[3].get<double>();
}

TEST(PlayAlongHeadless, Song1ScriptPressesEachMarkedKeyAndSoundsTheWholeSong) {
    const fs::path script = headless::sourceScript("PlayAlongSong1.script");
    const fs::path dir = headless::freshFolder("song1");
    ASSERT_EQ(headless::runScript(dir, script), 0) << script;

    // Every tap follows a dump and lands on the key that dump shows marked.
    std::ifstream lines(script);
    std::string line, lastDump;
    int taps = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string op;
        words >> op;
        if (op == "dump") {
            words >> lastDump;
        } else if (op == "tap" && lastDump.rfind("step", 0) == 0) {
            double x = 0, y = 0;
            words >> x >> y;
            ++taps;
            const Marked m = markedKey(dir / lastDump);
            SCOPED_TRACE(lastDump);
            EXPECT_EQ(m.key, SongNote(1, taps));
            if (m.key != 0) {
                EXPECT_TRUE(inside(m.node, x, y)) << x << "," << y;
            }
            lastDump.clear();
        }
    }
    EXPECT_EQ(taps, SongNoteCount(1));
    EXPECT_EQ(markedKey(dir / "over.json").key, 0);
    EXPECT_EQ(markedKey(dir / "restart.json").key, 1);

    // The journal heard the 42 notes of the song, in order, on the piano.
    std::vector<std::string> notes;
    for (const json& e : headless::readJournal(dir / "j.jsonl")) {
        if (e["ev"] != "effect") continue;
        const std::string f = e["file"];
        if (f.size() == 7 && f[1] == '_') notes.push_back(f);
    }
    ASSERT_EQ(int(notes.size()), SongNoteCount(1));
    for (int i = 1; i <= SongNoteCount(1); ++i)
        EXPECT_EQ(notes[i - 1], "1_" + std::to_string(SongNote(1, i)) + ".mp3");
    fs::remove_all(dir);
}

}  // namespace
