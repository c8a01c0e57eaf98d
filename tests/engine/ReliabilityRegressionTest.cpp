// Faults the monkey soak found in the engine, kept as regression tests.
#include <unistd.h>

#include <functional>
#include <ostream>

#include "CoreTestFixture.h"
#include "engine/core/Action.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;

namespace {

struct Holder {
    const char* name;
    // Gives the node something of the director's that holds it while the
    // scene runs (an endless action, a repeating timer).
    std::function<void(Node*)> hold;
};
void PrintTo(const Holder& c, std::ostream* os) { *os << c.name; }

std::string holderName(const ::testing::TestParamInfo<Holder>& i) { return i.param.name; }

class SupersededScene : public enginetest::CoreTest, public ::testing::WithParamInterface<Holder> {};

// Two replaceScene calls in one frame (two buttons pressed together): the
// first scene never runs. Whatever its nodes started must not keep them.
TEST_P(SupersededScene, IsFreedWithEverythingItStarted) {
    runScene();
    const int64_t before = Node::liveNodes();

    Scene* first = Scene::create();
    Node* busy = Node::create();
    first->addChild(busy);
    GetParam().hold(busy);
    director_->replaceScene(first);
    Scene* second = Scene::create();
    director_->replaceScene(second);
    director_->runFrames(3);

    EXPECT_EQ(director_->getRunningScene(), second);
    // The old running scene went, the second came: the first left nothing.
    EXPECT_EQ(Node::liveNodes(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, SupersededScene,
    ::testing::Values(Holder{"EndlessAction",
                             [](Node* n) {
                                 n->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
                             }},
                      Holder{"RepeatingTimer", [](Node* n) { n->schedule([](float) {}, 0.5f, "tick"); }},
                      Holder{"PerFrameUpdate", [](Node* n) { n->scheduleUpdate(); }}),
    holderName);

// Asking for the running scene again and then for another: the running
// scene is no superseded one and keeps its actions until it leaves.
TEST_F(SupersededScene, TheRunningSceneAskedForAgainKeepsItsActionsUntilItLeaves) {
    Scene* s = runScene();
    Node* n = Node::create();
    s->addChild(n);
    n->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    director_->replaceScene(s);
    director_->replaceScene(Scene::create());
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    director_->mainLoop();
    EXPECT_NE(director_->getRunningScene(), s);
}

// A missing file used many times over (eight birds per song, a font at two
// sizes) is reported once, not once per use.
using MissingFiles = enginetest::CoreTest;

TEST_F(MissingFiles, AreReportedOncePerFile) {
    const std::string base = "/nonexistent-" + std::to_string(::getpid());
    for (int i = 0; i < 8; ++i) {
        SkeletonAnimation* bird = SkeletonAnimation::createWithFile(base + ".json", base + ".atlas");
        EXPECT_FALSE(bird->isValid());
    }
    Label::createWithTTF("9", base + ".ttf", 50.f);
    Label::createWithTTF("LOADING...", base + ".ttf", 70.f);
    Label::createWithTTF("LOADING...", base + ".ttf", 70.f);
    int skeleton = 0, font = 0;
    for (const LogLine& l : Log::lines()) {
        skeleton += l.text.find("skeleton: cannot read atlas " + base + ".atlas") != std::string::npos;
        font += l.text.find("label: cannot load font " + base + ".ttf") != std::string::npos;
    }
    EXPECT_EQ(skeleton, 1);
    EXPECT_EQ(font, 1);
    AutoreleasePool::drain();
}

}  // namespace
