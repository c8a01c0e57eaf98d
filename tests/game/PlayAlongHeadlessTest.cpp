// The headless play-through of song 1: tests/game/PlayAlongSong1.script runs
// in the real `wimbrel --headless`, and its dumps and journal must show a
// player who pressed each marked key and heard the whole song.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "SongBook.h"

namespace fs = std::filesystem;
using nlohmann::json;

#ifndef WIMBREL_EXE
#define WIMBREL_EXE WIMBREL_BINARY_DIR "/wimbrel"
#endif

namespace {

struct Marked {
    int key = 0;  // 0: the frame is parked
    json node;    // the marked key's sprite
};

void collect(const json& n, std::vector<json>& out) {
    out.push_back(n);
    for (const json& c : n["children"]) collect(c, out);
}

// The key under the blinking frame, found the way the script's author did.
Marked markedKey(const fs::path& dump) {
    std::ifstream in(dump);
    json root = json::parse(in);
    std::vector<json> nodes;
    collect(root, nodes);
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
    const fs::path binary = WIMBREL_EXE;
    const fs::path script = fs::path(WIMBREL_SOURCE_DIR) / "tests/game/PlayAlongSong1.script";
    ASSERT_TRUE(fs::exists(binary)) << binary;
    const fs::path dir = fs::temp_directory_path() / ("wimbrel-song1-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "cd '" + dir.string() + "' && '" + binary.string() +
                                "' --headless --script '" + script.string() +
                                "' --journal j.jsonl --settings settings.txt 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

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
    std::ifstream journal(dir / "j.jsonl");
    std::vector<std::string> notes;
    while (std::getline(journal, line)) {
        const json e = json::parse(line);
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
