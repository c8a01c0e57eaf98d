// Cost of the pixel-accurate hit test in a headless GL view: one hitTest that
// passes the rectangle and goes on to the pixel read-back, and one piano
// touch-move that tests all eight keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "GameGlobals.h"
#include "HitDetectHelper.h"
#include "PianoMovePlayScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

bool startDirector(benchmark::State& state) {
    auto view = createHeadlessView(Size(1024, 768));
    if (!view) {
        state.SkipWithError("no headless GL view");
        return false;
    }
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    Director::getInstance()->setOpenGLView(std::move(view));
    TextureCache::setSearchPath(WIMBREL_TEST_RESOURCES);
    AudioEngine::init(false);
    AudioEngine::setSearchPath(WIMBREL_TEST_RESOURCES);
    Log::setQuiet(true);
    return true;
}

void stopDirector() {
    HitDetectHelper::releaseShared();
    AudioEngine::end();
    Director::destroyInstance();
    ResetGameGlobals();
}

void BM_HitTestReachingThePixels(benchmark::State& state) {
    if (!startDirector(state)) return;
    Scene* scene = Scene::create();
    Sprite* key = Sprite::create("btn_piano_keyboard4.png");
    key->setPosition(493.059f, 200.243f);
    key->setAnchorPoint(Vec2(0.5f, 1.f));
    key->setRotation(5);
    scene->addChild(key);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop();

    const Size s = key->getContentSize();
    Touch touch;
    touch.setTouchInfo(0, key->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f)));
    int hits = 0;
    for (auto _ : state) {
        bool hit = HitDetectHelper::hitTest(key, &touch, 0, 0);
        hits += hit;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
    stopDirector();
}
BENCHMARK(BM_HitTestReachingThePixels)->Unit(benchmark::kMicrosecond);

// A finger that rests where the most key rectangles overlap without touching
// a drawn pixel: every move tests keys 1 to 8 and none of them plays.
void BM_PianoTouchMoveTestingAllKeys(benchmark::State& state) {
    if (!startDirector(state)) return;
    isIphone = true;
    I5Width = 88.f;
    Scene* scene = PianoMovePlayScene::createScene();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop();
    auto* layer = static_cast<PianoMovePlayScene*>(scene->getChildren().front());

    Touch touch;
    int bestRects = -1;
    Vec2 best;
    for (float x = 300; x <= 730; x += 4) {
        for (float y = 150; y <= 260; y += 4) {
            const Vec2 at = layer->convertToWorldSpace(Vec2(x, y));
            touch.setTouchInfo(0, at);
            int rects = 0;
            bool drawn = false;
            for (Sprite* key : layer->pieces) {
                if (!HitDetectHelper::hitTestJustBounds(key, &touch, 0, 0)) continue;
                ++rects;
                drawn = drawn || HitDetectHelper::hitTestJustPixels(key, &touch);
            }
            if (!drawn && rects > bestRects) {
                bestRects = rects;
                best = at;
            }
        }
    }
    touch.setTouchInfo(0, best);
    for (auto _ : state) {
        layer->onTouchMoved(&touch, nullptr);
        benchmark::DoNotOptimize(layer->currentNote);
    }
    state.counters["pixel_tests_per_move"] = bestRects;
    state.counters["notes_played"] = layer->currentNote;
    stopDirector();
}
BENCHMARK(BM_PianoTouchMoveTestingAllKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
