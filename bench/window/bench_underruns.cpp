// Whether the sound keeps up while the window draws hard: the mixer's
// underruns and the CPU, in the real window, with ten fingers sliding over
// the free-play piano or with the menu animating untouched.
//
//   xvfb-run -s "-screen 0 3840x2160x24" bench_underruns --mode fingers|menu
//            [--window WxH] [--seconds S] [--whole]
// --whole draws every frame whole, as before frames were drawn by boxes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "WindowBench.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/MixerAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"

using namespace engine;

int main(int argc, char** argv) {
    double seconds = 10;
    Size window(2560.f, 1440.f);
    std::string mode = "fingers";
    bool whole = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--window" && i + 1 < argc) {
            if (!parseWindowSize(argv[++i], &window)) return 2;
        } else if (a == "--whole") {
            whole = true;
        } else if (a == "--mode" && i + 1 < argc) {
            mode = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_underruns --mode fingers|menu [--window WxH] [--seconds S]\n");
            return 2;
        }
    }
    if (mode != "fingers" && mode != "menu") return 2;
    WindowGame game;
    std::string why;
    if (!game.start(window, &why)) {
        std::fprintf(stderr, "bench_underruns: %s\n", why.c_str());
        return 1;
    }
    MixerInfo before;
    if (!queryMixer(AudioEngine::backend(), &before)) {
        std::fprintf(stderr, "bench_underruns: no sound device\n");
        return 1;
    }
    game.runFor(20.0, [&] { return game.screen("MainScreen") != nullptr; });
    game.runFor(2.0);
    Director* d = Director::getInstance();
    d->setDamageDrawing(!whole);
    if (Renderer* r = d->getRenderer()) r->setTightQuads(!whole);
    GLView* view = d->getOpenGLView();
    const Size frame = view->getFrameSize();
    int step = 0;
    auto slide = [&] {
        // Ten fingers across the lower half (the keys), each on its own sine.
        const TouchPhase phase = step == 0 ? TouchPhase::Began : TouchPhase::Moved;
        for (int f = 0; f < 10; ++f) {
            const float x =
                frame.width * (0.05f + 0.09f * float(f) + 0.04f * std::sin(float(step) * 0.07f + float(f)));
            const float y = frame.height * (0.7f + 0.1f * std::sin(float(step) * 0.05f + float(f) * 0.3f));
            d->input().queueTouch(phase, f + 1, view->viewToWorld(Vec2(x, y)));
        }
        ++step;
        return false;
    };
    if (mode == "fingers") {
        if (!game.openFreePlayPiano()) {
            std::fprintf(stderr, "bench_underruns: free play did not open\n");
            return 1;
        }
        game.runFor(2.0);
    }
    queryMixer(AudioEngine::backend(), &before);
    const uint64_t f0 = d->frameCount();
    const double c0 = processCpuSeconds(), t0 = monotonicSeconds();
    if (mode == "fingers")
        game.runFor(seconds, slide);
    else
        game.runFor(seconds);
    const double cores = (processCpuSeconds() - c0) / (monotonicSeconds() - t0);
    MixerInfo after;
    queryMixer(AudioEngine::backend(), &after);
    if (mode == "fingers")
        for (int f = 0; f < 10; ++f) d->input().queueTouch(TouchPhase::Ended, f + 1, Vec2(0.f, 0.f));
    std::printf("bench_underruns: %s%s, window %dx%d, %.0f s, %llu frames, %.2f cores\n", mode.c_str(),
                whole ? " (drawn whole)" : "", int(window.width), int(window.height), seconds,
                (unsigned long long)(d->frameCount() - f0), cores);
    std::printf("  underruns: %llu in %llu callbacks; longest gap between callbacks %.2f ms\n",
                (unsigned long long)(after.underruns - before.underruns),
                (unsigned long long)(after.callbacks - before.callbacks), after.longestCallbackGapMs);
    return 0;
}
