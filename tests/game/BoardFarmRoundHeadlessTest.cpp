// The headless round of find mode on the farm board:
// tests/game/FarmFindRound.script runs in the real `wimbrel --headless`, and
// its journal must show every animal asked for once, each found at the first
// tap and praised, and the board going on with a new round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

#ifndef WIMBREL_EXE
#define WIMBREL_EXE WIMBREL_BINARY_DIR "/wimbrel"
#endif

namespace {

const std::set<std::string> kFarmNames = {
    "cow.mp3",  "sheep.mp3", "hen.mp3",   "chick.mp3",  "rooster.mp3", "goat.mp3", "mountain_goat.mp3",
    "duck.mp3", "pig.mp3",   "horse.mp3", "rabbit.mp3", "buffalo.mp3", "cat.mp3",  "dog.mp3"};
const std::set<std::string> kPraise = {"Awesome.mp3", "Congratulations.mp3", "How smart.mp3",
                                       "Perfect.mp3", "Thats amazing.mp3",   "You are the best.mp3"};

TEST(BoardFarmRoundHeadless, ScriptFindsEveryAnimalOnceAndHearsThePraiseEachTime) {
    const fs::path binary = WIMBREL_EXE;
    const fs::path script = fs::path(WIMBREL_SOURCE_DIR) / "tests/game/FarmFindRound.script";
    ASSERT_TRUE(fs::exists(binary)) << binary;
    const fs::path dir = fs::temp_directory_path() / ("wimbrel-farm-round-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "cd '" + dir.string() + "' && '" + binary.string() +
                                "' --headless --script '" + script.string() +
                                "' --journal j.jsonl --settings settings.txt 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // What the script's author read before each tap.
    std::vector<std::string> readBeforeTaps;
    {
        std::ifstream lines(script);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("# asked: ", 0) == 0) readBeforeTaps.push_back(line.substr(9));
    }
    ASSERT_EQ(readBeforeTaps.size(), kFarmNames.size());

    std::ifstream journal(dir / "j.jsonl");
    std::string line;
    std::vector<std::string> spoken, scenes;
    bool newRound = false;
    while (std::getline(journal, line)) {
        const json e = json::parse(line);
        if (e["ev"] == "effect" && e["file"] != "btn_1.mp3") spoken.push_back(e["file"]);
        if (e["ev"] == "scene") scenes.push_back(e["name"]);
        if (e["ev"] == "log" && e.value("text", "").find("new round") != std::string::npos) newRound = true;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScreen", "LoadingScreen", "FarmAnimal"}));

    // The first question, then for each animal: win, praise, the next question.
    ASSERT_EQ(spoken.size(), 2 + 4 * kFarmNames.size());
    EXPECT_EQ(spoken[0], "can you please find.mp3");
    std::vector<std::string> asked = {spoken[1]};
    for (size_t k = 0; k < kFarmNames.size(); ++k) {
        SCOPED_TRACE(k);
        const size_t at = 2 + 4 * k;
        EXPECT_EQ(spoken[at], "word complite win sound.mp3");
        EXPECT_TRUE(kPraise.count(spoken[at + 1])) << spoken[at + 1];
        EXPECT_EQ(spoken[at + 2], "can you please find.mp3");
        asked.push_back(spoken[at + 3]);
    }
    // Each animal once, as the script read them; then a new round begins.
    const std::set<std::string> round(asked.begin(), asked.end() - 1);
    EXPECT_EQ(round, kFarmNames);
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.end() - 1), readBeforeTaps);
    EXPECT_TRUE(kFarmNames.count(asked.back())) << asked.back();
    EXPECT_NE(asked.back(), asked[asked.size() - 2]) << "the new round opens with another animal";
    EXPECT_TRUE(newRound);
    fs::remove_all(dir);
}

}  // namespace
