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

class RenderDamageScene;

struct Change {
    const char* name;
    std::function<void(RenderDamageScene&)> apply;
    bool whole;  // the frame after it is drawn whole
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// Six red quads in one batch, three translucent ones over them.
class RenderDamageScene : public rendertest::RenderFixture {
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

    // The same frame drawn whole, as before boxes: every quad blended, the
    // frame cleared first.
    std::vector<uint8_t> wholeRedraw() {
        director()->getRenderer()->setCutFill(false);
        director()->drawScene();
        director()->getRenderer()->setCutFill(true);
        return readScreen();
    }

    Scene* scene() { return scene_; }
    void frame(int n = 1) { rendertest::RenderFixture::frame(n); }
    void png(const std::string& name, Rgba c) { solidPng(name, 8, 8, c); }

    AgedView* view_ = nullptr;
    std::vector<Sprite*> reds, softs;
};

class RenderDamage : public RenderDamageScene, public ::testing::WithParamInterface<Change> {};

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
    EXPECT_TRUE(wholeRedraw() == shown) << "a stale or misordered pixel";
    // And a second change on top of a frame drawn by boxes.
    reds[2]->setPosition(reds[2]->getPosition() + Vec2(3.f, 2.f));
    frame();
    const std::vector<uint8_t> next = readScreen();
    EXPECT_TRUE(wholeRedraw() == next);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RenderDamage,
    ::testing::Values(
        Change{
            "OneQuadOfABatchMoves",
            [](RenderDamageScene& t) { t.reds[1]->setPosition(t.reds[1]->getPosition() + Vec2(4.f, 7.f)); },
            false},
        Change{"AQuadUnderATranslucentOneTurnsBlue",
               [](RenderDamageScene& t) { t.reds[0]->setTexture("blue.png"); }, false},
        Change{"AQuadIsHidden", [](RenderDamageScene& t) { t.softs[1]->setVisible(false); }, false},
        Change{"AQuadFades", [](RenderDamageScene& t) { t.softs[2]->setOpacity(100); }, false},
        Change{"AQuadIsAdded",
               [](RenderDamageScene& t) {
                   Sprite* s = Sprite::create("red.png");
                   s->setPosition(100.f, 110.f);
                   t.scene()->addChild(s);
               },
               false},
        Change{"AQuadIsRemoved", [](RenderDamageScene& t) { t.reds[3]->removeFromParent(); }, false},
        Change{"AQuadGoesBehindTheOthers", [](RenderDamageScene& t) { t.softs[0]->setLocalZOrder(-1); },
               false},
        Change{"MostOfTheFrameChanges", [](RenderDamageScene& t) { t.softs[0]->setScale(12.f); }, true},
        Change{"NewTexelsAreUploaded",
               [](RenderDamageScene& t) {
                   t.png("green.png", {0, 255, 0, 255});
                   Sprite* s = Sprite::create("green.png");
                   s->setPosition(150.f, 110.f);
                   t.scene()->addChild(s);
               },
               true},
        Change{"TheFramebufferHoldsNothingKnown",
               [](RenderDamageScene& t) {
                   t.view_->age = 0;
                   t.reds[1]->setPosition(t.reds[1]->getPosition() + Vec2(4.f, 7.f));
               },
               true},
        Change{"TheFramebufferHoldsAnOlderFrame",
               [](RenderDamageScene& t) {
                   t.reds[4]->setPosition(t.reds[4]->getPosition() + Vec2(0.f, 30.f));
                   t.frame();  // drawn by boxes: the older frame lacks those too
                   t.view_->age = 2;
                   t.reds[1]->setPosition(t.reds[1]->getPosition() + Vec2(4.f, 7.f));
               },
               false}),
    [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

// A card over the sprites: opaque in its middle, a soft transparent rim
// around. Where it hides what is under it, the box is drawn from the card
// on; the picture must still be the whole redraw's, rim and all.
struct Cover {
    const char* name;
    std::function<void(Sprite*)> place;
    bool splits;  // the card hides enough to be drawn in passes of its own
};

void PrintTo(const Cover& c, std::ostream* os) { *os << c.name; }

class RenderDamageCover : public RenderDamageScene, public ::testing::WithParamInterface<Cover> {};

TEST_P(RenderDamageCover, DrawsFromTheCardWhereItHidesAndShowsAWholeRedraw) {
    const Cover& c = GetParam();
    writePng("card.png", 90, 70, [](int x, int y) {
        const int edge = std::min(std::min(x, 89 - x), std::min(y, 69 - y));
        const uint8_t a = uint8_t(edge >= 3 ? 255 : edge * 80);
        return Rgba{uint8_t(40 + x), uint8_t(200 - y), 90, a};
    });
    // A ground under most of it, as the screens have: what the card saves
    // drawing. Past its right edge the frame must still be cleared.
    writePng("ground.png", 120, H, [](int x, int y) { return Rgba{uint8_t(x), uint8_t(y), 200, 255}; });
    Sprite* ground = Sprite::create("ground.png");
    ground->setPosition(60.f, float(H) / 2.f);
    scene()->addChild(ground, -1);
    Sprite* card = Sprite::create("card.png");
    card->setPosition(85.f, 60.f);
    card->setScale(1.4f);
    c.place(card);
    scene()->addChild(card, 5);
    frame();  // the new picture's upload draws the frame whole
    // The card, leaving pixels past the ground's edge, and sprites under it,
    // at its rim and outside it.
    card->setPosition(card->getPosition() - Vec2(2.f, 3.f));
    for (Sprite* s : {reds[1], reds[3], softs[2]}) s->setPosition(s->getPosition() + Vec2(2.f, 3.f));
    frame();
    const FrameStats s = director()->lastFrameStats();
    ASSERT_TRUE(s.presented);
    // A whole frame is one box too.
    const int boxes = s.wholeFrame ? 1 : s.damageBoxes;
    if (c.splits) {
        EXPECT_GT(s.drawPasses, boxes) << "the card's middle was not drawn on its own";
    } else {
        EXPECT_EQ(s.drawPasses, boxes);
    }
    const std::vector<uint8_t> shown = readScreen();
    EXPECT_TRUE(wholeRedraw() == shown) << "a pixel under the card or at its rim differs";
}

INSTANTIATE_TEST_SUITE_P(Cards, RenderDamageCover,
                         ::testing::Values(Cover{"Upright", [](Sprite*) {}, true},
                                           Cover{"TurnedAndScaled",
                                                 [](Sprite* s) {
                                                     s->setRotation(7.f);
                                                     s->setScale(1.6f, 1.5f);
                                                 },
                                                 true},
                                           Cover{"Flipped", [](Sprite* s) { s->setFlippedX(true); }, true},
                                           Cover{"TurnedAQuarter", [](Sprite* s) { s->setRotation(90.f); },
                                                 false},
                                           Cover{"Faded", [](Sprite* s) { s->setOpacity(250); }, false}),
                         [](const ::testing::TestParamInfo<Cover>& i) { return std::string(i.param.name); });

TEST_F(RenderDamageScene, NothingChangedDrawsAndPresentsNothing) {
    reds[0]->setPosition(reds[0]->getPosition() + Vec2(1.f, 0.f));
    reds[0]->setPosition(reds[0]->getPosition() - Vec2(1.f, 0.f));  // and back, in one frame
    frame();
    EXPECT_FALSE(director()->lastFrameStats().presented);
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 0);
}

}  // namespace
