// Spoken clips through the espeak-ng library. The library keeps one global
// state, so every call is serialised; the caller's thread does the rest.
#pragma once

#include <string>

#include "Synth.h"

namespace assetgen {

struct SpeechStyle {
    int rate = 150;  // words per minute to start from
    int pitch = 62;  // 0..100
    int range = 75;  // pitch range, 0..100 (how sing-song)
};

// espeak-ng's output depends on what it spoke before (its wave generator keeps
// state between utterances), so clips are spoken in one fixed order: every
// registered clip, in registration order, the first time any is asked for.
void registerSpeech(const std::string& key, const std::string& text, double maxSeconds,
                    SpeechStyle style = {});
// The clip registered under `key`: `text` spoken, the silence around it
// trimmed; when `maxSeconds` > 0, spoken faster until it fits. Aborts if
// espeak-ng cannot start or the key was never registered.
Pcm spokenClip(const std::string& key);
// Speaks every registered clip now. The generator calls it before its worker
// threads start, so no other thread can draw from rand() while espeak-ng does.
void prepareSpeech();

}  // namespace assetgen
