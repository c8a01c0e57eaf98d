#include "engine/core/ViewInput.h"

namespace engine {

void ViewInput::queueTouch(TouchPhase phase, int id, const Vec2& at) { touches_.push_back({phase, id, at}); }

std::vector<QueuedTouch> ViewInput::take() {
    std::vector<QueuedTouch> batch;
    batch.swap(touches_);
    return batch;
}

bool ViewInput::key(const KeyEvent& event) { return open_ && Keyboard::deliver(event); }

void ViewInput::eventDone() {
    if (eventDone_ && !touches_.empty()) eventDone_();
}

void ViewInput::quit() {
    if (lifecycle_.quit) lifecycle_.quit();
}

bool ViewInput::background() { return lifecycle_.background ? lifecycle_.background() : false; }

bool ViewInput::foreground() { return lifecycle_.foreground ? lifecycle_.foreground() : true; }

void ViewInput::redrawNow() {
    if (lifecycle_.redrawNow) lifecycle_.redrawNow();
}

bool Pointers::mouseDown(ViewInput& in, const Vec2& at) {
    if (!in.isOpen()) return false;
    mouseDown_ = true;
    lastMouse_ = at;
    in.queueTouch(TouchPhase::Began, 0, at);
    return true;
}

bool Pointers::mouseMove(ViewInput& in, const Vec2& at) {
    if (!mouseDown_) return false;
    lastMouse_ = at;
    in.queueTouch(TouchPhase::Moved, 0, at);
    return true;
}

bool Pointers::mouseUp(ViewInput& in, const Vec2& at) {
    if (!mouseDown_) return false;
    mouseDown_ = false;
    lastMouse_ = at;
    in.queueTouch(TouchPhase::Ended, 0, at);
    return true;
}

bool Pointers::fingerDown(ViewInput& in, FingerKey finger, const Vec2& at) {
    if (!in.isOpen() || fingers_.count(finger)) return false;
    int id = 1;
    while (usedIds_.count(id)) ++id;
    usedIds_.insert(id);
    fingers_[finger] = id;
    in.queueTouch(TouchPhase::Began, id, at);
    return true;
}

bool Pointers::fingerMove(ViewInput& in, FingerKey finger, const Vec2& at) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return false;
    in.queueTouch(TouchPhase::Moved, it->second, at);
    return true;
}

bool Pointers::fingerUp(ViewInput& in, FingerKey finger, const Vec2& at, bool cancelled) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return false;
    in.queueTouch(cancelled ? TouchPhase::Cancelled : TouchPhase::Ended, it->second, at);
    usedIds_.erase(it->second);
    fingers_.erase(it);
    return true;
}

}  // namespace engine
