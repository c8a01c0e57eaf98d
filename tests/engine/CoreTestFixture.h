// Shared fixture for the engine core tests: a director with a view that has no
// GL, a clean log and journal, and a leak check when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace enginetest {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::destroyInstance();
        engine::AutoreleasePool::drain();
        baseNodes_ = engine::Node::liveNodes();
        baseRefs_ = engine::Ref::liveObjects();
        engine::Log::setQuiet(true);
        engine::Log::clear();
        engine::Journal::clear();
        director_ = engine::Director::getInstance();
        director_->setOpenGLView(std::make_unique<engine::NullGLView>());
    }

    void TearDown() override {
        kept_.clear();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::drain();
        // Everything the test made must be gone with the director.
        EXPECT_EQ(engine::Node::liveNodes(), baseNodes_) << "nodes leaked";
        EXPECT_EQ(engine::Ref::liveObjects(), baseRefs_) << "objects leaked";
        engine::Log::setQuiet(false);
    }

    // Counts log lines at error level since the last Log::clear.
    static int errorLines() {
        int n = 0;
        for (const auto& l : engine::Log::lines()) n += l.level == engine::LogLevel::Error ? 1 : 0;
        return n;
    }

    // A running scene, switched in by one frame.
    engine::Scene* runScene() {
        engine::Scene* s = engine::Scene::create();
        director_->runWithScene(s);
        director_->mainLoop();
        return s;
    }

    // Keeps a node alive for the whole test without putting it in a scene.
    template <class T>
    T* keep(T* n) {
        kept_.emplace_back(n);
        return n;
    }

    engine::Director* director_ = nullptr;
    std::vector<engine::RefPtr<engine::Node>> kept_;
    int64_t baseNodes_ = 0;
    int64_t baseRefs_ = 0;
};

}  // namespace enginetest
