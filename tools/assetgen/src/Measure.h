// What a listener's tools read off a sound: the decoded samples, their peak,
// loudness, onset and decay. The generator checks its files with these and
// the tests and `assetgen --sound-report` measure with the same code.
#pragma once

#include <string>
#include <vector>

#include "Synth.h"

namespace assetgen {

// An MP3 decoded to float by libmpg123 (the decoder SDL_mixer plays through),
// gapless, first channel. Float output keeps overshoots past full scale that a
// 16-bit decoder would saturate. Empty on failure.
struct Decoded {
    int rate = 0, channels = 0;
    Pcm pcm;
};
Decoded decodeMp3Float(const std::string& bytes);

float peakOf(const Pcm& p);
double toDb(double amplitude);

// Integrated loudness (ITU-R BS.1770: K-weighted, 400 ms blocks, gated at
// -70 LUFS and 10 LU under the ungated mean), mono. Clips shorter than one
// block are measured as one block with silence after them.
double lufs(const Pcm& p, int rate = kRate);

// The loudest 400 ms window (BS.1770's momentary loudness, 10 ms steps). A
// single struck note is heard by its attack; the integrated figure also counts
// whichever of its tail blocks pass the gate, so it can jump by LU between
// notes that sound alike.
double maxMomentaryLufs(const Pcm& p, int rate = kRate);

// Mean square of each whole frame of `frame` samples, in order (a short tail
// is left out).
std::vector<double> frameEnergies(const Pcm& p, size_t frame);

// Seconds to the first sample at or above -40 dB of the clip's peak.
double onsetSeconds(const Pcm& p, int rate = kRate);

// Seconds from the loudest 10 ms frame until the level first falls 20 dB
// under it; the clip's length after that frame if it never does.
double decaySeconds(const Pcm& p, int rate = kRate);

}  // namespace assetgen
