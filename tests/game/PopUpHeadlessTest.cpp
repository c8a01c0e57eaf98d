// The parents' area end to end in the real `wimbrel --headless`: a first run
// holds the for-parents button and dumps the gate; its journal's
// "CorrctAns = N" line and the dump's pad keys give a second script, which
// holds again, answers wrong, then right, switches music and sound off and
// on, shares twice in quick succession, goes home and taps the piano button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessRun.h"
#include "NeedsGL.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;
using headless::dumpNodes;
using headless::readJournal;
using nlohmann::json;

namespace {

// Returns the first match, or null when there is none. The pointer leads into the caller's vector,
// so that vector has to be kept in a variable for as long as the node is used.
const json* nodeOfType(const std::vector<json>& nodes, const std::string& type) {
    for (const json& n : nodes)
        if (n["type"] == type) return &n;
    return nullptr;
}

// Like nodeOfType(), but the field is read with a default, so nodes that carry no "file" are
// passed over.
const json* nodeOfFile(const std::vector<json>& nodes, const std::string& file) {
    for (const json& n : nodes)
        if (n.value("file", "") == file) return &n;
    return nullptr;
}

// The for-parents button's middle on screen: design x 71.477 - 88 in the menu,
// squeezed to 0.85 about the middle.
constexpr double kParentsX = 512.0 + (71.477 - 88.0 - 512.0) * 0.85;
// The squeeze applies to x only, so y is used as it stands. x works out as 512 - 528.523 * 0.85,
// about 62.76.
constexpr double kParentsY = 699.0;

// Runs the program twice and keeps what both runs left behind. SetUpTestSuite() plays the probe
// script, takes the answer and the pad keys from its output, builds the second script from them
// and plays that too; the results go into static members. SetUp() then decides whether they can be
// judged, and the test body only reads them and the dumps in dir_, which is deleted at the end.
class PopUpHeadless : public ::testing::Test {
protected:
    static int run(const std::string& script, const std::string& name) {
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the program opens it. Both runs share the "data" folder, and each gets
        // a journal named after its script.
        std::ofstream(dir_ / (name + ".script")) << script;
        return headless::runScript(dir_, dir_ / (name + ".script"), name + ".jsonl", dir_ / "data");
    }
    // The wait after each tap keeps it apart from the next one; the quick double share therefore
    // cannot use this for its first tap.
    static std::string tapAt(double x, double y) {
        std::ostringstream s;
        s << "tap " << x << " " << y << "\nwait 0.3\n";
        return s.str();
    }

    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists(WIMBREL_EXE)) << WIMBREL_EXE;
        dir_ = headless::freshFolder("parents");
        std::ostringstream hold;
        // Both runs begin with this same text. The fixed seed makes the second run ask the
        // question the first one was asked, which is what lets an answer read from the probe be
        // typed later. The 3.1 s hold just passes the 3 s at which the gate opens.
        hold << "seed 7\nwait 0.2\ndown 0 " << kParentsX << " " << kParentsY << "\nwait 3.1\n";

        // First run: open the gate and look at it.
        probeExit_ = run(hold.str() + "dump gate.json\nquit\n", "probe");
        const std::vector<json> probe = readJournal(dir_ / "probe.jsonl");
        noGL_ = headless::noGLLine(probe);
        for (const json& e : probe) {
            if (e["ev"] != "log") continue;
            const std::string text = e["text"];
            // "CorrctAns = " is 12 characters long, so the number starts at index 12. The spelling
            // has to match the logged line exactly.
            if (text.rfind("CorrctAns = ", 0) == 0) answer_ = std::stoi(text.substr(12));
        }
        gate_ = dumpNodes(dir_ / "gate.json");
        const json* menu = nodeOfType(gate_, "MainScreen");
        // Without an answer or a menu no second script can be built. mainExit_ then stays at -1,
        // and SetUp() reports the failure or skips.
        if (answer_ < 0 || !menu) return;
        const double squeeze = (*menu)["scale"][0].get<double>();
        // Turns a design x into a screen x with the scale read from the dump: at 0.85, x = 444
        // becomes 512 - 68 * 0.85 = 454.2.
        auto onScreen = [&](double x, double y) { return tapAt(512.0 + (x - 512.0) * squeeze, y); };
        // Aims at the middle of the key's box, stored as x, y, width, height. If the picture is
        // not in the dump the result is empty and the script simply has no such tap.
        auto key = [&](int picture) {
            const json* k = nodeOfFile(gate_, "btn_" + std::to_string(picture) + ".png");
            if (!k) return std::string();
            const auto& b = (*k)["bbox"];
            return tapAt(b[0].get<double>() + b[2].get<double>() / 2,
                         b[1].get<double>() + b[3].get<double>() / 2);
        };
        auto digits = [&](int n) {
            std::string s;
            // The pad's zero is picture 10, the other digits have their own number: 10 is typed as
            // picture 1, then picture 10.
            for (char c : std::to_string(n)) s += key(c == '0' ? 10 : c - '0');
            return s;
        };

        // Second run: the same launch, answered.
        std::string s = hold.str() + "up 0 " + std::to_string(kParentsX) + " 699\nwait 0.3\n";
        // The wrong answer is one more than the right one, except that 99 becomes 98 so that it
        // never needs a third digit. Picture 12 confirms the entry.
        s += digits(answer_ == 99 ? 98 : answer_ + 1) + key(12) + "wait 1.1\n";
        s += digits(answer_) + key(12) + "dump panel.json\n";
        const double musicX = 444, soundX = 574, row = 421.008;
        s += onScreen(musicX, row) + onScreen(soundX, row) + "dump off.json\n";
        s += onScreen(musicX, row) + onScreen(soundX, row) + "dump on.json\n";
        // The first share tap is written out with a wait of only 3 frames in place of tapAt()'s
        // 0.3 s, so that the second arrives while the first may still be in progress.
        s += "tap " + std::to_string(512.0 + (381.25 - 512.0) * squeeze) + " 517.984\nframes 3\n";
        s += onScreen(381.25, 517.984);
        s += onScreen(512, 300.16) + "wait 0.4\n";
        s += onScreen(192.032, 222.357) + "quit\n";
        mainExit_ = run(s, "parents");
        events_ = readJournal(dir_ / "parents.jsonl");
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    void SetUp() override {
        // Comes before the exit codes are checked, so a machine without a GL context skips the
        // test instead of failing it.
        if (!noGL_.empty())
            SKIP_WITHOUT_GL("the keys are pixel tests and the share picture is drawn: " << noGL_);
        ASSERT_EQ(probeExit_, 0);
        ASSERT_GE(answer_, 4);
        ASSERT_EQ(mainExit_, 0);
    }

    static std::vector<json> of(const std::string& ev) {
        std::vector<json> out;
        for (const json& e : events_)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
    static std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (const json& e : of("log")) out.push_back(e["text"]);
        return out;
    }
    // Gives the position in the journal, so two results can be compared for order. When nothing
    // matches it returns the journal's size, so a missing event on the left of a "less than" fails
    // the check.
    static size_t indexOf(const std::string& ev, const std::string& key, const std::string& value) {
        for (size_t i = 0; i < events_.size(); ++i)
            if (events_[i]["ev"] == ev && events_[i].value(key, "") == value) return i;
        return events_.size();
    }

    // Static because SetUpTestSuite() runs before any fixture object exists. The -1 values mark a
    // run that has not happened or an answer that was not found.
    static inline fs::path dir_;
    static inline int probeExit_ = -1, mainExit_ = -1;
    static inline int answer_ = -1;
    static inline std::string noGL_;  // the run could make no GL context
    static inline std::vector<json> gate_;
    static inline std::vector<json> events_;
};

}  // namespace

// One run of both scripts serves every check: CTest runs each test in a
// process of its own, and the runs take most of the time.
TEST_F(PopUpHeadless, HoldAnswerSwitchShareAndHome) {
    {
        SCOPED_TRACE("the hold opens the gate with its question");
        const json* gate = nodeOfType(gate_, "PopUpScene");
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ((*gate)["tag"], 5000);
        EXPECT_EQ((*gate)["z"], 999);
        std::vector<std::string> texts;
        for (const json& c : (*gate)["children"])
            if (c["type"] == "Label") texts.push_back(c["text"]);
        ASSERT_EQ(texts.size(), 4u);  // first, second, operator, answer
        const int a = std::stoi(texts[0]), b = std::stoi(texts[1]);
        // The logged answer must fit the question on the labels: with 3 and 4 that is 7 for "+"
        // and 12 for the other operator.
        EXPECT_EQ(answer_, texts[2] == "+" ? a + b : a * b);
        EXPECT_EQ(texts[3], "");
        // Logged once, 3 s into the hold, which began at 0.2 s.
        std::vector<double> logged;
        for (const json& e : readJournal(dir_ / "probe.jsonl")) {
            if (e["ev"] == "log" && e["text"] == "CorrctAns = " + std::to_string(answer_)) {
                logged.push_back(e["t"].get<double>());
            }
        }
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NEAR(logged[0], 0.2 + 3.0, 2.0 / 60);
    }
    {
        SCOPED_TRACE("a wrong answer comes first then the right one opens the panel");
        const auto lines = logTexts();
        const auto wrong = std::find(lines.begin(), lines.end(), "Wrong Ans");
        const auto right = std::find(lines.begin(), lines.end(), "Ans IS Right");
        ASSERT_NE(wrong, lines.end());
        ASSERT_NE(right, lines.end());
        EXPECT_LT(wrong, right);
        // The line just before the verdict is the number that was typed. It equals the answer
        // alone only if the wrong digits were cleared first: after 13, typing 12 must not give
        // 1312.
        EXPECT_EQ(*(right - 1), std::to_string(answer_));
        const auto panel = dumpNodes(dir_ / "panel.json");
        EXPECT_EQ(nodeOfType(panel, "PopUpScene"), nullptr);
        const json* settings = nodeOfType(panel, "SoundSetting");
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ((*settings)["tag"], 5000);
        EXPECT_EQ((*settings)["z"], 50000);
    }
    {
        SCOPED_TRACE("music and sound go off and on through the volumes");
        // Volumes and music starts go into one list, so their order is checked too: the background
        // music starts again before its volume goes back to 1. The music begun at time 0 belongs
        // to the launch and is left out. The string stream prints the values as plain "0" and "1".
        std::vector<std::string> switches;
        for (const json& e : events_) {
            if (e["ev"] == "music-volume" || e["ev"] == "effects-volume") {
                std::ostringstream s;
                s << e["ev"].get<std::string>() << " " << e["value"].get<double>();
                switches.push_back(s.str());
            } else if (e["ev"] == "music" && e["t"].get<double>() > 0) {
                switches.push_back("music " + e["file"].get<std::string>());
            }
        }
        EXPECT_EQ(switches, (std::vector<std::string>{"music-volume 0", "effects-volume 0", "music bg.mp3",
                                                      "music-volume 1", "effects-volume 1"}));
        const auto off = dumpNodes(dir_ / "off.json");
        EXPECT_NE(nodeOfFile(off, "btn_music_off.png"), nullptr);
        EXPECT_NE(nodeOfFile(off, "btn_sound_off.png"), nullptr);
        const auto on = dumpNodes(dir_ / "on.json");
        EXPECT_NE(nodeOfFile(on, "btn_music_on.png"), nullptr);
        EXPECT_NE(nodeOfFile(on, "btn_sound_on.png"), nullptr);
    }
    {
        SCOPED_TRACE("two quick shares save one picture and ask the host once");
        const std::string path = (dir_ / "data" / "wimbrel" / "my_image.jpg").string();
        const auto saved = of("file-saved");
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0]["path"], path);
        std::vector<json> shares;
        for (const json& e : of("host"))
            if (e["call"] == "OpenShareActivityWithScore") shares.push_back(e);
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(shares[0]["args"], "0");
        // The picture has to be on disk before its path is logged and the host is asked to share
        // it, or the host could be pointed at a file that does not exist yet.
        EXPECT_LT(indexOf("file-saved", "path", path), indexOf("log", "text", "filepath : " + path));
        EXPECT_LT(indexOf("log", "text", "filepath : " + path),
                  indexOf("host", "call", "OpenShareActivityWithScore"));
        engine::Image picture;
        // Decodes the saved file itself, so an empty or broken picture fails even though the
        // journal reports it as saved.
        ASSERT_TRUE(engine::Image::loadJPEG(path, picture));
        EXPECT_EQ(picture.width, 1024);
        EXPECT_EQ(picture.height, 768);
    }
    {
        SCOPED_TRACE("home gives the menu back to the piano button");
        std::vector<std::string> scenes;
        for (const json& e : of("scene")) scenes.push_back(e["name"]);
        // MainScreen appears once, at launch. The gate and the panel lie on top of it and going
        // home shows no new scene, so the next entry comes from the piano button, which shows that
        // the menu takes taps again.
        EXPECT_EQ(scenes, (std::vector<std::string>{"MainScreen", "LoadingScreen"}));
        for (const json& e : of("log")) EXPECT_NE(e["level"], "error") << e["text"];
    }
}
