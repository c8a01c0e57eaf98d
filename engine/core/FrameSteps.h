// Whole steps of the director's animation interval from a display's frame
// times (the browser's requestAnimationFrame): a 60 Hz display gets one step
// a frame, a 120 Hz one a step every other frame, a 30 Hz one two a frame.
// A frame a little early still counts (display timing jitters); after a
// stall (a hidden page, a slow frame) the game does not race to catch up.
#pragma once

namespace engine {

class FrameSteps {
public:
    static constexpr double kJitterMs = 2.0;     // early by this much still counts
    static constexpr double kMaxGapMs = 250.0;   // a longer gap counts as this
    static constexpr int kMaxStepsPerFrame = 4;  // what is owed beyond is dropped

    // Steps to run for a display frame at `nowMs` (the first frame: one).
    int advance(double nowMs, double intervalMs);

private:
    double last_ = -1.0, owed_ = 0.0;
};

}  // namespace engine
