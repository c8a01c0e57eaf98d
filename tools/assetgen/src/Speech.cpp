#include "Speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace assetgen {
namespace {

constexpr unsigned kNoiseSeed = 1;

std::mutex gMutex;
std::vector<int16_t>* gSink = nullptr;

int onSynth(short* wav, int n, espeak_EVENT*) {
    if (wav && n > 0 && gSink) gSink->insert(gSink->end(), wav, wav + n);
    return 0;
}

void initialise() {
    static bool done = false;
    if (done) return;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT ctx = nullptr;
    if (espeak_ng_Initialize(&ctx) != ENS_OK ||
        espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) {
        espeak_ng_PrintStatusCodeMessage(ENS_NOT_SUPPORTED, stderr, ctx);
        std::fprintf(stderr, "assetgen: espeak-ng did not start\n");
        std::abort();
    }
    if (espeak_ng_GetSampleRate() != 22050) {
        std::fprintf(stderr, "assetgen: espeak-ng speaks at %d Hz, expected 22050\n",
                     espeak_ng_GetSampleRate());
        std::abort();
    }
    espeak_SetSynthCallback(onSynth);
    // A light, friendly voice; falls back to the plain one if the variant is missing.
    if (espeak_ng_SetVoiceByName("en-us+f3") != ENS_OK) espeak_ng_SetVoiceByName("en-us");
    done = true;
}

std::vector<int16_t> synth(const std::string& text, const SpeechStyle& s, int rate) {
    std::vector<int16_t> out;
    std::lock_guard<std::mutex> lock(gMutex);
    initialise();
    espeak_SetParameter(espeakRATE, rate, 0);
    espeak_SetParameter(espeakPITCH, s.pitch, 0);
    espeak_SetParameter(espeakRANGE, s.range, 0);
    // The wave generator draws its breath noise from the C library's rand(),
    // which anything else in the process may have drawn from first (libpulse
    // does, through espeak-ng's audio layer, on a machine's very first run).
    // Seeding it per utterance makes each clip depend on its text alone.
    std::srand(kNoiseSeed);
    gSink = &out;
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    gSink = nullptr;
    return out;
}

struct Request {
    std::string key, text;
    double maxSeconds;
    SpeechStyle style;
};

std::vector<Request>& requests() {
    static std::vector<Request> r;
    return r;
}

Pcm speak(const std::string& text, double maxSeconds, SpeechStyle style) {
    int rate = style.rate;
    Pcm pcm;
    for (int attempt = 0; attempt < 6; ++attempt) {
        pcm = upsample2(synth(text, style, rate));
        trimSilence(pcm, 0.01f, 0.03);
        const double len = seconds(pcm);
        if (maxSeconds <= 0 || len <= maxSeconds || rate >= 340) break;
        rate = std::min(340, int(rate * len / maxSeconds * 1.06) + 1);
    }
    normalize(pcm, 0.8f);
    return pcm;
}

}  // namespace

void registerSpeech(const std::string& key, const std::string& text, double maxSeconds, SpeechStyle style) {
    requests().push_back({key, text, maxSeconds, style});
}

namespace {

std::map<std::string, Pcm>& bank() {
    static std::map<std::string, Pcm> clips;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Request& r : requests()) clips[r.key] = speak(r.text, r.maxSeconds, r.style);
    });
    return clips;
}

}  // namespace

void prepareSpeech() { bank(); }

Pcm spokenClip(const std::string& key) {
    const auto it = bank().find(key);
    if (it == bank().end()) {
        std::fprintf(stderr, "assetgen: no spoken clip %s\n", key.c_str());
        std::abort();
    }
    return it->second;
}

}  // namespace assetgen
