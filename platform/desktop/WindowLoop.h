// The window's frame loop: runs the director's frames paced to the wall clock
// (the director itself counts only virtual time). Shared by `wimbrel` and the
// window benchmarks, so they measure the loop the game runs.
#pragma once

#include <chrono>

namespace engine {
class Director;
}

class WindowLoop {
public:
    explicit WindowLoop(engine::Director* director);
    // One frame and the wait up to the next one. False once the window was
    // closed or the game asked to quit.
    bool step();
    // Frames until the window closes.
    void run();

private:
    using Clock = std::chrono::steady_clock;
    engine::Director* director_;
    Clock::duration interval_;
    Clock::time_point next_;
};
