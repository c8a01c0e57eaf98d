// The SDL2_mixer sound device. Kept out of the facade so that only this
// folder includes SDL headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Opens the default device (or SDL's dummy/disk driver) with a short buffer.
// Returns nullptr and fills `error` when there is no usable device.
std::unique_ptr<AudioBackend> createMixerAudioBackend(std::string* error);
// Registers the mixer as the audio engine's sound device; platform entries
// call it before AudioEngine::init(true).
void installMixerAudio();

// What the device backend reports about itself (tests, the log, benchmarks).
struct MixerInfo {
    int frequency = 0;     // Hz
    int bufferFrames = 0;  // frames per mixing callback
    int outputChannels = 0;
    int mixChannels = 0;  // effect voices allocated now
    int cachedEffects = 0;
    // Largest sample magnitude seen by the output stage before and after the
    // limiter since the last reset (1.0 is full scale).
    float peakBeforeLimiter = 0.f;
    float peakAfterLimiter = 0.f;
    float peakLeft = 0.f, peakRight = 0.f;  // after the limiter, per output side
    uint64_t mixedFrames = 0;               // frames through the output stage so far
    double musicPosition = -1.0;            // seconds into the track, negative when unknown
    // Mixing callbacks so far, and those that came too late for a device
    // holding two buffers (one playing, one queued) to play on without a gap.
    uint64_t callbacks = 0;
    uint64_t underruns = 0;
    double longestCallbackGapMs = 0;  // between the ends of two callbacks
};
// Returns false when `backend` is not the device backend. With `resetPeaks`
// the peaks start over from the first buffer mixed wholly after the call.
bool queryMixer(AudioBackend* backend, MixerInfo* info, bool resetPeaks = false);

// Touch-to-sound measurement. With stamping on, every effect started from
// then on is followed into the audio thread: its first audible sample is
// stamped there (CLOCK_MONOTONIC seconds: the callback's time plus the
// sample's offset in the buffer). Off by default: it costs a scan per voice.
struct EffectOnset {
    unsigned int handle = 0;
    double startedAt = 0;  // when playEffect handed the effect over
    double firstSampleAt = 0;
};
void setMixerOnsetStamps(bool on);
// Moves the onsets stamped since the last call into `out` (appended).
bool takeMixerOnsets(AudioBackend* backend, std::vector<EffectOnset>* out);
// CLOCK_MONOTONIC in seconds, the clock of the stamps.
double monotonicSeconds();

}  // namespace engine
