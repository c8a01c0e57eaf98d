// Director: the frame order, virtual time, scene replacement (with and
// without a fade) and what a replaced scene leaves behind.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/core/Transition.h"

using namespace engine;

namespace enginetest {
namespace {

// A screen layer that writes its lifecycle into a shared record.
class ProbeLayer : public Layer {
public:
    static ProbeLayer* create(std::string name, std::vector<std::string>* record) {
        auto* l = new ProbeLayer();
        l->init();
        l->label_ = std::move(name);
        l->record_ = record;
        l->autorelease();
        return l;
    }
    const char* typeName() const override { return "ProbeLayer"; }
    void onEnter() override {
        Layer::onEnter();
        record_->push_back(label_ + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        record_->push_back(label_ + ":ready");
    }
    void onExit() override {
        record_->push_back(label_ + ":exit");
        Layer::onExit();
    }

private:
    std::string label_;
    std::vector<std::string>* record_ = nullptr;
};

Scene* probeScene(const std::string& name, std::vector<std::string>* record, int extraNodes = 0) {
    Scene* s = Scene::create();
    ProbeLayer* l = ProbeLayer::create(name, record);
    s->addChild(l);
    for (int i = 0; i < extraNodes; ++i) l->addChild(Node::create());
    return s;
}

// The record outlives the director: scenes still running at the end write
// their exit into it when the fixture tears the director down.
class DirectorTest : public CoreTest {
protected:
    std::vector<std::string> record;
};

TEST_F(CoreTest, TimeAdvancesByExactlyOneIntervalPerFrame) {
    EXPECT_EQ(director_->time(), 0.0);
    director_->runFrames(75);
    EXPECT_EQ(director_->frameCount(), 75u);
    EXPECT_DOUBLE_EQ(director_->time(), 1.25);
    director_->advance(0.5);
    EXPECT_EQ(director_->frameCount(), 105u);
    EXPECT_DOUBLE_EQ(director_->time(), 1.75);
    // Stopped (in the background) nothing moves, not even the clock.
    Node* n = keep(Node::create());
    n->runAction(MoveBy::create(1.f, {60, 0}));
    director_->enterBackground();
    director_->runFrames(30);
    EXPECT_EQ(director_->frameCount(), 105u);
    EXPECT_EQ(n->getPositionX(), 0.f);
    director_->enterForeground();
    director_->runFrames(30);
    EXPECT_NEAR(n->getPositionX(), 30.f, 1e-3f);
    director_->setAnimationInterval(-1.f);  // refused
    EXPECT_FLOAT_EQ(director_->getAnimationInterval(), 1.f / 60);
}

TEST_F(DirectorTest, FrameRunsTouchesThenSceneSwitchThenTimersThenActions) {
    std::vector<std::string>& order = record;
    Scene* first = probeScene("first", &order);
    director_->runWithScene(first);
    director_->mainLoop();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        order.push_back("touch");
        return true;
    };
    director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, first->getChildren()[0]);
    Node* n = keep(Node::create());
    n->scheduleOnce([&](float) { order.push_back("timer"); }, 0.f, "t");
    n->runAction(CallFunc::create([&] { order.push_back("action"); }));
    director_->input().queueTouch(TouchPhase::Began, 1, {5, 5});
    director_->replaceScene(probeScene("second", &order));
    order.clear();
    director_->mainLoop();
    EXPECT_EQ(order, (std::vector<std::string>{"touch", "first:exit", "second:enter", "second:ready", "timer",
                                               "action"}));
}

TEST_F(DirectorTest, ReplacedSceneIsDestroyedAtTheNextFrameWithoutLeaks) {
    const int64_t base = Node::liveNodes();
    std::vector<std::string> hooked;
    director_->setSceneChangedHook([&](Scene* s) { hooked.push_back(s->typeName()); });
    Scene* a = probeScene("a", &record, 50);
    // Busy nodes: actions, timers and listeners must all let go of them.
    for (Node* c : a->getChildren()[0]->getChildren()) {
        c->runAction(RepeatForever::create(RotateBy::create(1.f, 90)));
        c->schedule([](float) {}, 0.1f, "tick");
        director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            EventListenerTouchOneByOne::create(), c);
    }
    director_->runWithScene(a);
    director_->runFrames(10);
    EXPECT_EQ(Node::liveNodes(), base + 52);
    EXPECT_EQ(director_->getRunningScene(), a);

    Scene* b = probeScene("b", &record);
    director_->replaceScene(b);
    EXPECT_EQ(director_->getRunningScene(), a);  // not before the next frame
    director_->mainLoop();
    EXPECT_EQ(director_->getRunningScene(), b);
    EXPECT_EQ(Node::liveNodes(), base + 2);
    EXPECT_EQ(director_->getActionManager()->totalRunningActions(), 0u);
    EXPECT_EQ(director_->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(director_->getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(record, (std::vector<std::string>{"a:enter", "a:ready", "a:exit", "b:enter", "b:ready"}));
    EXPECT_EQ(hooked, (std::vector<std::string>{"Scene", "Scene"}));
    auto scenes = Journal::eventsOf("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].getString("name"), "ProbeLayer");
    EXPECT_EQ(scenes[1].frame, 11u);

    // Two requests in one frame: the later one wins, the earlier never runs.
    director_->replaceScene(probeScene("never", &record));
    director_->replaceScene(Scene::create());
    director_->replaceScene(nullptr);
    director_->mainLoop();
    EXPECT_EQ(Node::liveNodes(), base + 1);
    EXPECT_EQ(Journal::eventsOf("scene").back().getString("name"), "Scene");
    EXPECT_EQ(record.back(), "b:exit");
}

TEST_F(DirectorTest, FadeTransitionSwapsAtHalfTimeWithInputOff) {
    Scene* a = probeScene("a", &record);
    director_->runWithScene(a);
    director_->mainLoop();
    Scene* b = probeScene("b", &record);
    Scene* fade = TransitionFade::create(0.5f, b);
    director_->replaceScene(fade);
    record.clear();
    director_->mainLoop();  // frame 2: the fade starts
    EXPECT_EQ(director_->getRunningScene(), fade);
    EXPECT_FALSE(director_->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(record.empty());
    director_->runFrames(14);
    EXPECT_TRUE(record.empty());
    director_->mainLoop();  // 0.25 s into the fade: the old scene leaves
    EXPECT_EQ(record, (std::vector<std::string>{"a:exit", "b:enter"}));
    director_->runFrames(14);
    EXPECT_EQ(director_->getRunningScene(), fade);
    director_->mainLoop();  // 0.5 s: the new scene takes over
    EXPECT_EQ(director_->getRunningScene(), b);
    EXPECT_TRUE(director_->getEventDispatcher()->isEnabled());
    EXPECT_EQ(record, (std::vector<std::string>{"a:exit", "b:enter", "b:ready"}));
    auto scenes = Journal::eventsOf("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].frame, 32u);
    auto switches = Journal::eventsOf("touch-dispatch");
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].frame, 2u);
    EXPECT_EQ(switches[1].frame, 32u);
    director_->mainLoop();
    EXPECT_EQ(Node::liveNodes(), baseNodes_ + 2);  // the fade and the old scene are gone
}

TEST_F(DirectorTest, ZeroLengthFadeReplacesAtOnceAndSwitchesInputOn) {
    director_->runWithScene(probeScene("a", &record));
    director_->mainLoop();
    director_->getEventDispatcher()->setEnabled(false);  // as a screen does when it leaves
    Scene* b = probeScene("b", &record);
    director_->replaceScene(TransitionFade::create(0.f, b));
    director_->mainLoop();
    EXPECT_EQ(director_->getRunningScene(), b);
    EXPECT_TRUE(director_->getEventDispatcher()->isEnabled());
    EXPECT_EQ(record, (std::vector<std::string>{"a:enter", "a:ready", "a:exit", "b:enter", "b:ready"}));
    EXPECT_EQ(TransitionFade::create(1.f, nullptr), nullptr);
}

TEST_F(DirectorTest, SceneReplacedDuringAFadeEndsCleanly) {
    director_->runWithScene(probeScene("a", &record));
    director_->mainLoop();
    director_->replaceScene(TransitionFade::create(1.f, probeScene("b", &record)));
    director_->runFrames(40);  // past the swap: b has entered
    director_->replaceScene(probeScene("c", &record));
    director_->runFrames(40);
    EXPECT_EQ(record, (std::vector<std::string>{"a:enter", "a:ready", "a:exit", "b:enter", "b:exit",
                                                "c:enter", "c:ready"}));
    EXPECT_EQ(Node::liveNodes(), baseNodes_ + 2);
}

struct FitCase {
    Size frame, design;
    Vec2 view, world;
};

TEST_F(CoreTest, ExactFitStretchesBothAxes) {
    const FitCase cases[] = {
        {{1024, 768}, {1024, 768}, {0, 0}, {0, 768}},
        {{1024, 768}, {1024, 768}, {512, 384}, {512, 384}},
        {{2048, 1536}, {1024, 768}, {2048, 1536}, {1024, 0}},
        {{1280, 720}, {1024, 768}, {640, 180}, {512, 576}},
        {{800, 1000}, {1024, 768}, {200, 250}, {256, 576}},
    };
    for (const auto& c : cases) {
        director_->setOpenGLView(std::make_unique<NullGLView>(c.frame));
        director_->getOpenGLView()->setDesignResolutionSize(c.design.width, c.design.height,
                                                            ResolutionPolicy::ExactFit);
        EXPECT_EQ(director_->getWinSize(), c.design);
        EXPECT_EQ(director_->getVisibleSize(), c.design);
        EXPECT_EQ(director_->getVisibleOrigin(), Vec2(0, 0));
        EXPECT_EQ(director_->getWinSizeInPixels(), c.frame);
        Vec2 w = director_->convertToGL(c.view);
        EXPECT_NEAR(w.x, c.world.x, 1e-3f);
        EXPECT_NEAR(w.y, c.world.y, 1e-3f);
        Vec2 v = director_->convertToUI(w);
        EXPECT_NEAR(v.x, c.view.x, 1e-3f);
        EXPECT_NEAR(v.y, c.view.y, 1e-3f);
    }
}

TEST_F(CoreTest, LogLinesCarryVirtualTimeAndReachSinksAndJournal) {
    director_->runFrames(90);
    std::vector<std::string> sunk;
    int id = Log::addSink([&](const LogLine& l) { sunk.push_back(l.text); });
    Journal::setRecordLog(true);
    log("Vec2(%.0f,%.0f)", 512.0, 384.0);
    logError("bad %s", "thing");
    Journal::setRecordLog(false);
    Log::removeSink(id);
    log("unheard by the sink");
    ASSERT_EQ(Log::lines().size(), 3u);
    EXPECT_EQ(Log::lines()[0].text, "Vec2(512,384)");
    EXPECT_DOUBLE_EQ(Log::lines()[0].time, 1.5);
    EXPECT_EQ(Log::lines()[1].level, LogLevel::Error);
    EXPECT_EQ(sunk, (std::vector<std::string>{"Vec2(512,384)", "bad thing"}));
    auto logged = Journal::eventsOf("log");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].getString("level"), "error");
    EXPECT_EQ(logged[1].toJson(), R"({"t":1.5,"frame":90,"ev":"log","level":"error","text":"bad thing"})");
    Journal::record("odd",
                    {{"s", std::string("q\"\\\n\x01")}, {"n", nullptr}, {"i", int64_t(-3)}, {"d", 0.25}});
    EXPECT_EQ(Journal::events().back().toJson(),
              R"({"t":1.5,"frame":90,"ev":"odd","s":"q\"\\\n\u0001","n":null,"i":-3,"d":0.25})");
}

TEST_F(CoreTest, JournalFileGetsOneJsonLinePerEvent) {
    const std::string path = std::string(WIMBREL_BINARY_DIR) + "/core-journal-test.jsonl";
    ASSERT_TRUE(Journal::writeTo(path));
    director_->runFrames(3);
    Journal::record("effect", {{"file", std::string("btn_1.mp3")}, {"loop", false}});
    Journal::record("effect", {{"file", std::string("btn.mp3")}, {"gain", 1.0}});
    ASSERT_TRUE(Journal::writeTo(""));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::remove(path.c_str());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"t":0.05,"frame":3,"ev":"effect","file":"btn_1.mp3","loop":false})",
                         R"({"t":0.05,"frame":3,"ev":"effect","file":"btn.mp3","gain":1})"}));
    EXPECT_EQ(Journal::eventsOf("effect").size(), 2u);
    EXPECT_FALSE(Journal::writeTo("/nonexistent-dir/x/journal.jsonl"));
}

// Every line is UTF-8: well-formed sequences pass as they are, each byte of
// anything else becomes U+FFFD.
TEST_F(CoreTest, JournalTextIsAlwaysUtf8) {
    const std::string bad = "\xef\xbf\xbd";  // U+FFFD
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"plain", "abc", "abc"},
        {"two three four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9"},
        {"latin-1 file name",
         "shot-\xe9"
         "t\xe9"
         ".png",
         "shot-" + bad + "t" + bad + ".png"},
        {"lone continuation",
         "a\x80"
         "b",
         "a" + bad + "b"},
        {"cut at the end", "a\xe2\x82", "a" + bad + bad},
        {"overlong slash", "\xc0\xaf", bad + bad},
        {"overlong three bytes", "\xe0\x80\xaf", bad + bad + bad},
        {"surrogate", "\xed\xa0\x80", bad + bad + bad},
        {"past U+10FFFF", "\xf4\x90\x80\x80", bad + bad + bad + bad},
        {"0xff", "\xff", bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::record("shot", {{"path", c.in}});
        const std::string line = Journal::events().back().toJson();
        EXPECT_EQ(line.substr(line.find("\"path\":") + 7), "\"" + c.out + "\"}");
    }
}

// Lines the journal file could not take (a full disk) fail the close and say why.
TEST_F(CoreTest, JournalFileThatLosesLinesSaysSo) {
    ASSERT_TRUE(Journal::writeTo("/dev/full"));
    Journal::record("effect", {{"file", std::string("btn_1.mp3")}});
    EXPECT_FALSE(Journal::writeTo(""));
    EXPECT_EQ(Journal::writeError(), std::strerror(ENOSPC));
    // A new file starts clean.
    const std::string path = std::string(WIMBREL_BINARY_DIR) + "/core-journal-full-test.jsonl";
    ASSERT_TRUE(Journal::writeTo(path));
    Journal::record("effect", {{"file", std::string("btn_1.mp3")}});
    EXPECT_TRUE(Journal::writeTo(""));
    EXPECT_EQ(Journal::writeError(), "");
    std::remove(path.c_str());
}

TEST_F(CoreTest, RandomSourcesRepeatAfterSeedingAndCoverClosedRanges) {
    auto draw = [] {
        std::vector<int64_t> v;
        for (int i = 0; i < 20; ++i) {
            v.push_back(Random::uniformInt(9, 12));
            v.push_back(int64_t(Random::arc4random()));
            v.push_back(Random::crand());
        }
        return v;
    };
    Random::seedAll(1234);
    auto first = draw();
    Random::seedAll(1234);
    EXPECT_EQ(draw(), first);
    Random::seedAll(1235);
    EXPECT_NE(draw(), first);

    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        int v = Random::uniformInt(9, 12);
        ASSERT_GE(v, 9);
        ASSERT_LE(v, 12);
        seen.insert(v);
        float f = Random::uniformFloat(0.f, 1.f);
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
    }
    EXPECT_EQ(seen, (std::set<int>{9, 10, 11, 12}));
    EXPECT_EQ(Random::uniformInt(5, 5), 5);
    // The three sources are independent generators: seeding one way gives
    // different streams for each.
    Random::seedAll(7);
    uint32_t a = Random::arc4random();
    Random::seedAll(7);
    uint32_t m = uint32_t(Random::engine()());
    EXPECT_NE(a, m);
}

}  // namespace
}  // namespace enginetest
