#include <algorithm>
#include <unordered_map>

#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

struct Slot {
    Action* action = nullptr;  // retained while the slot is live
    bool fresh = false;        // started this frame, before the update: first step gets dt 0
    bool removed = false;
};

struct Entry {
    Node* target = nullptr;  // retained while the entry exists
    std::vector<Slot> slots;
    int live = 0;
};

}  // namespace

struct ActionManager::Impl {
    // Targets in the order they first got an action, so a frame's steps are
    // repeatable (random draws in actions happen in the same order each run).
    std::vector<Entry*> order;
    std::unordered_map<const Node*, Entry*> byTarget;
    bool frameOpen = false;
    bool updating = false;

    Entry* find(const Node* t) const {
        auto it = byTarget.find(t);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Marks the slot removed, stops the action (once) and drops our reference.
    void removeSlot(Entry* e, size_t i) {
        Slot& s = e->slots[i];
        if (s.removed) return;
        s.removed = true;
        --e->live;
        Action* a = s.action;
        if (a->getTarget()) a->stop();
        a->release();
        if (!updating) compactEntry(e);
    }

    // Outside an update: drop removed slots and forget empty targets.
    void compactEntry(Entry* e) {
        auto& v = e->slots;
        v.erase(std::remove_if(v.begin(), v.end(), [](const Slot& s) { return s.removed; }), v.end());
        if (e->live == 0 && v.empty()) {
            byTarget.erase(e->target);
            order.erase(std::find(order.begin(), order.end(), e));
            Node* t = e->target;
            delete e;
            // Deferred: the target may be running the call that stopped it.
            t->autorelease();
        }
    }

    void compactAll() {
        std::vector<Entry*> copy = order;
        for (Entry* e : copy) compactEntry(e);
    }
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    removeAll();
    delete impl_;
}

void ActionManager::beginFrame() { impl_->frameOpen = true; }

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) {
        logError("ActionManager::addAction: null %s ignored", action ? "target" : "action");
        return;
    }
    Entry* e = impl_->find(target);
    if (e) {
        for (const Slot& s : e->slots) {
            if (!s.removed && s.action == action) {
                logError("ActionManager::addAction: action already running");
                return;
            }
        }
    } else {
        e = new Entry;
        e->target = target;
        target->retain();
        impl_->order.push_back(e);
        impl_->byTarget[target] = e;
    }
    action->retain();
    e->slots.push_back({action, impl_->frameOpen && !impl_->updating, false});
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = impl_->find(target);
    if (!e) return;
    bool wasUpdating = impl_->updating;
    impl_->updating = true;  // keep the entry while we walk it
    for (size_t i = 0; i < e->slots.size(); ++i) impl_->removeSlot(e, i);
    impl_->updating = wasUpdating;
    if (!wasUpdating) impl_->compactEntry(e);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* e = impl_->find(action->getTarget());
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i) {
        if (!e->slots[i].removed && e->slots[i].action == action) {
            impl_->removeSlot(e, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = impl_->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i) {
        if (!e->slots[i].removed && e->slots[i].action->getTag() == tag) {
            impl_->removeSlot(e, i);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = impl_->find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots) {
        if (!s.removed && s.action->getTag() == tag) return s.action;
    }
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = impl_->find(target);
    return e ? e->live : 0;
}

size_t ActionManager::totalRunningActions() const {
    size_t n = 0;
    for (Entry* e : impl_->order) n += size_t(e->live);
    return n;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.updating) return;  // an action must not step the manager
    m.updating = true;
    // Targets and actions added during this update wait for the next frame.
    const size_t targets = m.order.size();
    for (size_t ti = 0; ti < targets; ++ti) {
        Entry* e = m.order[ti];
        if (e->live == 0) continue;
        Node* target = e->target;
        target->retain();  // the node may remove itself from inside its action
        const size_t count = e->slots.size();
        for (size_t i = 0; i < count; ++i) {
            if (e->slots[i].removed) continue;
            Action* a = e->slots[i].action;
            float stepDt = e->slots[i].fresh ? 0.f : dt;
            e->slots[i].fresh = false;
            a->retain();
            a->step(stepDt);
            // The slot vector may have grown meanwhile: index again.
            if (!e->slots[i].removed && a->isDone()) m.removeSlot(e, i);
            a->release();
        }
        target->release();
    }
    m.updating = false;
    m.frameOpen = false;
    m.compactAll();
}

void ActionManager::removeAll() {
    Impl& m = *impl_;
    std::vector<Entry*> copy = m.order;
    bool wasUpdating = m.updating;
    m.updating = true;
    for (Entry* e : copy) {
        for (size_t i = 0; i < e->slots.size(); ++i) m.removeSlot(e, i);
    }
    m.updating = wasUpdating;
    if (!wasUpdating) {
        // Release targets at once: this runs at teardown, when no frame follows.
        for (Entry* e : copy) {
            m.byTarget.erase(e->target);
            Node* t = e->target;
            delete e;
            t->release();
        }
        m.order.clear();
    }
}

}  // namespace engine
