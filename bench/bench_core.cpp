// Engine core costs: one frame of a busy scene, one touch through many listeners.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"

using namespace engine;

namespace {

Scene* freshDirector() {
    Director::destroyInstance();
    Log::setQuiet(true);
    Director* d = Director::getInstance();
    d->setOpenGLView(std::make_unique<NullGLView>());
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    d->mainLoop();
    return scene;
}

// 1,000 nodes, each pulsing forever: the main menu's buttons times a hundred.
void BM_FrameOf1000PulsingNodes(benchmark::State& state) {
    Scene* scene = freshDirector();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        n->setContentSize({64, 64});
        n->setPosition(float(i % 40) * 25.f, float(i / 40) * 30.f);
        layer->addChild(n, i % 7);
        n->runAction(RepeatForever::create(Sequence::create(
            ScaleTo::create(0.3f + 0.001f * float(i % 10), 0.9f), ScaleTo::create(0.3f, 0.8f))));
    }
    Director* d = Director::getInstance();
    d->mainLoop();
    for (auto _ : state) d->mainLoop();
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    Director::destroyInstance();
}
BENCHMARK(BM_FrameOf1000PulsingNodes)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One touch (down, move, up) delivered to 50 non-swallowing listeners.
void BM_TouchTo50Listeners(benchmark::State& state) {
    Scene* scene = freshDirector();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    const int count = int(state.range(0));
    int calls = 0;
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        layer->addChild(n, i % 5);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&calls](Touch* t, Event*) {
            ++calls;
            return t->getLocation().x >= 0;
        };
        l->onTouchMoved = [&calls](Touch*, Event*) { ++calls; };
        l->onTouchEnded = [&calls](Touch*, Event*) { ++calls; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    EventDispatcher* ev = Director::getInstance()->getEventDispatcher();
    const std::vector<Node*> scenes = Director::getInstance()->touchScenes();
    for (auto _ : state) {
        ev->dispatchTouch(TouchPhase::Began, 1, {100, 100}, scenes);
        ev->dispatchTouch(TouchPhase::Moved, 1, {110, 100}, scenes);
        ev->dispatchTouch(TouchPhase::Ended, 1, {120, 100}, scenes);
    }
    if (calls != int(state.iterations()) * count * 3) state.SkipWithError("a listener missed the touch");
    Director::destroyInstance();
}
BENCHMARK(BM_TouchTo50Listeners)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
