// The monkey soak: its checks on made-up runs, short real runs (every screen
// reached, same seed same run, planted faults caught), the tour, and the
// director's drawing-off mode the soak runs in.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <ostream>

#include "GameFixture.h"
#include "MainScreen.h"
#include "Monkey.h"
#include "engine/core/Action.h"

using namespace engine;

namespace {

// ---- MonkeyWatch on made-up frames -----------------------------------------

struct Segment {
    double seconds;
    bool dispatchOn;
    const char* screen;
};

struct DispatchCase {
    const char* name;
    std::vector<Segment> segments;
    bool fails;
};
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

std::string dispatchName(const ::testing::TestParamInfo<DispatchCase>& i) { return i.param.name; }

class MonkeyDispatchWatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(MonkeyDispatchWatch, FailsOnlyWhenInputStaysOffTooLongOutsideLoading) {
    MonkeyWatch w;
    double t = 0;
    for (const Segment& s : GetParam().segments) {
        for (int i = 0, n = int(std::lround(s.seconds * 60)); i < n; ++i) {
            t += 1.0 / 60;
            w.frame(t, s.dispatchOn, s.screen);
        }
    }
    EXPECT_EQ(w.failed(), GetParam().fails) << w.failure();
    if (GetParam().fails) {
        EXPECT_NE(w.failure().find("touch dispatch off"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonkeyDispatchWatch,
    ::testing::Values(
        DispatchCase{
            "NineSecondsOffOnABoard", {{1, true, "AlphabetScreen"}, {9.9, false, "AlphabetScreen"}}, false},
        DispatchCase{
            "ElevenSecondsOffOnABoard", {{1, true, "AlphabetScreen"}, {10.5, false, "AlphabetScreen"}}, true},
        DispatchCase{"HalfAMinuteOffOnLoadingScreens",
                     {{20, false, "LoadingScreen"}, {20, false, "LoadingScreenToLevel"}},
                     false},
        // The menu leaves with input off; the level never switches it on.
        DispatchCase{"OffFromTheMenuThroughLoadingIntoTheLevel",
                     {{0.5, false, "MainScreen"}, {5.5, false, "LoadingScreen"}, {10, false, "FarmAnimal"}},
                     true},
        DispatchCase{"OffTwiceButOnBetween",
                     {{8, false, "NumberScreen"}, {0.1, true, "NumberScreen"}, {8, false, "NumberScreen"}},
                     false}),
    dispatchName);

TEST(MonkeyErrorWatch, OnlyAllowListedErrorLinesPass) {
    for (const AllowedError& a : monkeyAllowedErrors()) {
        MonkeyWatch w;
        w.errorLine(std::string(a.startsWith) + " and more");
        EXPECT_FALSE(w.failed()) << a.startsWith;
        EXPECT_GT(std::string(a.reason).size(), 10u) << "each allowed line says why";
    }
    MonkeyWatch w;
    w.errorLine("texture: cannot load bg.png: file not found");
    EXPECT_TRUE(w.failed());
    EXPECT_NE(w.failure().find("texture: cannot load bg.png"), std::string::npos);

    MonkeyWatch extra;
    extra.errorLine("HitDetectHelperNode::getPixelValue: Pixel not read yet.",
                    {"HitDetectHelperNode::getPixelValue: Pixel not read yet."});
    EXPECT_FALSE(extra.failed());
}

struct MenuSample {
    int64_t nodes;
    size_t bytes;
    bool warmedUp;
};

struct MenuCase {
    const char* name;
    std::vector<MenuSample> menus;
    bool fails;
    int checked;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

std::string menuName(const ::testing::TestParamInfo<MenuCase>& i) { return i.param.name; }

class MonkeyMenuWatch : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MonkeyMenuWatch, ComparesEveryMenuAfterTheWarmUpWithTheFirst) {
    MonkeyWatch w;
    for (const MenuSample& m : GetParam().menus) w.mainMenu(m.nodes, m.bytes, m.warmedUp);
    EXPECT_EQ(w.failed(), GetParam().fails) << w.failure();
    EXPECT_EQ(w.checkedReturns(), GetParam().checked);
    EXPECT_EQ(w.menus(), int(GetParam().menus.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonkeyMenuWatch,
    ::testing::Values(
        MenuCase{"CachesGrowDuringTheWarmUp",
                 {{21, 0, false}, {23, 500, false}, {23, 900, true}, {23, 900, true}},
                 false,
                 1},
        MenuCase{
            "SameEveryTime", {{23, 900, true}, {23, 900, true}, {23, 900, true}, {23, 900, true}}, false, 3},
        MenuCase{"OneNodeMore", {{23, 900, true}, {23, 900, true}, {24, 900, true}}, true, 2},
        MenuCase{"OneNodeFewer", {{23, 900, true}, {22, 900, true}}, true, 1},
        MenuCase{"FourBytesMore", {{23, 900, true}, {23, 900, true}, {23, 904, true}}, true, 2}),
    menuName);

// ---- real runs ----------------------------------------------------------------

class MonkeyRun : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!machineHasGL()) SKIP_WITHOUT_GL("needs a GL view: the monkey's taps are pixel tests");
    }
    MonkeyReport run(double minutes, uint32_t seed) {
        MonkeyOptions o;
        o.minutes = minutes;
        o.seed = seed;
        return runMonkey(o);
    }
};

TEST_F(MonkeyRun, AShortRunReachesEveryScreenAndPasses) {
    const MonkeyReport r = run(3.0, 7);
    ASSERT_TRUE(r.ok) << r.failure;
    for (const std::string& s : monkeyAllScreens()) EXPECT_TRUE(r.screens.count(s)) << s;
    EXPECT_NEAR(r.virtualSeconds, 3.0 * 60 + 1.0 / 60, 0.5);
    EXPECT_GE(r.sceneChanges, 15);
    EXPECT_GE(r.sounds.size(), 10u);
    EXPECT_GE(r.gatesOpened, 1);
    EXPECT_GE(r.gatesAnsweredRight, 1);
    EXPECT_GE(r.panelsOpened, 1);
    EXPECT_GE(r.checkedReturns, 1);
    for (const char* kind : {"tap", "hold", "slide", "two-finger", "three-finger", "cancel", "background"})
        EXPECT_GT(r.gestures.count(kind) ? r.gestures.at(kind) : 0, 0) << kind;
    EXPECT_EQ(r.tail.size(), 50u);
}

// Effect handles count on for the whole process; the rest of a line must repeat.
std::vector<std::string> withoutHandles(const std::deque<std::string>& tail) {
    std::vector<std::string> out;
    for (std::string line : tail) {
        const size_t h = line.find("\"handle\":");
        if (h != std::string::npos) line.erase(h, line.find_first_of(",}", h) - h);
        out.push_back(line);
    }
    return out;
}

TEST_F(MonkeyRun, TheSameSeedPlaysTheSameRun) {
    const MonkeyReport a = run(2.0, 3);
    const MonkeyReport b = run(2.0, 3);
    const MonkeyReport c = run(2.0, 4);
    ASSERT_TRUE(a.ok && b.ok && c.ok) << a.failure << b.failure << c.failure;
    EXPECT_EQ(withoutHandles(a.tail), withoutHandles(b.tail));
    EXPECT_EQ(a.gestures, b.gestures);
    EXPECT_EQ(a.sounds, b.sounds);
    EXPECT_NE(withoutHandles(a.tail), withoutHandles(c.tail));
}

// Faults planted through the journal: the run must fail, naming the fault.
struct Planted {
    const char* name;
    std::function<void(const JournalEvent&)> fault;
    const char* expected;
};
void PrintTo(const Planted& c, std::ostream* os) { *os << c.name; }

std::string plantedName(const ::testing::TestParamInfo<Planted>& i) { return i.param.name; }

class MonkeyPlantedFault : public MonkeyRun, public ::testing::WithParamInterface<Planted> {};

TEST_P(MonkeyPlantedFault, IsCaughtWithTheSeedAndTheJournal) {
    expectErrorLine("songs: the list is empty");  // the fault planted on the song list
    std::vector<Node*> leaked;
    const Planted& p = GetParam();
    const int id = Journal::addListener([&](const JournalEvent& e) {
        if (p.fault) p.fault(e);
        // A node that nobody frees, each time a main menu starts.
        if (std::string(p.name) == "NodeLeakPerMenu" && e.ev == "scene" &&
            e.getString("name") == "MainScreen") {
            Node* n = Node::create();
            n->retain();
            leaked.push_back(n);
        }
    });
    const MonkeyReport r = run(8.0, 5);
    Journal::removeListener(id);
    for (Node* n : leaked) n->release();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.failure.find(p.expected), std::string::npos) << r.failure;
    EXPECT_FALSE(r.tail.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MonkeyPlantedFault,
    ::testing::Values(Planted{"NodeLeakPerMenu", nullptr, "live nodes"},
                      Planted{"ErrorLineOnTheSongList",
                              [](const JournalEvent& e) {
                                  if (e.ev == "scene" && e.getString("name") == "SelectSongScreen")
                                      logError("songs: the list is empty");
                              },
                              "error line: songs: the list is empty"},
                      Planted{"InputLeftOffOnTheNumbersBoard",
                              [](const JournalEvent& e) {
                                  if (e.ev == "scene" && e.getString("name") == "NumberScreen")
                                      Director::getInstance()->getEventDispatcher()->setEnabled(false);
                              },
                              "touch dispatch off"}),
    plantedName);

// ---- faults at launch ----------------------------------------------------------

// The generated resources less one file, as links.
std::string resourcesWithout(const std::filesystem::path& dir, const std::string& missing) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(WIMBREL_TEST_RESOURCES))
        if (e.path().filename() != missing) fs::create_symlink(e.path(), dir / e.path().filename());
    return dir.string();
}

struct LaunchFault {
    const char* missing;
    const char* expected;
};

void PrintTo(const LaunchFault& f, std::ostream* os) { *os << f.missing; }

class MonkeyLaunchFault : public MonkeyRun, public ::testing::WithParamInterface<LaunchFault> {};

// A file the launch cannot load is reported once, at launch, before the
// monkey plays: the run must still see it.
TEST_P(MonkeyLaunchFault, FailsTheRun) {
    expectErrorLine("");  // the file taken away at launch is what this test makes fail
    MonkeyOptions o;
    o.minutes = 0.1;
    o.seed = 2;
    o.resourcesDir = resourcesWithout(tempDir() / "resources", GetParam().missing);
    const MonkeyReport r = runMonkey(o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.failure.find(GetParam().expected), std::string::npos) << r.failure;
}

INSTANTIATE_TEST_SUITE_P(Files, MonkeyLaunchFault,
                         ::testing::Values(LaunchFault{"bg.mp3", "error line: audio: missing file "},
                                           LaunchFault{"bg.png", "error line: texture: cannot load bg.png"}),
                         [](const ::testing::TestParamInfo<LaunchFault>& i) {
                             std::string n = i.param.missing;
                             n.erase(n.find('.'), 1);
                             return n;
                         });

// The replay line names everything the run depends on, and replays it.
TEST_F(MonkeyRun, TheReplayLineReplaysTheSameRun) {
    const std::string resources = resourcesWithout(tempDir() / "my resources", "bg.mp3");
    const std::string exe = WIMBREL_EXE;
    auto play = [&](const std::string& args, const std::string& err) {
        const std::string cmd =
            "cd '" + tempDir().string() + "' && '" + exe + "' " + args + " >/dev/null 2>" + err;
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << args;
        std::ifstream in(tempDir() / err);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    const auto first =
        play("--headless --monkey 0.1 --seed 2 --frame 320x200 --resources '" + resources + "'", "first.txt");
    ASSERT_GE(first.size(), 2u);
    const std::string prefix = "monkey: replay with: wimbrel ";
    ASSERT_EQ(first[1].rfind(prefix, 0), 0u) << first[1];
    const std::string replay = first[1].substr(prefix.size());
    EXPECT_NE(replay.find("--frame 320x200"), std::string::npos) << replay;
    EXPECT_NE(replay.find("--resources '" + resources + "'"), std::string::npos) << replay;
    const auto again = play(replay, "again.txt");
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[0], first[0]) << "the same failure at the same time";
    EXPECT_EQ(again[1], first[1]);
}

using MonkeyCrashDeathTest = MonkeyRun;

TEST_F(MonkeyCrashDeathTest, ACrashPrintsTheSeedAndTheLastJournalLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Journal::addListener([](const JournalEvent& e) {
                if (e.ev == "scene" && e.getString("name") == "AlphabetScreen") ::raise(SIGSEGV);
            });
            run(5.0, 11);
        },
        "CRASHED \\(seed 11\\)[^\n]*\n[^\n]*last [0-9]+ journal lines:\n\\{\"t\"");
}

// ---- the tour ---------------------------------------------------------------

TEST_F(MonkeyRun, TheTourVisitsEveryScreenAndEndsOnTheMainMenu) {
    launch();
    director()->setDrawFrames(false);
    ASSERT_EQ(tourEveryScreen(), "");
    EXPECT_EQ(monkeyViewName(), "MainScreen");
    std::vector<std::string> names = sceneNames();
    for (const char* s :
         {"PianoMovePlayScene", "SelectSongScreen", "PianoSelectedPlayScene", "FarmAnimal", "ForestAnimal",
          "AlphabetScreen", "NumberScreen", "LoadingScreen", "LoadingScreenToLevel"})
        EXPECT_NE(std::find(names.begin(), names.end(), s), names.end()) << s;
    EXPECT_TRUE(logContains("Ans IS Right"));
    EXPECT_FALSE(effectFiles().empty());
}

// ---- two level buttons in one frame ------------------------------------------

// The first press builds the song list, the second replaces it before it
// ever runs; nothing of the song list may outlive that.
TEST_F(MonkeyRun, TwoLevelButtonsInOneFrameLeaveNothingBehind) {
    auto liveNodesAfterTrip = [&](bool alsoSongs) {
        launch();
        director()->setDrawFrames(false);
        frames(60);
        const Vec2 abc = worldCentre(findSpriteByFile("btn_abc.png"));
        const Vec2 songs = worldCentre(findSpriteByFile("btn_songs.png"));
        if (alsoSongs) {
            touchDesign(TouchPhase::Began, songs.x, songs.y, 1);
        }
        touchDesign(TouchPhase::Began, abc.x, abc.y, 0);
        frames(1);
        touchDesign(TouchPhase::Ended, abc.x, abc.y, 0);
        if (alsoSongs) touchDesign(TouchPhase::Ended, songs.x, songs.y, 1);
        advance(7.0);
        EXPECT_EQ(screenType(), "AlphabetScreen");
        advance(1.0);
        tapNode(findSpriteByFile("btn_back.png"));
        advance(7.0);
        EXPECT_EQ(screenType(), "MainScreen");
        const int64_t n = Node::liveNodes();
        quitGame();
        return n;
    };
    const int64_t single = liveNodesAfterTrip(false);
    const int64_t doubled = liveNodesAfterTrip(true);
    EXPECT_EQ(doubled, single);
}

// ---- drawing off ----------------------------------------------------------------

class DrawingOff : public GameFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(DrawingOff, KeepsPixelHitTestsAndSavedPicturesButDrawsNothing) {
    const bool draw = GetParam();
    launch();
    if (!hasGL()) SKIP_WITHOUT_GL("needs a GL view");
    // The way there is not drawn either way (it only costs time).
    director()->setDrawFrames(false);
    tapNode(findSpriteByFile("btn_piano.png"));
    advance(6.0);
    ASSERT_EQ(screenType(), "PianoMovePlayScene");
    director()->setDrawFrames(draw);
    frames(1);
    EXPECT_EQ(director()->lastFrameStats().drawCalls > 0, draw);
    // Nothing has moved since: either way the next frames draw nothing.
    frames(2);
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 0);
    // Keys answer through the pixel read-back.
    tapNode(findSpriteByFile("btn_piano_keyboard4.png"));
    EXPECT_FALSE(events("effect", "file", "1_4.mp3").empty());

    // A shared picture is a pass the game queues itself: it still runs.
    director()->setDrawFrames(false);
    tapNode(findSpriteByFile("btn_back.png"));
    advance(7.0);
    ASSERT_EQ(screenType(), "MainScreen");
    auto* menu = dynamic_cast<MainScreen*>(screen());
    ASSERT_NE(menu, nullptr);
    menu->PopUpSoundCall(0.f);
    frames(60);
    director()->setDrawFrames(draw);
    tapNode(findSpriteByFile("btn_share.png"));
    frames(5);
    EXPECT_EQ(events("file-saved").size(), 1u);
    EXPECT_EQ(events("host", "call", "OpenShareActivityWithScore").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Both, DrawingOff, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& i) {
    return i.param ? "Drawing" : "NotDrawing";
});

}  // namespace
