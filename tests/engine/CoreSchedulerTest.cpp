// Scheduler: when timers fire, restarts, repeats, and unscheduling from
// inside callbacks.
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "engine/core/Action.h"
#include "engine/core/Scheduler.h"

using namespace engine;

namespace enginetest {
namespace {

struct OnceCase {
    float delay;
    uint64_t frame;  // the first frame whose time reaches the delay
};

std::ostream& operator<<(std::ostream& os, const OnceCase& c) {
    return os << "delay " << c.delay << " fires at frame " << c.frame;
}

class SchedulerOnceTest : public CoreTest, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(SchedulerOnceTest, OneShotFiresInTheFirstFrameReachingItsDelay) {
    const OnceCase c = GetParam();
    std::vector<uint64_t> fired;
    Node* n = keep(Node::create());
    n->scheduleOnce([&](float) { fired.push_back(director_->frameCount()); }, c.delay, "once");
    EXPECT_TRUE(n->isScheduled("once"));
    director_->runFrames(int(c.frame) + 30);
    ASSERT_EQ(fired.size(), 1u) << c.delay;
    EXPECT_EQ(fired[0], c.frame) << c.delay;
    EXPECT_FALSE(n->isScheduled("once"));
}

INSTANTIATE_TEST_SUITE_P(Delays, SchedulerOnceTest,
                         ::testing::Values(OnceCase{0.5f, 30}, OnceCase{0.1f, 6}, OnceCase{1.f / 60, 1},
                                           OnceCase{1.1f, 66}, OnceCase{5.f, 300}, OnceCase{0.3f, 18},
                                           OnceCase{0.f, 1}, OnceCase{-2.f, 1},
                                           OnceCase{std::numeric_limits<float>::quiet_NaN(), 1}));

TEST_F(CoreTest, DelaysAskedForInsideAFrameCountFromThatFrame) {
    Node* n = keep(Node::create());
    uint64_t asked = 0, fired = 0;
    n->scheduleOnce(
        [&](float) {
            asked = director_->frameCount();
            n->scheduleOnce([&](float) { fired = director_->frameCount(); }, 0.3f, "inner");
        },
        0.5f, "outer");
    director_->runFrames(60);
    EXPECT_EQ(asked, 30u);
    EXPECT_EQ(fired, asked + 18);
}

TEST_F(CoreTest, ReschedulingAPendingKeyRestartsItsCountdown) {
    Node* n = keep(Node::create());
    std::vector<uint64_t> fired;
    auto cb = [&](float) { fired.push_back(director_->frameCount()); };
    n->scheduleOnce(cb, 1.f, "reset");
    director_->runFrames(50);
    n->scheduleOnce(cb, 0.5f, "reset");  // would have fired at 60
    director_->runFrames(60);
    EXPECT_EQ(fired, (std::vector<uint64_t>{80}));

    // Also from inside another callback, and the callback may reschedule itself.
    fired.clear();
    int selfRuns = 0;
    std::function<void(float)> self = [&](float) {
        if (++selfRuns < 3) n->scheduleOnce(self, 0.1f, "self");
    };
    n->scheduleOnce(self, 0.1f, "self");
    director_->runFrames(30);
    EXPECT_EQ(selfRuns, 3);
}

TEST_F(CoreTest, RepeatingTimersHonourIntervalRepeatAndDelay) {
    Node* n = keep(Node::create());
    std::vector<uint64_t> fired;
    // Three firings: after 0.5 s, then every 0.2 s.
    n->schedule([&](float) { fired.push_back(director_->frameCount()); }, 0.2f, 2, 0.5f, "r");
    std::vector<uint64_t> every;
    // Without a delay the first firing waits one interval.
    n->schedule([&](float) { every.push_back(director_->frameCount()); }, 0.5f, "every");
    director_->runFrames(120);
    EXPECT_EQ(fired, (std::vector<uint64_t>{30, 42, 54}));
    EXPECT_EQ(every, (std::vector<uint64_t>{30, 60, 90, 120}));
    EXPECT_FALSE(n->isScheduled("r"));
    EXPECT_TRUE(n->isScheduled("every"));
}

TEST_F(CoreTest, UnschedulingInsideCallbacksIsSafe) {
    Node* n = keep(Node::create());
    int self = 0, victim = 0, later = 0;
    n->schedule(
        [&](float) {
            if (++self == 3) n->unschedule("self");
        },
        0.1f, "self");
    // Both due in frame 6; the first one cancels the second before it runs.
    n->scheduleOnce([&](float) { n->unschedule("victim"); }, 0.1f, "killer");
    n->scheduleOnce([&](float) { ++victim; }, 0.1f, "victim");
    // Unscheduling everything, the running callback included.
    n->scheduleOnce([&](float) { n->unscheduleAllCallbacks(); }, 0.5f, "all");
    n->schedule([&](float) { ++later; }, 0.2f, "later");
    director_->runFrames(120);
    EXPECT_EQ(self, 3);
    EXPECT_EQ(victim, 0);
    EXPECT_EQ(later, 2);  // at 0.2 and 0.4 s, then everything stopped at 0.5 s
    EXPECT_EQ(director_->getScheduler()->timerCount(), 0u);
}

TEST_F(CoreTest, PerFrameUpdatesRunBeforeTimersAndActions) {
    struct Ticker : Node {
        std::vector<std::string>* log = nullptr;
        void update(float dt) override {
            EXPECT_FLOAT_EQ(dt, 1.f / 60);
            log->push_back("update");
        }
    };
    std::vector<std::string> order;
    auto* t = new Ticker();
    t->autorelease();
    t->log = &order;
    t->scheduleUpdate();
    t->schedule([&](float) { order.push_back("timer"); }, 0.f, "each");
    t->runAction(RepeatForever::create(
        Sequence::create(CallFunc::create([&] { order.push_back("action"); }), DelayTime::create(1.f / 60))));
    director_->runFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "timer", "action", "update", "timer", "action"}));
    t->unscheduleUpdate();
    order.clear();
    director_->mainLoop();
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "action"}));
}

TEST_F(CoreTest, NodeRemovedByItsOwnTimerIsFreedSafely) {
    Scene* scene = runScene();
    const int64_t before = Node::liveNodes();
    Node* n = Node::create();
    scene->addChild(n);
    int runs = 0;
    n->schedule(
        [&](float) {
            ++runs;
            n->removeFromParent();  // also unschedules this very timer
        },
        0.1f, "bye");
    director_->runFrames(30);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Node::liveNodes(), before);
}

TEST_F(CoreTest, PausedTargetsWaitAndResume) {
    Scheduler* s = director_->getScheduler();
    int owner = 0;
    int fired = 0;
    s->schedule([&](float) { ++fired; }, &owner, 0.1f, Scheduler::REPEAT_FOREVER, -1.f, false, "p");
    director_->runFrames(6);
    EXPECT_EQ(fired, 1);
    s->pauseTarget(&owner);
    director_->runFrames(30);
    EXPECT_EQ(fired, 1);
    s->resumeTarget(&owner);
    director_->runFrames(6);
    EXPECT_EQ(fired, 2);
    s->unscheduleAllForTarget(&owner);
    EXPECT_FALSE(s->isScheduled("p", &owner));
}

}  // namespace
}  // namespace enginetest
