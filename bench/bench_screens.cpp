// Every screen and layout of the game on the headless GL view (1024 x 768):
// building it - createScene to the end of its first frame, its pictures
// decoded from the files after the texture cache was emptied as the game
// empties it ("cold"), or still cached - and one frame of it at rest, with
// the frame's draw calls, quads and its split into update, scene traversal
// and GL execution as counters (means over the iterations). A pop-up's
// build is timed from its creation, over the main menu already on show.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "AlphabetScreen.h"
#include "FarmAnimal.h"
#include "ForestAnimal.h"
#include "GameApplication.h"
#include "GameGlobals.h"
#include "HitDetectHelper.h"
#include "LoadingScreen.h"
#include "MainScreen.h"
#include "NumberScreen.h"
#include "PianoMovePlayScene.h"
#include "PianoSelectedPlayScene.h"
#include "PopUpScene.h"
#include "ScreenKit.h"
#include "SelectSongScreen.h"
#include "SongBook.h"
#include "SoundSetting.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/Views.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

struct ScreenCase {
    const char* name;
    std::function<Scene*()> make;
    // Runs on the screen's layer after its first frame (a layout, a pop-up).
    std::function<void(Layer*)> then;
    // A pop-up over the screen: its build is timed from `then` on, the
    // screen under it already on show.
    bool overlay = false;
};

Layer* layerOf(Scene* s) {
    for (Node* c : s->getChildren())
        if (auto* l = dynamic_cast<Layer*>(c)) return l;
    return nullptr;
}

const ScreenCase kScreens[] = {
    {"MainScreen", [] { return MainScreen::createScene(); }, nullptr},
    {"ParentsGate", [] { return MainScreen::createScene(); },
     [](Layer* l) { l->addChild(engine::create<PopUpScene>(), 999, kPopUpTag); }, true},
    {"SettingsPanel", [] { return MainScreen::createScene(); },
     [](Layer* l) { l->addChild(engine::create<SoundSetting>(), 50000, kPopUpTag); }, true},
    {"LoadingScreen",
     [] {
         WhichLevel = 1;
         return LoadingScreen::createScene();
     },
     nullptr},
    {"LoadingScreenToLevel", [] { return LoadingScreenToLevel::createScene(); }, nullptr},
    {"FreePlayPiano",
     [] {
         WhichObject = 1;
         return PianoMovePlayScene::createScene();
     },
     nullptr},
    {"FreePlayXylophone",
     [] {
         WhichObject = 2;
         return PianoMovePlayScene::createScene();
     },
     [](Layer* l) { static_cast<PianoMovePlayScene*>(l)->InstrumentScene(0.f); }},
    {"FreePlayDrums",
     [] {
         WhichObject = 3;
         return PianoMovePlayScene::createScene();
     },
     [](Layer* l) { static_cast<PianoMovePlayScene*>(l)->DrumScene(0.f); }},
    {"SelectSongScreen",
     [] {
         WhichSongLayer = 0;
         return SelectSongScreen::createScene();
     },
     nullptr},
    {"PianoSelectedPlayScene",
     [] {
         WhichRams = 1;
         TotalTap = SongNoteCount(1);
         return PianoSelectedPlayScene::createScene();
     },
     nullptr},
    {"AlphabetScreen", [] { return AlphabetScreen::createScene(); }, nullptr},
    {"NumberScreen", [] { return NumberScreen::createScene(); }, nullptr},
    {"FarmAnimal", [] { return FarmAnimal::createScene(); }, nullptr},
    {"ForestAnimal", [] { return ForestAnimal::createScene(); }, nullptr},
};

std::string settingsFile() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/wimbrel-bench-screens-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        return std::string(dir ? dir : "/tmp") + "/settings.txt";
    }();
    return path;
}

// The launched game on a drawing headless view, main menu on show.
bool launch(benchmark::State& state, Size frame = Size(1024, 768)) {
    Log::setQuiet(true);
    Settings::reset();
    Settings::setPath(settingsFile());
    Random::seedAll(1);
    AudioEngine::init(false);
    TextureCache::setSearchPath(WIMBREL_TEST_RESOURCES);
    AudioEngine::setSearchPath(WIMBREL_TEST_RESOURCES);
    ResetGameGlobals();
    auto view = createHeadlessView(frame);
    if (!view) {
        state.SkipWithError("no headless GL view");
        return false;
    }
    Director* d = Director::getInstance();
    d->setDrawFrames(true);
    d->setStatsEnabled(true);
    if (!launchGame(std::move(view))) {
        state.SkipWithError("launch failed");
        return false;
    }
    d->mainLoop();
    return true;
}

void shutDown() {
    HitDetectHelper::releaseShared();
    endGame();
    AudioEngine::end();
    Settings::reset();
    ResetGameGlobals();
}

// An empty scene in place of the last one, and the texture cache emptied
// the way the main menu empties it on its way out.
void clearStage(bool emptyCache) {
    Director* d = Director::getInstance();
    d->replaceScene(Scene::create());
    d->mainLoop();
    if (emptyCache) {
        TextureCache* cache = d->getTextureCache();
        cache->removeAllTextures();
        cache->removeUnusedTextures();
    }
    d->mainLoop();
}

// Builds the case; returns the seconds from createScene (or, for a pop-up,
// from its creation) to the end of the first frame that shows it.
double build(const ScreenCase& c) {
    Director* d = Director::getInstance();
    auto t0 = Clock::now();
    Scene* scene = c.make();
    d->replaceScene(scene);
    d->mainLoop();
    Layer* layer = layerOf(scene);
    if (c.then && layer) {
        if (c.overlay) t0 = Clock::now();
        c.then(layer);
        d->mainLoop();
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// createScene to the end of the first frame (and of the layout's frame).
void BM_BuildScreen(benchmark::State& state, const ScreenCase& c, bool emptyCache) {
    if (!launch(state)) return;
    for (auto _ : state) {
        clearStage(emptyCache);
        state.SetIterationTime(build(c));
    }
    state.counters["texture_MB"] = double(Texture2D::liveBytes()) / 1048576.0;
    shutDown();
}

// One frame after two seconds on the screen.
void BM_FrameAtRest(benchmark::State& state, const ScreenCase& c) {
    if (!launch(state)) return;
    clearStage(true);
    build(c);
    Director* d = Director::getInstance();
    d->runFrames(120);
    // The cost of drawing the screen: in play a frame that shows nothing new
    // is skipped, which would leave a still screen nothing to time.
    d->setSkipUnchangedFrames(false);
    double update = 0, visit = 0, gl = 0, draws = 0, quads = 0;
    for (auto _ : state) {
        d->mainLoop();
        const FrameStats& s = d->lastFrameStats();
        update += s.updateMs;
        visit += s.visitMs;
        gl += s.renderMs;
        draws += s.drawCalls;
        quads += s.quads;
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["update_ms"] = update / n;
    state.counters["traversal_ms"] = visit / n;
    state.counters["gl_ms"] = gl / n;
    state.counters["draw_calls"] = draws / n;
    state.counters["quads"] = quads / n;
    shutDown();
}

// Texture memory of every screen built from a cold cache, at a frame that
// loads the 1x pictures and at one that loads the 2x set; the sum over the
// screens and the worst screen, in MB, and 2x over 1x. Budget: the 2x set
// costs at most 4.2 times the 1x one (four times the pixels, plus pages).
struct TextureBytes {
    double sum = 0, worst = 0;
};

TextureBytes screenTextures(benchmark::State& state, Size frame) {
    TextureBytes t;
    if (!launch(state, frame)) return t;
    for (const ScreenCase& c : kScreens) {
        clearStage(true);
        build(c);
        const double mb = double(Texture2D::liveBytes()) / 1048576.0;
        t.sum += mb;
        t.worst = std::max(t.worst, mb);
    }
    shutDown();
    return t;
}

void BM_ScreenTextures(benchmark::State& state) {
    TextureBytes one, two;
    for (auto _ : state) {
        one = screenTextures(state, Size(1024, 768));
        two = screenTextures(state, Size(2048, 1536));
    }
    state.counters["1x_sum_MB"] = one.sum;
    state.counters["1x_worst_MB"] = one.worst;
    state.counters["2x_sum_MB"] = two.sum;
    state.counters["2x_worst_MB"] = two.worst;
    const double ratio = one.sum > 0 ? two.sum / one.sum : 0;
    state.counters["2x_over_1x"] = ratio;
    if (ratio > 4.2) state.SkipWithError("2x texture memory over 4.2 times the 1x");
}
BENCHMARK(BM_ScreenTextures)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each screen's cases, registered by name (BM_BuildScreen/MainScreen/cold ...).
[[maybe_unused]] const bool registered = [] {
    for (const ScreenCase& c : kScreens) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("BM_BuildScreen/" + name + "/cold").c_str(),
                                     [&c](benchmark::State& s) { BM_BuildScreen(s, c, true); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("BM_BuildScreen/" + name + "/cached").c_str(),
                                     [&c](benchmark::State& s) { BM_BuildScreen(s, c, false); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("BM_FrameAtRest/" + name).c_str(),
                                     [&c](benchmark::State& s) { BM_FrameAtRest(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
