// Spoken clips through flite, one child process per clip so
// that every clip comes out the same whatever the generator did before.
#pragma once

#include <string>

#include "Synth.h"

namespace assetgen {

// rms reads every board but one; awb's letters have no /ey/-like glide into
// their "ee" (rms's B, D, G, V and Z are heard as J, K or A), so it reads the
// letters board.
enum class Speaker { Rms, Awb };

struct SpeechStyle {
    double slowest = 1.15;  // the slowest pace tried first (1 = the voice's own)
    Speaker speaker = Speaker::Rms;
};

// `text` spoken as slowly as `maxSeconds` allows (down from style.slowest to
// the voice's own pace), then, if still too long, read just fast enough;
// silence around it trimmed, at the common speech loudness. maxSeconds <= 0: no
// limit. Aborts if the speaker program fails or the clip cannot fit.
Pcm speak(const std::string& text, double maxSeconds, SpeechStyle style = {});

// The loudness every spoken clip is brought to (loudnessDb, the measure the
// music and the animal calls are made to), so a voice stands well over bg.mp3.
constexpr double kSpeechLoudnessDb = -18.5;
// RMS in dBFS over the 20 ms frames within 30 dB of the loudest one, so the
// pauses between words do not count.
double speechLevelDb(const Pcm& p, int rate = kRate);

}  // namespace assetgen
