// Actions: timing, composition, eases, the running count and removal from
// inside an action.
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "engine/core/Action.h"
#include "engine/core/Scheduler.h"

using namespace engine;

namespace enginetest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs frames until the node has no running action; returns the frame count
// (or -1 after `limit` frames).
int framesUntilIdle(Director* d, Node* n, int limit = 1000) {
    for (int f = 1; f <= limit; ++f) {
        d->mainLoop();
        if (n->getNumberOfRunningActions() == 0) return f;
    }
    return -1;
}

struct DurationCase {
    const char* name;
    std::function<ActionInterval*()> make;
    float duration;
};

std::ostream& operator<<(std::ostream& os, const DurationCase& c) { return os << c.name; }

const DurationCase kDurationCases[] = {
    {"move",
     [] {
         return MoveTo::create(0.5f, {10, 0});
     },
     0.5f},
    {"sequence sums its parts",
     [] {
         return Sequence::create(MoveTo::create(0.5f, {1, 1}), DelayTime::create(0.25f),
                                 CallFunc::create({}));
     },
     0.75f},
    {"nested sequences",
     [] {
         return Sequence::create(Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.2f)),
                                 ScaleTo::create(0.3f, 2.f));
     },
     0.6f},
    {"spawn lasts as long as its longest part",
     [] {
         return Spawn::create(MoveBy::create(0.5f, {1, 0}), FadeOut::create(1.f));
     },
     1.f},
    {"ease keeps the inner duration", [] { return EaseBounceOut::create(ScaleTo::create(0.3f, 0.9f)); },
     0.3f},
    {"repeat multiplies", [] { return Repeat::create(RotateBy::create(0.2f, 90), 3); }, 0.6f},
    {"sequence ending in calls",
     [] { return Sequence::create(DelayTime::create(0.4f), CallFunc::create({}), RemoveSelf::create()); },
     0.4f},
};

class ActionDurationTest : public CoreTest, public ::testing::WithParamInterface<DurationCase> {};

// Started between frames, an action of d seconds is running for exactly
// d * 60 frames and stops counting in the frame it finishes.
TEST_P(ActionDurationTest, RunsForItsDurationInFrames) {
    const DurationCase& c = GetParam();
    Scene* scene = runScene();
    Node* n = keep(Node::create());
    scene->addChild(n);
    ActionInterval* a = c.make();
    EXPECT_NEAR(a->getDuration(), c.duration, 1e-6f) << c.name;
    n->runAction(a);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1) << c.name;
    EXPECT_EQ(framesUntilIdle(director_, n), int(std::lround(c.duration * 60))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ActionDurationTest, ::testing::ValuesIn(kDurationCases));

TEST_F(CoreTest, ActionStartedInsideAFrameCountsFromThatFrame) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    uint64_t startFrame = 0, endFrame = 0;
    // Started by a timer at frame 30; a 0.25 s move ends 15 frames later.
    n->scheduleOnce(
        [&](float) {
            startFrame = director_->frameCount();
            n->runAction(Sequence::create(MoveTo::create(0.25f, {100, 0}),
                                          CallFunc::create([&] { endFrame = director_->frameCount(); })));
        },
        0.5f, "start");
    director_->runFrames(60);
    EXPECT_EQ(startFrame, 31u);  // one frame ran to switch the scene in
    EXPECT_EQ(endFrame, startFrame + 15);
    EXPECT_EQ(n->getPosition(), Vec2(100, 0));
}

TEST_F(CoreTest, SequenceCarriesLeftoverTimeIntoItsNextAction) {
    ActionManager* am = director_->getActionManager();
    Node* n = keep(Node::create());
    n->runAction(Sequence::create(MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {0, 10})));
    am->update(0.15f);  // the first move ends, half of the second is done
    EXPECT_NEAR(n->getPositionX(), 10.f, 1e-4f);
    EXPECT_NEAR(n->getPositionY(), 5.f, 1e-4f);
    am->update(0.05f);
    EXPECT_NEAR(n->getPositionY(), 10.f, 1e-4f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(CoreTest, SequenceFiresTrailingCallsInTheFrameItReachesThem) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::pair<std::string, uint64_t>> calls;
    n->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([&] { calls.emplace_back("a", director_->frameCount()); }),
        CallFunc::create([&] { calls.emplace_back("b", director_->frameCount()); })));
    const uint64_t start = director_->frameCount();
    std::vector<int> counts;
    for (int f = 0; f < 32; ++f) {
        director_->mainLoop();
        counts.push_back(n->getNumberOfRunningActions());
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(std::string("a"), start + 30));
    EXPECT_EQ(calls[1], std::make_pair(std::string("b"), start + 30));
    // A sequence counts as one running action, until the frame it ends.
    for (int f = 0; f < 29; ++f) EXPECT_EQ(counts[size_t(f)], 1) << "frame " << f + 1;
    EXPECT_EQ(counts[29], 0);
}

TEST_F(CoreTest, RepeatForeverRestartsItsBodyWithoutLosingTime) {
    Node* n = keep(Node::create());
    ActionManager* am = director_->getActionManager();
    n->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 2.f), ScaleTo::create(0.5f, 1.f))));
    for (int f = 0; f < 75; ++f) am->update(1.f / 60);  // 1.25 s: a quarter into the second round
    EXPECT_NEAR(n->getScale(), 1.5f, 1e-3f);
    am->update(2.75f);  // one big step across several rounds ends at 4 s
    EXPECT_NEAR(n->getScale(), 1.f, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
}

TEST_F(CoreTest, RemoveSelfInsideRepeatForeverRemovesAndFreesTheNode) {
    Scene* scene = runScene();
    const int64_t before = Node::liveNodes();
    Node* n = Node::create();
    scene->addChild(n);
    int rounds = 0;
    n->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; }), RemoveSelf::create())));
    n->runAction(MoveBy::create(10.f, {100, 0}));  // stopped with its node
    director_->runFrames(5);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    director_->mainLoop();
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(director_->getActionManager()->totalRunningActions(), 0u);
    EXPECT_EQ(Node::liveNodes(), before);
    director_->runFrames(10);
    EXPECT_EQ(rounds, 1);
}

TEST_F(CoreTest, EasesHitTheirEndPointsAndTheirShapes) {
    struct EaseCase {
        const char* name;
        ActionEase* ease;
        float mid, midValue;
    };
    const EaseCase cases[] = {
        {"bounce out", EaseBounceOut::create(DelayTime::create(1)), 0.5f, 0.765625f},
        {"bounce in", EaseBounceIn::create(DelayTime::create(1)), 0.5f, 0.234375f},
        {"back in-out", EaseBackInOut::create(DelayTime::create(1)), 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ease->ease(0.f), 0.f) << c.name;
        EXPECT_EQ(c.ease->ease(1.f), 1.f) << c.name;
        EXPECT_NEAR(c.ease->ease(c.mid), c.midValue, 1e-5f) << c.name;
        for (float p = 0; p <= 1.f; p += 0.01f) {
            // Bounces stay inside [0, 1]; the back ease overshoots both ends.
            float v = c.ease->ease(p);
            if (c.ease == cases[2].ease) {
                EXPECT_GT(v, -0.11f);
                EXPECT_LT(v, 1.11f);
            } else {
                EXPECT_GE(v, 0.f) << c.name << " at " << p;
                EXPECT_LE(v, 1.f) << c.name << " at " << p;
            }
        }
    }
    EXPECT_LT(cases[2].ease->ease(0.15f), 0.f);
    EXPECT_GT(cases[2].ease->ease(0.85f), 1.f);

    // Driven by frames, an eased scale ends exactly on its target.
    Node* n = keep(Node::create());
    n->setScale(0.8f);
    n->runAction(EaseBounceOut::create(ScaleTo::create(0.3f, 0.9f)));
    director_->runFrames(17);
    EXPECT_NE(n->getScale(), 0.9f);
    director_->mainLoop();
    EXPECT_EQ(n->getScale(), 0.9f);
}

TEST_F(CoreTest, ZeroNegativeAndNaNDurationsCompleteAtTheFirstStep) {
    const float durations[] = {0.f, -1.f, kNaN, std::numeric_limits<float>::infinity() * -1};
    for (float d : durations) {
        Node* n = keep(Node::create());
        n->runAction(MoveTo::create(d, {40, 30}));
        n->runAction(Sequence::create(DelayTime::create(d), ScaleTo::create(d, 3.f)));
        n->runAction(FadeTo::create(d, 10));
        director_->mainLoop();
        EXPECT_EQ(n->getPosition(), Vec2(40, 30)) << d;
        EXPECT_EQ(n->getScale(), 3.f) << d;
        EXPECT_EQ(n->getOpacity(), 10) << d;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0) << d;
    }
    // Also when started inside a frame, where the first step has dt 0.
    Node* m = keep(Node::create());
    int fired = 0;
    m->scheduleOnce([&](float) { m->runAction(MoveTo::create(0.f, {1, 2})); }, 0.f, "go");
    m->runAction(Sequence::create(DelayTime::create(1.f / 60), CallFunc::create([&] { ++fired; })));
    director_->mainLoop();
    EXPECT_EQ(m->getPosition(), Vec2(1, 2));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(m->getNumberOfRunningActions(), 0);
}

// A game-style custom action: counts its hooks.
class CountingAction : public ActionInterval {
public:
    static CountingAction* create(float d, int* starts, int* stops, float* last) {
        auto* a = new CountingAction();
        a->initWithDuration(d);
        a->starts_ = starts;
        a->stops_ = stops;
        a->last_ = last;
        a->autorelease();
        return a;
    }
    Action* clone() const override { return create(duration_, starts_, stops_, last_); }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        ++*starts_;
    }
    void update(float p) override { *last_ = p; }
    void stop() override {
        ++*stops_;
        ActionInterval::stop();
    }

private:
    int* starts_ = nullptr;
    int* stops_ = nullptr;
    float* last_ = nullptr;
};

TEST_F(CoreTest, CustomActionsGetEachHookOnceWhetherTheyEndOrAreStopped) {
    int starts = 0, stops = 0;
    float last = -1;
    Node* n = keep(Node::create());
    n->runAction(Sequence::create(CountingAction::create(0.1f, &starts, &stops, &last),
                                  CountingAction::create(0.1f, &starts, &stops, &last)));
    director_->runFrames(6);
    EXPECT_EQ(starts, 2);  // the second starts in the frame the first ends
    EXPECT_EQ(stops, 1);
    EXPECT_NEAR(last, 0.f, 1e-4f);
    director_->runFrames(6);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(last, 1.f);

    Action* early = n->runAction(CountingAction::create(1.f, &starts, &stops, &last));
    director_->runFrames(3);
    n->stopAction(early);
    n->stopAllActions();
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(stops, 3);
    director_->runFrames(3);
    EXPECT_EQ(stops, 3);
}

TEST_F(CoreTest, CallsMayStopAndStartActionsOnTheirOwnTarget) {
    Node* n = keep(Node::create());
    int ticks = 0;
    std::function<void()> again;
    again = [&] {
        ++ticks;
        n->stopAllActions();
        if (ticks < 3) n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create(again)));
    };
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create(again)));
    n->runAction(RepeatForever::create(RotateBy::create(1.f, 360)));
    director_->runFrames(60);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(CoreTest, MotionsReachTheirTargetsAndReversesUndoThem) {
    Node* n = keep(Node::create());
    n->setPosition(10, 10);
    n->runAction(Sequence::create(SkewBy::create(0.2f, 0, 2), SkewBy::create(0.2f, 0, 2)->reverse()));
    n->runAction(MoveBy::create(0.5f, {30, -10}));
    n->runAction(Sequence::create(FadeOut::create(0.1f), Hide::create(), DelayTime::create(0.1f),
                                  Show::create(), FadeIn::create(0.1f)));
    n->runAction(Sequence::create(RotateTo::create(0.25f, -3.f), RotateTo::create(0.25f, 3.f)));
    director_->runFrames(6);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_FALSE(n->isVisible());
    EXPECT_NEAR(n->getSkewY(), 1.f, 1e-4f);
    director_->runFrames(30);
    EXPECT_EQ(n->getPosition(), Vec2(40, 0));
    EXPECT_NEAR(n->getSkewY(), 0.f, 1e-5f);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_NEAR(n->getRotation(), 3.f, 1e-5f);
}

TEST_F(CoreTest, ASteppedTurnMovesOnlyInWholeStepsAndEndsOnItsTarget) {
    struct Case {
        float from, to, step;
        bool stepped;  // a step of no use turns smoothly
    };
    const Case cases[] = {
        {0.f, -3.f, 0.05f, true}, {-3.f, 3.f, 0.05f, true},
        {1.f, 2.3f, 0.4f, true},  // 1.3: no whole number of steps
        {0.f, 3.f, 0.f, false},   {0.f, 3.f, -1.f, false},
        {0.f, 3.f, NAN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " by " << c.step);
        Node* n = keep(Node::create());
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1.f, c.to, c.step));
        std::set<float> seen;
        for (int f = 0; f < 59; ++f) {
            director_->runFrames(1);
            const float turned = n->getRotation() - c.from;
            seen.insert(n->getRotation());
            EXPECT_LE(std::fabs(turned), std::fabs(c.to - c.from) + 1e-5f);
            if (c.stepped) {
                const float steps = turned / c.step;
                EXPECT_NEAR(steps, std::round(steps), 1e-3f);
            }
        }
        if (c.stepped) {
            EXPECT_LE(seen.size(), size_t(std::ceil(std::fabs(c.to - c.from) / c.step)) + 1);
        } else {
            EXPECT_EQ(seen.size(), 59u);
        }
        director_->runFrames(3);
        EXPECT_FLOAT_EQ(n->getRotation(), c.to);
    }
    // The copy turns in the same steps.
    Node* n = keep(Node::create());
    n->runAction(RotateTo::create(1.f, 1.f, 0.5f)->clone());
    director_->runFrames(10);
    EXPECT_FLOAT_EQ(n->getRotation(), 0.f);
    director_->runFrames(10);
    EXPECT_FLOAT_EQ(n->getRotation(), 0.5f);
}

TEST_F(CoreTest, NullActionsAndTargetsAreReportedNotFollowed) {
    Node* n = keep(Node::create());
    EXPECT_EQ(n->runAction(nullptr), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseBounceIn::create(nullptr), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    director_->getActionManager()->addAction(MoveTo::create(1, {}), nullptr);
    // Null entries of a sequence are skipped.
    Action* none = nullptr;
    n->runAction(Sequence::create(none, MoveTo::create(0.1f, {5, 5}), none));
    director_->runFrames(6);
    EXPECT_EQ(n->getPosition(), Vec2(5, 5));
    n->stopAction(nullptr);
    EXPECT_EQ(errorLines(), 5);
}

}  // namespace
}  // namespace enginetest
