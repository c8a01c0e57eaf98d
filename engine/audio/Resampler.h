// Sample rate conversion for the microphone: the browser hears at its own
// rate (44.1 or 48 kHz), the recordings are kept at 22.05 kHz. Streaming,
// so a take converts chunk by chunk as it comes, with the same result as
// converting it whole. A windowed-sinc low-pass below the lower Nyquist
// keeps what lies above it from folding back into the speech.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Resampler {
public:
    // Rates in Hz, both > 0.
    Resampler(int fromRate, int toRate);

    // Converts `in` (samples in -1..1 at fromRate) and appends the samples at
    // toRate that it completes to `out`, as 16-bit (clamped at full scale).
    // The last few input samples wait for the next call, or for flush().
    void push(const float* in, size_t count, std::vector<int16_t>& out);
    // What waits, as if silence followed; the stream ends there.
    void flush(std::vector<int16_t>& out);

    int fromRate() const { return from_; }
    int toRate() const { return to_; }

private:
    double tap(double x) const;
    int from_, to_;
    double step_;    // input samples per output sample
    double cutoff_;  // of the input's Nyquist, 0..1
    int half_;       // half the filter's length, in input samples
    // Input kept for the filter: history_[0] is input sample base_.
    std::vector<float> history_;
    long long base_ = 0;
    long long produced_ = 0;  // output samples so far
    long long consumed_ = 0;  // input samples so far
};

}  // namespace engine
