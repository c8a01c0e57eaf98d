// The SDL2_mixer sound device. Kept out of the facade so that only this
// folder includes SDL headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Opens the default device (or SDL's dummy/disk driver) with a short buffer.
// Returns nullptr and fills `error` when there is no usable device.
std::unique_ptr<AudioBackend> createMixerAudioBackend(std::string* error);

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
};
// Returns false when `backend` is not the device backend.
bool queryMixer(AudioBackend* backend, MixerInfo* info, bool resetPeaks = false);

}  // namespace engine
