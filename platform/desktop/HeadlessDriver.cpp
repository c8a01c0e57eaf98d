#include "HeadlessDriver.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GameApplication.h"
#include "Stats.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/SdlVoiceCapture.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/FileRead.h"
#include "engine/core/GLView.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

struct OpArgs {
    int numbers;  // numeric arguments
    bool path;    // one file argument
};

const std::map<std::string, OpArgs>& opArgs() {
    static const std::map<std::string, OpArgs> args = {
        {"frame", {2, false}},      {"seed", {1, false}}, {"wait", {1, false}}, {"frames", {1, false}},
        {"down", {3, false}},       {"move", {3, false}}, {"up", {3, false}},   {"cancel", {3, false}},
        {"tap", {2, false}},        {"shot", {0, true}},  {"dump", {0, true}},  {"background", {0, false}},
        {"foreground", {0, false}}, {"quit", {0, false}},
    };
    return args;
}

bool parseNumber(const std::string& word, double* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(word.c_str(), &end);
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool isWhole(double v) { return v == std::floor(v); }

// Upper bounds (docs/headless.md): an hour of virtual time per line, ids a
// hand could never need, coordinates far off screen but still exact floats.
constexpr double kMaxWaitSeconds = 3600;
constexpr double kMaxFrames = 216000;
constexpr double kMaxTouchId = 1000;
constexpr double kMaxCoordinate = 100000;

constexpr size_t kMaxScriptBytes = size_t(64) << 20;

bool isTouch(const std::string& op) { return op == "down" || op == "move" || op == "up" || op == "cancel"; }

// Range checks that the word count alone cannot make.
std::string checkValues(const ScriptCommand& c) {
    const auto& n = c.numbers;
    if (isTouch(c.op) || c.op == "tap") {
        for (size_t i = c.op == "tap" ? 0 : 1; i < n.size(); ++i)
            if (std::fabs(n[i]) > kMaxCoordinate) return "a coordinate must lie within -100000..100000";
    }
    if (c.op == "frame" &&
        (!isWhole(n[0]) || !isWhole(n[1]) || n[0] < 1 || n[1] < 1 || n[0] > 16384 || n[1] > 16384))
        return "frame needs two whole sizes from 1 to 16384";
    if (c.op == "seed" && (!isWhole(n[0]) || n[0] < 0 || n[0] > 4294967295.0))
        return "seed needs a whole number 0..2^32-1";
    if (c.op == "wait" && (n[0] < 0 || n[0] > kMaxWaitSeconds)) return "wait needs seconds from 0 to 3600";
    if (c.op == "frames" && (!isWhole(n[0]) || n[0] < 0 || n[0] > kMaxFrames))
        return "frames needs a whole count from 0 to 216000";
    if (isTouch(c.op) && (!isWhole(n[0]) || n[0] < 0 || n[0] > kMaxTouchId))
        return "the touch id must be a whole number from 0 to 1000";
    return "";
}

void runFrameCount(long long n) {
    Director* d = Director::getInstance();
    for (long long i = 0; i < n; ++i) d->mainLoop();
}

// Frames that make up `seconds` at the animation interval (5.5 s = 330).
long long framesFor(double seconds) {
    const double interval = Director::getInstance()->getAnimationInterval();
    return static_cast<long long>(std::ceil(seconds / interval - 1e-6));
}

nlohmann::ordered_json nodeToJson(const Node* n) {
    nlohmann::ordered_json j;
    j["type"] = n->typeName();
    j["name"] = n->getName();
    j["tag"] = n->getTag();
    j["z"] = n->getLocalZOrder();
    if (auto* s = dynamic_cast<const Sprite*>(n)) {
        j["file"] = s->getFileName();
    } else if (auto* p = dynamic_cast<const ParticleSystemQuad*>(n)) {
        j["file"] = p->getFileName();
    } else if (auto* m = dynamic_cast<const MenuItemImage*>(n)) {
        j["file"] = m->getNormalFile();
    } else if (auto* l = dynamic_cast<const Label*>(n)) {
        j["text"] = l->getString();
    }
    j["position"] = {n->getPositionX(), n->getPositionY()};
    const Size cs = n->getContentSize();
    const Rect world = n->getNodeToWorldTransform().applyToRect(Rect(0.f, 0.f, cs.width, cs.height));
    j["bbox"] = {world.origin.x, world.origin.y, world.size.width, world.size.height};
    j["visible"] = n->isVisible();
    j["opacity"] = n->getOpacity();
    j["scale"] = {n->getScaleX(), n->getScaleY()};
    j["rotation"] = n->getRotation();
    j["actions"] = n->getNumberOfRunningActions();
    auto children = nlohmann::ordered_json::array();
    for (const Node* c : n->getChildren()) children.push_back(nodeToJson(c));
    j["children"] = std::move(children);
    return j;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text << '\n';
    return bool(out);
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error) {
    out.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        out.clear();
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty() || w[0][0] == '#') continue;
        auto op = opArgs().find(w[0]);
        if (op == opArgs().end()) return fail("unknown command \"" + w[0] + "\"");
        const size_t want = size_t(op->second.numbers) + (op->second.path ? 1 : 0);
        if (w.size() - 1 != want) {
            return fail(w[0] + " takes " + std::to_string(want) + " argument" + (want == 1 ? "" : "s") +
                        ", got " + std::to_string(w.size() - 1));
        }
        ScriptCommand c;
        c.line = lineNo;
        c.op = w[0];
        for (int i = 0; i < op->second.numbers; ++i) {
            double v = 0;
            if (!parseNumber(w[1 + i], &v)) return fail("\"" + w[1 + i] + "\" is not a number");
            c.numbers.push_back(v);
        }
        if (op->second.path) c.path = w.back();
        if (std::string why = checkValues(c); !why.empty()) return fail(why);
        out.push_back(std::move(c));
    }
    return true;
}

void useResourcesDir(const std::string& dir) {
    TextureCache::setSearchPath(dir);
    AudioEngine::setSearchPath(dir);
}

std::string dumpSceneGraph(const Node* root, int indent) {
    if (!root) return "null";
    return nodeToJson(root).dump(indent);
}

int runScript(const std::vector<ScriptCommand>& script, const HeadlessOptions& options, std::string* error) {
    Size frame = options.frame;
    std::optional<uint32_t> seed = options.seed;
    size_t pc = 0;
    // Leading frame/seed lines shape the launch itself.
    for (; pc < script.size(); ++pc) {
        const ScriptCommand& c = script[pc];
        if (c.op == "frame") {
            frame = Size(float(c.numbers[0]), float(c.numbers[1]));
        } else if (c.op == "seed") {
            seed = uint32_t(c.numbers[0]);
        } else {
            break;
        }
    }
    Random::seedAll(seed.value_or(1u));

    std::unique_ptr<GLView> view = createHeadlessView(frame);
    if (!view) {
        logWarning("headless: no EGL context; running without drawing (shot will fail)");
        view = std::make_unique<NullGLView>(frame);
    }
    launchGame(std::move(view));
    Director* director = Director::getInstance();
    director->setDrawFrames(options.drawFrames || options.stats);
    director->setSkipUnchangedFrames(!options.stats);  // statistics time every frame's drawing

    auto fail = [&](const ScriptCommand& c, const std::string& why) {
        if (error) *error = "line " + std::to_string(c.line) + ": " + why;
        return 1;
    };
    auto touch = [&](TouchPhase phase, int id, double x, double y) {
        director->input().queueTouch(phase, id, Vec2(float(x), float(y)));
    };

    for (; pc < script.size(); ++pc) {
        const ScriptCommand& c = script[pc];
        const auto& n = c.numbers;
        if (c.op == "frame") {
            director->getOpenGLView()->setFrameSize(Size(float(n[0]), float(n[1])));
        } else if (c.op == "seed") {
            Random::seedAll(uint32_t(n[0]));
        } else if (c.op == "wait") {
            runFrameCount(framesFor(n[0]));
        } else if (c.op == "frames") {
            runFrameCount(static_cast<long long>(n[0]));
        } else if (c.op == "down") {
            touch(TouchPhase::Began, int(n[0]), n[1], n[2]);
        } else if (c.op == "move") {
            touch(TouchPhase::Moved, int(n[0]), n[1], n[2]);
        } else if (c.op == "up") {
            touch(TouchPhase::Ended, int(n[0]), n[1], n[2]);
        } else if (c.op == "cancel") {
            touch(TouchPhase::Cancelled, int(n[0]), n[1], n[2]);
        } else if (c.op == "tap") {
            touch(TouchPhase::Began, 0, n[0], n[1]);
            runFrameCount(1);
            touch(TouchPhase::Ended, 0, n[0], n[1]);
        } else if (c.op == "shot") {
            // The picture of the last frame; before any frame there is none yet.
            if (director->frameCount() == 0) runFrameCount(1);
            if (!director->drawsFrames()) director->drawScene();
            if (!saveScreenshot(c.path)) return fail(c, "cannot save the screenshot " + c.path);
        } else if (c.op == "dump") {
            if (!writeFile(c.path, dumpSceneGraph(director->getRunningScene(), 1)))
                return fail(c, "cannot write " + c.path);
        } else if (c.op == "background") {
            director->enterBackground();
        } else if (c.op == "foreground") {
            director->enterForeground();
        } else if (c.op == "quit") {
            break;
        }
    }
    return 0;
}

int runHeadless(const HeadlessOptions& options) {
    // A folder or a device is not a script: it must not pass as an empty one.
    std::string text;
    if (const FileReadResult read = readWholeFile(options.scriptPath, text, kMaxScriptBytes); !read) {
        std::fprintf(stderr, "wimbrel: cannot read the script %s: %s\n", options.scriptPath.c_str(),
                     read.why.c_str());
        return 2;
    }
    std::vector<ScriptCommand> script;
    std::string error;
    if (!parseScript(text, script, &error)) {
        std::fprintf(stderr, "%s: %s\n", options.scriptPath.c_str(), error.c_str());
        return 2;
    }

    Journal::setRecordLog(true);
    if (!options.journalPath.empty() && !Journal::writeTo(options.journalPath)) {
        std::fprintf(stderr, "wimbrel: cannot write the journal %s\n", options.journalPath.c_str());
        return 2;
    }
    if (!options.resourcesDir.empty()) useResourcesDir(options.resourcesDir);
    if (!options.settingsPath.empty()) Settings::setPath(options.settingsPath);
    AudioEngine::init(false);
    // The microphone is real even here: SDL's disk driver can feed it a file.
    installSdlCapture();

    FrameStatsCollector stats;
    if (options.stats) stats.attach(Director::getInstance());
    const int rc = runScript(script, options, &error);
    if (rc != 0) std::fprintf(stderr, "%s: %s\n", options.scriptPath.c_str(), error.c_str());
    if (options.stats) {
        stats.detach();
        std::fputs(stats.report().c_str(), stdout);
    }

    int result = rc;
    // A journal with lines missing (a full disk) is no record of the run.
    if (!options.journalPath.empty() && !Journal::writeTo("")) {
        std::fprintf(stderr, "wimbrel: cannot write the journal %s: %s\n", options.journalPath.c_str(),
                     Journal::writeError().c_str());
        if (result == 0) result = 1;
    }
    endGame();
    AudioEngine::end();
    return result;
}
