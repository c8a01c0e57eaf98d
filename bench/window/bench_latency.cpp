// Touch to sound in the real window: presses of the free-play piano's keys
// are sent through the X server (XTest) at random moments, unrelated to the
// frames, each stamped with CLOCK_MONOTONIC as it is sent; the mixer stamps
// in its callback the first audible sample of each note. Prints the
// percentiles of press to first sample and the mixer's underruns.
//
//   xvfb-run -s "-screen 0 1024x768x24" bench_latency [--presses N] [--seed N] [--window WxH]
//
// Needs an X display (Xvfb does). Sound goes to SDL's dummy driver unless
// SDL_AUDIODRIVER names another; WIMBREL_AUDIO_BUFFER sets the mixer buffer.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PianoMovePlayScene.h"
#include "Stats.h"
#include "WindowBench.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/MixerAudioBackend.h"

using namespace engine;

namespace {

struct Press {
    double sentAt = 0;
};

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Presses keys (root pixels) one after another: move there, press, hold, release.
void inject(const std::vector<Vec2>& keys, int presses, uint32_t seed, std::vector<Press>* out,
            std::atomic<bool>* done, bool* failed) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        *failed = true;
        done->store(true);
        return;
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> gap(0.020, 0.060), hold(0.015, 0.035);
    int last = -1;
    for (int i = 0; i < presses; ++i) {
        // Another key each time: a held key's note restarts only after its release.
        int k = int(rng() % keys.size());
        if (k == last) k = (k + 1) % int(keys.size());
        last = k;
        XTestFakeMotionEvent(dpy, -1, int(keys[size_t(k)].x), int(keys[size_t(k)].y), CurrentTime);
        XFlush(dpy);
        sleepSeconds(gap(rng));
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        Press p;
        p.sentAt = monotonicSeconds();
        XFlush(dpy);
        out->push_back(p);
        sleepSeconds(hold(rng));
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
    }
    XCloseDisplay(dpy);
    done->store(true);
}

void printRow(const char* what, const std::vector<double>& ms) {
    const auto pct = FrameStatsCollector::percentile;
    std::printf("  %-26s p50 %6.2f  p95 %6.2f  p99 %6.2f  max %6.2f ms  (n=%zu)\n", what, pct(ms, 0.50),
                pct(ms, 0.95), pct(ms, 0.99), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()),
                ms.size());
}

// Pairs each press with the first note started after it and before the next press.
void measure(const std::vector<Press>& presses, std::vector<EffectOnset> onsets, std::vector<double>* total,
             std::vector<double>* toListener, std::vector<double>* toSample, int* missed) {
    std::sort(onsets.begin(), onsets.end(),
              [](const EffectOnset& a, const EffectOnset& b) { return a.startedAt < b.startedAt; });
    size_t o = 0;
    for (size_t i = 0; i < presses.size(); ++i) {
        const double from = presses[i].sentAt;
        const double until = i + 1 < presses.size() ? presses[i + 1].sentAt : 1e300;
        while (o < onsets.size() && onsets[o].startedAt < from) ++o;
        if (o == onsets.size() || onsets[o].startedAt >= until) {
            ++*missed;
            continue;
        }
        total->push_back(1000.0 * (onsets[o].firstSampleAt - from));
        toListener->push_back(1000.0 * (onsets[o].startedAt - from));
        toSample->push_back(1000.0 * (onsets[o].firstSampleAt - onsets[o].startedAt));
        ++o;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int presses = 500;
    uint32_t seed = 1;
    Size window(1024.f, 768.f);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--presses" && i + 1 < argc) {
            presses = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seed" && i + 1 < argc) {
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--window" && i + 1 < argc) {
            if (!parseWindowSize(argv[++i], &window)) return 2;
        } else {
            std::fprintf(stderr, "usage: bench_latency [--presses N] [--seed N] [--window WxH]\n");
            return 2;
        }
    }
    XInitThreads();
    setMixerOnsetStamps(true);
    WindowGame game;
    std::string why;
    if (!game.start(window, &why)) {
        std::fprintf(stderr, "bench_latency: %s\n", why.c_str());
        return 1;
    }
    MixerInfo info;
    if (!queryMixer(AudioEngine::backend(), &info)) {
        std::fprintf(stderr, "bench_latency: no sound device\n");
        return 1;
    }
    game.runFor(2.0);
    PianoMovePlayScene* piano = game.openFreePlayPiano();
    if (!piano) {
        std::fprintf(stderr, "bench_latency: free play did not open\n");
        return 1;
    }
    game.runFor(1.5);
    std::vector<Vec2> keys;
    for (int n = 0; n < 8; ++n) keys.push_back(game.rootPoint(piano->pieces[n]));

    // Two rounds over every key first: the first play of each note decodes it.
    auto run = [&](int count, uint32_t s, std::vector<Press>* out) {
        std::atomic<bool> done{false};
        bool failed = false;
        std::thread t(inject, keys, count, s, out, &done, &failed);
        game.runFor(1e9, [&] { return done.load(); });
        t.join();
        game.runFor(0.5);
        return !failed;
    };
    std::vector<Press> warm, timed;
    std::vector<EffectOnset> onsets;
    if (!run(16, seed + 1000, &warm)) {
        std::fprintf(stderr, "bench_latency: cannot open the X display for XTest\n");
        return 1;
    }
    takeMixerOnsets(AudioEngine::backend(), &onsets);
    std::vector<double> warmTotal, warmListener, warmSample;
    int warmMissed = 0;
    measure(warm, onsets, &warmTotal, &warmListener, &warmSample, &warmMissed);
    onsets.clear();
    MixerInfo before;
    queryMixer(AudioEngine::backend(), &before);
    run(presses, seed, &timed);
    takeMixerOnsets(AudioEngine::backend(), &onsets);
    queryMixer(AudioEngine::backend(), &info);

    std::vector<double> total, toListener, toSample;
    int missed = 0;
    measure(timed, onsets, &total, &toListener, &toSample, &missed);
    const char* driver = SDL_GetCurrentAudioDriver();
    std::printf(
        "bench_latency: %d presses, window %dx%d, audio driver '%s', %d Hz, %d-frame buffer (%.2f ms)\n",
        presses, int(window.width), int(window.height), driver ? driver : "?", info.frequency,
        info.bufferFrames, 1000.0 * info.bufferFrames / std::max(info.frequency, 1));
    printRow("press to first sample", total);
    printRow("press to playEffect", toListener);
    printRow("playEffect to first sample", toSample);
    std::printf("  presses without a note: %d\n", missed);
    printRow("warm-up (first plays)", warmTotal);
    std::printf("  underruns: %llu in %llu callbacks; longest gap between callbacks %.2f ms\n",
                (unsigned long long)(info.underruns - before.underruns),
                (unsigned long long)(info.callbacks - before.callbacks), info.longestCallbackGapMs);
    return missed * 10 > presses ? 1 : 0;
}
