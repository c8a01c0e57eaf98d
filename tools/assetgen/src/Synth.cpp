#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace assetgen {

double Curve::at(double t) const {
    if (t <= pts_.front().first) return pts_.front().second;
    for (size_t i = 1; i < pts_.size(); ++i) {
        if (t <= pts_[i].first) {
            const auto& [t0, v0] = pts_[i - 1];
            const auto& [t1, v1] = pts_[i];
            return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
        }
    }
    return pts_.back().second;
}

Biquad Biquad::lowpass(double f, double q) {
    const double w = 2 * M_PI * f / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Biquad b;
    const double a0 = 1 + a;
    b.b0 = (1 - c) / 2 / a0;
    b.b1 = (1 - c) / a0;
    b.b2 = (1 - c) / 2 / a0;
    b.a1 = -2 * c / a0;
    b.a2 = (1 - a) / a0;
    return b;
}

Biquad Biquad::highpass(double f, double q) {
    const double w = 2 * M_PI * f / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Biquad b;
    const double a0 = 1 + a;
    b.b0 = (1 + c) / 2 / a0;
    b.b1 = -(1 + c) / a0;
    b.b2 = (1 + c) / 2 / a0;
    b.a1 = -2 * c / a0;
    b.a2 = (1 - a) / a0;
    return b;
}

Biquad Biquad::bandpass(double f, double q) {
    const double w = 2 * M_PI * f / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Biquad b;
    const double a0 = 1 + a;
    b.b0 = a / a0;
    b.b1 = 0;
    b.b2 = -a / a0;
    b.a1 = -2 * c / a0;
    b.a2 = (1 - a) / a0;
    return b;
}

void Biquad::retune(const Biquad& c) {
    b0 = c.b0;
    b1 = c.b1;
    b2 = c.b2;
    a1 = c.a1;
    a2 = c.a2;
}

float Biquad::process(float x) {
    // Transposed direct form II.
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return float(y);
}

void mixInto(Pcm& dst, const Pcm& src, long at, float gain, bool wrap) {
    const long n = long(dst.size());
    if (n == 0) return;
    for (size_t i = 0; i < src.size(); ++i) {
        long j = at + long(i);
        if (wrap)
            j = ((j % n) + n) % n;
        else if (j < 0 || j >= n)
            continue;
        dst[size_t(j)] += src[i] * gain;
    }
}

void normalize(Pcm& p, float peak) {
    float m = 0;
    for (float v : p) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    const float g = peak / m;
    for (float& v : p) v *= g;
}

void fadeOut(Pcm& p, double s) {
    const size_t n = std::min(p.size(), size_t(samples(s)));
    for (size_t i = 0; i < n; ++i) p[p.size() - 1 - i] *= float(i) / float(n);
}

void fadeIn(Pcm& p, double s) {
    const size_t n = std::min(p.size(), size_t(samples(s)));
    for (size_t i = 0; i < n; ++i) p[i] *= float(i) / float(n);
}

void trimSilence(Pcm& p, float threshold, double keep) {
    size_t first = 0, last = p.size();
    while (first < p.size() && std::fabs(p[first]) < threshold) ++first;
    while (last > first && std::fabs(p[last - 1]) < threshold) --last;
    if (first >= last) return;
    const size_t k = size_t(samples(keep));
    first = first > k ? first - k : 0;
    last = std::min(p.size(), last + k);
    p = Pcm(p.begin() + long(first), p.begin() + long(last));
    fadeIn(p, 0.004);
    fadeOut(p, 0.01);
}

double seconds(const Pcm& p) { return double(p.size()) / kRate; }

double loudnessDb(const std::vector<float>& p, int rate) {
    const size_t block = size_t(std::max(1, rate / 20));
    std::vector<double> power;
    for (size_t at = 0; at + block <= p.size() || (at == 0 && !p.empty()); at += block) {
        const size_t end = std::min(p.size(), at + block);
        double s = 0;
        for (size_t i = at; i < end; ++i) s += double(p[i]) * p[i];
        power.push_back(s / double(end - at));
    }
    auto meanOver = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double q : power)
            if (q > gate) sum += q, ++n;
        return n ? sum / n : 0.0;
    };
    const double absolute = meanOver(1e-6);  // -60 dBFS
    if (absolute <= 0) return -120;
    const double gated = meanOver(absolute * 0.1);
    return 10 * std::log10(std::max(gated, 1e-12));
}

void setLoudness(Pcm& p, double db, float ceiling, double (*measure)(const std::vector<float>&, int)) {
    const float knee = ceiling * 0.75f;
    auto limit = [&](float x) {
        const float a = std::fabs(x);
        if (a <= knee) return x;
        const float room = ceiling - knee;
        return std::copysign(knee + room * std::tanh((a - knee) / room), x);
    };
    const Pcm original = p;
    // The limiter takes a little loudness back; a few rounds find the gain.
    double gain = std::pow(10.0, (db - measure(original, kRate)) / 20);
    for (int round = 0; round < 6; ++round) {
        for (size_t i = 0; i < p.size(); ++i) p[i] = limit(float(original[i] * gain));
        const double miss = db - measure(p, kRate);
        if (std::fabs(miss) < 0.05) break;
        gain *= std::pow(10.0, miss / 20);
    }
}

Pcm voice(const Voice& v) {
    const int n = samples(v.duration);
    Pcm out(size_t(n), 0.f);
    Noise noise(v.seed);
    Noise wobble(v.seed * 7 + 3);
    double phase = 0, jit = 0;
    Biquad b1 = Biquad::bandpass(v.f1.at(0), 6), b2 = Biquad::bandpass(v.f2.at(0), 8);
    std::vector<double> rolloff(121);
    for (int h = 1; h <= 120; ++h) rolloff[size_t(h)] = std::pow(h, -v.tilt);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // Slow random wobble for a living voice.
        if (i % 64 == 0) jit = 0.8 * jit + 0.2 * wobble.next();
        double f0 =
            v.f0.at(t) * (1 + v.vibratoDepth * std::sin(2 * M_PI * v.vibratoRate * t) + v.jitter * jit);
        f0 = std::max(20.0, f0);
        phase += 2 * M_PI * f0 / kRate;
        if (phase > 2 * M_PI) phase -= 2 * M_PI;
        const double F[3] = {v.f1.at(t), v.f2.at(t), v.f3.at(t)};
        const double G[3] = {1.0, 0.6, 0.25};
        // Harmonics weighted by the formant envelope (additive, so no aliasing).
        const std::complex<double> z(std::cos(phase), std::sin(phase));
        std::complex<double> zh = z;
        double s = 0;
        for (int h = 1; h * f0 < 9000 && h <= 120; ++h) {
            const double f = h * f0;
            double env = 0.02;
            for (int k = 0; k < 3; ++k) {
                const double d = (f - F[k]) / v.bandwidth;
                env += G[k] / (1 + d * d);
            }
            s += env * rolloff[size_t(h)] * zh.imag();
            zh *= z;
        }
        double x = s;
        if (v.breath > 0) {
            const float w = noise.next();
            if (i % 256 == 0) {
                b1.retune(Biquad::bandpass(F[0], 4));
                b2.retune(Biquad::bandpass(F[1], 5));
            }
            x = (1 - v.breath) * s + v.breath * 3 * (b1.process(w) + 0.6 * b2.process(w));
        }
        out[size_t(i)] = float(x * v.amp.at(t));
    }
    normalize(out, 0.85f);
    return out;
}

Pcm noiseBurst(double duration, const Curve& amp, double lowHz, double highHz, uint32_t seed) {
    const int n = samples(duration);
    Pcm out(static_cast<size_t>(n));
    Noise noise(seed);
    Biquad hp = Biquad::highpass(lowHz), lp = Biquad::lowpass(highHz), lp2 = Biquad::lowpass(highHz);
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = float(lp2.process(lp.process(hp.process(noise.next()))) * amp.at(double(i) / kRate));
    return out;
}

Pcm glide(double duration, const Curve& freq, const Curve& amp, double vibratoRate, double vibratoDepth) {
    const int n = samples(duration);
    Pcm out(static_cast<size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        phase += 2 * M_PI * freq.at(t) * (1 + vibratoDepth * std::sin(2 * M_PI * vibratoRate * t)) / kRate;
        out[size_t(i)] = float(std::sin(phase) * amp.at(t));
    }
    return out;
}

}  // namespace assetgen
