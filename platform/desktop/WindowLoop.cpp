#include "WindowLoop.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"

using namespace engine;

WindowLoop::WindowLoop(Director* director)
    : director_(director),
      interval_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(director->getAnimationInterval()))),
      next_(Clock::now()) {}

// Between frames the loop sleeps on the window's events rather than the
// clock: a touch reaches its listener as it comes (the director opens the
// next frame for it early), not at the next frame's start, up to 16.7 ms
// later. What the listener does is the same either way: it still runs before
// that frame's timers, actions and drawing.
bool WindowLoop::step() {
    GLView* view = director_->getOpenGLView();
    if (!view || director_->quitRequested()) return false;
    director_->mainLoop();
    next_ += interval_;
    if (next_ < Clock::now() - std::chrono::milliseconds(250))
        next_ = Clock::now();  // after a stall, do not race
    for (;;) {
        const auto now = Clock::now();
        const double left = std::chrono::duration<double>(next_ - now).count();
        const bool open = view->waitEvents(left > 0 ? left : 0);
        director_->deliverTouchesNow();
        if (!open || director_->quitRequested()) return false;
        if (Clock::now() >= next_) return true;
    }
}

void WindowLoop::run() {
    while (step()) {
    }
}
