#include "Measure.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace assetgen {

Decoded decodeMp3Float(const std::string& bytes) {
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    Decoded d;
    int err = MPG123_OK;
    // The portable C decoder: the same floats whatever the CPU, so a decision
    // taken on them (the generator's headroom) is the same on every machine.
    mpg123_handle* h = mpg123_new("generic", &err);
    if (!h) h = mpg123_new(nullptr, &err);
    if (!h) return d;
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
    mpg123_format_none(h);
    for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(h) != MPG123_OK) {
        mpg123_delete(h);
        return d;
    }
    std::vector<unsigned char> out(1 << 16);
    size_t got = 0;
    int rc = mpg123_decode(h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(),
                           out.size(), &got);
    std::vector<float> all;
    for (;;) {
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, enc = 0;
            mpg123_getformat(h, &rate, &channels, &enc);
            d.rate = int(rate);
            d.channels = channels;
        }
        const float* f = reinterpret_cast<const float*>(out.data());
        all.insert(all.end(), f, f + got / sizeof(float));
        if (rc == MPG123_ERR || rc == MPG123_NEED_MORE || (rc == MPG123_DONE && got == 0)) break;
        rc = mpg123_decode(h, nullptr, 0, out.data(), out.size(), &got);
    }
    mpg123_close(h);
    mpg123_delete(h);
    if (rc == MPG123_ERR || d.channels < 1) return {};
    const size_t frames = all.size() / size_t(d.channels);
    d.pcm.resize(frames);
    for (size_t i = 0; i < frames; ++i) d.pcm[i] = all[i * size_t(d.channels)];
    return d;
}

float peakOf(const Pcm& p) {
    float m = 0;
    for (float v : p) m = std::max(m, std::fabs(v));
    return m;
}

double toDb(double a) { return 20 * std::log10(std::max(a, 1e-9)); }

namespace {

// A biquad in direct form I with double state, from analog-prototype
// parameters as BS.1770 specifies them, bilinear-transformed to `rate`.
struct Stage {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

Stage shelf(int rate) {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(M_PI * f0 / rate), vh = std::pow(10.0, gain / 20),
                 vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

Stage highpass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(M_PI * f0 / rate), a0 = 1 + k / q + k * k;
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

// The K-weighted squares, padded with silence to one block at least.
std::vector<double> weightedSquares(const Pcm& p, int rate, size_t block) {
    Stage s = shelf(rate), h = highpass(rate);
    std::vector<double> sq(std::max(p.size(), block), 0.0);
    for (size_t i = 0; i < sq.size(); ++i) {
        const double y = h.run(s.run(i < p.size() ? p[i] : 0.0));
        sq[i] = y * y;
    }
    return sq;
}

}  // namespace

double lufs(const Pcm& p, int rate) {
    const size_t block = size_t(rate * 4 / 10), hop = block / 4;
    const std::vector<double> sq = weightedSquares(p, rate, block);
    std::vector<double> blocks;
    for (size_t at = 0; at + block <= sq.size(); at += hop) {
        double sum = 0;
        for (size_t i = at; i < at + block; ++i) sum += sq[i];
        blocks.push_back(sum / double(block));
    }
    auto loud = [](double z) { return -0.691 + 10 * std::log10(std::max(z, 1e-20)); };
    auto meanAbove = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double z : blocks)
            if (loud(z) > gate) sum += z, ++n;
        return n ? sum / double(n) : 0.0;
    };
    const double ungated = meanAbove(-70);
    if (ungated <= 0) return -120;
    return loud(meanAbove(loud(ungated) - 10));
}

double maxMomentaryLufs(const Pcm& p, int rate) {
    const size_t block = size_t(rate * 4 / 10), hop = size_t(rate / 100);
    const std::vector<double> sq = weightedSquares(p, rate, block);
    double sum = 0;
    for (size_t i = 0; i < block; ++i) sum += sq[i];
    double best = sum;
    for (size_t at = hop; at + block <= sq.size(); at += hop) {
        for (size_t i = at - hop; i < at; ++i) sum -= sq[i];
        for (size_t i = at + block - hop; i < at + block; ++i) sum += sq[i];
        best = std::max(best, sum);
    }
    if (best <= 0) return -120;
    return -0.691 + 10 * std::log10(best / double(block));
}

double onsetSeconds(const Pcm& p, int rate) {
    const float gate = peakOf(p) * 0.01f;
    for (size_t i = 0; i < p.size(); ++i)
        if (std::fabs(p[i]) >= gate && gate > 0) return double(i) / rate;
    return double(p.size()) / rate;
}

std::vector<double> frameEnergies(const Pcm& p, size_t frame) {
    std::vector<double> e;
    for (size_t at = 0; frame > 0 && at + frame <= p.size(); at += frame) {
        double s = 0;
        for (size_t i = at; i < at + frame; ++i) s += double(p[i]) * p[i];
        e.push_back(s / double(frame));
    }
    return e;
}

double decaySeconds(const Pcm& p, int rate) {
    const size_t frame = size_t(rate / 100);
    const std::vector<double> e = frameEnergies(p, frame);
    if (e.empty()) return 0;
    const size_t top = size_t(std::max_element(e.begin(), e.end()) - e.begin());
    for (size_t i = top; i < e.size(); ++i)
        if (e[i] < e[top] * 0.01) return double(i - top) * double(frame) / rate;
    return double(e.size() - top) * double(frame) / rate;
}

}  // namespace assetgen
