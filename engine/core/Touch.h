// Touch input. Locations are world coordinates (design units, origin
// bottom-left): the view converted them once, when it queued them.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Node;

class Touch : public Ref {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return at_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    void setTouchInfo(int id, const Vec2& at);
    void setTouchInfoAsStart(int id, const Vec2& at);

private:
    int id_ = 0;
    Vec2 at_, previous_, start_;
};

class Event {};

// One touch at a time per listener: onTouchBegan returns true to claim the
// touch; moved/ended/cancelled then go to the claimers only.
class EventListenerTouchOneByOne : public Ref {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    // When a swallowing listener claims a touch, listeners below never see it.
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    Node* getNode() const { return node_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    bool enabled_ = true;
    bool removed_ = false;
    Node* node_ = nullptr;
    std::vector<int> claimed_;  // touch ids this listener holds
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Scene-graph priority: the node drawn on top hears first. Listeners of nodes
// not in the scenes a touch is delivered to hear nothing. Adding or removing listeners or
// nodes during dispatch is safe.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* l, Node* node);
    void removeEventListener(EventListenerTouchOneByOne* l);
    void removeEventListenersForTarget(Node* node);
    // The global switch: while off, touch events are dropped.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Delivers one event now to the listeners in `scenes` (the director's
    // running scene, and a fade's incoming one), drawn in that order.
    void dispatchTouch(TouchPhase phase, int id, const Vec2& at, const std::vector<Node*>& scenes);
    size_t listenerCount() const;

private:
    struct Impl;
    Impl* impl_;
    bool enabled_ = true;
};

}  // namespace engine
