// The pixel-accurate hit test on synthetic pictures in a headless GL view:
// a touch hits only where the node draws, in the node's own coordinates
// whatever its transform, the transform survives the test, and the shared
// one-pixel target and read node are made once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "EnginePrinters.h"
#include "HitDetectHelper.h"
#include "NeedsGL.h"
#include "engine/backend/Views.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/PictureDensity.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// The picture is this many pixels on each side, so local coordinates inside it run from 0 to 64.
// The corner limit 48 in shapeImage() and the points in kProbes are written out for this size and
// have to change along with it.
constexpr int kSide = 64;

// 64 x 64 design units: the left half opaque red, a 16 x 16 opaque green
// block in the top-right corner, everything else fully transparent. At a
// density of 2 or 3 the same shape in 128 or 192 pixels. Local coordinates
// have y up, image rows go top down.
Image shapeImage(int density = 1) {
    const int side = kSide * density;
    Image img;
    img.width = side;
    img.height = side;
    img.rgba.assign(size_t(side * side * 4), 0);
    for (int pixelRow = 0; pixelRow < side; ++pixelRow) {
        for (int pixelX = 0; pixelX < side; ++pixelX) {
            const int row = pixelRow / density, x = pixelX / density;
            const int localY = kSide - 1 - row;
            uint8_t* p = &img.rgba[size_t((pixelRow * side + pixelX) * 4)];
            if (x < kSide / 2) {
                p[0] = 255, p[3] = 255;
            } else if (x >= 48 && localY >= 48) {
                p[1] = 255, p[3] = 255;
            }
        }
    }
    return img;
}

// A point in the untransformed picture and the answer expected there. Because TouchAt carries the
// point through the node's transform, one list of probes serves every placement.
struct Probe {
    Vec2 local;
    bool hit;
};
// Every probe is at least a pixel away from a colour boundary.
const std::vector<Probe> kProbes = {
    {{10, 10}, true},   // red half
    {{30, 60}, true},   // red half, near the top
    {{40, 20}, false},  // transparent lower right
    {{40, 56}, false},  // transparent between the red half and the block
    {{56, 56}, true},   // green block
    {{-4, 10}, false},  // left of the picture
    {{10, 70}, false},  // above the picture
};

// The table below fills these fields by position, so their order matters. Equal rotationX and
// rotationY turn the picture rigidly; different values, as in "everything", also shear it.
struct Placement {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    float rotationX, rotationY, skewX, skewY, scaleX, scaleY;
    float parentScaleX;  // the screen layers squeeze themselves horizontally
};
// Lets the test framework print a parameter by its name. It is found by argument-dependent lookup,
// so it has to stay in the same namespace as Placement.
std::ostream& operator<<(std::ostream& os, const Placement& p) { return os << p.name; }

// Each name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores.
const Placement kPlacements[] = {
    {"plain", {300, 300}, {0.5f, 0.5f}, 0, 0, 0, 0, 1, 1, 1},
    {"rotated", {400, 350}, {0.5f, 0.5f}, 30, 30, 0, 0, 1, 1, 1},
    {"hanging_key", {493, 200}, {0.5f, 1.f}, -35, -35, 0, 0, 1, 1, 1},
    {"skewed", {300, 300}, {0.5f, 0.5f}, 0, 0, 20, -10, 1, 1, 1},
    {"scaled", {500, 400}, {0.5f, 0.5f}, 0, 0, 0, 0, 2, 0.5f, 1},
    {"everything", {600, 300}, {0.25f, 0.75f}, 45, 60, 10, 5, 1.5f, 1.25f, 1},
    {"in_a_squeezed_layer", {340, 250}, {0.5f, 1.f}, 24, 24, 0, 0, 1, 1, 0.85f},
    {"mirrored", {300, 300}, {0.5f, 0.5f}, 0, 0, 0, 0, -1, 1, 1},
};

// The node's transform as its getters report it. The float fields are compared without a
// tolerance, so a hit test that puts back a slightly different rotation, skew or scale fails the
// comparison.
struct TransformSnapshot {
    Vec2 position, anchor;
    float rotationX, rotationY, skewX, skewY, scaleX, scaleY;
    explicit TransformSnapshot(const Node* n)
        : position(n->getPosition()),
          anchor(n->getAnchorPoint()),
          rotationX(n->getRotationSkewX()),
          rotationY(n->getRotationSkewY()),
          skewX(n->getSkewX()),
          skewY(n->getSkewY()),
          scaleX(n->getScaleX()),
          scaleY(n->getScaleY()) {}
    bool operator==(const TransformSnapshot& o) const {
        return position == o.position && anchor == o.anchor && rotationX == o.rotationX &&
               rotationY == o.rotationY && skewX == o.skewX && skewY == o.skewY && scaleX == o.scaleX &&
               scaleY == o.scaleY;
    }
};

// A director with a headless GL view of the given frame, running an empty
// scene, with the synthetic picture on the search path.
class HeadlessScene {
public:
    void start(Size frame) {
        char tmpl[] = "/tmp/wimbrel-hit-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Every density, as the generator writes them.
        ASSERT_TRUE(shapeImage().savePNG(dir_ + "/shape.png"));
        for (int d = 2; d <= kMaxPictureDensity; ++d) {
            const std::string sub = dir_ + "/" + std::to_string(d) + "x";
            std::filesystem::create_directories(sub);
            ASSERT_TRUE(shapeImage(d).savePNG(sub + "/shape.png"));
        }
        auto view = createHeadlessView(frame);
        if (!view) SKIP_WITHOUT_GL("the pixel tests need a headless GL view");  // from SetUp: ends the test
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
        Director* d = Director::getInstance();
        d->setOpenGLView(std::move(view));
        ASSERT_NE(d->getRenderer(), nullptr);
        TextureCache::setSearchPath(dir_);
        scene_ = Scene::create();
        layer_ = Layer::create();
        scene_->addChild(layer_);
        d->runWithScene(scene_);
        d->mainLoop();
        Log::setQuiet(true);
        Log::clear();
    }
    void stop() {
        HitDetectHelper::releaseShared();
        Director::destroyInstance();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    Sprite* addShape(Node* parent) {
        Sprite* s = Sprite::create("shape.png");
        parent->addChild(s);
        return s;
    }
    Layer* layer() const { return layer_; }

private:
    std::string dir_;
    // Plain pointers that this class never deletes; they must not be used after stop() has
    // destroyed the director.
    Scene* scene_ = nullptr;
    Layer* layer_ = nullptr;
};

// A touch whose world location is the node's local point.
struct TouchAt {
    Touch touch;
    TouchAt(const Node* node, const Vec2& local) { touch.setTouchInfo(0, node->convertToWorldSpace(local)); }
};

size_t errorLines() {
    size_t n = 0;
    for (const LogLine& l : Log::lines()) n += l.level == LogLevel::Error;
    return n;
}

// Every pairing of frame and placement gets its own director, view and scene: 3 frames and 8
// placements make 24 tests.
class HitDetectPlacement : public ::testing::TestWithParam<std::tuple<Size, Placement>> {
protected:
    void SetUp() override { scene.start(std::get<0>(GetParam())); }
    void TearDown() override { scene.stop(); }
    HeadlessScene scene;
};

// Places the shape as `p` says and runs every probe against it.
void checkProbes(HeadlessScene& scene, const Placement& p) {
    scene.layer()->setScaleX(p.parentScaleX);
    Sprite* node = scene.addShape(scene.layer());
    node->setPosition(p.position);
    node->setAnchorPoint(p.anchor);
    node->setRotationSkewX(p.rotationX);
    node->setRotationSkewY(p.rotationY);
    node->setSkewX(p.skewX);
    node->setSkewY(p.skewY);
    node->setScale(p.scaleX, p.scaleY);
    const TransformSnapshot before(node);

    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(testing::Message() << "local (" << probe.local.x << ", " << probe.local.y << ")");
        TouchAt t(node, probe.local);
        EXPECT_EQ(HitDetectHelper::hitTest(node, &t.touch, 0, 0), probe.hit);
        EXPECT_TRUE(TransformSnapshot(node) == before);
    }
    EXPECT_EQ(errorLines(), 0u);
}

TEST_P(HitDetectPlacement, TheTouchedLocalPointDecidesAndTheTransformSurvives) {
    checkProbes(scene, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Frames, HitDetectPlacement,
                         ::testing::Combine(::testing::Values(Size(1024, 768), Size(512, 384),
                                                              Size(1280, 720)),
                                            ::testing::ValuesIn(kPlacements)),
                         [](const auto& info) {
                             // The int casts matter: to_string on a float would put a decimal
                             // point in the name, which is not allowed. A result is
                             // "plain_1024x768".
                             const Size f = std::get<0>(info.param);
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::to_string(int(f.width)) + "x" + std::to_string(int(f.height));
                         });

// The same cases where the frame loads the 2x and 3x pictures: the sprite
// keeps its size in design units and every answer stays as at 1x.
class HitDetectDensity : public ::testing::TestWithParam<std::tuple<int, Placement>> {
protected:
    void SetUp() override {
        const float d = float(std::get<0>(GetParam()));
        scene.start(Size(1024 * d, 768 * d));
    }
    void TearDown() override { scene.stop(); }
    HeadlessScene scene;
};

TEST_P(HitDetectDensity, EveryAnswerIsTheOneAt1x) {
    const int density = std::get<0>(GetParam());
    ASSERT_EQ(pictureDensity(), density);
    Sprite* probe = scene.addShape(scene.layer());
    ASSERT_EQ(probe->getTexture()->getDensity(), density);
    EXPECT_EQ(probe->getTexture()->getPixelsWide(), kSide * density);
    EXPECT_EQ(probe->getContentSize(), Size(kSide, kSide));
    probe->removeFromParent();
    checkProbes(scene, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Densities, HitDetectDensity,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::ValuesIn(kPlacements)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::to_string(std::get<0>(info.param)) + "x";
                         });

class HitDetect : public ::testing::Test {
protected:
    // The frame equals the design size, so no stretching comes between the two.
    void SetUp() override { scene.start(Size(1024, 768)); }
    void TearDown() override { scene.stop(); }
    // Forgets any earlier read so a test can tell whether a pixel test ran.
    static void forgetLastRead() {
        // The helper node is null until a first pixel test makes it, and there is then nothing to
        // forget.
        if (HitDetectHelper::helperNode()) HitDetectHelper::helperNode()->reset();
    }
    // The read flag stays set after a test, so the answer is about the latest hit test only if
    // forgetLastRead() was called before it. No helper node counts as no pixel test.
    static bool pixelTestRan() {
        return HitDetectHelper::helperNode() && HitDetectHelper::helperNode()->getPixelRead();
    }
    HeadlessScene scene;
};

TEST_F(HitDetect, VisibilityAndOpacityDecideWhatIsDrawn) {
    struct Case {
        bool visible;
        uint8_t opacity;
        bool hit;
    };
    // Partial opacity still hits: the answer depends on whether anything was drawn, not on how
    // strongly. Local (10, 10) is in the opaque red half, so visibility and opacity alone decide.
    const Case cases[] = {{true, 255, true},   {true, 253, true},   {true, 150, true},
                          {false, 255, false}, {false, 253, false}, {true, 0, false}};
    Sprite* node = scene.addShape(scene.layer());
    node->setPosition(512, 384);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << ", opacity " << int(c.opacity));
        node->setVisible(c.visible);
        node->setOpacity(c.opacity);
        TouchAt t(node, Vec2(10, 10));
        EXPECT_EQ(HitDetectHelper::hitTest(node, &t.touch, 0, 0), c.hit);
        // The hit test must leave a hidden node hidden and a visible one visible.
        EXPECT_EQ(node->isVisible(), c.visible);
    }
}

TEST_F(HitDetect, ExtraSizesGrowTheRectangleRightAndUpAndSkipThePixels) {
    struct Case {
        Vec2 local;
        float extraWidth, extraHeight;
        bool hit;
    };
    // With an extra width of 10 the rectangle ends at local x 74, so 70 is inside and 75 is
    // outside. One extra size above zero is enough to skip the pixels, even when the other is 0.
    const Case cases[] = {
        {{40, 20}, 10, 0, true},   // transparent, but the rectangle decides
        {{70, 20}, 10, 0, true},   // right of the picture, within the extra width
        {{75, 20}, 10, 0, false},  // beyond it
        {{-3, 20}, 10, 0, false},  // the rectangle does not grow to the left
        {{20, 70}, 0, 10, true},   // above, within the extra height
        {{20, -3}, 0, 10, false},  // it does not grow downward
        {{70, 70}, 10, 10, true},  // both
        {{-3, -3}, 10, 10, false},
    };
    Sprite* node = scene.addShape(scene.layer());
    node->setPosition(512, 384);
    // The turn shows that the rectangle grows along the node's own axes and not along the
    // screen's.
    node->setRotation(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "local (" << c.local.x << ", " << c.local.y << ") extra "
                                        << c.extraWidth << " x " << c.extraHeight);
        forgetLastRead();
        TouchAt t(node, c.local);
        EXPECT_EQ(HitDetectHelper::hitTest(node, &t.touch, c.extraWidth, c.extraHeight), c.hit);
        EXPECT_EQ(HitDetectHelper::hitTestJustBounds(node, &t.touch, c.extraWidth, c.extraHeight), c.hit);
        EXPECT_FALSE(pixelTestRan());
    }
}

TEST_F(HitDetect, OutsideTheRectangleNothingIsDrawn) {
    Sprite* node = scene.addShape(scene.layer());
    node->setPosition(512, 384);
    TouchAt inside(node, Vec2(10, 10));
    // This hit also creates the helper node, so the later checks that no pixel test ran look at a
    // real flag that was reset, not at a missing node.
    ASSERT_TRUE(HitDetectHelper::hitTest(node, &inside.touch, 0, 0));
    for (Vec2 local : {Vec2(-1, 10), Vec2(65, 10), Vec2(10, -1), Vec2(10, 65)}) {
        forgetLastRead();
        TouchAt t(node, local);
        EXPECT_FALSE(HitDetectHelper::hitTest(node, &t.touch, 0, 0));
        EXPECT_FALSE(pixelTestRan());
    }
    // The rectangle's edges belong to it.
    TouchAt corner(node, Vec2(0, 0));
    EXPECT_TRUE(HitDetectHelper::hitTestJustBounds(node, &corner.touch, 0, 0));
}

TEST_F(HitDetect, TheNodeDrawnUnderTheFingerWinsOverARectangleThatComesFirst) {
    // B's red half covers A's transparent lower right.
    Sprite* a = scene.addShape(scene.layer());
    Sprite* b = scene.addShape(scene.layer());
    a->setPosition(300, 300);
    b->setPosition(332, 300);
    const Vec2 world(316, 290);
    Touch touch;
    touch.setTouchInfo(0, world);
    ASSERT_TRUE(HitDetectHelper::hitTestJustBounds(a, &touch, 0, 0));
    EXPECT_FALSE(HitDetectHelper::hitTest(a, &touch, 0, 0));
    EXPECT_TRUE(HitDetectHelper::hitTest(b, &touch, 0, 0));
}

TEST_F(HitDetect, ThePixelReadBackIsTheDrawnColourAndIsResetBeforeEachTest) {
    Sprite* node = scene.addShape(scene.layer());
    node->setPosition(512, 384);
    EXPECT_EQ(HitDetectHelper::sharedRenderTexture(), nullptr);
    EXPECT_EQ(HitDetectHelper::helperNode(), nullptr);

    struct Case {
        Vec2 local;
        uint8_t rgba[4];
    };
    // Opaque and transparent points alternate, so a colour left in the target by the test before
    // would show up as a wrong byte.
    const Case cases[] = {{{10, 10}, {255, 0, 0, 255}},
                          {{40, 20}, {0, 0, 0, 0}},
                          {{56, 56}, {0, 255, 0, 255}},
                          {{40, 56}, {0, 0, 0, 0}}};
    RenderTexture* target = nullptr;
    HitDetectHelperNode* reader = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "local (" << c.local.x << ", " << c.local.y << ")");
        TouchAt t(node, c.local);
        // Goes straight to the pixels without asking the rectangle first, so every case makes a
        // read.
        const bool hit = HitDetectHelper::hitTestJustPixels(node, &t.touch);
        ASSERT_NE(HitDetectHelper::sharedRenderTexture(), nullptr);
        ASSERT_NE(HitDetectHelper::helperNode(), nullptr);
        // The first case records both pointers and the later ones compare against them, which
        // shows that the objects are reused and not made again.
        if (!target) {
            target = HitDetectHelper::sharedRenderTexture();
            reader = HitDetectHelper::helperNode();
            EXPECT_EQ(target->pixelsWide(), 1);
            EXPECT_EQ(target->pixelsHigh(), 1);
        }
        EXPECT_EQ(HitDetectHelper::sharedRenderTexture(), target);
        EXPECT_EQ(HitDetectHelper::helperNode(), reader);
        EXPECT_TRUE(reader->getPixelRead());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(reader->getPixelValue(i), c.rgba[i]) << "byte " << i;
        // Alpha alone settles the hit; the colour channels play no part.
        EXPECT_EQ(hit, c.rgba[3] != 0);
    }
    EXPECT_EQ(errorLines(), 0u);
}

// The window resized after the first test: the one pixel still stands for
// the touched screen pixel, at the new frame and the pictures it loads.
TEST_F(HitDetect, ThePixelPassFollowsAResizedFrame) {
    Sprite* node = scene.addShape(scene.layer());
    node->setPosition(400, 300);
    for (const Size& frame : {Size(1024, 768), Size(3072, 2304), Size(2048, 1536), Size(1024, 768)}) {
        Director::getInstance()->getOpenGLView()->setFrameSize(frame);
        Director::getInstance()->mainLoop();
        for (const Probe& probe : kProbes) {
            SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height << ", local ("
                                            << probe.local.x << ", " << probe.local.y << ")");
            TouchAt t(node, probe.local);
            EXPECT_EQ(HitDetectHelper::hitTestJustPixels(node, &t.touch), probe.hit);
        }
        // A fifth of a unit inside the red half's edge: the screen pixel under
        // the touch still shows red (pixels of a unit or finer).
        for (const Vec2 local : {Vec2(31.8f, 10.f), Vec2(31.8f, 40.f), Vec2(0.2f, 10.f)}) {
            SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height << ", local (" << local.x
                                            << ", " << local.y << ")");
            TouchAt t(node, local);
            EXPECT_TRUE(HitDetectHelper::hitTestJustPixels(node, &t.touch));
        }
    }
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(HitDetect, ReadsBeforeAPixelIsReadOrPastTheFourBytesAreReported) {
    HitDetectHelperNode* node = HitDetectHelperNode::create(Vec2(3, 4));
    ASSERT_NE(node, nullptr);
    // Holds a reference so that the node stays alive for all the cases below.
    RefPtr<HitDetectHelperNode> keep(node);
    EXPECT_FALSE(node->getPixelRead());
    EXPECT_EQ(node->getPixelPoint(), Vec2(3, 4));

    struct Case {
        bool read;
        int index;
        const char* report;  // nullptr: no report
    };
    const Case cases[] = {{false, 0, "Pixel not read yet."},
                          {false, 3, "Pixel not read yet."},
                          {true, 0, nullptr},
                          {true, 3, nullptr},
                          {true, 4, "Out of bounds."},
                          {true, -1, "Out of bounds."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "read " << c.read << ", index " << c.index);
        node->reset();
        // Only the flag is set and nothing is drawn, so the four bytes are still zero. That is why
        // the value is expected to be 0 even in the cases without a report.
        if (c.read) node->setPixelRead(true);
        // Cleared for each case, so exactly one line means that this one call made one report.
        Log::clear();
        const uint8_t value = node->getPixelValue(c.index);
        EXPECT_EQ(value, 0);
        if (c.report) {
            ASSERT_EQ(Log::lines().size(), 1u);
            EXPECT_EQ(Log::lines()[0].level, LogLevel::Error);
            EXPECT_NE(Log::lines()[0].text.find(c.report), std::string::npos) << Log::lines()[0].text;
            EXPECT_NE(Log::lines()[0].text.find("getPixelValue"), std::string::npos) << Log::lines()[0].text;
        } else {
            EXPECT_TRUE(Log::lines().empty());
        }
    }
}

// Without a GL view nothing can be drawn: the read never happens, each of
// the four reads says so, and the answer is no hit.
TEST(HitDetectWithoutGL, ReportsFourUnreadBytesAndMisses) {
    Director* d = Director::getInstance();
    d->setOpenGLView(std::make_unique<NullGLView>());
    ASSERT_EQ(d->getRenderer(), nullptr);
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setContentSize(Size(50, 50));
    node->setPosition(100, 100);
    scene->addChild(node);
    d->runWithScene(scene);
    d->mainLoop();
    Log::setQuiet(true);
    Log::clear();
    Touch touch;
    touch.setTouchInfo(0, node->convertToWorldSpace(Vec2(25, 25)));
    EXPECT_FALSE(HitDetectHelper::hitTest(node, &touch, 0, 0));
    size_t reports = 0;
    for (const LogLine& l : Log::lines())
        reports += l.level == LogLevel::Error && l.text.find("Pixel not read yet.") != std::string::npos;
    EXPECT_EQ(reports, 4u);
    HitDetectHelper::releaseShared();
    Director::destroyInstance();
}

}  // namespace
