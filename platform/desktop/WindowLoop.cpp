#include "WindowLoop.h"

#include <thread>

#include "engine/core/Director.h"

using namespace engine;

WindowLoop::WindowLoop(Director* director)
    : director_(director),
      interval_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(director->getAnimationInterval()))),
      next_(Clock::now()) {}

bool WindowLoop::step() {
    if (!director_->getOpenGLView()->pollEvents() || director_->quitRequested()) return false;
    director_->mainLoop();
    next_ += interval_;
    const auto now = Clock::now();
    if (next_ < now - std::chrono::milliseconds(250)) next_ = now;  // after a stall, do not race
    std::this_thread::sleep_until(next_);
    return true;
}

void WindowLoop::run() {
    while (step()) {
    }
}
