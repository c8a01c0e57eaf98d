// Timers keyed by (owner, name). Scheduling a key that is pending again
// restarts its countdown with the new values. Unscheduling (any key, also the
// running one) is safe from inside any callback. A timer fires in the first
// frame whose accumulated time reaches its delay or interval.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    Scheduler();
    ~Scheduler();
    // interval 0 means every frame. repeat = extra firings after the first
    // (REPEAT_FOREVER for endless); delay before the first firing (interval
    // when negative).
    void schedule(Callback cb, const void* owner, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void scheduleOnce(Callback cb, const void* owner, float delay, const std::string& key);
    void unschedule(const std::string& key, const void* owner);
    void unscheduleAllForTarget(const void* owner);
    bool isScheduled(const std::string& key, const void* owner) const;
    // Per-frame update hooks, run before the timers.
    void scheduleUpdate(const void* owner, std::function<void(float)> fn);
    void unscheduleUpdate(const void* owner);
    void pauseTarget(const void* owner);
    void resumeTarget(const void* owner);
    // The director calls this at the start of each frame: timers scheduled
    // from then until this frame's update start counting at the next frame,
    // so a delay is measured from the frame it was asked in.
    void beginFrame();
    void update(float dt);
    void unscheduleAll();
    size_t timerCount() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
