#include "engine/audio/Resampler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Zero crossings of the sinc either side, at the lower rate: 16 gives over
// 60 dB of stop band with the Blackman window, at little cost for one voice.
constexpr int kZeroCrossings = 16;
}  // namespace

Resampler::Resampler(int fromRate, int toRate)
    : from_(std::max(1, fromRate)), to_(std::max(1, toRate)), step_(double(from_) / double(to_)) {
    // Down: the cut sits a little under the output's Nyquist, so the
    // transition band ends before it. Up: the input's own band.
    cutoff_ = step_ > 1.0 ? 0.92 / step_ : 0.92;
    half_ = int(std::ceil(kZeroCrossings / cutoff_));
}

double Resampler::tap(double x) const {
    // x in input samples from the output's instant.
    if (std::fabs(x) >= half_) return 0.0;
    const double w = 0.42 + 0.5 * std::cos(kPi * x / half_) + 0.08 * std::cos(2 * kPi * x / half_);
    const double a = kPi * cutoff_ * x;
    const double sinc = std::fabs(a) < 1e-9 ? 1.0 : std::sin(a) / a;
    return cutoff_ * sinc * w;
}

void Resampler::push(const float* in, size_t count, std::vector<int16_t>& out) {
    history_.insert(history_.end(), in, in + count);
    consumed_ += (long long)count;
    for (;;) {
        const double centre = double(produced_) * step_;
        const long long last = (long long)std::floor(centre) + half_;
        // Wait until the filter has every input it reads.
        if (last >= consumed_) break;
        const long long first = (long long)std::ceil(centre) - half_;
        double sum = 0.0;
        for (long long k = std::max(first, 0LL); k <= last; ++k)
            sum += double(history_[size_t(k - base_)]) * tap(centre - double(k));
        const double v = std::clamp(sum, -1.0, 32767.0 / 32768.0) * 32768.0;
        out.push_back(int16_t(std::lround(v)));
        ++produced_;
    }
    // Drop what no later output reads.
    const long long keep = (long long)std::ceil(double(produced_) * step_) - half_ - 1;
    if (keep > base_) {
        const size_t drop = size_t(std::min<long long>(keep - base_, (long long)history_.size()));
        history_.erase(history_.begin(), history_.begin() + long(drop));
        base_ += (long long)drop;
    }
}

void Resampler::flush(std::vector<int16_t>& out) {
    // Silence after the input until every output instant the input reaches
    // (the input's length at the output's rate) is done, and no more.
    const long long wanted = (long long)std::ceil(double(consumed_) / step_);
    const size_t before = out.size();
    const long long had = produced_;
    const std::vector<float> zeros(size_t(half_) + 1, 0.f);
    while (produced_ < wanted) push(zeros.data(), zeros.size(), out);
    if (produced_ > wanted) {
        out.resize(before + size_t(wanted - had));
        produced_ = wanted;
    }
}

}  // namespace engine
