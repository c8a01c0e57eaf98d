// The headless driver: its script language, the scene dump, and the real
// `wimbrel --headless` binary run end to end.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <ostream>

#include "GameFixture.h"
#include "HeadlessDriver.h"
#include "HeadlessRun.h"
#include "LoadingScreen.h"
#include "NeedsGL.h"

using nlohmann::json;

namespace {

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

const json* findNode(const json& node, const std::function<bool(const json&)>& pred) {
    if (pred(node)) return &node;
    for (const json& c : node["children"])
        if (const json* f = findNode(c, pred)) return f;
    return nullptr;
}

struct BadLine {
    const char* script;
    const char* error;
};

}  // namespace

TEST(ScriptParseTest, ReadsEveryCommand) {
    const std::string script =
        "# a comment\n"
        "frame 800 600\n"
        "seed 7\n"
        "\n"
        "wait 1.5\n"
        "frames 3\n"
        "down 1 100 200\n"
        "move 1 110.5 200\n"
        "up 1 110.5 200\n"
        "cancel 2 0 0\n"
        "tap 512 384\n"
        "shot out/menu.png\n"
        "dump menu.json\n"
        "background\n"
        "foreground\r\n"
        "quit\n";
    std::vector<ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(parseScript(script, cmds, &error)) << error;
    std::vector<std::string> ops;
    for (const auto& c : cmds) ops.push_back(c.op);
    EXPECT_EQ(ops,
              (std::vector<std::string>{"frame", "seed", "wait", "frames", "down", "move", "up", "cancel",
                                        "tap", "shot", "dump", "background", "foreground", "quit"}));
    EXPECT_EQ(cmds[0].line, 2);
    EXPECT_EQ(cmds[2].line, 5);
    EXPECT_EQ(cmds[0].numbers, (std::vector<double>{800, 600}));
    EXPECT_EQ(cmds[5].numbers, (std::vector<double>{1, 110.5, 200}));
    EXPECT_EQ(cmds[9].path, "out/menu.png");
}

// The bounds themselves are accepted.
TEST(ScriptParseTest, TakesValuesUpToTheirBounds) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    EXPECT_TRUE(
        parseScript("wait 3600\nframes 216000\ndown 1000 -100000 100000\ntap 100000 -100000\n", cmds, &error))
        << error;
    EXPECT_EQ(cmds.size(), 4u);
}

TEST(ScriptParseTest, NamesTheFirstBadLine) {
    const BadLine cases[] = {
        {"wait", "line 1: wait takes 1 argument, got 0"},
        {"frames 2\nbogus 3", "line 2: unknown command \"bogus\""},
        {"# note\n\ntap 1", "line 3: tap takes 2 arguments, got 1"},
        {"tap 1 2 3", "line 1: tap takes 2 arguments, got 3"},
        {"wait -1", "line 1: wait needs seconds from 0 to 3600"},
        {"wait 1s", "line 1: \"1s\" is not a number"},
        {"frames 1.5", "line 1: frames needs a whole count from 0 to 216000"},
        {"down x 1 2", "line 1: \"x\" is not a number"},
        {"up -1 1 2", "line 1: the touch id must be a whole number from 0 to 1000"},
        {"seed -4", "line 1: seed needs a whole number 0..2^32-1"},
        {"frame 0 768", "line 1: frame needs two whole sizes from 1 to 16384"},
        {"shot", "line 1: shot takes 1 argument, got 0"},
        {"wait nan", "line 1: \"nan\" is not a number"},
        {"quit now", "line 1: quit takes 0 arguments, got 1"},
        // Past every bound: converted, these would be undefined or in effect a hang.
        {"wait 1e300", "line 1: wait needs seconds from 0 to 3600"},
        {"wait 1e9", "line 1: wait needs seconds from 0 to 3600"},
        {"wait 3600.01", "line 1: wait needs seconds from 0 to 3600"},
        {"frames 1e19", "line 1: frames needs a whole count from 0 to 216000"},
        {"frames 216001", "line 1: frames needs a whole count from 0 to 216000"},
        {"down 3000000000 1 2", "line 1: the touch id must be a whole number from 0 to 1000"},
        {"cancel 1001 1 2", "line 1: the touch id must be a whole number from 0 to 1000"},
        {"move 0 1e39 2", "line 1: a coordinate must lie within -100000..100000"},
        {"wait 1\nup 0 5 -100001", "line 2: a coordinate must lie within -100000..100000"},
        {"tap 1e300 5", "line 1: a coordinate must lie within -100000..100000"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<ScriptCommand> cmds;
        std::string error;
        EXPECT_FALSE(parseScript(c.script, cmds, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(cmds.empty());
    }
}

using SceneDumpTest = GameFixture;

TEST_F(SceneDumpTest, DescribesEveryNode) {
    launch();
    const json root = json::parse(dumpSceneGraph(runningScene()));
    EXPECT_EQ(root["type"], "Scene");
    ASSERT_FALSE(root["children"].empty());
    const json& menu = root["children"][0];
    EXPECT_EQ(menu["type"], "MainScreen");
    EXPECT_NEAR(menu["scale"][0].get<double>(), 0.85, 1e-6);
    EXPECT_NEAR(menu["scale"][1].get<double>(), 1.0, 1e-6);

    const json* piano = findNode(root, [](const json& n) { return n.value("file", "") == "btn_piano.png"; });
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ((*piano)["type"], "Sprite");
    EXPECT_NEAR((*piano)["position"][0].get<double>(), 192.032, 1e-3);
    EXPECT_NEAR((*piano)["position"][1].get<double>(), 222.357, 1e-3);
    EXPECT_NEAR((*piano)["scale"][0].get<double>(), 0.8, 1e-6);
    EXPECT_NEAR((*piano)["scale"][1].get<double>(), 0.8, 1e-6);
    EXPECT_EQ((*piano)["z"], 0);
    EXPECT_EQ((*piano)["actions"], 1);
    EXPECT_EQ((*piano)["visible"], true);
    EXPECT_EQ((*piano)["opacity"], 255);
    EXPECT_EQ((*piano)["tag"], -1);
    // The box on screen: squeezed and scaled, centred where the button shows.
    const engine::Rect box = worldBox(findSpriteByFile("btn_piano.png"));
    EXPECT_NEAR((*piano)["bbox"][0].get<double>(), box.origin.x, 1e-3);
    EXPECT_NEAR((*piano)["bbox"][2].get<double>(), box.size.width, 1e-3);
    EXPECT_NEAR((*piano)["bbox"][0].get<double>() + (*piano)["bbox"][2].get<double>() / 2,
                512.0 + (192.032 - 512.0) * 0.85, 0.5);

    const json* key = findNode(root, [](const json& n) { return n.value("file", "") == "title_key3.png"; });
    ASSERT_NE(key, nullptr);
    EXPECT_EQ((*key)["z"], -1);
    const json* title = findNode(root, [](const json& n) { return n.value("file", "") == "title_1.png"; });
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)["children"].size(), 8u);
    EXPECT_EQ((*title)["actions"], 1);

    director()->replaceScene(LoadingScreen::createScene());
    frames(1);
    const json loading = json::parse(dumpSceneGraph(runningScene()));
    const json* caption =
        findNode(loading, [](const json& n) { return n.value("text", "") == "LOADING..."; });
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ((*caption)["type"], "Label");
    EXPECT_EQ((*caption)["z"], 999);
    EXPECT_EQ((*caption)["tag"], 0);
}

// --- the binary ------------------------------------------------------------

class WimbrelBinaryTest : public GameFixture {
protected:
    struct Run {
        int exitCode = -1;
        std::string err;
        std::vector<json> journal;
    };
    Run run(const std::string& script, const std::string& extra = "") {
        const auto dir = tempDir();
        // Every run is a first run on a fresh store.
        std::filesystem::remove(dir / "settings.txt");
        writeText(dir / "script.txt", script);
        const std::string cmd =
            std::string("cd '") + dir.string() + "' && '" + WIMBREL_EXE +
            "' --headless --script script.txt --journal journal.jsonl --settings settings.txt" +
            " --resources '" + WIMBREL_TEST_RESOURCES + "' " + extra + " 2> stderr.txt";
        Run r;
        const int status = std::system(cmd.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readText(dir / "stderr.txt");
        if (std::filesystem::exists(dir / "journal.jsonl"))
            r.journal = headless::readJournal(dir / "journal.jsonl");
        return r;
    }
    static std::vector<std::string> scenes(const Run& r) {
        std::vector<std::string> out;
        for (const json& e : r.journal)
            if (e["ev"] == "scene") out.push_back(e["name"]);
        return out;
    }
};

struct ButtonRoute {
    const char* name;
    float layerX, layerY;    // where the menu puts the button, before the squeeze
    const char* firstScene;  // straight after the tap
    const char* level;       // after the wait, nullptr when there is none
};
void PrintTo(const ButtonRoute& c, std::ostream* os) { *os << c.name; }

class WimbrelLevelRunTest : public WimbrelBinaryTest, public ::testing::WithParamInterface<ButtonRoute> {};

TEST_P(WimbrelLevelRunTest, TapLeadsThroughTheLoadingScreen) {
    const ButtonRoute c = GetParam();
    const float x = 512.f + (c.layerX - 512.f) * 0.85f;  // the menu's squeeze
    const Run r = run(
        "wait 0.5\ntap " + std::to_string(x) + " " + std::to_string(c.layerY) + "\nwait 6.2\ndump end.json\n",
        "--frame 256x192 --seed 3");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> expected = {"MainScreen", c.firstScene};
    if (c.level) expected.push_back(c.level);
    EXPECT_EQ(scenes(r), expected);
    int clicks = 0;
    for (const json& e : r.journal)
        if (e["ev"] == "effect" && e["file"] == "btn_1.mp3") {
            ++clicks;
            EXPECT_EQ(e["loop"], false);
            EXPECT_EQ(e["pitch"], 1.0);
        }
    EXPECT_EQ(clicks, 1);
    const json end = json::parse(readText(tempDir() / "end.json"));
    EXPECT_EQ(end["children"][0]["type"], expected.back());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, WimbrelLevelRunTest,
    ::testing::Values(ButtonRoute{"piano", 192.032f, 222.357f, "LoadingScreen", "PianoMovePlayScene"},
                      ButtonRoute{"songs", 351.968f, 162.357f, "SelectSongScreen", nullptr},
                      ButtonRoute{"animals", 511.968f, 222.357f, "LoadingScreen", "FarmAnimal"},
                      ButtonRoute{"letters", 671.968f, 162.357f, "LoadingScreen", "AlphabetScreen"},
                      ButtonRoute{"numbers", 831.968f, 222.357f, "LoadingScreen", "NumberScreen"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WimbrelBinaryTest, ABadLineStopsBeforeAnythingRuns) {
    const Run r = run("wait 1\nframes 2\ntap 10\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 3: tap takes 2 arguments"), std::string::npos) << r.err;
    EXPECT_TRUE(scenes(r).empty());
}

// What is not a regular file is not a script, and not an empty one either.
TEST_F(WimbrelBinaryTest, AScriptThatIsNotAFileIsRefused) {
    const auto dir = tempDir() / "folder.txt";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((tempDir() / "fifo.txt").c_str(), 0644), 0);
    for (const char* name : {"folder.txt", "fifo.txt", "missing.txt"}) {
        SCOPED_TRACE(name);
        const std::string cmd = std::string("cd '") + tempDir().string() + "' && '" + WIMBREL_EXE +
                                "' --headless --script " + name + " --settings settings.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
        EXPECT_NE(readText(tempDir() / "stderr.txt").find(std::string("cannot read the script ") + name),
                  std::string::npos);
    }
}

// A journal that loses lines is no record of the run: the run fails and says why.
TEST_F(WimbrelBinaryTest, AJournalThatCannotBeWrittenFailsTheRun) {
    writeText(tempDir() / "script.txt", "wait 0.5\n");
    const std::string cmd = std::string("cd '") + tempDir().string() + "' && '" + WIMBREL_EXE +
                            "' --headless --script script.txt --journal /dev/full --settings settings.txt" +
                            " --resources '" + WIMBREL_TEST_RESOURCES + "' 2> stderr.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(readText(tempDir() / "stderr.txt")
                  .find(std::string("cannot write the journal /dev/full: ") + std::strerror(ENOSPC)),
              std::string::npos)
        << readText(tempDir() / "stderr.txt");
}

TEST_F(WimbrelBinaryTest, AFailingLineStopsTheRunWithItsNumber) {
    const Run r = run("wait 0.1\nshot no/such/dir/menu.png\nwait 1\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
}

TEST_F(WimbrelBinaryTest, ShotWritesAPngOfTheFrame) {
    const Run r = run("wait 0.2\nshot menu.png\n", "--frame 320x240");
    if (r.exitCode == 1 && r.err.find("line 2") != std::string::npos)
        SKIP_WITHOUT_GL("no EGL context on this machine: " << r.err);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string png = readText(tempDir() / "menu.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 240u);
}

TEST_F(WimbrelBinaryTest, BackgroundFreezesVirtualTime) {
    const Run r = run("wait 0.5\nbackground\nwait 10\nforeground\nwait 0.5\nquit\nwait 100\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.journal.empty());
    double last = 0;
    for (const json& e : r.journal) last = std::max(last, e["t"].get<double>());
    EXPECT_LE(last,
              1.0 + 1e-9);  // 0.5 + 0.5 s ran; the 10 s in the background and the 100 after quit did not
    int music = 0;
    for (const json& e : r.journal) music += e["ev"] == "music" || e["ev"] == "stop-music" ? 1 : 0;
    EXPECT_EQ(music, 1);  // the launch's bg.mp3, nothing from the lifecycle
}

TEST_F(WimbrelBinaryTest, TheSameSeedGivesTheSameRun) {
    const std::string script = "wait 0.5\ndown 0 62 699\nwait 1\nup 0 62 699\nwait 2\ntap 240 222\nwait 1\n";
    const Run a = run(script, "--seed 11 --frame 128x96");
    const Run b = run(script, "--seed 11 --frame 128x96");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.journal, b.journal);
    EXPECT_GT(a.journal.size(), 10u);
}

TEST_F(WimbrelBinaryTest, OptionsAreChecked) {
    const std::string exe = WIMBREL_EXE;
    const struct {
        std::string args;
        int code;
    } cases[] = {{"--help", 0},      {"--bogus", 2},  {"--headless", 2},
                 {"--window 12", 2}, {"--seed x", 2}, {"--frame 0x0 --headless --script s", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const int status = std::system(("'" + exe + "' " + c.args + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code);
    }
}
