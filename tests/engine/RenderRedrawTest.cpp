// Frames that would show the same picture are neither drawn nor presented;
// any change to what a node shows draws the next one; and a picture read
// after skipped frames is the one a full redraw gives.
#include <cstring>

#include "RenderTestSupport.h"
#include "engine/core/Action.h"
#include "engine/core/Redraw.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;
using rendertest::Rgba;

namespace {

// The headless view, counting presents.
class CountingView : public GLView {
public:
    explicit CountingView(std::unique_ptr<GLView> inner) : inner_(std::move(inner)) {
        frame_ = inner_->getFrameSize();
    }
    Size getFrameSize() const override { return inner_->getFrameSize(); }
    void makeCurrent() override { inner_->makeCurrent(); }
    void bindDefaultFramebuffer() override { inner_->bindDefaultFramebuffer(); }
    void swapBuffers() override {
        ++swaps;
        inner_->swapBuffers();
    }
    int swaps = 0;

private:
    std::unique_ptr<GLView> inner_;
};

class RenderRedraw : public rendertest::RenderFixture {
protected:
    std::unique_ptr<GLView> wrapView(std::unique_ptr<GLView> inner) override {
        auto view = std::make_unique<CountingView>(std::move(inner));
        view_ = view.get();
        return view;
    }

    void SetUp() override {
        rendertest::RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        solidPng("red.png", 20, 20, {255, 0, 0, 255});
        solidPng("blue.png", 20, 20, {0, 0, 255, 255});
        solidPng("dot.png", 4, 4, {255, 255, 255, 255});
        sprite_ = Sprite::create("red.png");
        sprite_->setPosition(60, 60);
        scene_->addChild(sprite_);
        frame(2);  // shown, then at rest
    }

    // Did the last frame draw and present?
    bool drew() const { return director()->lastFrameStats().presented; }

    CountingView* view_ = nullptr;
    Sprite* sprite_ = nullptr;
};

TEST_F(RenderRedraw, AFrameWithNoChangeIssuesNoDrawCallAndNoSwap) {
    const int swaps = view_->swaps;
    frame(5);
    EXPECT_EQ(view_->swaps, swaps);
    EXPECT_FALSE(drew());
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 0);
    EXPECT_EQ(director()->lastFrameStats().quads, 0);
    // Time, timers and actions go on all the same.
    const double t = director()->time();
    int ticks = 0;
    sprite_->schedule([&](float) { ++ticks; }, 0.f, "tick");
    frame(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_DOUBLE_EQ(director()->time(), t + 3.0 / 60.0);
    EXPECT_EQ(view_->swaps, swaps);
}

class RenderRedrawChange;

struct ChangeCase {
    const char* name;
    // Changes one thing about what the fixture shows, or sets what it already shows.
    std::function<void(RenderRedrawChange&)> change;
    bool draws;
    // What must be on screen and at rest first (none: the fixture's sprite).
    std::function<void(RenderRedrawChange&)> prepare = nullptr;
};

// CTest names the case by this, not by its bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RenderRedrawChange : public RenderRedraw, public ::testing::WithParamInterface<ChangeCase> {
public:
    Sprite* sprite() { return sprite_; }
    Scene* scene() { return scene_; }
    void frames(int n) { frame(n); }
    Label* label = nullptr;
    std::string resource(const char* file) { return std::string(WIMBREL_TEST_RESOURCES) + "/" + file; }
    std::string plist() {
        writeText("burst.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                  "<key>duration</key><real>10</real><key>particleLifespan</key><real>1</real>"
                  "<key>maxParticles</key><integer>20</integer><key>startParticleSize</key><real>4</real>"
                  "<key>textureFileName</key><string>dot.png</string></dict></plist>");
        return "burst.plist";
    }
};

TEST_P(RenderRedrawChange, TheNextFrameDrawsExactlyWhenTheLookChanged) {
    const ChangeCase& c = GetParam();
    if (c.prepare) c.prepare(*this);
    const int swaps = view_->swaps;
    c.change(*this);
    frame();
    EXPECT_EQ(drew(), c.draws);
    EXPECT_EQ(view_->swaps, swaps + (c.draws ? 1 : 0));
    // Once what moves is gone, the screen rests again: nothing keeps marking.
    sprite_->stopAllActions();
    std::vector<Node*> extra;
    for (Node* n : scene_->getChildren())
        if (n != sprite_) extra.push_back(n);
    for (Node* n : extra) n->removeFromParent();
    frame(2);
    EXPECT_FALSE(drew());
}

INSTANTIATE_TEST_SUITE_P(
    Properties, RenderRedrawChange,
    ::testing::Values(
        ChangeCase{"Position", [](RenderRedrawChange& f) { f.sprite()->setPosition(61, 60); }, true},
        ChangeCase{"Scale", [](RenderRedrawChange& f) { f.sprite()->setScale(1.5f); }, true},
        ChangeCase{"ScaleY", [](RenderRedrawChange& f) { f.sprite()->setScaleY(0.5f); }, true},
        ChangeCase{"Rotation", [](RenderRedrawChange& f) { f.sprite()->setRotation(10.f); }, true},
        ChangeCase{"Skew", [](RenderRedrawChange& f) { f.sprite()->setSkewX(5.f); }, true},
        ChangeCase{"Anchor", [](RenderRedrawChange& f) { f.sprite()->setAnchorPoint(Vec2(0, 0)); }, true},
        ChangeCase{"Opacity", [](RenderRedrawChange& f) { f.sprite()->setOpacity(128); }, true},
        ChangeCase{"Visibility", [](RenderRedrawChange& f) { f.sprite()->setVisible(false); }, true},
        ChangeCase{"Colour", [](RenderRedrawChange& f) { f.sprite()->setColor(Color3B(0, 255, 0)); }, true},
        ChangeCase{"LocalZ", [](RenderRedrawChange& f) { f.sprite()->setLocalZOrder(3); }, true},
        ChangeCase{"GlobalZ", [](RenderRedrawChange& f) { f.sprite()->setGlobalZOrder(2.f); }, true},
        ChangeCase{"Picture", [](RenderRedrawChange& f) { f.sprite()->setTexture("blue.png"); }, true},
        ChangeCase{"PictureRect",
                   [](RenderRedrawChange& f) { f.sprite()->setTextureRect(Rect(0, 0, 10, 10)); }, true},
        ChangeCase{"Flip", [](RenderRedrawChange& f) { f.sprite()->setFlippedX(true); }, true},
        ChangeCase{"ChildAdded",
                   [](RenderRedrawChange& f) { f.scene()->addChild(Sprite::create("blue.png")); }, true},
        // Another child goes: the fixture's sprite stays alive for the checks after.
        ChangeCase{"ChildRemoved",
                   [](RenderRedrawChange& f) { f.scene()->getChildren().back()->removeFromParent(); }, true,
                   [](RenderRedrawChange& f) {
                       f.scene()->addChild(Sprite::create("blue.png"));
                       f.frames(2);
                   }},
        ChangeCase{"ActionRunning",
                   [](RenderRedrawChange& f) { f.sprite()->runAction(MoveBy::create(1.f, Vec2(30, 0))); },
                   true},
        ChangeCase{"Text", [](RenderRedrawChange& f) { f.label->setString("b"); }, true,
                   [](RenderRedrawChange& f) {
                       f.label = Label::createWithTTF("a", f.resource("ARLRDBD.TTF"), 20);
                       f.scene()->addChild(f.label);
                       f.frames(2);
                   }},
        // Running particles and skeletons move without any node setter.
        ChangeCase{"ParticlesRunning", [](RenderRedrawChange&) {}, true,
                   [](RenderRedrawChange& f) {
                       auto* p = ParticleSystemQuad::create(f.plist());
                       f.scene()->addChild(p);
                       f.frames(15);
                       ASSERT_GT(p->getParticleCount(), 0);
                   }},
        ChangeCase{"SkeletonRunning", [](RenderRedrawChange&) {}, true,
                   [](RenderRedrawChange& f) {
                       auto* s = SkeletonAnimation::createWithFile(f.resource("bird.json"),
                                                                   f.resource("bird.atlas"));
                       f.scene()->addChild(s);
                       s->setAnimation(0, "animation1", true);
                       f.frames(2);
                   }},
        // Setting what is already shown is no change.
        ChangeCase{"SamePosition", [](RenderRedrawChange& f) { f.sprite()->setPosition(60, 60); }, false},
        ChangeCase{"SamePicture", [](RenderRedrawChange& f) { f.sprite()->setTexture("red.png"); }, false},
        ChangeCase{"SameOpacity", [](RenderRedrawChange& f) { f.sprite()->setOpacity(255); }, false},
        ChangeCase{"SameVisibility", [](RenderRedrawChange& f) { f.sprite()->setVisible(true); }, false},
        ChangeCase{"TimerOnly",
                   [](RenderRedrawChange& f) { f.sprite()->scheduleOnce([](float) {}, 0.f, "t"); }, false}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

TEST_F(RenderRedraw, ThePictureAfterSkippedFramesIsAFullRedraw) {
    // A sprite that moves, then stops; the frames after it stopped are skipped.
    sprite_->runAction(MoveBy::create(0.25f, Vec2(40, 20)));
    director()->advance(0.5);
    const int swaps = view_->swaps;
    frame(10);
    ASSERT_EQ(view_->swaps, swaps);
    auto read = [&] {
        std::vector<Rgba> px;
        for (int y = 0; y < H; y += 3)
            for (int x = 0; x < W; x += 3) px.push_back(screen(x, y));
        return px;
    };
    const std::vector<Rgba> kept = read();
    EXPECT_EQ(screen(100, 80), (Rgba{255, 0, 0, 255}));  // where it stopped
    EXPECT_EQ(screen(60, 60), (Rgba{0, 0, 0, 255}));     // where it started
    director()->drawScene();
    EXPECT_EQ(read(), kept);
}

TEST_F(RenderRedraw, TurningDrawingBackOnDrawsTheNextFrame) {
    director()->setDrawFrames(false);
    frame(2);
    director()->setDrawFrames(true);
    frame();
    EXPECT_TRUE(drew());
}

// A loop catching up on late steps draws only the last: at rest that one is
// skipped too, and a change made in an undrawn step shows in it.
TEST_F(RenderRedraw, CatchUpStepsLeaveTheirChangesToTheDrawnOne) {
    const int swaps = view_->swaps;
    director()->mainLoop(false);
    director()->mainLoop(true);
    EXPECT_EQ(view_->swaps, swaps);
    EXPECT_FALSE(drew());

    sprite_->setPosition(90, 60);
    director()->mainLoop(false);
    EXPECT_EQ(view_->swaps, swaps);
    director()->mainLoop(true);
    EXPECT_EQ(view_->swaps, swaps + 1);
    EXPECT_EQ(screen(90, 60), (Rgba{255, 0, 0, 255}));
}

}  // namespace
