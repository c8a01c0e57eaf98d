// The microphone's rate conversion: speech passes at its level, what lies
// above the lower Nyquist does not fold back into it, nothing moves in
// time, and chunks convert as the whole would.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/audio/Resampler.h"

namespace {

// Feeds synthetic signals through engine::Resampler and measures the 16-bit output. tone() makes a
// float sine and convert() runs a whole signal through a new converter, while middleRms() and
// shareAt() turn the result into a level and a purity. The converter keeps state between pushes,
// so a signal needs one object for all its chunks and a single flush at the end to bring out the
// tail.
std::vector<float> tone(int rate, double hz, double seconds, double amp = 0.5) {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(amp * std::sin(2 * M_PI * hz * double(i) / rate));
    return s;
}

std::vector<int16_t> convert(const std::vector<float>& in, int from, int to) {
    engine::Resampler r(from, to);
    std::vector<int16_t> out;
    r.push(in.data(), in.size(), out);
    r.flush(out);
    return out;
}

// RMS over the middle half (away from the edges' ramps), full scale 1.
double middleRms(const std::vector<int16_t>& s) {
    // Needs at least two samples, or the middle half is empty and the division is by zero.
    double sum = 0;
    const size_t a = s.size() / 4, b = s.size() * 3 / 4;
    for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(b - a)) / 32768.0;
}

// Power at `hz` against the whole (Goertzel), over the middle half.
double shareAt(const std::vector<int16_t>& s, int rate, double hz) {
    const size_t a = s.size() / 4, b = s.size() * 3 / 4;
    const double w = 2 * M_PI * hz / rate;
    // Correlating with both cosine and sine makes the result independent of phase. For a pure tone
    // of amplitude 0.5 over n samples, re² + im² is about n²/16, so the numerator is n/8; total is
    // n/8 as well, and the share is 1.
    double re = 0, im = 0, total = 0;
    for (size_t i = a; i < b; ++i) {
        const double x = s[i] / 32768.0;
        re += x * std::cos(w * double(i));
        im += x * std::sin(w * double(i));
        total += x * x;
    }
    const double n = double(b - a);
    return (2 * (re * re + im * im) / n) / total;
}

struct RateCase {
    const char* name;
    int from, to;
    double hz;
    bool passes;  // false: above the lower Nyquist, must be stopped
};

class ResamplerRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResamplerRates, PassesSpeechAndStopsWhatWouldFoldBack) {
    const RateCase& c = GetParam();
    const auto in = tone(c.from, c.hz, 1.0);
    const auto out = convert(in, c.from, c.to);
    // One second at 48000 Hz must give 22050 samples, give or take one.
    EXPECT_NEAR(double(out.size()), std::ceil(double(in.size()) * c.to / c.from), 1.0);
    // A sine's RMS is its amplitude over the root of two, here about 0.354.
    const double inRms = 0.5 / std::sqrt(2.0);
    if (c.passes) {
        // 0.3 dB is about 3.5 percent of the level.
        EXPECT_NEAR(20 * std::log10(middleRms(out) / inRms), 0.0, 0.3) << "level kept";
        EXPECT_GT(shareAt(out, c.to, c.hz), 0.99) << "the same pitch";
    } else {
        // -50 dB leaves an RMS of about 37 steps of 32768. Pure silence passes too: its logarithm
        // is minus infinity.
        EXPECT_LT(20 * std::log10(middleRms(out) / inRms), -50.0) << "no alias";
    }
}

// At 22050 Hz the limit is 11025 Hz. Unfiltered, 15000 Hz would fold to 7050, 14000 to 8050 and
// 30000 to 7950, all inside the voice band that must stay clean.
INSTANTIATE_TEST_SUITE_P(Resampler, ResamplerRates,
                         ::testing::Values(RateCase{"Down48kSpeech", 48000, 22050, 1000, true},
                                           RateCase{"Down48kHighVoice", 48000, 22050, 6000, true},
                                           RateCase{"Down44kSpeech", 44100, 22050, 300, true},
                                           RateCase{"Down48kAbove", 48000, 22050, 15000, false},
                                           RateCase{"Down44kAbove", 44100, 22050, 14000, false},
                                           RateCase{"Down96kAbove", 96000, 22050, 30000, false},
                                           RateCase{"Up16kSpeech", 16000, 22050, 1000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resampler, AClickStaysWhereItWas) {
    std::vector<float> in(48000, 0.f);
    in[4800] = 1.f;  // 0.1 s
    const auto out = convert(in, 48000, 22050);
    size_t peak = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs(out[i]) > std::abs(out[peak])) peak = i;
    // Sample 4800 of 48000 Hz belongs at 4800 * 22050 / 48000 = 2205, so a filter delay left in
    // the output would fail here.
    EXPECT_NEAR(double(peak), 0.1 * 22050, 1.0);
}

TEST(Resampler, ChunksConvertAsTheWhole) {
    const auto in = tone(48000, 440, 0.5);
    const auto whole = convert(in, 48000, 22050);
    // A fixed seed repeats the same chunk sizes from run to run.
    std::mt19937 rng(7);
    engine::Resampler r(48000, 22050);
    std::vector<int16_t> out;
    for (size_t at = 0; at < in.size();) {
        // 128-sample render quanta, odd sizes, single samples.
        const size_t n = std::min(in.size() - at, size_t(std::uniform_int_distribution<int>(1, 3000)(rng)));
        r.push(in.data() + at, n, out);
        at += n;
    }
    r.flush(out);
    // Exact equality, length included: a chunk border may not change even one rounding.
    EXPECT_EQ(out, whole);
}

TEST(Resampler, FullScaleIsClampedNotWrapped) {
    // The peak of 1.2 would be about 39321 in 16 bits, which wraps to -26215 if it is not clamped.
    const auto in = tone(48000, 500, 0.2, 1.2);
    const auto out = convert(in, 48000, 22050);
    int16_t hi = 0, lo = 0;
    for (int16_t v : out) hi = std::max(hi, v), lo = std::min(lo, v);
    EXPECT_EQ(hi, 32767);
    EXPECT_EQ(lo, -32768);
}

}  // namespace
