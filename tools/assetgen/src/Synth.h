// Small, deterministic sound synthesis: everything is mono float PCM at 44.1 kHz.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace assetgen {

constexpr int kRate = 44100;
using Pcm = std::vector<float>;

inline int samples(double seconds) { return int(seconds * kRate + 0.5); }

// A piecewise-linear curve through (time, value) points, clamped at both ends.
class Curve {
public:
    Curve(double v = 0) : pts_{{0, v}} {}
    Curve(std::initializer_list<std::pair<double, double>> pts) : pts_(pts) {}
    double at(double t) const;

private:
    std::vector<std::pair<double, double>> pts_;
};

// Deterministic white noise in [-1, 1).
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return float(s_ / 2147483648.0 - 1.0);
    }

private:
    uint32_t s_;
};

// RBJ biquad.
class Biquad {
public:
    static Biquad lowpass(double f, double q = 0.707);
    static Biquad highpass(double f, double q = 0.707);
    static Biquad bandpass(double f, double q);
    float process(float x);
    // New coefficients, same state: a moving filter without clicks.
    void retune(const Biquad& coefficients);

private:
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
};

// Adds `src` into `dst` starting at sample `at`; with `wrap`, samples past the
// end continue at the start (for seamless loops).
void mixInto(Pcm& dst, const Pcm& src, long at, float gain = 1, bool wrap = false);
void normalize(Pcm& p, float peak);
void fadeOut(Pcm& p, double seconds);
void fadeIn(Pcm& p, double seconds);
// Cuts leading and trailing silence, keeping a little air and soft edges.
void trimSilence(Pcm& p, float threshold = 0.012f, double keep = 0.02);
double seconds(const Pcm& p);

// Loudness in dB relative to full scale: the RMS of 50 ms blocks, leaving out
// blocks under -60 dBFS and those 10 dB under the mean of the rest, so pauses
// and fading tails do not make a short call seem quieter than a long tune.
double loudnessDb(const std::vector<float>& p, int rate = kRate);
// Scales a clip to a loudness, by `measure` (loudnessDb unless told). Peaks
// that would pass `ceiling` are rounded off by a soft limiter (memoryless, so
// a seamless loop stays seamless).
void setLoudness(Pcm& p, double db, float ceiling = 0.98f,
                 double (*measure)(const std::vector<float>&, int) = loudnessDb);

// A voice-like source shaped by formants: used for animal calls.
struct Voice {
    double duration = 1;
    Curve f0{200};                             // Hz
    Curve amp{1};                              // 0..1
    Curve f1{700}, f2{1200}, f3{2600};         // formant centres, Hz
    double bandwidth = 90;                     // formant half-width, Hz
    double vibratoRate = 0, vibratoDepth = 0;  // Hz, fraction of f0
    double jitter = 0;                         // random pitch wobble, fraction of f0
    double breath = 0;                         // noise mixed in, 0..1
    double tilt = 0.6;                         // harmonic roll-off exponent
    uint32_t seed = 1;
};
Pcm voice(const Voice& v);

// Filtered noise with an envelope.
Pcm noiseBurst(double duration, const Curve& amp, double lowHz, double highHz, uint32_t seed);
// A sine glide with an envelope (chirps, boings, whistles).
Pcm glide(double duration, const Curve& freq, const Curve& amp, double vibratoRate = 0,
          double vibratoDepth = 0);

}  // namespace assetgen
