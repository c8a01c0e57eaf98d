// Sprites on real pixels: transparency, transforms, opacity, draw order,
// batching, and a render-target pass read back mid-frame.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class RenderSprite : public RenderFixture {
protected:
    // 40 x 40: a transparent frame 10 wide around an opaque red left half and
    // a half-transparent red right half.
    std::string framedPicture() {
        return writePng("framed.png", 40, 40, [](int x, int y) {
            if (x < 10 || x >= 30 || y < 10 || y >= 30) return Rgba{0, 0, 0, 0};
            return x < 20 ? Rgba{255, 0, 0, 255} : Rgba{255, 0, 0, 128};
        });
    }
    // 40 x 10: green left half, red right half, so turns and flips show.
    std::string barPicture() {
        return writePng("bar.png", 40, 10, [](int x, int) { return x < 20 ? kGreen : kRed; });
    }
};

TEST_F(RenderSprite, TransparentCornerReadsZeroAndCentreItsColour) {
    Sprite* s = Sprite::create(framedPicture());
    ASSERT_FALSE(s->getTexture()->isPlaceholder());
    EXPECT_EQ(s->getContentSize(), Size(40, 40));
    s->setPosition(100, 75);  // covers 80..120 x 55..95
    std::vector<uint8_t> px = drawAlone(s, W, H);
    EXPECT_EQ(at(px, W, H, 82, 57), (Rgba{0, 0, 0, 0})) << "transparent corner";
    EXPECT_EQ(at(px, W, H, 118, 93), (Rgba{0, 0, 0, 0})) << "transparent corner";
    EXPECT_EQ(at(px, W, H, 95, 75), kRed) << "opaque centre";
    // Premultiplied all the way: half-transparent red reads as half red, half alpha.
    EXPECT_TRUE(near(at(px, W, H, 105, 75), Rgba{128, 0, 0, 128}, 1)) << at(px, W, H, 105, 75);
    EXPECT_EQ(at(px, W, H, 60, 75), (Rgba{0, 0, 0, 0})) << "outside the sprite";

    // The same on the screen, over its black clear.
    scene_->addChild(Sprite::create("framed.png"));
    scene_->getChildren().back()->setPosition(100, 75);
    frame();
    EXPECT_EQ(screen(82, 57), kBlack);
    EXPECT_EQ(screen(95, 75), kRed);
    EXPECT_TRUE(near(screen(105, 75), Rgba{128, 0, 0, 255}, 1)) << screen(105, 75);
}

struct TransformCase {
    const char* name;
    float rotation, scaleX, scaleY;
    bool flipX;
    std::vector<std::pair<Vec2, Rgba>> probes;  // screen pixel -> colour
};
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class RenderSpriteTransform : public RenderSprite, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(RenderSpriteTransform, CoversTheRightPixels) {
    const TransformCase& c = GetParam();
    Sprite* s = Sprite::create(barPicture());
    s->setPosition(100, 75);
    s->setRotation(c.rotation);
    s->setScale(c.scaleX, c.scaleY);
    s->setFlippedX(c.flipX);
    scene_->addChild(s);
    frame();
    for (const auto& [p, want] : c.probes) {
        Rgba got = screen(int(p.x), int(p.y));
        EXPECT_TRUE(near(got, want, 2))
            << c.name << " at (" << p.x << "," << p.y << "): got " << got << " want " << want;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderSpriteTransform,
    ::testing::Values(
        TransformCase{"plain", 0, 1, 1, false, {{{110, 75}, kRed}, {{90, 75}, kGreen}, {{100, 84}, kBlack}}},
        // Clockwise: the right (red) half turns downwards.
        TransformCase{
            "turned 90", 90, 1, 1, false, {{{100, 63}, kRed}, {{100, 86}, kGreen}, {{110, 75}, kBlack}}},
        TransformCase{
            "turned -90", -90, 1, 1, false, {{{100, 86}, kRed}, {{100, 63}, kGreen}, {{90, 75}, kBlack}}},
        TransformCase{"wide",
                      0,
                      2,
                      1,
                      false,
                      {{{130, 75}, kRed}, {{70, 75}, kGreen}, {{100, 82}, kBlack}, {{145, 75}, kBlack}}},
        TransformCase{"tall", 0, 1, 3, false, {{{110, 88}, kRed}, {{90, 62}, kGreen}, {{125, 75}, kBlack}}},
        TransformCase{"flipped", 0, 1, 1, true, {{{110, 75}, kGreen}, {{90, 75}, kRed}}},
        TransformCase{"half, turned 180",
                      180,
                      0.5f,
                      0.5f,
                      false,
                      {{{95, 75}, kRed}, {{105, 75}, kGreen}, {{113, 75}, kBlack}, {{100, 79}, kBlack}}},
        TransformCase{"turned 45",
                      45,
                      1,
                      1,
                      false,
                      // Down-right diagonal is red, up-left green; along x nothing beyond the bar's width.
                      {{{110, 65}, kRed}, {{90, 85}, kGreen}, {{116, 75}, kBlack}}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

struct OpacityCase {
    const char* name;
    uint8_t parentOpacity, childOpacity;
    bool parentVisible, childVisible;
    Color3B tint;
    Rgba expect;
};
void PrintTo(const OpacityCase& c, std::ostream* os) { *os << c.name; }

class RenderSpriteOpacity : public RenderSprite, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(RenderSpriteOpacity, ScalesColourAndHides) {
    const OpacityCase& c = GetParam();
    Node* parent = Node::create();
    parent->setOpacity(c.parentOpacity);
    parent->setVisible(c.parentVisible);
    Sprite* s = Sprite::create(solidPng("white.png", 20, 20, {255, 255, 255, 255}));
    s->setPosition(100, 75);
    s->setOpacity(c.childOpacity);
    s->setVisible(c.childVisible);
    s->setColor(c.tint);
    parent->addChild(s);
    scene_->addChild(parent);
    frame();
    EXPECT_TRUE(near(screen(100, 75), c.expect, 2)) << screen(100, 75);
    EXPECT_EQ(screen(120, 75), kBlack);
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderSpriteOpacity,
    ::testing::Values(OpacityCase{"full", 255, 255, true, true, Color3B::WHITE, {255, 255, 255, 255}},
                      OpacityCase{"half", 255, 128, true, true, Color3B::WHITE, {128, 128, 128, 255}},
                      OpacityCase{"parent half", 128, 255, true, true, Color3B::WHITE, {128, 128, 128, 255}},
                      OpacityCase{"both half", 128, 128, true, true, Color3B::WHITE, {64, 64, 64, 255}},
                      OpacityCase{"tinted half", 255, 128, true, true, Color3B(255, 0, 0), {128, 0, 0, 255}},
                      OpacityCase{"child hidden", 255, 255, true, false, Color3B::WHITE, kBlack},
                      OpacityCase{"parent hidden", 255, 255, false, true, Color3B::WHITE, kBlack},
                      OpacityCase{"transparent", 255, 0, true, true, Color3B::WHITE, kBlack}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

struct OrderCase {
    const char* name;
    // Builds the scene from a red and a blue sprite at the same place.
    std::function<void(Scene*, Sprite* red, Sprite* blue)> build;
    Rgba onTop;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class RenderSpriteOrder : public RenderSprite, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RenderSpriteOrder, DrawsInZThenInsertionOrder) {
    const OrderCase& c = GetParam();
    Sprite* red = Sprite::create(solidPng("red.png", 40, 40, kRed));
    Sprite* blue = Sprite::create(solidPng("blue.png", 40, 40, kBlue));
    red->setPosition(100, 75);
    blue->setPosition(100, 75);
    c.build(scene_, red, blue);
    frame();
    EXPECT_EQ(screen(100, 75), c.onTop);
}

INSTANTIATE_TEST_SUITE_P(Render, RenderSpriteOrder,
                         ::testing::Values(OrderCase{"equal_z_later_on_top",
                                                     [](Scene* s, Sprite* r, Sprite* b) {
                                                         s->addChild(r);
                                                         s->addChild(b);
                                                     },
                                                     kBlue},
                                           OrderCase{"equal_z_other_insertion",
                                                     [](Scene* s, Sprite* r, Sprite* b) {
                                                         s->addChild(b);
                                                         s->addChild(r);
                                                     },
                                                     kRed},
                                           OrderCase{"higher_local_z_on_top",
                                                     [](Scene* s, Sprite* r, Sprite* b) {
                                                         s->addChild(r, 1);
                                                         s->addChild(b, 0);
                                                     },
                                                     kRed},
                                           OrderCase{"local_z_changed_later",
                                                     [](Scene* s, Sprite* r, Sprite* b) {
                                                         s->addChild(r);
                                                         s->addChild(b);
                                                         r->setLocalZOrder(2);
                                                     },
                                                     kRed},
                                           OrderCase{"global_z_beats_tree_order",
                                                     [](Scene* s, Sprite* r, Sprite* b) {
                                                         r->setGlobalZOrder(1);
                                                         s->addChild(r);
                                                         s->addChild(b);
                                                     },
                                                     kRed},
                                           OrderCase{"negative_child_under_parent",
                                                     [](Scene* s, Sprite* r, Sprite* b) {
                                                         s->addChild(r);
                                                         b->setPosition(
                                                             20, 20);  // parent's centre in its own space
                                                         r->addChild(b, -1);
                                                     },
                                                     kRed},
                                           OrderCase{"positive_child_over_parent",
                                                     [](Scene* s, Sprite* r, Sprite* b) {
                                                         s->addChild(r);
                                                         b->setPosition(20, 20);
                                                         r->addChild(b, 1);
                                                     },
                                                     kBlue}),
                         [](const auto& info) { return std::string(info.param.name); });

// A node whose drawing is a custom command (breaks batches like any custom draw).
class CustomDrawNode : public Node {
public:
    static CustomDrawNode* create() {
        auto* n = new CustomDrawNode();
        n->autorelease();
        return n;
    }
    void draw(Renderer& r, const AffineTransform&, uint8_t) override {
        r.addCustom(globalZ_, [this] { ++runs; });
    }
    int runs = 0;
};

struct BatchCase {
    const char* name;
    int textures;   // distinct pictures
    int run;        // consecutive sprites sharing a picture
    bool mixBlend;  // every other sprite additive
    int customAt;   // index before which a custom command is drawn, -1 none
    int expectedCalls;
};
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class RenderSpriteBatch : public RenderSprite, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(RenderSpriteBatch, CountsDrawCalls) {
    const BatchCase& c = GetParam();
    const PackingScope ownTextures(false);  // one texture per file; packed pages: RenderAtlasTest
    std::vector<std::string> files;
    for (int t = 0; t < c.textures; ++t)
        files.push_back(
            solidPng("t" + std::to_string(t) + ".png", 8, 8, {10 * t + 5, 255 - 10 * t, 7 * t, 255}));
    CustomDrawNode* custom = nullptr;
    for (int i = 0; i < 200; ++i) {
        if (i == c.customAt) {
            custom = CustomDrawNode::create();
            scene_->addChild(custom);
        }
        Sprite* s = Sprite::create(files[size_t((i / c.run) % c.textures)]);
        s->setPosition(float(5 + (i % 20) * 10), float(5 + (i / 20) * 10));
        if (c.mixBlend && i % 2) s->setBlendFunc(BlendFunc::ADDITIVE);
        scene_->addChild(s);
    }
    // The prediction from the queue alone agrees with what rendering does.
    scene_->visit(renderer(), AffineTransform::identity(), 255);
    EXPECT_EQ(renderer().predictDrawCalls(), c.expectedCalls);
    renderer().render();

    frame();
    EXPECT_EQ(director()->lastFrameStats().drawCalls, c.expectedCalls);
    EXPECT_EQ(director()->lastFrameStats().quads, 200);
    if (custom) {
        EXPECT_EQ(custom->runs, 2);
    }
    // Batched quads all arrive: first and last sprite show their picture's colour.
    auto colourOf = [&](int i) {
        int t = (i / c.run) % c.textures;
        return Rgba{10 * t + 5, 255 - 10 * t, 7 * t, 255};
    };
    if (!c.mixBlend) {
        EXPECT_TRUE(near(screen(5, 5), colourOf(0), 1)) << screen(5, 5);
        EXPECT_TRUE(near(screen(195, 95), colourOf(199), 1)) << screen(195, 95);
    }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderSpriteBatch,
                         ::testing::Values(BatchCase{"one_texture", 1, 1, false, -1, 1},
                                           BatchCase{"alternating_two", 2, 1, false, -1, 200},
                                           BatchCase{"twenty_in_runs_of_ten", 20, 10, false, -1, 20},
                                           BatchCase{"alternating_blend", 1, 1, true, -1, 200},
                                           BatchCase{"custom_command_splits", 1, 1, false, 100, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pixel hit-test path: a 1 x 1 target keeping the screen's projection,
// placed by a virtual viewport, a node drawn so its local point lands on the
// target's pixel, then a custom read queued after it and the queue run at once.
class RenderSpritePixelPass : public RenderSprite {
protected:
    struct Read {
        bool done = false;
        uint8_t px[4] = {0, 0, 0, 0};
    };

    // Returns the pixel under local point p of node, read inside the pass.
    Read readUnder(Node* node, Vec2 p) {
        if (!rt_) {
            rt_ = RenderTexture::create(1, 1);
            rt_->setKeepMatrix(true);
            rt_->setVirtualViewport(Vec2(0, 0), Rect(0, 0, W, H), Rect(0, 0, W, H));
        }
        GLint before = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
        auto read = std::make_shared<Read>();
        Vec2 pos = node->getPosition(), anchor = node->getAnchorPoint();
        float rot = node->getRotation(), sx = node->getScaleX(), sy = node->getScaleY();
        rt_->beginWithClear(0, 0, 0, 0);
        node->setAnchorPoint(Vec2(0, 0));
        node->setPosition(Vec2(0, 0) - p);
        node->setRotation(0);
        node->setScale(1, 1);
        node->visit(renderer(), AffineTransform::identity(), 255);
        renderer().addCustom(node->getGlobalZOrder(), [read] {
            read->done = true;
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read->px);
        });
        node->setAnchorPoint(anchor);
        node->setPosition(pos);
        node->setRotation(rot);
        node->setScale(sx, sy);
        rt_->end();
        EXPECT_FALSE(read->done) << "the read must wait for the queue to run";
        renderer().render();
        EXPECT_TRUE(read->done);
        GLint after = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
        EXPECT_EQ(after, before) << "the pass restores the bound framebuffer";
        return *read;
    }

    RefPtr<RenderTexture> rt_;
};

TEST_F(RenderSpritePixelPass, ReadSeesTheNodesPixel) {
    Sprite* s = Sprite::create(framedPicture());
    s->setPosition(100, 75);
    s->setRotation(30);  // the pass ignores the node's own transform
    scene_->addChild(s);
    struct Probe {
        Vec2 local;
        Rgba expect;
    } probes[] = {
        {{15.5f, 20.5f}, {255, 0, 0, 255}},  // opaque half
        {{25.5f, 20.5f}, {128, 0, 0, 128}},  // half-transparent half, premultiplied
        {{5.5f, 5.5f}, {0, 0, 0, 0}},        // transparent frame
        {{35.5f, 35.5f}, {0, 0, 0, 0}},     {{-3.5f, 20.5f}, {0, 0, 0, 0}},  // outside the picture
    };
    for (const Probe& p : probes) {
        Read r = readUnder(s, p.local);
        Rgba got{r.px[0], r.px[1], r.px[2], r.px[3]};
        EXPECT_TRUE(near(got, p.expect, 1)) << "local (" << p.local.x << "," << p.local.y << "): " << got;
    }
    EXPECT_EQ(s->getRotation(), 30.f);
    EXPECT_EQ(s->getPosition(), Vec2(100, 75));
}

TEST_F(RenderSpritePixelPass, VirtualViewportShowsTheScreenPixelAtItsOrigin) {
    Sprite* s = Sprite::create(framedPicture());
    s->setPosition(100, 75);  // opaque red at 90..99 x 65..85 of the screen
    struct Probe {
        Vec2 rtBegin;
        int alpha;
    } probes[] = {{{95.5f, 75.5f}, 255}, {{105.5f, 75.5f}, 128}, {{82.5f, 57.5f}, 0}, {{150.5f, 75.5f}, 0}};
    for (const Probe& p : probes) {
        RefPtr<RenderTexture> rt(RenderTexture::create(1, 1));
        rt->setKeepMatrix(true);
        rt->setVirtualViewport(p.rtBegin, Rect(0, 0, W, H), Rect(0, 0, W, H));
        rt->beginWithClear(0, 0, 0, 0);
        s->visit(renderer(), AffineTransform::identity(), 255);
        rt->end();
        renderer().render();
        std::vector<uint8_t> px;
        ASSERT_TRUE(rt->readPixels(px));
        EXPECT_NEAR(px[3], p.alpha, 1) << "at (" << p.rtBegin.x << "," << p.rtBegin.y << ")";
    }
}

TEST_F(RenderSpritePixelPass, WorksMidFrameWithoutDisturbingTheScreen) {
    Sprite* s = Sprite::create(framedPicture());
    s->setPosition(100, 75);
    scene_->addChild(s);
    Read hit, miss;
    // Inside a frame, before the scene is drawn, as a touch handler would.
    scene_->scheduleOnce(
        [&](float) {
            hit = readUnder(s, {15.5f, 20.5f});
            miss = readUnder(s, {5.5f, 5.5f});
        },
        0.f, "probe");
    frame(2);
    EXPECT_TRUE(hit.done);
    EXPECT_EQ(hit.px[0], 255);
    EXPECT_TRUE(miss.done);
    EXPECT_EQ(miss.px[3], 0);
    EXPECT_EQ(screen(95, 75), kRed) << "the frame after the passes still draws the screen";
    EXPECT_EQ(screen(10, 10), kBlack);
}

}  // namespace
