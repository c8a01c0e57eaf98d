// `wimbrel`: the game in a resizable window with real sound, or with
// --headless a script-driven run with no window and no sound device.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "GameApplication.h"
#include "HeadlessDriver.h"
#include "KeyboardPlay.h"
#include "Monkey.h"
#include "WindowLoop.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/backend/SdlVoiceCapture.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#ifndef WIMBREL_VERSION
#define WIMBREL_VERSION "unknown"
#endif
#ifndef WIMBREL_RESOURCES_FROM_BIN
#define WIMBREL_RESOURCES_FROM_BIN "../share/wimbrel/resources"
#endif

namespace fs = std::filesystem;
using namespace engine;

namespace {

const char* kUsage =
    "usage: wimbrel [options]\n"
    "       wimbrel --headless --script FILE [--journal FILE] [--stats] [--frame WxH] [--seed N] [options]\n"
    "       wimbrel --headless --monkey MINUTES [--seed N] [--journal FILE] [options]\n"
    "\n"
    "  --window WxH      window size in pixels (default 1024x768)\n"
    "  --fullscreen      start in full screen\n"
    "  --resources DIR   pictures, sounds and fonts (default: found from the binary's folder)\n"
    "  --settings FILE   the settings store (default: settings.txt in the writable directory)\n"
    "  --mute            no sound device\n"
    "  --headless        no window, no sound device, virtual time; needs --script\n"
    "  --script FILE     the headless script (see docs/headless.md)\n"
    "  --journal FILE    write the journal as JSON lines\n"
    "  --stats           draw every frame and print per-screen frame statistics at the end\n"
    "  --frame WxH       headless frame size in pixels (default 1024x768)\n"
    "  --seed N          seed of every random source (default 1)\n"
    "  --monkey MINUTES  random input for that much virtual time, with checks (docs/reliability.md)\n"
    "  --monkey-draw     the monkey draws every frame (slow)\n"
    "  --help            this text\n"
    "  --version         the version\n";

bool parseSize(const char* text, Size* out) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *out = Size(float(w), float(h));
    return true;
}

// Looked up from the binary's own place, so that a build, an installed or
// an unpacked copy each use their own files, wherever they lie: resources
// beside the binary in a build, the installed tree's data folder otherwise.
std::string defaultResources() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& dir : {exe.parent_path() / "resources",
                                    (exe.parent_path() / WIMBREL_RESOURCES_FROM_BIN).lexically_normal()})
            if (fs::is_directory(dir, ec)) return dir.string();
    }
    return "/usr/share/wimbrel/resources";
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "wimbrel: %s\n\n%s", why.c_str(), kUsage);
    return 2;
}

int runWindow(Size windowSize, bool fullscreen, bool mute) {
    installMixerAudio();
    installSdlCapture();
    AudioEngine::init(!mute);
    std::unique_ptr<GLView> view = createWindowView("Wimbrel", windowSize, fullscreen);
    if (!view) {
        std::fprintf(stderr, "wimbrel: cannot open a window (try --headless)\n");
        return 1;
    }
    launchGame(std::move(view));
    KeyboardPlay keys;  // number and letter keys play the instruments

    WindowLoop(Director::getInstance()).run();
    endGame();
    AudioEngine::end();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false, fullscreen = false, mute = false;
    Size window(1024.f, 768.f);
    HeadlessOptions opt;
    std::string resources, settings;
    double monkeyMinutes = -1;
    bool monkeyDraw = false;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char** out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts("wimbrel " WIMBREL_VERSION);
            return 0;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--fullscreen") {
            fullscreen = true;
        } else if (a == "--mute") {
            mute = true;
        } else if (a == "--window") {
            if (!value(&v) || !parseSize(v, &window)) return usageError("--window needs WxH");
        } else if (a == "--frame") {
            if (!value(&v) || !parseSize(v, &opt.frame)) return usageError("--frame needs WxH");
        } else if (a == "--resources") {
            if (!value(&v)) return usageError("--resources needs a folder");
            resources = v;
        } else if (a == "--settings") {
            if (!value(&v)) return usageError("--settings needs a file");
            settings = v;
        } else if (a == "--script") {
            if (!value(&v)) return usageError("--script needs a file");
            opt.scriptPath = v;
        } else if (a == "--journal") {
            if (!value(&v)) return usageError("--journal needs a file");
            opt.journalPath = v;
        } else if (a == "--stats") {
            opt.stats = true;
        } else if (a == "--monkey") {
            char* end = nullptr;
            if (!value(&v)) return usageError("--monkey needs minutes");
            monkeyMinutes = std::strtod(v, &end);
            if (*v == '\0' || *end != '\0' || !(monkeyMinutes > 0) || monkeyMinutes > 100000)
                return usageError("--monkey needs minutes > 0");
        } else if (a == "--monkey-draw") {
            monkeyDraw = true;
        } else if (a == "--seed") {
            char* end = nullptr;
            if (!value(&v)) return usageError("--seed needs a number");
            const unsigned long long s = std::strtoull(v, &end, 10);
            if (*v == '\0' || *end != '\0' || s > 0xffffffffull)
                return usageError("--seed needs a number 0..4294967295");
            opt.seed = uint32_t(s);
        } else {
            return usageError("unknown option " + a);
        }
    }
    if (resources.empty()) resources = defaultResources();

    if (headless && monkeyMinutes > 0) {
        if (!opt.scriptPath.empty()) return usageError("--monkey and --script exclude each other");
        MonkeyOptions m;
        m.minutes = monkeyMinutes;
        m.seed = opt.seed.value_or(1u);
        m.journalPath = opt.journalPath;
        m.resourcesDir = resources;
        m.settingsPath = settings;
        m.frame = opt.frame;
        m.drawFrames = monkeyDraw;
        return runMonkeyMain(m);
    }
    if (headless) {
        if (opt.scriptPath.empty()) return usageError("--headless needs --script FILE");
        opt.resourcesDir = resources;
        opt.settingsPath = settings;
        return runHeadless(opt);
    }
    if (!opt.scriptPath.empty() || !opt.journalPath.empty() || opt.stats)
        return usageError("--script, --journal and --stats need --headless");
    useResourcesDir(resources);
    if (!settings.empty()) Settings::setPath(settings);
    return runWindow(window, fullscreen, mute);
}
