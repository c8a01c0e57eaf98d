// The scene graph. A Node owns its children (retained); positions are in the
// parent's coordinates; rotation is in degrees, clockwise; y points up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // Type name for dumps and journals ("Node", "Sprite", a screen's class name...).
    virtual const char* typeName() const { return "Node"; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    // Transform.
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Normalised: (0,0) bottom-left of the content, (0.5,0.5) centre.
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    void setRotation(float deg);  // both components
    float getRotation() const { return rotationX_; }
    void setRotationSkewX(float deg);
    void setRotationSkewY(float deg);
    float getRotationSkewX() const { return rotationX_; }
    float getRotationSkewY() const { return rotationY_; }
    void setSkewX(float deg);
    void setSkewY(float deg);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }  // the x component
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // When true (Layer, Scene), the anchor is ignored for positioning: the
    // node's origin sits at its position, while rotation and scale still pivot
    // about the anchor point.
    void setIgnoreAnchorPointForPosition(bool v);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // Appearance.
    virtual void setVisible(bool v);
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    // Opacity as multiplied with the parents' when cascading is on (the default).
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool v);
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZ_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }

    // Hierarchy. Children with equal local z keep their insertion order.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const;  // sorted by local z, then insertion
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Safe to call twice, on a node without parent, or from inside one of its
    // own actions or timers: the node's actions and timers stop, and it is
    // freed after the current step if nothing else holds it.
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    // The running scene this node belongs to, or nullptr.
    Scene* getScene() const;
    bool isRunning() const { return running_; }

    // Lifecycle hooks: called when the node (or an ancestor) enters or leaves
    // the running scene. Overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops actions and timers (also of the children).
    virtual void cleanup();

    // Geometry.
    // Transform from this node's space into the parent's.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;  // relative to the anchor point
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    // Content rectangle in the parent's coordinates (axis-aligned bounds).
    Rect getBoundingBox() const;
    Rect boundingBox() const { return getBoundingBox(); }

    // Actions (run by the director's action manager).
    Action* runAction(Action* action);  // returns action (nullptr in -> nullptr out)
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Actions started on this node and not yet finished; a Sequence counts as one.
    int getNumberOfRunningActions() const;
    int numberOfRunningActions() const { return getNumberOfRunningActions(); }

    // Timers (run by the director's scheduler), keyed by this node and a name.
    using TimerCallback = std::function<void(float)>;
    void schedule(TimerCallback cb, float interval, const std::string& key);
    void schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(TimerCallback cb, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Per-frame update(dt), before actions.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // Drawing. visit() walks the subtree in z order and queues render commands.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity);
    // Queues this node's own commands (children excluded). Base draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity);
    // Loads its pictures and fonts again from the texture cache, for a new
    // picture density (children excluded); sizes in design units stay.
    virtual void reloadPictures() {}

    // Every node alive in the process, for leak checks.
    static int64_t liveNodes();

protected:
    void sortChildrenIfNeeded() const;

    std::string name_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float rotationX_ = 0.f, rotationY_ = 0.f;
    float skewX_ = 0.f, skewY_ = 0.f;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool cascadeOpacity_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    int localZ_ = 0;
    float globalZ_ = 0.f;
    uint64_t orderOfArrival_ = 0;
    void* userData_ = nullptr;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
};

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
};

// A window-sized node that ignores its anchor for positioning and turns and
// scales about its centre: setScaleX(0.85f) squeezes it about the middle.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
};

// Solid-colour layer (fade transition, overlays in tests).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    const char* typeName() const override { return "LayerColor"; }
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;
    Color4B color;
};

}  // namespace engine
