// The headless round of find mode on the farm board:
// tests/game/FarmFindRound.script runs in the real `wimbrel --headless`, and
// its journal must show every animal asked for once, each found at the first
// tap and praised, and the board going on with a new round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "NeedsGL.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::set<std::string> kFarmNames = {
    "cow.mp3",  "sheep.mp3", "hen.mp3",   "chick.mp3",  "rooster.mp3", "goat.mp3", "mountain_goat.mp3",
    "duck.mp3", "pig.mp3",   "horse.mp3", "rabbit.mp3", "buffalo.mp3", "cat.mp3",  "dog.mp3"};
const std::set<std::string> kPraise = {"Awesome.mp3", "Congratulations.mp3", "How smart.mp3",
                                       "Perfect.mp3", "Thats amazing.mp3",   "You are the best.mp3"};

TEST(BoardFarmRoundHeadless, ScriptFindsEveryAnimalOnceAndHearsThePraiseEachTime) {
    const fs::path script = headless::sourceScript("FarmFindRound.script");
    const fs::path dir = headless::freshFolder("farm-round");
    ASSERT_EQ(headless::runScript(dir, script), 0) << script;

    // What the script's author read before each tap.
    std::vector<std::string> readBeforeTaps;
    {
        std::ifstream lines(script);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("# asked: ", 0) == 0) readBeforeTaps.push_back(line.substr(9));
    }
    ASSERT_EQ(readBeforeTaps.size(), kFarmNames.size());

    const std::vector<json> journal = headless::readJournal(dir / "j.jsonl");
    if (const std::string noGL = headless::noGLLine(journal); !noGL.empty())
        SKIP_WITHOUT_GL("the board's taps are pixel tests: " << noGL);

    std::vector<std::string> spoken, scenes;
    bool newRound = false;
    for (const json& e : journal) {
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
