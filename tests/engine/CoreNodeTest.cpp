// Scene graph: transforms, bounding boxes, conversions, child order,
// removal and the enter/exit hooks.
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "CoreTestFixture.h"
#include "engine/core/Create.h"
#include "engine/core/Node.h"

using namespace engine;

namespace enginetest {
namespace {

constexpr float kTol = 1e-3f;

struct Pose {
    Vec2 position;
    Vec2 anchor;
    Size size;
    float rotation = 0, rotX = 0, rotY = 0, skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
    bool ignoreAnchor = false;
};

void apply(Node* n, const Pose& p) {
    n->setContentSize(p.size);
    n->setAnchorPoint(p.anchor);
    n->setPosition(p.position);
    if (p.rotation != 0) n->setRotation(p.rotation);
    if (p.rotX != 0) n->setRotationSkewX(p.rotX);
    if (p.rotY != 0) n->setRotationSkewY(p.rotY);
    n->setSkewX(p.skewX);
    n->setSkewY(p.skewY);
    n->setScale(p.scaleX, p.scaleY);
    n->setIgnoreAnchorPointForPosition(p.ignoreAnchor);
}

struct TransformCase {
    const char* name;
    Pose pose;
    Vec2 local;
    Vec2 inParent;
};

std::ostream& operator<<(std::ostream& os, const TransformCase& c) { return os << c.name; }

const TransformCase kTransformCases[] = {
    {"plain", {{10, 20}, {0, 0}, {100, 50}}, {100, 50}, {110, 70}},
    {"anchor places the centre at the position", {{100, 100}, {0.5f, 0.5f}, {40, 20}}, {0, 0}, {80, 90}},
    {"rotation is clockwise about the anchor", {{100, 100}, {0.5f, 0.5f}, {40, 20}, 90}, {40, 10}, {100, 80}},
    {"scale about the anchor",
     {{100, 100}, {0.5f, 0.5f}, {40, 20}, 0, 0, 0, 0, 0, 2, 3},
     {40, 20},
     {140, 130}},
    {"skew x leans the top right", {{0, 0}, {0, 0}, {10, 10}, 0, 0, 0, 45}, {0, 10}, {10, 10}},
    {"skew y lifts the right side", {{0, 0}, {0, 0}, {10, 10}, 0, 0, 0, 0, 45}, {10, 0}, {10, 10}},
    {"rotation x turns only the y axis", {{0, 0}, {0, 0}, {10, 10}, 0, 90}, {0, 10}, {10, 0}},
    {"rotation y turns only the x axis", {{0, 0}, {0, 0}, {10, 10}, 0, 0, 90}, {10, 0}, {0, -10}},
    {"ignored anchor: origin at position, scale about anchor",
     {{0, 0}, {0.5f, 0.5f}, {100, 50}, 0, 0, 0, 0, 0, 0.5f, 1, true},
     {0, 0},
     {25, 0}},
    {"ignored anchor, far corner",
     {{0, 0}, {0.5f, 0.5f}, {100, 50}, 0, 0, 0, 0, 0, 0.5f, 1, true},
     {100, 50},
     {75, 50}},
    {"rotation then scale", {{0, 0}, {0, 0}, {10, 10}, 90, 0, 0, 0, 0, 2, 1}, {1, 0}, {0, -2}},
};

class NodeTransformTest : public CoreTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(NodeTransformTest, MapsLocalPointsIntoTheParent) {
    const TransformCase& c = GetParam();
    Node* n = Node::create();
    apply(n, c.pose);
    Vec2 got = n->getNodeToParentTransform().apply(c.local);
    EXPECT_NEAR(got.x, c.inParent.x, kTol) << c.name;
    EXPECT_NEAR(got.y, c.inParent.y, kTol) << c.name;
    // And back again.
    Vec2 back = n->getParentToNodeTransform().apply(got);
    EXPECT_NEAR(back.x, c.local.x, kTol) << c.name;
    EXPECT_NEAR(back.y, c.local.y, kTol) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeTransformTest, ::testing::ValuesIn(kTransformCases));

struct BoxCase {
    const char* name;
    Pose pose;
    Rect box;
};

std::ostream& operator<<(std::ostream& os, const BoxCase& c) { return os << c.name; }

const float kHalfDiag = 5.f * std::sqrt(2.f);
const BoxCase kBoxCases[] = {
    {"unrotated", {{10, 20}, {0.5f, 0.5f}, {40, 20}}, {-10, 10, 40, 20}},
    {"quarter turn swaps width and height", {{100, 100}, {0.5f, 0.5f}, {40, 20}, 90}, {90, 80, 20, 40}},
    {"eighth turn grows to the diagonal",
     {{0, 0}, {0.5f, 0.5f}, {10, 10}, 45},
     {-kHalfDiag, -kHalfDiag, 2 * kHalfDiag, 2 * kHalfDiag}},
    {"skew widens", {{0, 0}, {0, 0}, {10, 10}, 0, 0, 0, 45}, {0, 0, 20, 10}},
    {"negative scale flips to the left", {{0, 0}, {0, 0}, {10, 10}, 0, 0, 0, 0, 0, -1, 1}, {-10, 0, 10, 10}},
    {"scaled button", {{192, 222}, {0.5f, 0.5f}, {100, 80}, 0, 0, 0, 0, 0, 0.8f, 0.8f}, {152, 190, 80, 64}},
};

class NodeBoxTest : public CoreTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(NodeBoxTest, BoundingBoxIsTheAxisAlignedHull) {
    const BoxCase& c = GetParam();
    Node* n = Node::create();
    apply(n, c.pose);
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.origin.x, c.box.origin.x, kTol) << c.name;
    EXPECT_NEAR(r.origin.y, c.box.origin.y, kTol) << c.name;
    EXPECT_NEAR(r.size.width, c.box.size.width, kTol) << c.name;
    EXPECT_NEAR(r.size.height, c.box.size.height, kTol) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeBoxTest, ::testing::ValuesIn(kBoxCases));

TEST_F(CoreTest, WorldConversionsComposeParentsAndRoundTrip) {
    Scene* scene = runScene();
    Node* a = Node::create();
    apply(a, {{300, 200}, {0.5f, 0.5f}, {200, 100}, 30, 0, 0, 10, 0, 1.5f, 0.75f});
    Node* b = Node::create();
    apply(b, {{20, 40}, {0.25f, 0.5f}, {50, 60}, -70, 0, 0, 0, 15, 0.5f, 2.f});
    Node* c = Node::create();
    apply(c, {{5, 5}, {0, 0}, {10, 10}, 0, 20, 40, 0, 0, -1.f, 1.f});
    scene->addChild(a);
    a->addChild(b);
    b->addChild(c);

    // World = the parents' transforms applied in turn.
    Vec2 p{3, 7};
    Vec2 expected = a->getNodeToParentTransform().apply(
        b->getNodeToParentTransform().apply(c->getNodeToParentTransform().apply(p)));
    Vec2 world = c->convertToWorldSpace(p);
    EXPECT_NEAR(world.x, expected.x, kTol);
    EXPECT_NEAR(world.y, expected.y, kTol);

    const Vec2 points[] = {{0, 0}, {10, 10}, {-40, 25}, {512, 384}, {1000, -3}};
    for (const Node* n :
         {static_cast<const Node*>(a), static_cast<const Node*>(b), static_cast<const Node*>(c)}) {
        for (Vec2 q : points) {
            Vec2 local = n->convertToNodeSpace(q);
            Vec2 again = n->convertToWorldSpace(local);
            EXPECT_NEAR(again.x, q.x, 1e-2f);
            EXPECT_NEAR(again.y, q.y, 1e-2f);
            Vec2 ar = n->convertToNodeSpaceAR(q);
            EXPECT_NEAR(ar.x, local.x - n->getAnchorPointInPoints().x, 1e-2f);
            Vec2 againAR = n->convertToWorldSpaceAR(ar);
            EXPECT_NEAR(againAR.x, q.x, 1e-2f);
            EXPECT_NEAR(againAR.y, q.y, 1e-2f);
        }
    }
}

TEST_F(CoreTest, LayerFillsTheWindowAndSqueezesAboutItsCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1024, 768));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    layer->setScaleX(0.85f);
    Rect box = layer->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 512 - 512 * 0.85f, kTol);
    EXPECT_NEAR(box.size.width, 1024 * 0.85f, kTol);
    EXPECT_NEAR(box.getMinY(), 0, kTol);
    EXPECT_NEAR(box.size.height, 768, kTol);
    // The centre stays put; the edges move inwards.
    Vec2 centre = layer->convertToNodeSpace({512, 384});
    EXPECT_NEAR(centre.x, 512, kTol);
    EXPECT_NEAR(centre.y, 384, kTol);
    Vec2 left = layer->convertToNodeSpace({0, 0});
    EXPECT_NEAR(left.x, 512 - 512 / 0.85f, 1e-2f);
}

TEST_F(CoreTest, ChildrenSortByLocalZKeepingArrivalOrder) {
    Node* parent = Node::create();
    const int zs[] = {3, 1, 1, -2, 1, 0};
    std::vector<Node*> made;
    for (int i = 0; i < 6; ++i) {
        Node* n = Node::create();
        parent->addChild(n, zs[i], 100 + i);
        made.push_back(n);
    }
    auto tags = [&] {
        std::vector<int> t;
        for (Node* c : parent->getChildren()) t.push_back(c->getTag());
        return t;
    };
    EXPECT_EQ(tags(), (std::vector<int>{103, 105, 101, 102, 104, 100}));
    // Re-ordering keeps the arrival order among equal z.
    made[0]->setLocalZOrder(1);
    EXPECT_EQ(tags(), (std::vector<int>{103, 105, 100, 101, 102, 104}));
    EXPECT_EQ(parent->getChildByTag(104), made[4]);
    EXPECT_EQ(parent->getChildByTag(999), nullptr);
    made[2]->setName("third");
    EXPECT_EQ(parent->getChildByName("third"), made[2]);
}

TEST_F(CoreTest, EnterAndExitReachTheWholeSubtree) {
    Scene* scene = runScene();
    EXPECT_TRUE(scene->isRunning());
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    EXPECT_FALSE(b->isRunning());
    scene->addChild(a);  // joining a running parent enters at once
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    EXPECT_EQ(b->getScene(), scene);
    a->removeFromParent();
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
}

TEST_F(CoreTest, RemovingTwiceOrWithoutParentIsHarmlessAndFreesAtFrameEnd) {
    Scene* scene = runScene();
    const int64_t before = Node::liveNodes();
    Node* n = Node::create();
    n->addChild(Node::create());
    scene->addChild(n, 0, 7);
    director_->mainLoop();
    EXPECT_EQ(Node::liveNodes(), before + 2);
    n->removeFromParent();
    n->removeFromParent();
    n->removeFromParentAndCleanup(true);
    scene->removeChild(n);
    scene->removeChildByTag(7);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    director_->mainLoop();  // the frame's end frees it
    EXPECT_EQ(Node::liveNodes(), before);

    Node* orphan = Node::create();
    orphan->removeFromParent();
    scene->removeChild(nullptr);
    scene->addChild(nullptr);
    EXPECT_EQ(errorLines(), 1);  // the null child is reported
}

// A layer whose initialisation answers as it is told, for the factory.
class InitAnswers : public Layer {
public:
    static inline bool answer = true;
    bool init() override { return Layer::init() && answer; }
};

TEST_F(CoreTest, FactoryParksAGoodNodeAndFreesOneThatFailsItsInit) {
    const int64_t before = Node::liveNodes();
    InitAnswers::answer = true;
    InitAnswers* made = create<InitAnswers>();
    ASSERT_NE(made, nullptr);
    // Initialised (a layer fills the window) and owned by nobody but the pool.
    EXPECT_EQ(made->getContentSize().width, director_->getWinSize().width);
    EXPECT_EQ(made->getReferenceCount(), 1u);
    EXPECT_EQ(Node::liveNodes(), before + 1);
    AutoreleasePool::drain();
    EXPECT_EQ(Node::liveNodes(), before);

    InitAnswers::answer = false;
    EXPECT_EQ(create<InitAnswers>(), nullptr);
    EXPECT_EQ(Node::liveNodes(), before);  // freed at once, not parked
    EXPECT_EQ(AutoreleasePool::pending(), 0u);

    // A scene keeps a good layer and stays empty without a bad one.
    Scene* empty = createSceneWith<InitAnswers>();
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    InitAnswers::answer = true;
    Scene* full = createSceneWith<InitAnswers>();
    ASSERT_EQ(full->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<InitAnswers*>(full->getChildren()[0]), nullptr);
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(CoreTest, AddingTwiceOrMakingACycleIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* other = Node::create();
    a->addChild(b);
    other->addChild(b);  // already has a parent
    b->addChild(a);      // would make a cycle
    a->addChild(a);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(errorLines(), 3);
}

TEST_F(CoreTest, OpacityCascadesAndBadNumbersAreIgnored) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    child->setPosition(5, 6);
    child->setPosition(nan, 7);
    child->setScale(nan);
    child->setRotation(std::numeric_limits<float>::infinity());
    EXPECT_EQ(child->getPosition(), Vec2(5, 7));
    EXPECT_EQ(child->getScale(), 1.f);
    EXPECT_EQ(child->getRotation(), 0.f);
}

}  // namespace
}  // namespace enginetest
