// Spoken clips through flite (the rms voice), one child process per clip so
// that every clip comes out the same whatever the generator did before.
#pragma once

#include <string>

#include "Synth.h"

namespace assetgen {

struct SpeechStyle {
    double slowest = 1.15;  // the slowest pace tried first (1 = the voice's own)
};

// `text` spoken as slowly as `maxSeconds` allows (down from style.slowest to
// the voice's own pace), then, if still too long, read just fast enough;
// silence around it trimmed, at the common speech level. maxSeconds <= 0: no
// limit. Aborts if the speaker program fails or the clip cannot fit.
Pcm speak(const std::string& text, double maxSeconds, SpeechStyle style = {});

// The level every spoken clip is brought to: RMS of its voiced part, dBFS.
constexpr double kSpeechLevelDb = -20;
// RMS in dBFS over the 20 ms frames within 30 dB of the loudest one, so the
// pauses between words do not count.
double speechLevelDb(const Pcm& p, int rate = kRate);

}  // namespace assetgen
