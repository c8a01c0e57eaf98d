#include "engine/core/FrameSteps.h"

#include <algorithm>

namespace engine {

int FrameSteps::advance(double nowMs, double intervalMs) {
    if (!(intervalMs > 0.0)) return 0;
    if (last_ < 0.0) {
        owed_ = intervalMs;  // the first frame at once
    } else {
        owed_ += std::clamp(nowMs - last_, 0.0, kMaxGapMs);
    }
    last_ = nowMs;
    int steps = 0;
    while (owed_ >= intervalMs - kJitterMs && steps < kMaxStepsPerFrame) {
        owed_ -= intervalMs;
        ++steps;
    }
    if (owed_ > intervalMs) owed_ = 0.0;
    return steps;
}

}  // namespace engine
