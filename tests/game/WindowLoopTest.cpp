// The window loop hands a touch to its listener as soon as the touch comes,
// between frames, and what the listener starts runs exactly as if the touch
// had waited for the next frame's start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowLoop.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"

using namespace engine;

namespace {

std::vector<std::string> gLog;

// A window whose wait after the first frame brings one touch.
class OneTouchView : public NullGLView {
public:
    bool waitEvents(double) override {
        gLog.push_back("wait");
        if (!sent_ && Director::getInstance()->frameCount() == 1) {
            sent_ = true;
            input().queueTouch(TouchPhase::Began, 0, Vec2(10.f, 10.f));
        }
        return true;
    }

private:
    bool sent_ = false;
};

struct Heard {
    uint64_t frame = 0;
    double time = 0;
    uint64_t timerFrame = 0;  // when the listener's timer fired
    Vec2 position;            // of the node the listener moved, after frame 3
};

// A scene whose listener starts a move and a timer, run for three frames with
// the touch coming between the first two: through the window loop, or queued before
// the second frame as the headless driver delivers it.
Heard runThreeFrames(bool throughWindowLoop) {
    gLog.clear();
    Log::setQuiet(true);
    Director* d = Director::getInstance();
    d->setOpenGLView(throughWindowLoop ? std::unique_ptr<GLView>(std::make_unique<OneTouchView>())
                                       : std::make_unique<NullGLView>());
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    node->schedule(
        [](float) { gLog.push_back("update " + std::to_string(Director::getInstance()->frameCount())); }, 0.f,
        "each frame");
    Heard heard;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&, node](Touch*, Event*) {
        gLog.push_back("touch");
        heard.frame = Director::getInstance()->frameCount();
        heard.time = Director::getInstance()->time();
        node->runAction(MoveBy::create(2.f / 60.f, Vec2(60.f, 0.f)));
        node->scheduleOnce([&](float) { heard.timerFrame = Director::getInstance()->frameCount(); }, 0.f,
                           "once");
        return true;
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    d->runWithScene(scene);
    if (throughWindowLoop) {
        WindowLoop loop(d);
        loop.step();  // frame 1, then the wait that brings the touch
        loop.step();  // frames 2 and 3
        loop.step();
    } else {
        d->mainLoop();
        d->input().queueTouch(TouchPhase::Began, 0, Vec2(10.f, 10.f));
        d->mainLoop();
        d->mainLoop();
    }
    heard.position = node->getPosition();
    Director::destroyInstance();
    Log::setQuiet(false);
    return heard;
}

TEST(WindowLoop, ATouchBetweenFramesReachesItsListenerBeforeTheNextUpdate) {
    runThreeFrames(true);
    auto at = [](const std::string& what) {
        for (size_t i = 0; i < gLog.size(); ++i)
            if (gLog[i] == what) return int(i);
        return -1;
    };
    const int first = at("update 1"), touch = at("touch"), second = at("update 2");
    ASSERT_GE(first, 0);
    ASSERT_GE(touch, 0);
    ASSERT_GE(second, 0);
    EXPECT_LT(first, touch);
    EXPECT_LT(touch, second);
    // Heard during the wait, not when frame 2 began: the loop waited again after it.
    ASSERT_GT(second, touch + 1);
    EXPECT_EQ(gLog[size_t(touch) + 1], "wait");
}

TEST(WindowLoop, WhatATouchStartsRunsAsIfItCameAtTheFramesStart) {
    const Heard early = runThreeFrames(true);
    const Heard queued = runThreeFrames(false);
    EXPECT_EQ(early.frame, 2u);  // the frame it opened early
    EXPECT_EQ(early.frame, queued.frame);
    EXPECT_DOUBLE_EQ(early.time, queued.time);
    EXPECT_EQ(early.timerFrame, queued.timerFrame);
    EXPECT_GT(early.timerFrame, 0u);
    EXPECT_EQ(early.position, queued.position);
    EXPECT_GT(early.position.x, 0.f);  // the move has begun
}

}  // namespace
