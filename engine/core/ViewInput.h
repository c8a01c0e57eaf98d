// What a view hands on: touches, keys and the window's lifecycle. The view
// converts a point to design units once, as it queues it; the director takes
// the touches at the start of its next frame, or earlier when a loop calls
// Director::deliverTouchesNow. The view never talks to the director itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Keyboard.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"

namespace engine {

struct QueuedTouch {
    TouchPhase phase;
    int id;
    Vec2 at;  // design units, origin bottom-left
};

class ViewInput {
public:
    void queueTouch(TouchPhase phase, int id, const Vec2& at);
    // The touches queued so far, oldest first; the queue is left empty, so a
    // listener may queue touches for later while these are delivered.
    std::vector<QueuedTouch> take();
    bool hasTouches() const { return !touches_.empty(); }
    void clear() { touches_.clear(); }

    // While closed, new fingers and keys are refused (the browser's page has
    // not started the game yet); touches already down go on.
    void setOpen(bool open) { open_ = open; }
    bool isOpen() const { return open_; }
    // A key for the engine's key hook; true when the hook took it. Never
    // while closed.
    bool key(const KeyEvent& event);

    // Called by a view at the end of each event it queued from. The hook
    // (the browser's loop) delivers them at once; without one they wait.
    void setEventDoneHook(std::function<void()> hook) { eventDone_ = std::move(hook); }
    void eventDone();

    // The lifecycle is handed on at once, not queued: a minimised window
    // stops its frames now. background/foreground return whether frames run.
    struct Lifecycle {
        std::function<void()> quit;
        std::function<bool()> background, foreground;
        std::function<void()> redrawNow;  // the surface lost its picture
    };
    void setLifecycle(Lifecycle lifecycle) { lifecycle_ = std::move(lifecycle); }
    void quit();
    bool background();
    bool foreground();
    void redrawNow();

private:
    std::vector<QueuedTouch> touches_;
    bool open_ = true;
    std::function<void()> eventDone_;
    Lifecycle lifecycle_;
};

// The finger ids listeners see, the same for every view: the mouse is finger
// 0 (it moves only while its button is down), each real finger gets the
// lowest free id from 1 for as long as it is down. Points are design units.
class Pointers {
public:
    // A finger as the window system names it (device, finger).
    using FingerKey = std::pair<int64_t, int64_t>;

    // Each returns false when it queued nothing (not down, or input closed).
    bool mouseDown(ViewInput& in, const Vec2& at);
    bool mouseMove(ViewInput& in, const Vec2& at);
    bool mouseUp(ViewInput& in, const Vec2& at);
    bool isMouseDown() const { return mouseDown_; }
    Vec2 lastMousePoint() const { return lastMouse_; }

    bool fingerDown(ViewInput& in, FingerKey finger, const Vec2& at);
    bool fingerMove(ViewInput& in, FingerKey finger, const Vec2& at);
    bool fingerUp(ViewInput& in, FingerKey finger, const Vec2& at, bool cancelled = false);

private:
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    std::map<FingerKey, int> fingers_;
    std::set<int> usedIds_;
};

}  // namespace engine
