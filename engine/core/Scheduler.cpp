#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

// Same slack as the actions: 30 frames of 1/60 s reach 0.5 s.
constexpr double kTimeEpsilon = 1e-6;
// A huge dt (a debugger pause) must not fire a short timer thousands of times.
constexpr int kMaxFiringsPerUpdate = 100;
constexpr uint64_t kNoSkip = ~uint64_t(0);

struct Timer {
    const void* owner = nullptr;
    std::string key;
    Scheduler::Callback cb;
    double interval = 0.0;
    double firstDelay = 0.0;
    unsigned repeat = 0;  // extra firings after the first
    unsigned fired = 0;
    double elapsed = 0.0;
    bool paused = false;
    bool removed = false;
    uint64_t skipTick = kNoSkip;  // the update in which it must not count yet
};

struct UpdateHook {
    const void* owner = nullptr;
    std::function<void(float)> fn;
    bool removed = false;
};

double sane(float v) { return (std::isfinite(v) && v > 0.f) ? double(v) : 0.0; }

}  // namespace

struct Scheduler::Impl {
    std::vector<std::shared_ptr<Timer>> timers;  // in order of scheduling
    std::map<std::pair<const void*, std::string>, std::shared_ptr<Timer>> byKey;
    std::vector<std::shared_ptr<UpdateHook>> hooks;
    std::unordered_map<const void*, std::shared_ptr<UpdateHook>> hookByOwner;
    std::unordered_set<const void*> pausedOwners;
    bool frameOpen = false;
    bool updating = false;
    uint64_t ticks = 0;

    void drop(const std::shared_ptr<Timer>& t) {
        if (t->removed) return;
        t->removed = true;
        byKey.erase({t->owner, t->key});
    }

    void compact() {
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->removed; }),
                     timers.end());
        hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](const auto& h) { return h->removed; }),
                    hooks.end());
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}

Scheduler::~Scheduler() { delete impl_; }

void Scheduler::beginFrame() { impl_->frameOpen = true; }

void Scheduler::schedule(Callback cb, const void* owner, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    Impl& s = *impl_;
    // Scheduling a pending key again replaces it: the countdown restarts.
    auto it = s.byKey.find({owner, key});
    if (it != s.byKey.end()) s.drop(it->second);

    auto t = std::make_shared<Timer>();
    t->owner = owner;
    t->key = key;
    t->cb = std::move(cb);
    t->interval = sane(interval);
    t->firstDelay = (std::isfinite(delay) && delay >= 0.f) ? double(delay) : t->interval;
    t->repeat = repeat;
    t->paused = paused;
    // Asked for during this frame: the delay counts from the next frame on.
    if (s.frameOpen || s.updating) t->skipTick = s.ticks;
    s.byKey[{owner, key}] = t;
    s.timers.push_back(std::move(t));
}

void Scheduler::scheduleOnce(Callback cb, const void* owner, float delay, const std::string& key) {
    float d = (std::isfinite(delay) && delay > 0.f) ? delay : 0.f;
    schedule(std::move(cb), owner, 0.f, 0, d, false, key);
}

void Scheduler::unschedule(const std::string& key, const void* owner) {
    auto it = impl_->byKey.find({owner, key});
    if (it != impl_->byKey.end()) impl_->drop(it->second);
    if (!impl_->updating) impl_->compact();
}

void Scheduler::unscheduleAllForTarget(const void* owner) {
    Impl& s = *impl_;
    auto it = s.byKey.lower_bound({owner, std::string()});
    while (it != s.byKey.end() && it->first.first == owner) {
        auto t = it->second;
        ++it;
        s.drop(t);
    }
    s.pausedOwners.erase(owner);
    if (!s.updating) s.compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* owner) const {
    return impl_->byKey.count({owner, key}) > 0;
}

void Scheduler::scheduleUpdate(const void* owner, std::function<void(float)> fn) {
    Impl& s = *impl_;
    // Replace rather than overwrite: the old hook may be the one running now.
    auto it = s.hookByOwner.find(owner);
    if (it != s.hookByOwner.end()) it->second->removed = true;
    auto h = std::make_shared<UpdateHook>();
    h->owner = owner;
    h->fn = std::move(fn);
    s.hookByOwner[owner] = h;
    s.hooks.push_back(std::move(h));
}

void Scheduler::unscheduleUpdate(const void* owner) {
    Impl& s = *impl_;
    auto it = s.hookByOwner.find(owner);
    if (it == s.hookByOwner.end()) return;
    it->second->removed = true;
    s.hookByOwner.erase(it);
    if (!s.updating) s.compact();
}

void Scheduler::pauseTarget(const void* owner) { impl_->pausedOwners.insert(owner); }

void Scheduler::resumeTarget(const void* owner) {
    impl_->pausedOwners.erase(owner);
    // Timers scheduled paused wake up with their owner.
    for (auto& t : impl_->timers) {
        if (t->owner == owner) t->paused = false;
    }
}

void Scheduler::update(float dt) {
    Impl& s = *impl_;
    if (s.updating) return;
    s.updating = true;
    const double step = sane(dt);

    // Per-frame hooks first; hooks added meanwhile start next frame.
    const size_t hookCount = s.hooks.size();
    for (size_t i = 0; i < hookCount; ++i) {
        std::shared_ptr<UpdateHook> h = s.hooks[i];  // kept alive through the call
        if (h->removed || s.pausedOwners.count(h->owner)) continue;
        if (h->fn) h->fn(float(step));
    }

    const size_t timerCount = s.timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        std::shared_ptr<Timer> t = s.timers[i];
        if (t->removed || t->paused || s.pausedOwners.count(t->owner)) continue;
        if (t->skipTick == s.ticks) continue;
        t->elapsed += step;
        for (int n = 0; n < kMaxFiringsPerUpdate; ++n) {
            double due = t->fired == 0 ? t->firstDelay : t->interval;
            if (t->elapsed + kTimeEpsilon < due) break;
            double passed = due > 0.0 ? due : step;
            t->elapsed = due > 0.0 ? std::max(0.0, t->elapsed - due) : 0.0;
            ++t->fired;
            // Drop an exhausted timer before the call, so the callback may
            // schedule the same key afresh.
            if (t->repeat != REPEAT_FOREVER && t->fired > t->repeat) s.drop(t);
            if (t->cb) t->cb(float(passed));
            if (t->removed || due <= 0.0) break;
        }
    }

    s.updating = false;
    s.frameOpen = false;
    ++s.ticks;
    s.compact();
}

void Scheduler::unscheduleAll() {
    Impl& s = *impl_;
    for (auto& t : s.timers) t->removed = true;
    s.byKey.clear();
    for (auto& h : s.hooks) h->removed = true;
    s.hookByOwner.clear();
    s.pausedOwners.clear();
    if (!s.updating) s.compact();
}

size_t Scheduler::timerCount() const { return impl_->byKey.size(); }

}  // namespace engine
