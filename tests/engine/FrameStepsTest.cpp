// The browser's frame loop: display frames to whole 1/60 s steps.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/FrameSteps.h"

using engine::FrameSteps;

namespace {

constexpr double kInterval = 1000.0 / 60.0;

struct StepCase {
    const char* name;
    std::vector<double> gapsMs;  // between display frames, after the first at 0
    int wantSteps;               // over all frames, the first included
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FrameStepsTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(FrameStepsTable, GivesTheGameItsTime) {
    const StepCase& c = GetParam();
    FrameSteps steps;
    double now = 1000.0;
    int total = steps.advance(now, kInterval);
    EXPECT_EQ(total, 1);  // the first frame draws at once
    for (double gap : c.gapsMs) {
        now += gap;
        const int n = steps.advance(now, kInterval);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, FrameSteps::kMaxStepsPerFrame);
        total += n;
    }
    EXPECT_EQ(total, c.wantSteps) << c.name;
}

std::vector<double> repeat(double gap, int n) { return std::vector<double>(size_t(n), gap); }

std::vector<double> jittered60() {
    std::vector<double> g;
    for (int i = 0; i < 600; ++i) g.push_back(kInterval + ((i % 2) ? 1.5 : -1.5));
    return g;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FrameStepsTable,
    ::testing::Values(StepCase{"60 Hz: a step a frame", repeat(kInterval, 600), 601},
                      StepCase{"60 Hz, 1.5 ms of jitter either way", jittered60(), 601},
                      StepCase{"120 Hz: a step every other frame", repeat(kInterval / 2, 1200), 601},
                      StepCase{"30 Hz: two steps a frame", repeat(2 * kInterval, 300), 601},
                      StepCase{"a 10 s stall: four steps, the rest dropped", {10000.0}, 5},
                      StepCase{"a clock going back gives nothing", {-50.0, kInterval}, 2}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return "case" + std::to_string(i.index); });

TEST(FrameSteps, NoIntervalNoSteps) {
    FrameSteps steps;
    EXPECT_EQ(steps.advance(0.0, 0.0), 0);
    EXPECT_EQ(steps.advance(100.0, -1.0), 0);
}

}  // namespace
