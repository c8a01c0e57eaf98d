// A frame drawn only in the boxes where its quads changed: which changes draw
// by boxes and which draw the whole frame, and in every case the picture is
// the one a whole redraw gives.
#include <GLES2/gl2.h>

#include <functional>
#include <ostream>

#include "RenderTestSupport.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;
using rendertest::Rgba;

namespace {

// The headless view, with the framebuffer's age as the test says.
class AgedView : public GLView {
public:
    explicit AgedView(std::unique_ptr<GLView> inner) : inner_(std::move(inner)) {
        frame_ = inner_->getFrameSize();
    }
    Size getFrameSize() const override { return inner_->getFrameSize(); }
    void makeCurrent() override { inner_->makeCurrent(); }
    void bindDefaultFramebuffer() override { inner_->bindDefaultFramebuffer(); }
    void swapBuffers() override { inner_->swapBuffers(); }
    int bufferAge() override { return age; }
    int age = 1;

private:
    std::unique_ptr<GLView> inner_;
};

class RenderDamage;

struct Change {
    const char* name;
    std::function<void(RenderDamage&)> apply;
    bool whole;  // the frame after it is drawn whole
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class RenderDamage : public rendertest::RenderFixture, public ::testing::WithParamInterface<Change> {
public:
    std::unique_ptr<GLView> wrapView(std::unique_ptr<GLView> inner) override {
        auto view = std::make_unique<AgedView>(std::move(inner));
        view_ = view.get();
        return view;
    }

    void SetUp() override {
        rendertest::RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        solidPng("red.png", 12, 12, {255, 0, 0, 255});
        solidPng("blue.png", 12, 12, {0, 0, 255, 255});
        writePng("soft.png", 16, 16, [](int x, int) { return Rgba{0, uint8_t(x * 16), 0, uint8_t(x * 16)}; });
        // One batch of red quads overlapped by translucent ones: order matters.
        for (int i = 0; i < 6; ++i) {
            Sprite* s = Sprite::create("red.png");
            s->setPosition(20.f + 25.f * float(i), 40.f);
            scene_->addChild(s);
            reds.push_back(s);
        }
        for (int i = 0; i < 3; ++i) {
            Sprite* s = Sprite::create("soft.png");
            s->setPosition(30.f + 40.f * float(i), 45.f);
            scene_->addChild(s);
            softs.push_back(s);
        }
        // Loaded ahead: a first upload draws the whole frame.
        director()->getTextureCache()->addImage("blue.png");
        director()->setDrawFrames(true);
        frame(2);
    }

    std::vector<uint8_t> readScreen() {
        view_->makeCurrent();
        view_->bindDefaultFramebuffer();
        std::vector<uint8_t> px(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    Scene* scene() { return scene_; }
    void frame(int n = 1) { rendertest::RenderFixture::frame(n); }
    void png(const std::string& name, Rgba c) { solidPng(name, 8, 8, c); }

    AgedView* view_ = nullptr;
    std::vector<Sprite*> reds, softs;
};

TEST_P(RenderDamage, DrawsTheBoxesOrTheWholeFrameAndShowsAWholeRedraw) {
    const Change& c = GetParam();
    c.apply(*this);
    frame();
    const FrameStats s = director()->lastFrameStats();
    ASSERT_TRUE(s.presented);
    EXPECT_EQ(s.wholeFrame, c.whole) << s.drawnArea * 100 << " % of the frame in " << s.damageBoxes
                                     << " boxes";
    if (!c.whole) {
        EXPECT_LT(s.drawnArea, 0.25);
    }
    const std::vector<uint8_t> shown = readScreen();
    director()->drawScene();
    EXPECT_TRUE(readScreen() == shown) << "a stale or misordered pixel";
    // And a second change on top of a frame drawn by boxes.
    reds[2]->setPosition(reds[2]->getPosition() + Vec2(3.f, 2.f));
    frame();
    const std::vector<uint8_t> next = readScreen();
    director()->drawScene();
    EXPECT_TRUE(readScreen() == next);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RenderDamage,
    ::testing::Values(
        Change{"OneQuadOfABatchMoves",
               [](RenderDamage& t) { t.reds[1]->setPosition(t.reds[1]->getPosition() + Vec2(4.f, 7.f)); },
               false},
        Change{"AQuadUnderATranslucentOneTurnsBlue",
               [](RenderDamage& t) { t.reds[0]->setTexture("blue.png"); }, false},
        Change{"AQuadIsHidden", [](RenderDamage& t) { t.softs[1]->setVisible(false); }, false},
        Change{"AQuadFades", [](RenderDamage& t) { t.softs[2]->setOpacity(100); }, false},
        Change{"AQuadIsAdded",
               [](RenderDamage& t) {
                   Sprite* s = Sprite::create("red.png");
                   s->setPosition(100.f, 110.f);
                   t.scene()->addChild(s);
               },
               false},
        Change{"AQuadIsRemoved", [](RenderDamage& t) { t.reds[3]->removeFromParent(); }, false},
        Change{"AQuadGoesBehindTheOthers", [](RenderDamage& t) { t.softs[0]->setLocalZOrder(-1); }, false},
        Change{"MostOfTheFrameChanges", [](RenderDamage& t) { t.softs[0]->setScale(12.f); }, true},
        Change{"NewTexelsAreUploaded",
               [](RenderDamage& t) {
                   t.png("green.png", {0, 255, 0, 255});
                   Sprite* s = Sprite::create("green.png");
                   s->setPosition(150.f, 110.f);
                   t.scene()->addChild(s);
               },
               true},
        Change{"TheFramebufferHoldsNothingKnown",
               [](RenderDamage& t) {
                   t.view_->age = 0;
                   t.reds[1]->setPosition(t.reds[1]->getPosition() + Vec2(4.f, 7.f));
               },
               true},
        Change{"TheFramebufferHoldsAnOlderFrame",
               [](RenderDamage& t) {
                   t.reds[4]->setPosition(t.reds[4]->getPosition() + Vec2(0.f, 30.f));
                   t.frame();  // drawn by boxes: the older frame lacks those too
                   t.view_->age = 2;
                   t.reds[1]->setPosition(t.reds[1]->getPosition() + Vec2(4.f, 7.f));
               },
               false}),
    [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

TEST_F(RenderDamage, NothingChangedDrawsAndPresentsNothing) {
    reds[0]->setPosition(reds[0]->getPosition() + Vec2(1.f, 0.f));
    reds[0]->setPosition(reds[0]->getPosition() - Vec2(1.f, 0.f));  // and back, in one frame
    frame();
    EXPECT_FALSE(director()->lastFrameStats().presented);
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 0);
}

}  // namespace
