// Touch dispatch: scene-graph priority, claiming, swallowing, the global
// switch, and changes to listeners and nodes during dispatch.
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "engine/core/Touch.h"
#include "engine/core/ViewInput.h"

using namespace engine;

namespace enginetest {
namespace {

class TouchTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene_ = runScene();
        dispatcher_ = director_->getEventDispatcher();
    }

    // A listener on `node` that records every call under `name`.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim = true,
                                       bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            heard_.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { heard_.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            heard_.push_back(name + ":ended");
            lastEnd_ = t->getLocation();
        };
        l->onTouchCancelled = [this, name](Touch*, Event*) { heard_.push_back(name + ":cancelled"); };
        dispatcher_->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    void tap(int id = 1, Vec2 at = {100, 100}) {
        director_->input().queueTouch(TouchPhase::Began, id, at);
        director_->input().queueTouch(TouchPhase::Moved, id, at + Vec2(5, 5));
        director_->input().queueTouch(TouchPhase::Ended, id, at + Vec2(10, 10));
        director_->mainLoop();
    }

    Scene* scene_ = nullptr;
    EventDispatcher* dispatcher_ = nullptr;
    std::vector<std::string> heard_;
    Vec2 lastEnd_;
};

// Scene:  A (z 0) with child C (z 5);  B (z 2) with child D (z -1).
// Drawn: A, C, D, B; heard: B, D, C, A.
struct PriorityCase {
    const char* name;
    std::map<std::string, bool> swallows;
    std::map<std::string, bool> claims;
    std::vector<std::string> heard;
};

std::ostream& operator<<(std::ostream& os, const PriorityCase& c) { return os << c.name; }

const PriorityCase kPriorityCases[] = {
    {"nobody swallows: all hear, top first",
     {},
     {},
     {"B:began", "D:began", "C:began", "A:began", "B:moved", "D:moved", "C:moved", "A:moved", "B:ended",
      "D:ended", "C:ended", "A:ended"}},
    {"a swallowing claimer stops the rest",
     {{"D", true}},
     {},
     {"B:began", "D:began", "B:moved", "D:moved", "B:ended", "D:ended"}},
    {"swallowing without claiming lets it through",
     {{"D", true}},
     {{"D", false}},
     {"B:began", "D:began", "C:began", "A:began", "B:moved", "C:moved", "A:moved", "B:ended", "C:ended",
      "A:ended"}},
    {"only claimers hear the rest of the touch",
     {},
     {{"B", false}, {"C", false}},
     {"B:began", "D:began", "C:began", "A:began", "D:moved", "A:moved", "D:ended", "A:ended"}},
    {"the top swallows", {{"B", true}}, {}, {"B:began", "B:moved", "B:ended"}},
};

class TouchPriorityTest : public TouchTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(TouchPriorityTest, TopNodeHearsFirst) {
    const PriorityCase& c = GetParam();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* cc = Node::create();
    Node* d = Node::create();
    scene_->addChild(a, 0);
    scene_->addChild(b, 2);
    a->addChild(cc, 5);
    b->addChild(d, -1);
    const std::pair<std::string, Node*> nodes[] = {{"A", a}, {"C", cc}, {"B", b}, {"D", d}};
    for (auto& [name, node] : nodes) {
        bool claim = c.claims.count(name) ? c.claims.at(name) : true;
        bool swallow = c.swallows.count(name) ? c.swallows.at(name) : false;
        listen(node, name, claim, swallow);
    }
    tap();
    EXPECT_EQ(heard_, c.heard) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchPriorityTest, ::testing::ValuesIn(kPriorityCases));

TEST_F(TouchTest, EventsAreDroppedWhileDispatchIsOff) {
    Node* n = Node::create();
    scene_->addChild(n);
    listen(n, "n");
    dispatcher_->setEnabled(false);
    tap();
    EXPECT_TRUE(heard_.empty());
    // A touch that began while off stays unheard even after switching on.
    director_->input().queueTouch(TouchPhase::Began, 2, {1, 1});
    director_->mainLoop();
    dispatcher_->setEnabled(true);
    director_->input().queueTouch(TouchPhase::Ended, 2, {1, 1});
    director_->mainLoop();
    EXPECT_TRUE(heard_.empty());
    tap();
    EXPECT_EQ(heard_, (std::vector<std::string>{"n:began", "n:moved", "n:ended"}));
    auto switches = Journal::eventsOf("touch-dispatch");
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_FALSE(switches[0].getBool("on", true));
    EXPECT_TRUE(switches[1].getBool("on", false));
}

TEST_F(TouchTest, OnlyNodesInTheRunningSceneHear) {
    Node* outside = Node::create();
    outside->retain();  // kept past the frames below, never added to the scene
    listen(outside, "outside");
    Node* inside = Node::create();
    scene_->addChild(inside);
    listen(inside, "inside");
    tap();
    EXPECT_EQ(heard_, (std::vector<std::string>{"inside:began", "inside:moved", "inside:ended"}));
    // Removing the node drops its listeners.
    EXPECT_EQ(dispatcher_->listenerCount(), 2u);
    inside->removeFromParent();
    EXPECT_EQ(dispatcher_->listenerCount(), 1u);
    heard_.clear();
    tap();
    EXPECT_TRUE(heard_.empty());
    outside->release();
    EXPECT_EQ(dispatcher_->listenerCount(), 0u);  // freed: its listener went with it
}

TEST_F(TouchTest, ListenersAndNodesMayChangeDuringDispatch) {
    Node* top = Node::create();
    Node* below = Node::create();
    Node* bottom = Node::create();
    scene_->addChild(bottom, 0);
    scene_->addChild(below, 1);
    scene_->addChild(top, 2);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        heard_.push_back("top:began");
        below->removeFromParent();     // its listener must not be called now
        top->removeFromParent();       // and the running handler's own node goes too
        Node* fresh = Node::create();  // a listener added now hears the next touch only
        scene_->addChild(fresh, 10);
        listen(fresh, "fresh");
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { heard_.push_back("top:ended"); };
    dispatcher_->addEventListenerWithSceneGraphPriority(l, top);
    listen(below, "below");
    listen(bottom, "bottom");
    tap();
    EXPECT_EQ(heard_,
              (std::vector<std::string>{"top:began", "bottom:began", "bottom:moved", "bottom:ended"}));
    heard_.clear();
    tap();
    EXPECT_EQ(heard_.front(), "fresh:began");
}

std::string describe(const std::vector<QueuedTouch>& touches) {
    static const char* kPhase = "BMEC";
    std::string out;
    for (const QueuedTouch& t : touches) {
        char one[64];
        std::snprintf(one, sizeof one, "%c%d(%g,%g) ", kPhase[int(t.phase)], t.id, double(t.at.x),
                      double(t.at.y));
        out += one;
    }
    return out;
}

// A view converts its pixels to design units once, as it queues them, into
// the director's input: the mouse is finger 0 and moves only while down;
// each finger gets the lowest free id from 1; closed input takes no new
// finger, but one already down still lifts.
TEST_F(TouchTest, AViewQueuesDesignUnitsWithItsFingerIds) {
    director_->setOpenGLView(std::make_unique<NullGLView>(Size(2048, 768)));
    GLView* view = director_->getOpenGLView();
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    ViewInput& in = view->input();
    ASSERT_EQ(&in, &director_->input());
    auto px = [&](float x, float y) { return view->viewToWorld({x, y}); };
    Pointers p;
    EXPECT_FALSE(p.mouseMove(in, px(1, 1)));
    p.mouseDown(in, px(400, 100));
    p.fingerDown(in, {7, 1}, px(0, 0));
    p.fingerDown(in, {7, 2}, px(2048, 768));
    p.fingerUp(in, {7, 1}, px(0, 0));
    p.fingerDown(in, {8, 1}, px(10, 10));
    EXPECT_FALSE(p.fingerMove(in, {9, 9}, px(5, 5)));
    p.mouseMove(in, px(408, 108));
    p.mouseUp(in, px(410, 110));
    in.setOpen(false);
    EXPECT_FALSE(p.fingerDown(in, {7, 3}, px(0, 0)));
    EXPECT_FALSE(p.mouseDown(in, px(0, 0)));
    EXPECT_TRUE(p.fingerUp(in, {7, 2}, px(2048, 768), true));
    EXPECT_EQ(describe(in.take()),
              "B0(200,668) B1(0,768) B2(1024,0) E1(0,768) B1(5,758) M0(204,660) E0(205,658) C2(1024,0) ");
    EXPECT_FALSE(in.hasTouches());

    // Delivered, a touch carries those units: nothing converts them again.
    in.setOpen(true);
    Node* n = Node::create();
    scene_->addChild(n);
    listen(n, "n");
    tap(1, {205, 658});
    EXPECT_EQ(lastEnd_, Vec2(215, 668));
    EXPECT_EQ(director_->convertToGL({0, 0}), Vec2(0, 768));
    EXPECT_EQ(director_->convertToGL({2048, 768}), Vec2(1024, 0));
    Vec2 back = director_->convertToUI({205, 658});
    EXPECT_NEAR(back.x, 410, 1e-3f);
    EXPECT_NEAR(back.y, 110, 1e-3f);
}

TEST_F(TouchTest, TouchKnowsWhereItStartedAndWasLastSeen) {
    Node* n = Node::create();
    scene_->addChild(n);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t->getStartLocation());
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getLocation());
        EXPECT_EQ(t->getId(), 3);
    };
    dispatcher_->addEventListenerWithSceneGraphPriority(l, n);
    director_->input().queueTouch(TouchPhase::Began, 3, {10, 10});
    director_->input().queueTouch(TouchPhase::Moved, 3, {20, 20});
    director_->input().queueTouch(TouchPhase::Moved, 3, {30, 30});
    director_->mainLoop();
    EXPECT_EQ(seen, (std::vector<Vec2>{{10, 10}, {10, 10}, {20, 20}, {10, 10}, {20, 20}, {30, 30}}));
}

TEST_F(TouchTest, NullListenersAndNodesAreRefused) {
    dispatcher_->addEventListenerWithSceneGraphPriority(nullptr, scene_);
    dispatcher_->addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne::create(), nullptr);
    dispatcher_->removeEventListener(nullptr);
    dispatcher_->removeEventListenersForTarget(nullptr);
    EXPECT_EQ(dispatcher_->listenerCount(), 0u);
    EXPECT_EQ(errorLines(), 2);
    tap();  // a listener without handlers is harmless
}

}  // namespace
}  // namespace enginetest
