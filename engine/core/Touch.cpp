#include "engine/core/Touch.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& at) {
    id_ = id;
    previous_ = at_;
    at_ = at;
}

void Touch::setTouchInfoAsStart(int id, const Vec2& at) {
    id_ = id;
    previous_ = start_ = at_ = at;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

struct EventDispatcher::Impl {
    std::vector<EventListenerTouchOneByOne*> listeners;  // retained, in order of registration
    std::unordered_map<const Node*, int> perNode;
    std::map<int, RefPtr<Touch>> touches;  // touches in progress, by id
    int dispatching = 0;

    void compact() {
        if (dispatching) return;
        auto& v = listeners;
        auto keep = std::stable_partition(v.begin(), v.end(), [](auto* l) { return !l->removed_; });
        for (auto it = keep; it != v.end(); ++it) (*it)->release();
        v.erase(keep, v.end());
    }

    void markRemoved(EventListenerTouchOneByOne* l) {
        if (l->removed_) return;
        l->removed_ = true;
        auto it = perNode.find(l->node_);
        if (it != perNode.end() && --it->second <= 0) perNode.erase(it);
        l->node_ = nullptr;
    }

    // Listeners in hearing order: the node drawn last (on top) first.
    std::vector<EventListenerTouchOneByOne*> byPriority(const std::vector<Node*>& scenes) {
        std::vector<EventListenerTouchOneByOne*> out;
        if (scenes.empty() || perNode.empty()) return out;
        std::unordered_map<const Node*, int> drawIndex;
        int counter = 0;
        auto walk = [&](auto& self, const Node* n) -> void {
            const auto& kids = n->getChildren();
            size_t i = 0;
            for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) self(self, kids[i]);
            if (perNode.count(n)) drawIndex[n] = counter;
            ++counter;
            for (; i < kids.size(); ++i) self(self, kids[i]);
        };
        for (const Node* scene : scenes) {
            if (scene) walk(walk, scene);
        }
        std::vector<std::pair<int, size_t>> ranked;
        for (size_t i = 0; i < listeners.size(); ++i) {
            auto* l = listeners[i];
            if (l->removed_ || !l->node_) continue;
            auto it = drawIndex.find(l->node_);
            if (it == drawIndex.end()) continue;
            ranked.emplace_back(it->second, i);
        }
        // Top node first; a node's listeners in the order they were added.
        std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (auto& r : ranked) out.push_back(listeners[r.second]);
        return out;
    }
};

EventDispatcher::EventDispatcher() : impl_(new Impl) {}

EventDispatcher::~EventDispatcher() {
    for (auto* l : impl_->listeners) {
        l->removed_ = true;
        l->node_ = nullptr;
        l->release();
    }
    delete impl_;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* l, Node* node) {
    if (!l || !node) {
        logError("EventDispatcher: null %s ignored", l ? "node" : "listener");
        return;
    }
    if (l->node_ || l->removed_) {
        logError("EventDispatcher: a listener can be added only once");
        return;
    }
    l->retain();
    l->node_ = node;
    impl_->listeners.push_back(l);
    ++impl_->perNode[node];
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* l) {
    if (!l) return;
    auto& v = impl_->listeners;
    if (std::find(v.begin(), v.end(), l) == v.end()) return;
    impl_->markRemoved(l);
    impl_->compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node || !impl_->perNode.count(node)) return;
    for (auto* l : impl_->listeners) {
        if (l->node_ == node) impl_->markRemoved(l);
    }
    impl_->compact();
}

void EventDispatcher::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Journal::record("touch-dispatch", {{"on", on}});
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto* l : impl_->listeners) n += l->removed_ ? 0 : 1;
    return n;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& at,
                                    const std::vector<Node*>& scenes) {
    if (!enabled_) return;
    Impl& m = *impl_;

    RefPtr<Touch> touch;
    if (phase == TouchPhase::Began) {
        touch = RefPtr<Touch>(new Touch());
        touch->release();  // the RefPtr holds the only reference
        touch->setTouchInfoAsStart(id, at);
        m.touches[id] = touch;
        // A new touch-down with this id starts over: old claims are stale.
        for (auto* l : m.listeners) {
            auto& c = l->claimed_;
            c.erase(std::remove(c.begin(), c.end(), id), c.end());
        }
    } else {
        auto it = m.touches.find(id);
        if (it == m.touches.end()) return;  // never began (or began while dispatch was off)
        touch = it->second;
        touch->setTouchInfo(id, at);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) m.touches.erase(it);
    }

    ++m.dispatching;
    std::vector<EventListenerTouchOneByOne*> order = m.byPriority(scenes);
    // Keep everything we are about to call alive, whatever the handlers remove.
    std::vector<RefPtr<EventListenerTouchOneByOne>> holdListeners(order.begin(), order.end());
    std::vector<RefPtr<Node>> holdNodes;
    holdNodes.reserve(order.size());
    for (auto* l : order) holdNodes.emplace_back(l->node_);

    Event event;
    for (size_t i = 0; i < order.size(); ++i) {
        auto* l = order[i];
        if (l->removed_ || !l->enabled_ || !l->node_ || !l->node_->isRunning()) continue;
        if (phase == TouchPhase::Began) {
            if (!l->onTouchBegan) continue;
            bool claimed = l->onTouchBegan(touch.get(), &event);
            if (claimed && !l->removed_) {
                l->claimed_.push_back(id);
                if (l->swallow_) break;
            }
            continue;
        }
        auto& c = l->claimed_;
        auto it = std::find(c.begin(), c.end(), id);
        if (it == c.end()) continue;
        if (phase == TouchPhase::Moved) {
            if (l->onTouchMoved) l->onTouchMoved(touch.get(), &event);
        } else {
            c.erase(it);
            auto& cb = phase == TouchPhase::Ended ? l->onTouchEnded : l->onTouchCancelled;
            if (cb) cb(touch.get(), &event);
        }
    }
    --m.dispatching;
    m.compact();
}

}  // namespace engine
