#include "Monkey.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "GameApplication.h"
#include "HeadlessDriver.h"
#include "HitDetectHelper.h"
#include "MainScreen.h"
#include "PopUpScene.h"
#include "ScreenKit.h"
#include "Screens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Touch.h"
#include "engine/platform/Platform.h"
#include "engine/render/Menu.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro under AddressSanitizer, while Clang answers through __has_feature. The
// second test is nested because a compiler without __has_feature could not parse its call in the
// same condition.
#define WIMBREL_MONKEY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WIMBREL_MONKEY_SANITIZED 1
#endif
#endif
#ifdef WIMBREL_MONKEY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

using namespace engine;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The checks

const std::vector<AllowedError>& monkeyAllowedErrors() {
    // Nothing yet: a healthy run with the generated assets logs no error.
    // Each entry names the start of the line and why it is no fault.
    static const std::vector<AllowedError> allowed = {};
    return allowed;
}

namespace {
// Searching backwards from position 0 can only match at the very start, so the rest of the string
// is not scanned. An empty prefix matches every string.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isLoadingScreen(const std::string& screen) {
    return screen == "LoadingScreen" || screen == "LoadingScreenToLevel";
}
}  // namespace

// Keeps the earliest failure only, so the report names what went wrong first and not what followed
// from it.
void MonkeyWatch::fail(const std::string& why) {
    if (failure_.empty()) failure_ = why;
}

// An error line passes if it starts with an entry of the fixed list or of the caller's own list
// for this run; otherwise it becomes the failure.
void MonkeyWatch::errorLine(const std::string& text, const std::vector<std::string>& extraAllowed) {
    for (const AllowedError& a : monkeyAllowedErrors())
        if (startsWith(text, a.startsWith)) return;
    for (const std::string& a : extraAllowed)
        if (startsWith(text, a.c_str())) return;
    fail("error line: " + text);
}

// Adds up how long touch dispatch has been off, from the time between calls, so it has to be
// called after each frame for the sum to be right.
void MonkeyWatch::frame(double t, bool dispatchOn, const std::string& screen) {
    // The first call has no earlier time to measure from and counts as zero.
    const double dt = lastT_ < 0 ? 0.0 : t - lastT_;
    // Stored before the early returns, so time spent with dispatch on or on a loading screen is
    // not charged in one lump to the next frame.
    lastT_ = t;
    if (dispatchOn) {
        // Only dispatch coming back on clears the count. A loading screen merely pauses it: 2 s
        // off before one and 1 s off after it make 3 s.
        offFor_ = 0.0;
        return;
    }
    // A loading screen may keep input off as long as it likes.
    if (isLoadingScreen(screen)) return;
    offFor_ += dt;
    // The small margin keeps rounding in the summed frame times from failing a pause of exactly
    // the limit.
    if (offFor_ > kDispatchOffLimit + 1e-9) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "touch dispatch off for %.2f s on %s", offFor_, screen.c_str());
        fail(buf);
    }
}

// Records one visit to the main menu and either takes it as the baseline or compares it with the
// baseline. Callers pass figures already stripped of what may legitimately vary.
void MonkeyWatch::mainMenu(int64_t liveNodes, size_t textureBytes, bool warmedUp, double t) {
    ++menus_;
    // Every menu before the warm-up replaces the baseline, and so does the first one after it,
    // because baseWarm_ is still false then. If menus 1 and 2 come before the warm-up, menu 3 sets
    // the lasting baseline and checks start with menu 4.
    const bool rebase = !warmedUp || !baseWarm_;
    char line[160];
    std::snprintf(line, sizeof line, "main menu %d at t=%.2f: %lld nodes, %zu bytes%s", menus_, t,
                  static_cast<long long>(liveNodes), textureBytes,
                  !warmedUp ? " (warm-up)"
                  : rebase  ? " (baseline)"
                            : "");
    history_.push_back(line);
    if (rebase) {
        baseNodes_ = liveNodes;
        baseBytes_ = textureBytes;
        baseWarm_ = warmedUp;
        return;
    }
    ++checked_;
    // The comparison is exact and works both ways: a drop fails like a rise. The baseline does not
    // move here, so slow growth cannot creep past it.
    if (liveNodes != baseNodes_ || textureBytes != baseBytes_) {
        char buf[256];
        std::snprintf(
            buf, sizeof buf,
            "main menu %d: %lld live nodes and %zu texture bytes in use, the baseline is %lld and %zu",
            menus_, static_cast<long long>(liveNodes), textureBytes, static_cast<long long>(baseNodes_),
            baseBytes_);
        fail(buf);
    }
}

const std::vector<std::string>& monkeyAllScreens() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (const ScreenRow& row : screens()) v.push_back(row.name);
        return v;
    }();
    return all;
}

// ---------------------------------------------------------------------------
// Crash context: what a sanitizer report or a fatal signal leaves behind.

namespace {

// Upper bound on the journal lines kept for a failure or crash message; the oldest goes first.
constexpr size_t kTailLines = 50;

struct CrashContext {
    uint32_t seed = 0;
    char replay[1024] = {};  // made before: a dying process must not allocate
    // Borrowed from the report of the current run. Non-null means armed, so it must be cleared
    // before that report goes away.
    const std::deque<std::string>* tail = nullptr;
};
CrashContext gCrash;

// A write may take only part of the buffer, so the loop goes on with the rest. It gives up on an
// error or on zero bytes, since there is nobody left to tell.
void writeAll(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(2, s, n);
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}
void writeText(const char* s) { writeAll(s, std::strlen(s)); }

// Best effort: the process is dying, possibly in the middle of the game.
void printCrashContext() {
    if (!gCrash.tail) return;
    // Large enough for the 1024-byte replay command plus the fixed text and numbers around it.
    char head[1200];
    std::snprintf(head, sizeof head,
                  "\nmonkey: CRASHED (seed %u); replay with: %s\n"
                  "monkey: last %zu journal lines:\n",
                  gCrash.seed, gCrash.replay, gCrash.tail->size());
    writeText(head);
    for (const std::string& line : *gCrash.tail) {
        writeAll(line.data(), line.size());
        writeText("\n");
    }
    // Disarms itself, so a second call during the same death prints nothing.
    gCrash.tail = nullptr;
}

#ifndef WIMBREL_MONKEY_SANITIZED
// Puts the default action back and raises the signal again, so the process still dies of that
// signal and its parent sees the true cause.
void onFatalSignal(int sig) {
    printCrashContext();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}
#endif

// Copies the replay text into the fixed buffer now, cutting it if too long, and keeps only a
// pointer to the tail, so lines added later are seen at the time of a crash.
void armCrashContext(uint32_t seed, const std::string& replay, const std::deque<std::string>* tail) {
    gCrash.seed = seed;
    std::snprintf(gCrash.replay, sizeof gCrash.replay, "%s", replay.c_str());
    gCrash.tail = tail;
#ifdef WIMBREL_MONKEY_SANITIZED
    // The sanitizers own the fatal signals; they call this before exiting.
    __sanitizer_set_death_callback(printCrashContext);
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) ::signal(sig, onFatalSignal);
#endif
}

// Clears the pointer before giving the handlers back, so a crash after the run cannot read a tail
// that no longer exists.
void disarmCrashContext() {
    gCrash.tail = nullptr;
#ifdef WIMBREL_MONKEY_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) ::signal(sig, SIG_DFL);
#endif
}

// ---------------------------------------------------------------------------
// Aiming: what is on screen to touch.

struct Target {
    // Centre and size of the bounding box in world coordinates, with the transforms of all parents
    // applied.
    Vec2 centre;
    Size size;
    // Picture name as fileOf gives it; gestures and the tour recognise buttons by it.
    std::string file;
    int tag = -1;
};

// Sprites and image menu items have a file name here; any other node gives an empty string.
std::string fileOf(const Node* n) {
    if (auto* s = dynamic_cast<const Sprite*>(n)) return s->getFileName();
    if (auto* m = dynamic_cast<const MenuItemImage*>(n)) return m->getNormalFile();
    return {};
}

// The node's own area runs from its origin to its content size; the world transform turns that
// into a box on screen, whatever the anchor or parents do.
Rect worldBox(const Node* n) {
    const Size cs = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect(Rect(0.f, 0.f, cs.width, cs.height));
}

// Visible pictures whose centre is on screen, backgrounds left out.
void collectTargets(const Node* n, const Size& win, std::vector<Target>& out) {
    // A hidden or fully transparent node ends the search for its whole subtree, so nothing below
    // it is offered as a target.
    if (!n->isVisible() || n->getDisplayedOpacity() == 0) return;
    const bool picture = dynamic_cast<const Sprite*>(n) || dynamic_cast<const MenuItemImage*>(n);
    if (picture) {
        const Rect box = worldBox(n);
        const Vec2 c(box.getMidX(), box.getMidY());
        const float area = box.size.width * box.size.height;
        // Leaves out specks under 2 units and anything covering half the window or more. In a 960
        // by 640 window the limit is 307200, so a 960 by 320 strip is just too big.
        if (box.size.width >= 2.f && box.size.height >= 2.f && area < 0.5f * win.width * win.height &&
            c.x >= 0.f && c.y >= 0.f && c.x <= win.width && c.y <= win.height)
            out.push_back({c, box.size, fileOf(n), n->getTag()});
    }
    // Parents come before their children, and children in list order. That order decides which
    // picture the tour takes when two share a file.
    for (const Node* c : n->getChildren()) collectTargets(c, win, out);
}

// The first direct child that is a Layer stands for the screen; deeper layers are not looked at.
Node* screenLayer(Scene* scene) {
    if (!scene) return nullptr;
    for (Node* c : scene->getChildren())
        if (dynamic_cast<Layer*>(c)) return c;
    return nullptr;
}

// A scene without a layer goes by its own type name, and no scene gives an empty name.
std::string screenName(Scene* scene) {
    Node* layer = screenLayer(scene);
    if (layer) return layer->typeName();
    return scene ? scene->typeName() : "";
}

// Bytes of the distinct textures the scene's sprites show.
size_t sceneTextureBytes(Node* root) {
    // A set, so a texture shared by many sprites is counted once.
    std::set<const Texture2D*> textures;
    // A std::function and not a plain lambda, because it has to call itself by name.
    std::function<void(const Node*)> walk = [&](const Node* n) {
        // Hidden sprites count too, since they hold their textures as firmly as visible ones.
        if (auto* s = dynamic_cast<const Sprite*>(n))
            if (s->getTexture()) textures.insert(s->getTexture());
        for (const Node* c : n->getChildren()) walk(c);
    };
    if (root) walk(root);
    size_t n = 0;
    for (const Texture2D* t : textures) n += t->bytes();
    return n;
}

// The pop-up on the main menu (gate or settings panel), if one is open.
Node* popUp(Scene* scene) {
    // Only a direct child of the screen layer is found. The gate and the settings panel carry the
    // same tag, so callers tell them apart by typeName.
    Node* layer = screenLayer(scene);
    return layer ? layer->getChildByTag(kPopUpTag) : nullptr;
}

// ---------------------------------------------------------------------------
// The plan: touches and lifecycle calls laid out over the coming ticks. A
// tick is one call of the frame loop (in the background it runs no frame).

struct Step {
    // Nothing has no effect when delivered, but it keeps the plan from being empty until its tick,
    // which is how a pause is made.
    enum Kind { Touch, Background, Foreground, Nothing } kind = Nothing;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 at;  // design units
    // Absolute tick, compared with Monkey::tick_ at delivery.
    uint64_t tick = 0;
};

class Monkey {
public:
    // Keeps references to the options and the report, so both must outlive it. The odd factor,
    // wrapping at 32 bits, keeps different seeds different; seed 0 starts the generator at 12345.
    Monkey(const MonkeyOptions& o, MonkeyReport& r, std::vector<std::string> launchErrors)
        : opt_(o), report_(r), rng_(o.seed * 2654435761u + 12345u), launchErrors_(std::move(launchErrors)) {}
    void run();

private:
    // Every choice the monkey makes draws from rng_, so a seed replays only while the draws keep
    // their number and order. One extra draw changes everything after it.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
    // Turns seconds into ticks at 60 per second, never less than one: 3.05 s becomes 183.
    int frames(double seconds) { return std::max(1, int(std::lround(seconds * 60.0))); }

    // The caller's tick counts from now and is made absolute here: 5 planned at tick 100 is due at
    // 105.
    void add(Step::Kind kind, uint64_t at, TouchPhase phase = TouchPhase::Began, int id = 0, Vec2 p = {}) {
        Step s;
        s.kind = kind;
        s.tick = tick_ + at;
        s.phase = phase;
        s.id = id;
        s.at = p;
        plan_.push_back(s);
    }
    void touch(uint64_t at, TouchPhase phase, int id, Vec2 p) { add(Step::Touch, at, phase, id, p); }

    Vec2 aim();  // a point worth touching now
    Vec2 anywhere() { return {float(uniform(0, win_.width)), float(uniform(0, win_.height))}; }
    void planNext();
    bool planGateAnswer();
    bool planParentsHold(uint64_t gap);
    void deliverDue();
    void afterFrame();

    const MonkeyOptions& opt_;
    MonkeyReport& report_;
    std::mt19937 rng_;
    std::vector<Step> plan_;
    uint64_t tick_ = 0;
    Size win_;
    // Collects failures and the menu figures; its verdict becomes the report's.
    MonkeyWatch watch_;
    // Error prefixes accepted in this run only, filled before the launch errors are checked.
    std::vector<std::string> extraAllowed_;
    std::vector<std::string> launchErrors_;
    int gateAnswer_ = -1;         // from the gate's log line, -1 until one is shown
    bool gateAttempted_ = false;  // the current gate has been answered once already
    std::string lastPopUp_;
    std::set<std::string> seen_;  // screens seen so far
    // Set by the journal listener in the middle of a frame and used by afterFrame, when the new
    // menu is complete enough to measure.
    bool menuPending_ = false;    // a main menu started in this frame
};

// Picks a weighted random picture in what is on show and returns a point on it, or any point in
// the window when there is nothing to aim at.
Vec2 Monkey::aim() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || chance(0.06)) return anywhere();
    std::vector<Target> targets;
    // With a pop-up open the screen below ignores its own touches: aim
    // mostly at the pop-up.
    Node* pop = popUp(scene);
    // The 0.85 is drawn only while a pop-up is open; the remaining tries also cover the screen
    // beneath it.
    collectTargets(pop && chance(0.85) ? pop : scene, win_, targets);
    if (targets.empty()) return anywhere();
    // Buttons first, then items; the way back home often enough that a run
    // sees many new main menus.
    std::vector<double> weights;
    for (const Target& t : targets) {
        const bool button = t.file.rfind("btn", 0) == 0;
        // With one back button, three other buttons and two items the weights are 16, 12 and 3, so
        // the back button is chosen about 16 times in 31.
        weights.push_back(t.file == "btn_back.png" ? 16.0 : button ? 4.0 : 1.5);
    }
    const Target& t = targets[std::discrete_distribution<size_t>(weights.begin(), weights.end())(rng_)];
    Vec2 p = t.centre;
    // Now and then off centre, by up to 0.3 of the size each way. The box edge is at 0.5, so the
    // point stays inside the box, though it may miss the drawn shape.
    if (chance(0.3)) {
        p.x += float(uniform(-0.3, 0.3)) * t.size.width;
        p.y += float(uniform(-0.3, 0.3)) * t.size.height;
    }
    return p;
}

// Clear, the digits and check on the gate's pad: right half of the time
// (the settings panel opens), one off otherwise (the gate shakes).
bool Monkey::planGateAnswer() {
    Scene* scene = Director::getInstance()->getRunningScene();
    Node* pop = popUp(scene);
    // Needs the gate itself to be open, not the settings panel, and an answer read from the log.
    if (!pop || std::string(pop->typeName()) != "PopUpScene" || gateAnswer_ < 0) return false;
    const int answer = chance(0.5) ? gateAnswer_ : gateAnswer_ + 1;
    std::vector<int> keys = {PopUpScene::kClearTag};
    // Types the last two digits, tens first: 27 gives 2 and 7, while 7 gives just 7. A wrong try
    // on 9 becomes 10 and so needs both keys.
    if (answer >= 10) keys.push_back(answer / 10 % 10);
    keys.push_back(answer % 10);
    keys.push_back(PopUpScene::kCheckTag);
    uint64_t at = 0;
    for (int tag : keys) {
        Node* key = nullptr;
        // A pad key is a Sprite whose tag is its digit, or one of the two special tags. The type
        // test passes over other children that carry the same tag.
        for (Node* c : pop->getChildren())
            if (c->getTag() == tag && dynamic_cast<Sprite*>(c)) key = c;
        if (!key) return false;
        const Rect box = worldBox(key);
        const Vec2 p(box.getMidX(), box.getMidY());
        // Each key is held for two ticks, and the next goes down 8 to 20 ticks after this one went
        // down, so presses never overlap.
        touch(at, TouchPhase::Began, 0, p);
        touch(at + 2, TouchPhase::Ended, 0, p);
        at += uint64_t(between(8, 20));
    }
    // Keeps the plan busy for the pause after the check key, so the next gesture does not start at
    // once.
    add(Step::Nothing, at);
    // One answer per gate: planNext does not try again until the log shows a new gate or this one
    // closes.
    gateAttempted_ = true;
    ++report_.gestures["gate-answer"];
    return true;
}

// The for-parents button wants a hold of three seconds, which random
// holds on random buttons seldom give it.
bool Monkey::planParentsHold(uint64_t gap) {
    Scene* scene = Director::getInstance()->getRunningScene();
    Node* layer = screenLayer(scene);
    if (!layer || std::string(layer->typeName()) != "MainScreen" || popUp(scene)) return false;
    std::vector<Target> targets;
    collectTargets(layer, win_, targets);
    for (const Target& t : targets) {
        if (t.file != kParentsButton.file) continue;
        touch(gap, TouchPhase::Began, 0, t.centre);
        touch(gap + uint64_t(frames(uniform(3.05, 4.0))), TouchPhase::Ended, 0, t.centre);
        ++report_.gestures["parents-hold"];
        return true;
    }
    return false;
}

// Called only when the plan is empty, so gestures follow one another and never overlap. The two
// special gestures are tried first; otherwise one is drawn by weight.
void Monkey::planNext() {
    // Let the finger rest a moment between gestures.
    const uint64_t gap = uint64_t(between(0, 12));

    // Without an unanswered gate the test stops before drawing a random number. The gate answer
    // takes no gap; its first key goes down in the current tick.
    if (!gateAttempted_ && gateAnswer_ >= 0 && chance(0.5) && planGateAnswer()) return;
    if (chance(0.12) && planParentsHold(gap)) return;

    // The order must match kNames and kWeights, which are indexed by these values; Count gives
    // their size.
    enum Kind { Tap, RandomTap, Hold, Slide, Two, Three, Cancel, Lifecycle, Idle, Count };
    static const char* kNames[Count] = {"tap",          "random-tap", "hold",       "slide", "two-finger",
                                        "three-finger", "cancel",     "background", "idle"};
    // Relative weights, which need not sum to 100. They sum to 96, so a tap comes up 34 times in
    // 96 and a trip to the background once in 32.
    static const double kWeights[Count] = {34, 4, 13, 10, 7, 5, 6, 3, 14};
    const int kind = int(std::discrete_distribution<int>(std::begin(kWeights), std::end(kWeights))(rng_));
    ++report_.gestures[kNames[kind]];
    // Touch ids 0 to 4, so screens meet fingers other than the first.
    const int finger = between(0, 4);

    switch (kind) {
        case Tap:
        case RandomTap: {
            const Vec2 p = kind == Tap ? aim() : anywhere();
            touch(gap, TouchPhase::Began, finger, p);
            // One to eight ticks later, so down and up never fall in the same frame.
            touch(gap + uint64_t(between(1, 8)), TouchPhase::Ended, finger, p);
            break;
        }
        case Hold: {
            // Half of them long enough to open the parents' gate.
            const double seconds = chance(0.5) ? uniform(0.2, 2.5) : uniform(3.05, 4.0);
            const Vec2 p = aim();
            touch(gap, TouchPhase::Began, finger, p);
            touch(gap + uint64_t(frames(seconds)), TouchPhase::Ended, finger, p);
            break;
        }
        case Slide: {
            const Vec2 a = aim(), b = chance(0.7) ? aim() : anywhere();
            const int steps = between(4, 40);
            touch(gap, TouchPhase::Began, finger, a);
            // One move every second tick, the last exactly on the end point. With 4 steps the
            // moves come at ticks 2, 4, 6 and 8 after the gap, and the finger lifts at 9.
            for (int i = 1; i <= steps; ++i) {
                const float f = float(i) / float(steps);
                touch(gap + uint64_t(2 * i), TouchPhase::Moved, finger, a + (b - a) * f);
            }
            touch(gap + uint64_t(2 * steps + 1), TouchPhase::Ended, finger, b);
            break;
        }
        case Two:
        case Three: {
            const int n = kind == Two ? 2 : 3;
            uint64_t last = 0;
            for (int i = 0; i < n; ++i) {
                // Distinct ids for up to five fingers: starting from 4, three fingers get 4, 0 and
                // 1.
                const int id = (finger + i) % 5;
                const Vec2 p = aim();
                // Each finger has its own start and length, so they may overlap, lift in another
                // order than they landed, or just miss each other.
                const uint64_t down = gap + uint64_t(between(0, 4));
                const uint64_t up = down + uint64_t(between(2, 90));
                touch(down, TouchPhase::Began, id, p);
                if (chance(0.4)) {
                    const Vec2 q = p + Vec2(float(uniform(-80, 80)), float(uniform(-80, 80)));
                    // Halfway between down and up. The shortest touch lasts two ticks, so the move
                    // still falls strictly between them.
                    touch(down + (up - down) / 2, TouchPhase::Moved, id, q);
                }
                // The finger leaves from where it landed, even after a move, and is sometimes
                // cancelled instead of lifted.
                touch(up, chance(0.15) ? TouchPhase::Cancelled : TouchPhase::Ended, id, p);
                last = std::max(last, up);
            }
            add(Step::Nothing, last);
            break;
        }
        case Cancel: {
            const Vec2 p = aim();
            touch(gap, TouchPhase::Began, finger, p);
            touch(gap + uint64_t(between(1, 40)), TouchPhase::Cancelled, finger, p);
            break;
        }
        case Lifecycle: {
            // Sometimes with a finger still down, lifted after coming back.
            const bool held = chance(0.5);
            const Vec2 p = aim();
            if (held) touch(gap, TouchPhase::Began, finger, p);
            add(Step::Background, gap + 2);
            // Comes back at most 8 ticks after the gap, while a held finger lifts at 10 or later,
            // so the lift always arrives in the foreground.
            add(Step::Foreground, gap + 2 + uint64_t(between(1, 6)));
            if (held) touch(gap + 10 + uint64_t(between(0, 10)), TouchPhase::Ended, finger, p);
            break;
        }
        case Idle:
        default:
            // Between 18 and 360 ticks without input, so animations and timers can run on
            // undisturbed.
            add(Step::Nothing, gap + uint64_t(frames(uniform(0.3, 6.0))));
            break;
    }
}

void Monkey::deliverDue() {
    Director* d = Director::getInstance();
    std::stable_sort(plan_.begin(), plan_.end(),
                     [](const Step& a, const Step& b) { return a.tick < b.tick; });
    size_t i = 0;
    for (; i < plan_.size() && plan_[i].tick <= tick_; ++i) {
        const Step& s = plan_[i];
        switch (s.kind) {
            case Step::Touch:
                d->input().queueTouch(s.phase, s.id, s.at);
                break;
            case Step::Background:
                d->enterBackground();
                break;
            case Step::Foreground:
                d->enterForeground();
                break;
            case Step::Nothing:
                break;
        }
    }
    plan_.erase(plan_.begin(), plan_.begin() + ptrdiff_t(i));
}

// Runs after every main loop call, in the tour as well: checks touch dispatch, follows pop-ups
// coming and going, and measures a main menu that has just started.
void Monkey::afterFrame() {
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    const std::string screen = screenName(scene);
    watch_.frame(d->time(), d->getEventDispatcher()->isEnabled(), screen);

    const Node* pop = popUp(scene);
    const std::string popName = pop ? pop->typeName() : "";
    // Acts only when the pop-up changes, so a panel that stays open for many frames counts once.
    if (popName != lastPopUp_) {
        if (popName == "SoundSetting") ++report_.panelsOpened;
        // Any change to something other than the gate makes the known answer stale. A change to
        // the gate keeps it, because the log sink may have stored it earlier in the same frame.
        if (popName != "PopUpScene") {
            gateAnswer_ = -1;
            gateAttempted_ = false;
        }
        lastPopUp_ = popName;
    }
    if (!popName.empty()) report_.screens.insert(popName);
    // Without a tour, the warm-up ends by itself once as many distinct screens as the list holds
    // have been seen. The time is set only once here.
    if (report_.warmedUpAt < 0 && report_.screens.size() >= monkeyAllScreens().size())
        report_.warmedUpAt = d->time();

    if (menuPending_) {
        menuPending_ = false;
        // Texture memory beyond the pictures the new menu shows (which differ
        // a little: its first cloud is one of two) and beyond what the cache
        // alone still holds of the last level: the process-wide caches, and
        // anything leaked.
        TextureCache* cache = d->getTextureCache();
        // With 30 MB alive, 4 MB held by the cache alone and 20 MB shown by the menu, 6 MB remain
        // to be compared.
        size_t beyond =
            Texture2D::liveBytes() - (cache ? cache->unusedBytes() : 0) - sceneTextureBytes(scene);
        // The hit test's shared target and read node live for the process
        // from the first touch too close to call from the picture alone,
        // which may come at any time.
        int64_t nodes = Node::liveNodes();
        // Taken off only once it exists. Otherwise the first pixel test after the baseline would
        // look like a leaked node and texture.
        if (RenderTexture* rt = HitDetectHelper::sharedRenderTexture()) {
            --nodes;
            if (rt->getTexture()) beyond -= rt->getTexture()->bytes();
        }
        if (HitDetectHelper::helperNode()) --nodes;
        watch_.mainMenu(nodes, beyond, report_.warmedUpAt >= 0, d->time());
    }
}

// Expects the main menu to have run its first frame already. Registers the listeners, checks the
// launch errors, warms up, loops until time, failure or the tick limit, then fills in the report.
void Monkey::run() {
    Director* director = Director::getInstance();
    win_ = director->getWinSize();
    const double end = director->time() + opt_.minutes * 60.0;
    // Ticks in the background run no frame; this bounds a run that would
    // somehow stay there.
    const uint64_t maxTicks = uint64_t(opt_.minutes * 60.0 * 60.0 * 3.0) + 1000;

    const int journalId = Journal::addListener([this](const JournalEvent& e) {
        report_.tail.push_back(e.toJson());
        if (report_.tail.size() > kTailLines) report_.tail.pop_front();
        if (e.ev == "scene") {
            const std::string name = e.getString("name");
            ++report_.sceneChanges;
            report_.screens.insert(name);
            // Only noted here, because the event arrives in the middle of a frame; afterFrame does
            // the measuring.
            if (name == "MainScreen") menuPending_ = true;
        } else if (e.ev == "effect" || e.ev == "music") {
            report_.sounds.insert(e.getString("file"));
        }
    });
    const int logId = Log::addSink([this](const LogLine& l) {
        int answer = 0;
        // One converted value means that the text matched up to the number and a number followed.
        if (std::sscanf(l.text.c_str(), "CorrctAns = %d", &answer) == 1) {
            ++report_.gatesOpened;
            gateAnswer_ = answer;
            // A newly logged gate may be answered again, even if the last one was tried.
            gateAttempted_ = false;
        }
        if (l.text == "Ans IS Right") ++report_.gatesAnsweredRight;
        if (l.level == LogLevel::Error) watch_.errorLine(l.text, extraAllowed_);
    });
    armCrashContext(opt_.seed, monkeyReplayCommand(opt_), &report_.tail);

    if (!director->getRenderer()) {
        // No GL: the pixel hit test has nothing to read and says so.
        extraAllowed_.push_back("HitDetectHelperNode::getPixelValue: Pixel not read yet.");
    }
    // What the launch said, before this run's sink: a file reported once
    // at launch is never reported again.
    for (const std::string& line : launchErrors_) watch_.errorLine(line, extraAllowed_);

    // The first main menu is on show already (launched before the listener).
    report_.screens.insert(screenName(director->getRunningScene()));
    ++report_.sceneChanges;
    // Stands in for the scene event missed at launch, so the first menu enters the history too. It
    // comes before the warm-up and so is never checked.
    menuPending_ = true;
    afterFrame();

    // Every screen once, so that the caches a first visit fills are full
    // before the baseline is taken.
    if (opt_.warmUp) {
        // Passes afterFrame along so that the watch sees every tour frame too.
        const std::string missed = tourEveryScreen([this] { afterFrame(); });
        // A step that fails becomes the run's failure, so the loop below does not start.
        if (!missed.empty()) watch_.fail(missed);
    }
    // Counts as warm from here even if afterFrame did not reach its own count.
    if (opt_.warmUp) report_.warmedUpAt = director->time();
    // Measures the menu on show again. If a menu reached late in the tour was already warm, this
    // one is compared with it; otherwise, after a warm-up, it becomes the baseline.
    menuPending_ = true;
    afterFrame();

    // Director time stands still in the background while ticks go on, hence the separate limit.
    // The small margin keeps rounding from adding one more frame.
    while (director->time() < end - 1e-9 && !watch_.failed() && tick_ < maxTicks) {
        if (plan_.empty()) planNext();
        deliverDue();
        director->mainLoop();
        // Raised after the frame and before the checks, so the next plan counts from the coming
        // tick.
        ++tick_;
        afterFrame();
    }
    // Back in the foreground with every finger lifted: a clean end.
    if (!director->isAnimating()) director->enterForeground();

    // The crash pointer and both listeners refer to this object or its report, so all three go
    // before run returns.
    disarmCrashContext();
    Log::removeSink(logId);
    Journal::removeListener(journalId);

    report_.ok = !watch_.failed();
    report_.failure = watch_.failure();
    // Reaching the tick limit is reported only if nothing failed before it.
    if (report_.ok && tick_ >= maxTicks) {
        report_.ok = false;
        report_.failure = "the frame loop stopped running (background) and never came back";
    }
    report_.menus = watch_.menus();
    report_.menuHistory = watch_.menuHistory();
    report_.checkedReturns = watch_.checkedReturns();
    report_.baselineNodes = watch_.baselineNodes();
    report_.baselineBytes = watch_.baselineBytes();
}

}  // namespace

// ---------------------------------------------------------------------------
// The tour

std::string monkeyViewName() {
    // An open pop-up hides the screen's name, so the tour can wait for the gate or the panel as it
    // does for a screen.
    Scene* scene = Director::getInstance()->getRunningScene();
    if (Node* pop = popUp(scene)) return pop->typeName();
    return screenName(scene);
}

namespace {

struct TourStep {
    enum Kind { Tap, Hold, Answer } kind;
    // The first picture with this file name is touched; Answer steps leave it empty.
    const char* file;    // the picture to touch (Tap, Hold)
    const char* expect;  // what is on show afterwards; "" for the same screen
};

// Every menu button of the screen table and the taps its row gives, then
// the parents' gate, its answer and the settings panel's way home.
const std::vector<TourStep>& tour() {
    static const std::vector<TourStep> steps = [] {
        std::vector<TourStep> v;
        for (const ScreenRow& row : screens()) {
            if (!row.button.file) continue;
            v.push_back({TourStep::Tap, row.button.file, row.button.via ? row.button.via : row.name});
            for (const TourTap& t : row.tour) v.push_back({TourStep::Tap, t.file, t.expect});
        }
        v.push_back({TourStep::Hold, kParentsButton.file, "PopUpScene"});
        v.push_back({TourStep::Answer, "", "SoundSetting"});
        v.push_back({TourStep::Tap, "btn_home_shop.png", "MainScreen"});
        return v;
    }();
    return steps;
}

// Points at the callback only while tourEveryScreen runs; null means that frames run unwatched.
const std::function<void()>* gTourAfterFrame = nullptr;

// Runs the time as whole frames, at least one, and calls the hook after each: 3.3 s is 198 frames.
void tourFrames(double seconds) {
    Director* d = Director::getInstance();
    for (int i = 0, n = std::max(1, int(std::lround(seconds * 60.0))); i < n; ++i) {
        d->mainLoop();
        if (gTourAfterFrame && *gTourAfterFrame) (*gTourAfterFrame)();
    }
}

void tourTouch(TouchPhase phase, const Vec2& p) { Director::getInstance()->input().queueTouch(phase, 0, p); }

// The on-screen centre of the first picture named `file` in what is on show.
bool tourFind(const std::string& file, Vec2* at) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    Node* pop = popUp(scene);
    std::vector<Target> targets;
    // With a pop-up open only its pictures count, because the screen below ignores touches.
    collectTargets(pop ? pop : scene, Director::getInstance()->getWinSize(), targets);
    for (const Target& t : targets) {
        if (t.file != file) continue;
        *at = t.centre;
        return true;
    }
    return false;
}

// Finds the gate key by tag instead of file name. The output is left alone when no pop-up is open
// or no sprite has the tag.
bool tourPadKey(int tag, Vec2* at) {
    Node* pop = popUp(Director::getInstance()->getRunningScene());
    if (!pop) return false;
    for (Node* c : pop->getChildren()) {
        if (c->getTag() != tag || !dynamic_cast<Sprite*>(c)) continue;
        const Rect box = worldBox(c);
        *at = Vec2(box.getMidX(), box.getMidY());
        return true;
    }
    return false;
}

// Reads the log from the newest line back, so the latest gate wins over earlier ones. Gives -1
// when no remembered line holds an answer.
int lastGateAnswer() {
    const auto& lines = Log::lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        int answer = 0;
        if (std::sscanf(it->text.c_str(), "CorrctAns = %d", &answer) == 1) return answer;
    }
    return -1;
}

}  // namespace

std::string tourEveryScreen(const std::function<void()>& afterFrame) {
    struct Hook {
        explicit Hook(const std::function<void()>* f) { gTourAfterFrame = f; }
        ~Hook() { gTourAfterFrame = nullptr; }
    } hook(&afterFrame);
    int stepNo = 0;
    for (const TourStep& step : tour()) {
        ++stepNo;
        const std::string where = "tour step " + std::to_string(stepNo) + " on " + monkeyViewName() + ": ";
        // Buttons settle (their press animations end, input comes back).
        tourFrames(1.0);
        Vec2 p;
        if (step.kind == TourStep::Answer) {
            const int answer = lastGateAnswer();
            if (answer < 0) return where + "the gate logged no answer";
            std::vector<int> keys = {PopUpScene::kClearTag};
            if (answer >= 10) keys.push_back(answer / 10 % 10);
            keys.push_back(answer % 10);
            keys.push_back(PopUpScene::kCheckTag);
            for (int tag : keys) {
                if (!tourPadKey(tag, &p)) return where + "no pad key " + std::to_string(tag);
                tourTouch(TouchPhase::Began, p);
                tourFrames(1.0 / 60.0);
                tourTouch(TouchPhase::Ended, p);
                tourFrames(0.3);
            }
        } else {
            // A screen may take a few seconds before it listens (the
            // play-along waits five): touch again while nothing happens.
            const std::string before = monkeyViewName();
            for (int attempt = 0; attempt < 8; ++attempt) {
                if (!tourFind(step.file, &p)) return where + "no " + step.file + " on screen";
                tourTouch(TouchPhase::Began, p);
                tourFrames(step.kind == TourStep::Hold ? 3.3 : 1.0 / 60.0);
                tourTouch(TouchPhase::Ended, p);
                tourFrames(1.0 / 60.0);
                if (!*step.expect) break;
                for (int i = 0; i < 90 && monkeyViewName() == before; ++i) tourFrames(1.0 / 60.0);
                if (monkeyViewName() != before) break;
            }
        }
        if (!*step.expect) continue;
        // Loading screens take 5.5 s, the boards fade in.
        for (int i = 0; i < 15 * 60 && monkeyViewName() != step.expect; ++i) tourFrames(1.0 / 60.0);
        if (monkeyViewName() != step.expect)
            return where + "touched " + (*step.file ? step.file : "the answer") + " but " + monkeyViewName() +
                   " is on show, not " + step.expect;
    }
    return "";
}

// ---------------------------------------------------------------------------

std::string monkeyReplayCommand(const MonkeyOptions& o) {
    // Shell-quoted, so that a folder with spaces replays too.
    auto quote = [](const std::string& s) {
        // Inside single quotes only the quote itself needs care: it closes the string, adds an
        // escaped quote and opens it again, so it's becomes 'it'\''s'.
        std::string out = "'";
        for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    char minutes[32];
    // Reads back as the very same double, so a replay ends at the same moment. to_chars writes no
    // terminating zero, which is why the string is built from the two pointers.
    const auto end = std::to_chars(minutes, minutes + sizeof minutes, o.minutes).ptr;  // shortest exact form
    std::string cmd = "wimbrel --headless --monkey " + std::string(minutes, end) + " --seed " +
                      std::to_string(o.seed) + " --frame " + std::to_string(int(o.frame.width)) + "x" +
                      std::to_string(int(o.frame.height));
    if (!o.resourcesDir.empty()) cmd += " --resources " + quote(o.resourcesDir);
    if (!o.settingsPath.empty()) cmd += " --settings " + quote(o.settingsPath);
    if (o.drawFrames) cmd += " --monkey-draw";
    return cmd;
}

MonkeyReport runMonkey(const MonkeyOptions& options) {
    MonkeyReport report;
    const auto wall0 = std::chrono::steady_clock::now();

    // A settings file and writable folder of its own, unless given.
    fs::path temp;
    std::string settingsPath = options.settingsPath, writable = options.writableDir;
    if (settingsPath.empty() || writable.empty()) {
        std::string pattern = (fs::temp_directory_path() / "wimbrel-monkey-XXXXXX").string();
        if (::mkdtemp(pattern.data())) temp = pattern;
        if (settingsPath.empty()) settingsPath = (temp / "settings.txt").string();
        if (writable.empty()) writable = temp.string();
    }

    Journal::clear();
    Journal::setRecordLog(true);
    Journal::setMemoryLimit(2000);
    Log::clear();
    Log::setMemoryLimit(2000);
    Log::setQuiet(options.quiet);
    // Watched from here: the launch reports each bad file once, and only then.
    std::vector<std::string> launchErrors;
    const int launchSink = Log::addSink([&](const LogLine& l) {
        if (l.level == LogLevel::Error) launchErrors.push_back(l.text);
    });
    if (!options.journalPath.empty() && !Journal::writeTo(options.journalPath)) {
        Log::removeSink(launchSink);
        report.failure = "cannot write the journal " + options.journalPath;
        return report;
    }
    if (!options.resourcesDir.empty()) useResourcesDir(options.resourcesDir);
    Platform::setWritableDirectory(writable);
    Settings::reset();
    Settings::setPath(settingsPath);
    AudioEngine::init(false);
    Random::seedAll(options.seed);
    // Packed pictures share pages across screens, so page memory depends on
    // the order the screens came in. With a texture per picture the texture
    // memory alive is exactly what is held: what a leak check wants.
    const bool packing = TextureAtlas::isEnabled();
    TextureAtlas::setEnabled(false);

    std::unique_ptr<GLView> view = createHeadlessView(options.frame);
    if (!view) {
        logWarning("monkey: no EGL context; pixel hit tests cannot read pixels");
        view = std::make_unique<NullGLView>(options.frame);
    }
    launchGame(std::move(view));
    Director* director = Director::getInstance();
    director->setDrawFrames(options.drawFrames);
    director->mainLoop();  // the main menu's first frame
    Log::removeSink(launchSink);

    Monkey monkey(options, report, std::move(launchErrors));
    monkey.run();
    report.virtualSeconds = director->time();
    report.frames = director->frameCount();

    if (!Journal::writeTo("") && report.failure.empty())
        report.failure = "cannot write the journal " + options.journalPath + ": " + Journal::writeError();
    endGame();
    AudioEngine::end();
    Settings::reset();
    Platform::setWritableDirectory("");
    TextureAtlas::setEnabled(packing);
    if (!temp.empty()) {
        std::error_code ec;
        fs::remove_all(temp, ec);
    }
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return report;
}

// Prints the outcome and returns the process exit code. A failure goes to stderr with the command
// that replays it.
int runMonkeyMain(const MonkeyOptions& options) {
    const MonkeyReport r = runMonkey(options);
    if (!r.ok) {
        std::fprintf(stderr, "monkey: FAILED (seed %u, t=%.3f s): %s\n", options.seed, r.virtualSeconds,
                     r.failure.c_str());
        std::fprintf(stderr, "monkey: replay with: %s\n", monkeyReplayCommand(options).c_str());
        // Only the last ten menus are printed: with 14 recorded, it starts at index 4.
        const size_t from = r.menuHistory.size() > 10 ? r.menuHistory.size() - 10 : 0;
        for (size_t i = from; i < r.menuHistory.size(); ++i)
            std::fprintf(stderr, "monkey: %s\n", r.menuHistory[i].c_str());
        std::fprintf(stderr, "monkey: last %zu journal lines:\n", r.tail.size());
        for (const std::string& line : r.tail) std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    const double minutes = r.virtualSeconds / 60.0;
    // The last figure divides by the virtual minutes, hence the guard for a run in which no time
    // passed.
    std::printf("monkey: seed %u: %.2f virtual minutes (%llu frames) in %.1f s: %.2f s per virtual minute\n",
                options.seed, minutes, static_cast<unsigned long long>(r.frames), r.wallSeconds,
                minutes > 0 ? r.wallSeconds / minutes : 0.0);
    std::string screens;
    for (const std::string& s : r.screens) screens += " " + s;
    std::printf("monkey: screens %zu of %zu:%s\n", r.screens.size(), monkeyAllScreens().size(),
                screens.c_str());
    std::printf("monkey: distinct sounds %zu, scene changes %d\n", r.sounds.size(), r.sceneChanges);
    std::printf(
        "monkey: main menus %d, every screen seen at t=%.0f s, then %d compared with the baseline "
        "(%lld live nodes, %zu texture bytes beyond the menu's pictures)\n",
        r.menus, r.warmedUpAt, r.checkedReturns, static_cast<long long>(r.baselineNodes), r.baselineBytes);
    std::printf("monkey: parents' gate opened %d times, answered right %d; settings panel opened %d times\n",
                r.gatesOpened, r.gatesAnsweredRight, r.panelsOpened);
    std::string gestures;
    for (const auto& [k, n] : r.gestures) gestures += " " + k + "=" + std::to_string(n);
    std::printf("monkey: gestures:%s\n", gestures.c_str());
    return 0;
}
