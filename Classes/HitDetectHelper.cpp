#include "HitDetectHelper.h"

#include <vector>

#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/PixelProbe.h"
#include "engine/render/PixelRead.h"

using namespace engine;

namespace {
// The shared target and read node. Never destroyed: at exit their GL
// context may already be gone.
struct Shared {
    RefPtr<RenderTexture> target;
    RefPtr<HitDetectHelperNode> node;
};
Shared& shared() {
    static Shared* const s = new Shared();
    return *s;
}
// The renderer (and so the GL context) the shared objects were made for.
Renderer* sharedOwner = nullptr;
// The frame in pixels the shared target's viewport was set for.
Size viewportFrame;
// Objects of a renderer that is gone: their GL names died with its context,
// so they are kept (never touched) rather than released into a new context.
// Never freed, like the shared objects themselves.
std::vector<RefPtr<Ref>>* const abandoned = new std::vector<RefPtr<Ref>>();
}  // namespace

// ---- HitDetectHelperNode ----

HitDetectHelper::HitDetectHelperNode* HitDetectHelper::HitDetectHelperNode::create(const Vec2& point) {
    auto* node = new HitDetectHelperNode();
    return parkOrFree(node, node->init(point));
}

HitDetectHelper::HitDetectHelperNode::~HitDetectHelperNode() { readCommand.func = nullptr; }

bool HitDetectHelper::HitDetectHelperNode::init(const Vec2& point) {
    reset();
    pixelPoint = point;
    return Node::init();
}

void HitDetectHelper::HitDetectHelperNode::reset() {
    for (auto& b : pixelValue) b = 0;
    pixelRead = false;
}

uint8_t HitDetectHelper::HitDetectHelperNode::getPixelValue(int index) const {
    if (!pixelRead) reportAssert("HitDetectHelperNode::getPixelValue", "Pixel not read yet.");
    if (index < 0 || index >= 4) {
        reportAssert("HitDetectHelperNode::getPixelValue", "Out of bounds.");
        return 0;
    }
    return pixelValue[index];
}

void HitDetectHelper::HitDetectHelperNode::readPixel() {
    pixelRead = true;
    readPixelRGBA(static_cast<int>(pixelPoint.x), static_cast<int>(pixelPoint.y), pixelValue);
}

void HitDetectHelper::HitDetectHelperNode::draw(Renderer& renderer, const AffineTransform&, uint8_t) {
    readCommand.type = CommandType::Custom;
    readCommand.globalZ = getGlobalZOrder();
    readCommand.func = [this] { readPixel(); };
    renderer.addCustom(readCommand.globalZ, readCommand.func);
}

// ---- HitDetectHelper ----

bool HitDetectHelper::hitTest(Node* node, Touch* touch, float extraWidth, float extraHeight) {
    if (!hitTestJustBounds(node, touch, extraWidth, extraHeight)) return false;
    if (extraWidth > 0.f || extraHeight > 0.f) return true;
    // The pictures' own alpha answers as the one-pixel pass would, without
    // stalling the GPU; the pass runs where that answer is too close to call.
    // The game tests hold the two answers to agreement.
    if (Director::getInstance()->getRenderer()) {
        const Vec2 p = node->convertToNodeSpace(touch->getLocation());
        const ProbeAnswer answer = probeDrawnPixel(node, p, hitTestTarget());
        if (answer != ProbeAnswer::Unsure) return answer == ProbeAnswer::Hit;
    }
    return hitTestJustPixels(node, touch);
}

bool HitDetectHelper::hitTestJustBounds(Node* node, Touch* touch, float extraWidth, float extraHeight) {
    const Vec2 p = node->convertToNodeSpace(touch->getLocation());
    const Size& s = node->getContentSize();
    return Rect(0.f, 0.f, s.width + extraWidth, s.height + extraHeight).containsPoint(p);
}

RenderTexture* HitDetectHelper::sharedRenderTexture() { return shared().target.get(); }
HitDetectHelperNode* HitDetectHelper::helperNode() { return shared().node.get(); }

void HitDetectHelper::releaseShared() {
    shared().node.reset();
    shared().target.reset();
    sharedOwner = nullptr;
}

bool HitDetectHelper::hitTestJustPixels(Node* node, Touch* touch) {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    const Vec2 p = node->convertToNodeSpace(touch->getLocation());
    const Vec2 origin = director->getVisibleOrigin();

    RefPtr<RenderTexture>& target = shared().target;
    RefPtr<HitDetectHelperNode>& reader = shared().node;
    if (target && renderer && renderer != sharedOwner) {
        abandoned->push_back(target);
        abandoned->push_back(reader);
        target.reset();
        reader.reset();
    }
    const Size win = director->getWinSize();
    const Size px = director->getWinSizeInPixels();
    if (!target && renderer) {
        target = RenderTexture::create(1, 1);
        target->setKeepMatrix(true);
        sharedOwner = renderer;
        viewportFrame = Size::ZERO;
    }
    // Keep the screen's projection and let the one pixel stand for the
    // screen pixel at the visible origin; again when the window was resized.
    if (target && !(px == viewportFrame)) {
        target->setVirtualViewport(origin, Rect(0.f, 0.f, win.width, win.height),
                                   Rect(0.f, 0.f, px.width, px.height));
        viewportFrame = px;
    }
    if (!reader) {
        reader = HitDetectHelperNode::create(Vec2(0.f, 0.f));
    } else {
        reader->reset();
    }

    if (renderer) {
        target->beginWithClear(0.f, 0.f, 0.f, 0.f);

        const Vec2 position = node->getPosition();
        const Vec2 anchor = node->getAnchorPoint();
        const float rotationX = node->getRotationSkewX(), rotationY = node->getRotationSkewY();
        const float skewX = node->getSkewX(), skewY = node->getSkewY();
        const float scaleX = node->getScaleX(), scaleY = node->getScaleY();

        // The touched local point goes to the visible origin, untransformed.
        node->setAnchorPoint(Vec2(0.f, 0.f));
        node->setPosition(origin - p);
        node->setRotationSkewX(0.f);
        node->setRotationSkewY(0.f);
        node->setSkewX(0.f);
        node->setSkewY(0.f);
        node->setScale(1.f, 1.f);

        const uint8_t parentOpacity = node->getParent() ? node->getParent()->getDisplayedOpacity() : 255;
        node->visit(*renderer, AffineTransform::identity(), parentOpacity);
        reader->visit(*renderer, AffineTransform::identity(), 255);

        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setRotationSkewX(rotationX);
        node->setRotationSkewY(rotationY);
        node->setSkewX(skewX);
        node->setSkewY(skewY);
        node->setScale(scaleX, scaleY);

        target->end();
        renderer->render();
    }

    bool hit = false;
    for (int i = 0; i < 4; ++i) {
        if (reader->getPixelValue(i) != 0) hit = true;
    }
    return hit;
}
