#include "Sampler.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "Measure.h"

namespace assetgen {
namespace {

// FluidSynth renders in blocks of 64 frames; lengths are rounded up to them
// so that no render leaves part of a block for the next one.
constexpr int kBlock = 64;

class Sampler {
public:
    static Sampler& get() {
        static Sampler s;
        return s;
    }

    Pcm render(int channel, int program, int key, int velocity, double hold, double length) {
        // The SoundFont is loaded once and lent to a new synthesizer for each
        // note: a synthesizer that played before mixes its voices in another
        // order, which moves the last bits of the sum.
        std::lock_guard<std::mutex> lock(mutex_);
        fluid_synth_t* synth = new_fluid_synth(settings_);
        if (!synth || fluid_synth_add_sfont(synth, font_) == FLUID_FAILED) fail("cannot start FluidSynth");
        const int id = fluid_sfont_get_id(font_);
        if (channel != 9) fluid_synth_program_select(synth, channel, id, 0, unsigned(program));
        const int total = (samples(length) + kBlock - 1) / kBlock * kBlock;
        const int held = std::min(total, (samples(hold) + kBlock - 1) / kBlock * kBlock);
        std::vector<float> left(static_cast<size_t>(total)), right(left.size());
        fluid_synth_noteon(synth, channel, key, velocity);
        write(synth, left, right, 0, held);
        fluid_synth_noteoff(synth, channel, key);
        write(synth, left, right, held, total);
        fluid_synth_remove_sfont(synth, font_);
        delete_fluid_synth(synth);
        Pcm mono(size_t(samples(length)));
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
        return mono;
    }

private:
    Sampler() {
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        fluid_settings_setint(settings_, "synth.reverb.active", 0);
        fluid_settings_setint(settings_, "synth.chorus.active", 0);
        fluid_settings_setint(settings_, "synth.cpu-cores", 1);
        fluid_settings_setint(settings_, "synth.polyphony", 64);
        fluid_settings_setnum(settings_, "synth.gain", 0.5);
        // Every sample loaded up front, not on first use.
        fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 0);
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, level <= FLUID_ERR ? fluid_default_log_function : nullptr, nullptr);
        owner_ = new_fluid_synth(settings_);
        const int id = owner_ ? fluid_synth_sfload(owner_, ASSETGEN_SOUNDFONT, 0) : FLUID_FAILED;
        font_ = id == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(owner_, id);
        if (!font_) fail(std::string("cannot load the SoundFont ") + ASSETGEN_SOUNDFONT);
    }

    [[noreturn]] static void fail(const std::string& why) {
        std::fprintf(stderr, "assetgen: %s\n", why.c_str());
        std::abort();
    }

    static void write(fluid_synth_t* synth, std::vector<float>& l, std::vector<float>& r, int from, int to) {
        for (int at = from; at < to; at += kBlock)
            fluid_synth_write_float(synth, kBlock, l.data(), at, 1, r.data(), at, 1);
    }

    std::mutex mutex_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* owner_ = nullptr;  // holds the loaded SoundFont
    fluid_sfont_t* font_ = nullptr;
};

}  // namespace

Pcm sampledNote(int program, int key, int velocity, double hold, double length) {
    return Sampler::get().render(0, program, key, velocity, hold, length);
}

Pcm drumHit(int key, int velocity, double length) {
    return Sampler::get().render(9, 0, key, velocity, length, length);
}

void trimToOnset(Pcm& p, double lead, double fade) {
    const size_t onset = size_t(onsetSeconds(p) * kRate + 0.5);
    const size_t keep = std::min(onset, size_t(samples(lead)));
    p.erase(p.begin(), p.begin() + long(onset - keep));
    fadeOut(p, fade);
}

}  // namespace assetgen
