// What the game costs when nobody touches it, in the real window: start to
// menu, resident memory at the menu, and the CPU (all threads, llvmpipe's
// included) while the menu, the song list, a play-along and free play on the
// piano sit untouched. Each screen is measured drawn by changed boxes and
// drawn whole every frame (as before boxes), in turns, in this one process.
//
//   xvfb-run -s "-screen 0 1024x768x24" bench_idle [--seconds S] [--window WxH] [--only
//   menu|songs|play|piano]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameGlobals.h"
#include "MainScreen.h"
#include "PianoSelectedPlayScene.h"
#include "SelectSongScreen.h"
#include "SongBook.h"
#include "Stats.h"
#include "WindowBench.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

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

struct Drawn {
    double percent = 0;
    uint64_t frames = 0, presented = 0, whole = 0;
    double area = 0;  // mean drawn share of a presented frame
    double fill = 0;  // mean pixels written per presented frame, over the frame's
};

// The screen's CPU drawn one way: `seconds` split in two halves around the
// other way's, so drift in the machine's load falls on both alike.
// `cut`: quads cut to their pictures' visible texels (whole frames are drawn
// as before without it, every quad in full).
Drawn measure(WindowGame& game, double seconds, bool damage, bool cut) {
    Director* d = Director::getInstance();
    d->setDamageDrawing(damage);
    if (Renderer* r = d->getRenderer()) r->setTightQuads(cut);
    game.runFor(0.5);  // the switch's own whole frame, and the target settling
    Drawn out;
    d->setFrameHook([&](const FrameStats& s) {
        if (!s.presented) return;
        ++out.presented;
        out.whole += s.wholeFrame ? 1 : 0;
        out.area += s.drawnArea;
        out.fill += s.fill;
    });
    out.percent = cpuPercent(game, seconds, &out.frames);
    d->setFrameHook(nullptr);
    if (out.presented) {
        out.area /= double(out.presented);
        out.fill /= double(out.presented);
    }
    return out;
}

void report(const char* name, WindowGame& game, double seconds) {
    Drawn whole1 = measure(game, seconds / 2, false, false);
    const Drawn boxes = measure(game, seconds, true, true);
    const Drawn whole2 = measure(game, seconds / 2, false, false);
    // Whole frames of cut quads, as after a screen change: a short look.
    const Drawn wholeCut = measure(game, seconds / 5, false, true);
    const double whole = (whole1.percent + whole2.percent) / 2;
    std::printf(
        "  %-12s whole %6.1f %%  boxes %6.1f %%  ratio %.2f  (boxes: %llu of %llu frames presented, "
        "%llu whole, %.1f %% of the frame drawn; fill %.2f whole, %.2f by boxes; whole of cut quads "
        "%.1f %%, fill %.2f)\n",
        name, whole, boxes.percent, whole > 0 ? boxes.percent / whole : 0.0,
        (unsigned long long)boxes.presented, (unsigned long long)boxes.frames,
        (unsigned long long)boxes.whole, 100.0 * boxes.area, (whole1.fill + whole2.fill) / 2, boxes.fill,
        wholeCut.percent, wholeCut.fill);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    Size window(1024.f, 768.f);
    std::string only;  // one screen alone: menu, songs, play or piano
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--window" && i + 1 < argc) {
            if (!parseWindowSize(argv[++i], &window)) return 2;
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_idle [--seconds S] [--window WxH] [--only menu|songs|play|piano]\n");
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
    std::printf("bench_idle: window %dx%d, %.0f s each way\n", int(window.width), int(window.height),
                seconds);
    std::printf("  start to menu %.2f s, resident memory at the menu %.1f MiB\n", toMenu, memory);
    std::printf("  CPU, %% of a core, drawn whole every frame and drawn by changed boxes:\n");
    if (only.empty() || only == "menu") report("menu", game, seconds);
    if (only == "menu") return 0;
    if ((only.empty() || only == "songs" || only == "play") &&
        !game.open("SelectSongScreen", [] { return SelectSongScreen::createScene(); })) {
        std::fprintf(stderr, "bench_idle: the song list did not open\n");
        return 1;
    }
    game.runFor(3.0);
    if (only.empty() || only == "songs") report("song list", game, seconds);
    if (only == "songs") return 0;
    if (only != "piano" && !game.open("PianoSelectedPlayScene", [] {
            WhichRams = 1;
            TotalTap = SongNoteCount(1);
            return PianoSelectedPlayScene::createScene();
        })) {
        std::fprintf(stderr, "bench_idle: the play-along did not open\n");
        return 1;
    }
    game.runFor(3.0);
    if (only.empty() || only == "play") report("play-along", game, seconds);
    if (only == "play") return 0;
    if (!game.openFreePlayPiano()) {
        std::fprintf(stderr, "bench_idle: free play did not open\n");
        return 1;
    }
    game.runFor(3.0);
    report("piano (still)", game, seconds);
    return 0;
}
