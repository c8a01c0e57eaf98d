// The monkey: random input for minutes of virtual time across every screen,
// with the checks a long run needs (no error line outside an allow-list,
// touch input never left off, no growth of nodes or texture memory from one
// main menu to the next). `wimbrel --headless --monkey MINUTES --seed N`.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"

struct MonkeyOptions {
    double minutes = 1.0;  // virtual time to play
    uint32_t seed = 1;
    std::string journalPath;   // "" for none
    std::string resourcesDir;  // "" keeps the search paths as they are
    // Settings file and writable directory; "" makes a temporary folder for
    // both that is removed at the end.
    std::string settingsPath;
    std::string writableDir;
    engine::Size frame{1024.f, 768.f};
    bool drawFrames = false;  // every frame drawn: only to look at pictures, many times slower
    bool quiet = true;        // the game's log stays off stderr
    // First the tour of every screen (tourEveryScreen), then random input.
    // Without it the baseline waits until random input has seen every screen.
    bool warmUp = true;
};

// An error-level log line a run may show, and why it is no fault.
struct AllowedError {
    const char* startsWith;
    const char* reason;
};
const std::vector<AllowedError>& monkeyAllowedErrors();

// The checks, fed by the run (and by tests with made-up events). The first
// broken check is kept; later ones are ignored.
class MonkeyWatch {
public:
    static constexpr double kDispatchOffLimit = 10.0;  // seconds, outside loading screens

    // An error-level line: fails unless allow-listed (extraAllowed: prefixes
    // this run tolerates besides the list, e.g. without GL).
    void errorLine(const std::string& text, const std::vector<std::string>& extraAllowed = {});
    // After every frame: the virtual time, whether touch dispatch is on and
    // the screen running (a screen layer's class name).
    void frame(double t, bool dispatchOn, const std::string& screen);
    // A new main menu has been on show for its first frame. Until every
    // screen has been seen (`warmedUp`), each menu only sets the baseline: a
    // screen's first visit fills process-wide caches (fonts, the hit-test
    // target), which stay. From the first menu after that on, nodes and bytes
    // must equal that menu's exactly.
    void mainMenu(int64_t liveNodes, size_t textureBytes, bool warmedUp, double t = 0.0);

    // Any other check of the run that broke.
    void fail(const std::string& why);
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    int menus() const { return menus_; }
    int checkedReturns() const { return checked_; }
    int64_t baselineNodes() const { return baseNodes_; }
    size_t baselineBytes() const { return baseBytes_; }
    // One line per main menu so far: time, nodes, bytes, whether it set the baseline.
    const std::vector<std::string>& menuHistory() const { return history_; }

private:
    std::string failure_;
    std::vector<std::string> history_;
    double lastT_ = -1.0;
    double offFor_ = 0.0;
    int menus_ = 0, checked_ = 0;
    bool baseWarm_ = false;  // the baseline was taken after the warm-up
    int64_t baseNodes_ = -1;
    size_t baseBytes_ = 0;
};

struct MonkeyReport {
    bool ok = false;
    std::string failure;           // "" when ok
    std::deque<std::string> tail;  // the last 50 journal lines
    double virtualSeconds = 0.0;
    double wallSeconds = 0.0;
    uint64_t frames = 0;
    std::set<std::string> screens;      // screen layers and pop-ups seen
    std::set<std::string> sounds;       // distinct effect and music files asked for
    int sceneChanges = 0;               // scenes started (the first included)
    int menus = 0, checkedReturns = 0;  // main menus shown; of them compared with the baseline
    double warmedUpAt = -1;             // virtual time when every screen had been seen
    int64_t baselineNodes = 0;
    size_t baselineBytes = 0;
    int gatesOpened = 0, gatesAnsweredRight = 0, panelsOpened = 0;
    std::map<std::string, int> gestures;   // how often each kind of input was made
    std::vector<std::string> menuHistory;  // see MonkeyWatch::menuHistory
};

// Every screen the game has, overlays included.
const std::vector<std::string>& monkeyAllScreens();

// What is on show: the pop-up on the main menu if one is open, else the
// running scene's screen layer ("" before any scene).
std::string monkeyViewName();

// Plays the launched game from the main menu through every screen and back
// by the shortest way, finding buttons by their pictures' file names (so it
// also works when the pictures are missing): the warm-up of a monkey run,
// and the walk of the missing-assets tests. `afterFrame` runs after each
// frame. Returns "" when every step reached its screen, else which step did
// not.
std::string tourEveryScreen(const std::function<void()>& afterFrame = {});

// The command line that plays the same run again: minutes, seed, frame,
// resources, settings file and drawing, as given.
std::string monkeyReplayCommand(const MonkeyOptions& options);

// Launches the game and plays. The process-wide game state is set up and torn
// down here (director, audio, settings), as by the headless driver.
MonkeyReport runMonkey(const MonkeyOptions& options);

// runMonkey, then the report on stdout (or the failure, the seed and the last
// journal lines on stderr). Returns the process exit code: 0 ok, 1 a check
// failed.
int runMonkeyMain(const MonkeyOptions& options);
