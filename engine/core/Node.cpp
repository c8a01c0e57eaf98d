#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

int64_t gLiveNodes = 0;
uint64_t gArrival = 0;

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// A finite float, or the fallback: NaN positions or scales would poison every
// transform below the node.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

AffineTransform translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }

// The one rule for reaching the director from a node: work given to it
// (actions, timers, the window's size) needs the director, so that makes
// one; asking and removing only look for one, so a node that outlives the
// director never brings a new one back.
Director* directorForWork() { return Director::getInstance(); }
Director* directorIfAny() { return Director::existingInstance(); }

}  // namespace

Node* Node::create() {
    auto* n = new Node();
    return parkOrFree(n, n->init());
}

Node::Node() { ++gLiveNodes; }

Node::~Node() {
    // Only reachable when nothing holds the node any more; the managers must
    // forget it, but never create a director just for that.
    if (Director* d = directorIfAny()) {
        if (d->getActionManager()) d->getActionManager()->removeAllActionsFromTarget(this);
        if (d->getScheduler()) {
            d->getScheduler()->unscheduleAllForTarget(this);
            d->getScheduler()->unscheduleUpdate(this);
        }
        if (d->getEventDispatcher()) d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    --gLiveNodes;
}

int64_t Node::liveNodes() { return gLiveNodes; }

void Node::setPosition(const Vec2& p) {
    setAndMark(position_, Vec2(finiteOr(p.x, position_.x), finiteOr(p.y, position_.y)));
}

void Node::setAnchorPoint(const Vec2& a) {
    setAndMark(anchor_, Vec2(finiteOr(a.x, anchor_.x), finiteOr(a.y, anchor_.y)));
}

void Node::setContentSize(const Size& s) {
    setAndMark(contentSize_,
               Size(finiteOr(s.width, contentSize_.width), finiteOr(s.height, contentSize_.height)));
}

void Node::setRotation(float deg) {
    deg = finiteOr(deg, rotationX_);
    setAndMark(rotationX_, deg);
    setAndMark(rotationY_, deg);
}
void Node::setRotationSkewX(float deg) { setAndMark(rotationX_, finiteOr(deg, rotationX_)); }
void Node::setRotationSkewY(float deg) { setAndMark(rotationY_, finiteOr(deg, rotationY_)); }
void Node::setSkewX(float deg) { setAndMark(skewX_, finiteOr(deg, skewX_)); }
void Node::setSkewY(float deg) { setAndMark(skewY_, finiteOr(deg, skewY_)); }
void Node::setScale(float s) {
    s = finiteOr(s, scaleX_);
    setAndMark(scaleX_, s);
    setAndMark(scaleY_, s);
}
void Node::setScale(float sx, float sy) {
    setAndMark(scaleX_, finiteOr(sx, scaleX_));
    setAndMark(scaleY_, finiteOr(sy, scaleY_));
}
void Node::setScaleX(float s) { setAndMark(scaleX_, finiteOr(s, scaleX_)); }
void Node::setScaleY(float s) { setAndMark(scaleY_, finiteOr(s, scaleY_)); }
void Node::setIgnoreAnchorPointForPosition(bool v) { setAndMark(ignoreAnchor_, v); }

void Node::setVisible(bool v) { setAndMark(visible_, v); }
void Node::setOpacity(uint8_t o) { setAndMark(opacity_, o); }
void Node::setColor(const Color3B& c) { setAndMark(color_, c); }
void Node::setCascadeOpacityEnabled(bool v) { setAndMark(cascadeOpacity_, v); }
void Node::setGlobalZOrder(float z) { setAndMark(globalZ_, z); }

uint8_t Node::getDisplayedOpacity() const {
    if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
    unsigned p = parent_->getDisplayedOpacity();
    return uint8_t((p * opacity_ + 127) / 255);
}

void Node::setLocalZOrder(int z) {
    if (localZ_ == z) return;
    localZ_ = z;
    markRedraw();
    if (parent_) parent_->childrenDirty_ = true;
}

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child) {
    if (!child) {
        logError("Node::addChild: null child ignored");
        return;
    }
    addChild(child, child->localZ_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        logError("Node::addChild: null child ignored");
        return;
    }
    addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logError("Node::addChild: null child ignored");
        return;
    }
    if (child == this) {
        logError("Node::addChild: a node cannot be its own child");
        return;
    }
    if (child->parent_) {
        logError("Node::addChild: %s already has a parent", child->typeName());
        return;
    }
    for (Node* p = parent_; p; p = p->parent_) {
        if (p == child) {
            logError("Node::addChild: adding an ancestor would make a cycle");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->tag_ = tag;
    child->orderOfArrival_ = ++gArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    markRedraw();
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren()) {
        if (c->tag_ == tag) return c;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren()) {
        if (c->name_ == name) return c;
    }
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit or cleanup may have run code that already detached it.
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    markRedraw();
    // Deferred: the caller may be the child's own action, timer or touch
    // handler, still on the stack. It is freed at the end of the frame.
    child->autorelease();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    std::vector<Node*> copy = children_;
    for (Node* c : copy) removeChild(c, true);
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::onEnter() {
    running_ = true;
    std::vector<Node*> copy = getChildren();  // handlers may add or remove children
    for (Node* c : copy) {
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    }
}

void Node::onExit() {
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy) {
        if (c->parent_ == this && c->running_) c->onExit();
    }
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (Director* d = directorIfAny()) {
        if (d->getEventDispatcher()) d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    std::vector<Node*> copy = children_;
    for (Node* c : copy) {
        if (c->parent_ == this) c->cleanup();
    }
}

// ---------------------------------------------------------------- geometry

AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    AffineTransform t = translation(x, y);
    if (rotationX_ != 0.f || rotationY_ != 0.f) {
        // Clockwise: the x axis turns by rotationY, the y axis by rotationX.
        float rx = rotationX_ * kDegToRad, ry = rotationY_ * kDegToRad;
        AffineTransform r{std::cos(ry), -std::sin(ry), std::sin(rx), std::cos(rx), 0.f, 0.f};
        t = t * r;
    }
    if (skewX_ != 0.f || skewY_ != 0.f) {
        AffineTransform k{1.f, std::tan(skewY_ * kDegToRad), std::tan(skewX_ * kDegToRad), 1.f, 0.f, 0.f};
        t = t * k;
    }
    if (scaleX_ != 1.f || scaleY_ != 1.f) t = t * AffineTransform{scaleX_, 0.f, 0.f, scaleY_, 0.f, 0.f};
    if (ap.x != 0.f || ap.y != 0.f) t = t * translation(-ap.x, -ap.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) {
        logError("Node::runAction: null action ignored");
        return nullptr;
    }
    directorForWork()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (Director* d = directorIfAny()) d->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (!action) return;
    if (Director* d = directorIfAny()) {
        if (action->getTarget() == this) d->getActionManager()->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    if (Director* d = directorIfAny()) d->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    Director* d = directorIfAny();
    return d ? d->getActionManager()->getActionByTag(tag, this) : nullptr;
}

int Node::getNumberOfRunningActions() const {
    Director* d = directorIfAny();
    return d ? d->getActionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

// ---------------------------------------------------------------- timers

namespace {
// The node stays alive while its own callback runs, even if the callback
// removes it from the scene.
Scheduler::Callback keepAlive(Node* node, Node::TimerCallback cb) {
    return [node, cb = std::move(cb)](float dt) {
        RefPtr<Node> hold(node);
        if (cb) cb(dt);
    };
}
}  // namespace

void Node::schedule(TimerCallback cb, float interval, const std::string& key) {
    directorForWork()->getScheduler()->schedule(keepAlive(this, std::move(cb)), this, interval,
                                                Scheduler::REPEAT_FOREVER, -1.f, false, key);
}

void Node::schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key) {
    directorForWork()->getScheduler()->schedule(keepAlive(this, std::move(cb)), this, interval, repeat, delay,
                                                false, key);
}

void Node::scheduleOnce(TimerCallback cb, float delay, const std::string& key) {
    directorForWork()->getScheduler()->scheduleOnce(keepAlive(this, std::move(cb)), this, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (Director* d = directorIfAny()) d->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    Director* d = directorIfAny();
    return d && d->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Director* d = directorIfAny()) {
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getScheduler()->unscheduleUpdate(this);
    }
}

void Node::scheduleUpdate() {
    directorForWork()->getScheduler()->scheduleUpdate(this, [this](float dt) {
        RefPtr<Node> hold(this);
        update(dt);
    });
}

void Node::unscheduleUpdate() {
    if (Director* d = directorIfAny()) d->getScheduler()->unscheduleUpdate(this);
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!visible_) return;
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    uint8_t displayed = opacity_;
    if (!parent_ || parent_->cascadeOpacity_)
        displayed = uint8_t((unsigned(parentOpacity) * opacity_ + 127) / 255);
    sortChildrenIfNeeded();
    size_t i = 0;
    // Children below zero draw under the node, the rest above it.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(renderer, world, displayed);
    draw(renderer, world, displayed);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, displayed);
}

void Node::draw(Renderer&, const AffineTransform&, uint8_t) {}

// ---------------------------------------------------------------- Scene, Layer

namespace {
void fillWindow(Node* n) {
    Director* d = directorForWork();
    n->setContentSize(d->getWinSize());
    n->setAnchorPoint({0.5f, 0.5f});
    n->setIgnoreAnchorPointForPosition(true);
    n->setPosition(Vec2::ZERO);
}
}  // namespace

Scene* Scene::create() {
    auto* s = new Scene();
    return parkOrFree(s, s->init());
}

bool Scene::init() {
    if (Director* d = directorIfAny()) d->noteSceneCreated();
    fillWindow(this);
    return true;
}

Layer* Layer::create() {
    auto* l = new Layer();
    return parkOrFree(l, l->init());
}

bool Layer::init() {
    fillWindow(this);
    return true;
}

LayerColor* LayerColor::create(const Color4B& c) {
    auto* l = new LayerColor();
    l->color = c;
    return parkOrFree(l, l->init());
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
    unsigned a = (unsigned(color.a) * displayedOpacity + 127) / 255;
    if (a == 0) return;
    // Premultiplied, as the renderer's blend expects.
    Color4B c(uint8_t((color.r * a + 127) / 255), uint8_t((color.g * a + 127) / 255),
              uint8_t((color.b * a + 127) / 255), uint8_t(a));
    const float w = contentSize_.width, h = contentSize_.height;
    Quad q;
    q.bl = {transform.apply({0.f, 0.f}), c, 0.f, 0.f};
    q.br = {transform.apply({w, 0.f}), c, 1.f, 0.f};
    q.tl = {transform.apply({0.f, h}), c, 0.f, 1.f};
    q.tr = {transform.apply({w, h}), c, 1.f, 1.f};
    renderer.addQuads(globalZ_, nullptr, BlendFunc(), Shader::Textured, &q, 1);
}

}  // namespace engine
