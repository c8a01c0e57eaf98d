// What the game costs when nobody touches it, in the real window: start to
// menu, resident memory at the menu, and the CPU (all threads, llvmpipe's
// included) while the menu and then free play on the piano sit untouched.
//
//   xvfb-run -s "-screen 0 1024x768x24" bench_idle [--seconds S] [--window WxH]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Stats.h"
#include "WindowBench.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/core/Director.h"

using namespace engine;

namespace {

// Percent of one core over `seconds` of frames.
double cpuPercent(WindowGame& game, double seconds, uint64_t* frames) {
    const uint64_t f0 = Director::getInstance()->frameCount();
    const double c0 = processCpuSeconds(), t0 = engine::monotonicSeconds();
    game.runFor(seconds);
    *frames = Director::getInstance()->frameCount() - f0;
    return 100.0 * (processCpuSeconds() - c0) / (engine::monotonicSeconds() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    Size window(1024.f, 768.f);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--window" && i + 1 < argc) {
            if (!parseWindowSize(argv[++i], &window)) return 2;
        } else {
            std::fprintf(stderr, "usage: bench_idle [--seconds S] [--window WxH]\n");
            return 2;
        }
    }
    WindowGame game;
    std::string why;
    if (!game.start(window, &why)) {
        std::fprintf(stderr, "bench_idle: %s\n", why.c_str());
        return 1;
    }
    // The menu is shown at the end of the first frame that has it.
    game.runFor(20.0, [&] { return game.screen("MainScreen") != nullptr; });
    const double toMenu = secondsSinceProcessStart();
    game.runFor(3.0);
    const double memory = double(FrameStatsCollector::residentBytes()) / 1048576.0;
    uint64_t menuFrames = 0, pianoFrames = 0;
    const double menu = cpuPercent(game, seconds, &menuFrames);
    if (!game.openFreePlayPiano()) {
        std::fprintf(stderr, "bench_idle: free play did not open\n");
        return 1;
    }
    game.runFor(3.0);
    const double piano = cpuPercent(game, seconds, &pianoFrames);
    std::printf("bench_idle: window %dx%d, %.0f s each\n", int(window.width), int(window.height), seconds);
    std::printf("  start to menu %.2f s, resident memory at the menu %.1f MiB\n", toMenu, memory);
    std::printf("  CPU idle on the menu %.1f %% of a core (%llu frames)\n", menu,
                (unsigned long long)menuFrames);
    std::printf("  CPU idle in free play, piano %.1f %% of a core (%llu frames)\n", piano,
                (unsigned long long)pianoFrames);
    return 0;
}
