// SDL2_mixer backend. Latency: 256-frame buffers at 44.1 kHz, about 5.8 ms
// per callback. Effects are decoded once into Mix_Chunks (converted to the
// device format at load) so a touch only picks a voice; the background track
// streams through Mix_Music.
//
// Mixing is done in 32-bit float so that many voices summed together do not
// wrap or clip inside the mixer; every voice is scaled by a fixed headroom
// and a peak limiter on the output stage keeps the sum below full scale.
#include "engine/backend/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioFiles.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 256;

// WIMBREL_AUDIO_BUFFER (frames, a power of two from 64 to 4096) overrides
// the buffer, for the latency benchmark's sweep and for slow machines.
int bufferFrames() {
    const char* e = std::getenv("WIMBREL_AUDIO_BUFFER");
    if (!e || !*e) return kBufferFrames;
    char* end = nullptr;
    const long n = std::strtol(e, &end, 10);
    if (*end || n < 64 || n > 4096 || (n & (n - 1))) {
        logWarning("audio: WIMBREL_AUDIO_BUFFER=%s ignored (a power of two 64..4096)", e);
        return kBufferFrames;
    }
    return int(n);
}
constexpr int kInitialVoices = 32;
constexpr int kMaxVoices = kEffectVoices;
// -6 dB per voice: two full-scale voices still sum below the ceiling.
constexpr float kHeadroom = 0.5f;
constexpr float kCeiling = 0.98f;
constexpr double kReleaseSeconds = 0.08;
// Below one step of 16-bit sound: the decoder's dither around silence.
constexpr float kAudible = 1.f / 32768.f;
constexpr size_t kOnsetRing = 4096;

std::atomic<bool> gStampOnsets{false};

class MixerAudioBackend : public AudioBackend {
public:
    bool open(std::string* error);
    ~MixerAudioBackend() override;

    const char* name() const override { return "sdl2_mixer"; }
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0; }
    void setMusicVolume(float volume) override;
    void playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                    unsigned int handle) override;
    void stopEffect(unsigned int handle) override;
    bool isEffectPlaying(unsigned int handle) override {
        auto it = handleVoice_.find(handle);
        return it != handleVoice_.end() && voiceHandle_[size_t(it->second)] == handle &&
               Mix_Playing(it->second);
    }
    void stopAll() override { Mix_HaltChannel(-1); }
    void setEffectsVolume(float volume) override;
    bool preload(const std::string& fullPath) override { return chunk(fullPath) != nullptr; }
    void unload(const std::string& fullPath) override {
        auto it = chunks_.find(fullPath);
        if (it == chunks_.end()) return;
        // Mix_FreeChunk halts the channels still playing it first.
        if (it->second) Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }
    int playingCount() override { return Mix_Playing(-1); }

    void info(MixerInfo* out, bool resetPeaks);

    void takeOnsets(std::vector<EffectOnset>* out);

private:
    static void postMix(void* self, Uint8* stream, int len);
    static void onsetEffect(int chan, void* stream, int len, void* self);
    void countCallback(int frames);
    void limit(float* samples, int count);
    Mix_Chunk* chunk(const std::string& path);
    int freeVoice();
    int volumeFor(float gain) const;

    bool opened_ = false;
    bool mixerInit_ = false;
    bool floatOutput_ = false;
    int frequency_ = 0;
    int bufferFrames_ = kBufferFrames;
    int outputChannels_ = 0;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed, already logged
    Mix_Music* music_ = nullptr;
    std::vector<uint8_t> musicBytes_;  // what music_ streams from
    std::string musicPath_;
    float effectsVolume_ = 1.f;
    // Per voice: the handle it plays, that effect's own gain, and when it
    // started (a count of plays: the smallest is the oldest).
    std::vector<unsigned int> voiceHandle_;
    std::vector<float> voiceGain_;
    std::vector<uint64_t> voiceStart_;
    uint64_t plays_ = 0;
    std::unordered_map<unsigned int, int> handleVoice_;
    int cursor_ = 0;
    // Audio thread state.
    float envelope_ = 1.f;
    float release_ = 0.f;
    std::atomic<float> peakIn_{0.f}, peakOut_{0.f}, peakLeft_{0.f}, peakRight_{0.f};
    // Peak resets are asked for by the main thread and done by the audio
    // thread: a buffer whose mixing began before the request (under an old
    // volume, say) must not land in the fresh peaks after the reset.
    std::atomic<uint32_t> peakResets_{0};
    uint32_t peakResetsDone_ = 0;
    std::atomic<uint64_t> mixedFrames_{0};
    // Underrun model (audio thread): the time up to which the device has
    // sound to play, as if it held at most two buffers.
    double soundUntil_ = 0, lastCallback_ = 0;
    std::atomic<uint64_t> callbacks_{0}, underruns_{0};
    std::atomic<double> longestGap_{0};
    // Onset stamps: per voice the handle waiting for its first audible sample
    // (set by the main thread, cleared by the audio thread), and a ring of
    // results with one writer (audio) and one reader (main).
    std::array<std::atomic<unsigned int>, kMaxVoices> armed_{};
    std::array<double, kMaxVoices> armedAt_{};
    std::array<EffectOnset, kOnsetRing> onsets_{};
    std::atomic<size_t> onsetWrite_{0}, onsetRead_{0};
};

MixerAudioBackend* gOpen = nullptr;  // SDL_mixer is a process-wide singleton

bool MixerAudioBackend::open(std::string* error) {
    if (gOpen) {
        *error = "the mixer is already open";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        *error = SDL_GetError();
        return false;
    }
    int flags = Mix_Init(MIX_INIT_MP3);
    mixerInit_ = true;
    if ((flags & MIX_INIT_MP3) == 0) logError("audio: MP3 decoding unavailable (%s)", Mix_GetError());
    bufferFrames_ = bufferFrames();
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_F32SYS, 2, bufferFrames_, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) < 0) {
        *error = Mix_GetError();
        Mix_Quit();
        mixerInit_ = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    opened_ = true;
    gOpen = this;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &outputChannels_);
    floatOutput_ = format == AUDIO_F32SYS;
    release_ = float(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(frequency_, 1))));
    Mix_AllocateChannels(kInitialVoices);
    voiceHandle_.assign(kInitialVoices, 0);
    voiceGain_.assign(kInitialVoices, 1.f);
    voiceStart_.assign(kInitialVoices, 0);
    Mix_SetPostMix(&MixerAudioBackend::postMix, this);
    const char* driver = SDL_GetCurrentAudioDriver();
    log("audio: SDL2_mixer on '%s' at %d Hz, %d-frame buffer (%.1f ms), %d voices", driver ? driver : "?",
        frequency_, bufferFrames_, 1000.0 * bufferFrames_ / std::max(frequency_, 1), kInitialVoices);
    return true;
}

MixerAudioBackend::~MixerAudioBackend() {
    if (opened_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_SetPostMix(nullptr, nullptr);
        for (auto& [path, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        if (music_) Mix_FreeMusic(music_);
        Mix_CloseAudio();
        gOpen = nullptr;
    }
    if (mixerInit_) Mix_Quit();
    if (opened_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::postMix(void* self, Uint8* stream, int len) {
    auto* me = static_cast<MixerAudioBackend*>(self);
    if (me->floatOutput_) me->limit(reinterpret_cast<float*>(stream), len / int(sizeof(float)));
    const int frameBytes = std::max(me->outputChannels_, 1) * (me->floatOutput_ ? 4 : 2);
    me->countCallback(len / frameBytes);
}

void MixerAudioBackend::countCallback(int frames) {
    const double now = monotonicSeconds();
    const double period = double(frames) / std::max(frequency_, 1);
    if (lastCallback_ > 0) {
        const double gap = now - lastCallback_;
        if (gap > longestGap_.load(std::memory_order_relaxed))
            longestGap_.store(gap, std::memory_order_relaxed);
        if (now > soundUntil_) {
            underruns_.fetch_add(1, std::memory_order_relaxed);
            soundUntil_ = now;
        }
    } else {
        soundUntil_ = now;
    }
    lastCallback_ = now;
    soundUntil_ = std::min(soundUntil_ + period, now + 2 * period);
    callbacks_.fetch_add(1, std::memory_order_relaxed);
}

// Runs in the audio thread on one voice's samples before they are mixed in.
void MixerAudioBackend::onsetEffect(int chan, void* stream, int len, void* self) {
    auto* me = static_cast<MixerAudioBackend*>(self);
    if (chan < 0 || chan >= kMaxVoices || !me->floatOutput_) return;
    const unsigned int handle = me->armed_[size_t(chan)].load(std::memory_order_acquire);
    if (!handle) return;
    const float* s = static_cast<const float*>(stream);
    const int count = len / int(sizeof(float));
    int i = 0;
    while (i < count && std::fabs(s[i]) < kAudible) ++i;
    if (i == count) return;  // still silent; try the next buffer
    const int channels = std::max(me->outputChannels_, 1);
    EffectOnset o;
    o.handle = handle;
    o.startedAt = me->armedAt_[size_t(chan)];
    o.firstSampleAt = monotonicSeconds() + double(i / channels) / std::max(me->frequency_, 1);
    me->armed_[size_t(chan)].store(0, std::memory_order_relaxed);
    const size_t w = me->onsetWrite_.load(std::memory_order_relaxed);
    if (w - me->onsetRead_.load(std::memory_order_acquire) >= kOnsetRing) return;  // reader too slow
    me->onsets_[w % kOnsetRing] = o;
    me->onsetWrite_.store(w + 1, std::memory_order_release);
}

void MixerAudioBackend::takeOnsets(std::vector<EffectOnset>* out) {
    size_t r = onsetRead_.load(std::memory_order_relaxed);
    const size_t w = onsetWrite_.load(std::memory_order_acquire);
    for (; r < w; ++r) out->push_back(onsets_[r % kOnsetRing]);
    onsetRead_.store(r, std::memory_order_release);
}

// Instant attack, exponential release: the output never exceeds the ceiling
// and a burst of notes ducks briefly instead of crackling.
void MixerAudioBackend::limit(float* samples, int count) {
    int channels = std::max(outputChannels_, 1);
    float env = envelope_;
    float inPeak = 0.f, outPeak = 0.f, left = 0.f, right = 0.f;
    for (int i = 0; i + channels <= count; i += channels) {
        float peak = 0.f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(samples[i + c]));
        env += (1.f - env) * release_;
        if (peak * env > kCeiling) env = kCeiling / peak;
        for (int c = 0; c < channels; ++c) samples[i + c] *= env;
        inPeak = std::max(inPeak, peak);
        outPeak = std::max(outPeak, peak * env);
        left = std::max(left, std::fabs(samples[i]));
        right = std::max(right, std::fabs(samples[i + channels - 1]));
    }
    envelope_ = env;
    // The next buffer starts mixing when this callback returns, so it is the
    // first one wholly after a request seen here.
    const uint32_t resets = peakResets_.load(std::memory_order_acquire);
    if (resets != peakResetsDone_) {
        peakResetsDone_ = resets;
        for (auto* a : {&peakIn_, &peakOut_, &peakLeft_, &peakRight_})
            a->store(0.f, std::memory_order_relaxed);
    } else {
        auto raise = [](std::atomic<float>& a, float v) {
            if (v > a.load(std::memory_order_relaxed)) a.store(v, std::memory_order_relaxed);
        };
        raise(peakIn_, inPeak);
        raise(peakOut_, outPeak);
        raise(peakLeft_, left);
        raise(peakRight_, right);
    }
    // Released so that a reader who sees these frames also sees their peaks.
    mixedFrames_.fetch_add(uint64_t(count / channels), std::memory_order_release);
}

Mix_Chunk* MixerAudioBackend::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    // Read once by our reader and checked before decoding: the mixer
    // decodes an effect whole, and opening the path itself could block.
    std::vector<uint8_t> bytes;
    if (audiofiles::readSound(path, audiofiles::SoundKind::Effect, bytes)) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!c)
            audiofiles::logErrorOnce("decode:" + path,
                                     "audio: cannot decode " + path + " (" + Mix_GetError() + ")");
    }
    chunks_.emplace(path, c);
    return c;
}

int MixerAudioBackend::volumeFor(float gain) const {
    float v = std::clamp(gain * effectsVolume_, 0.f, 1.f) * kHeadroom * MIX_MAX_VOLUME;
    return int(std::lround(v));
}

// A voice that is not sounding; grows the voice pool when every one is busy,
// up to the limit; past it the oldest effect gives way (AudioBackend.h).
int MixerAudioBackend::freeVoice() {
    int n = int(voiceHandle_.size());
    for (int k = 0; k < n; ++k) {
        int v = (cursor_ + k) % n;
        if (!Mix_Playing(v)) {
            cursor_ = (v + 1) % n;
            return v;
        }
    }
    if (n >= kMaxVoices) {
        int oldest = 0;
        for (int v = 1; v < n; ++v)
            if (voiceStart_[size_t(v)] < voiceStart_[size_t(oldest)]) oldest = v;
        if (voiceHandle_[size_t(oldest)]) handleVoice_.erase(voiceHandle_[size_t(oldest)]);
        voiceHandle_[size_t(oldest)] = 0;
        Mix_HaltChannel(oldest);
        return oldest;
    }
    int grown = std::min(n * 2, kMaxVoices);
    Mix_AllocateChannels(grown);
    voiceHandle_.resize(grown, 0);
    voiceGain_.resize(grown, 1.f);
    voiceStart_.resize(grown, 0);
    cursor_ = n + 1;
    return n;
}

void MixerAudioBackend::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                                   unsigned int handle) {
    Mix_Chunk* c = chunk(fullPath);
    if (!c) return;
    if (pitch != 1.f)
        audiofiles::logErrorOnce("pitch", "audio: pitch other than 1.0 is not supported; playing at 1.0");
    const int v = freeVoice();
    if (voiceHandle_[v]) handleVoice_.erase(voiceHandle_[v]);
    voiceStart_[size_t(v)] = ++plays_;
    // Volume and pan go on before the voice starts so its first buffer is right.
    Mix_Volume(v, volumeFor(gain));
    Uint8 left = Uint8(std::lround(255.f * std::min(1.f, 1.f - pan)));
    Uint8 right = Uint8(std::lround(255.f * std::min(1.f, 1.f + pan)));
    if (!Mix_SetPanning(v, left, right))
        audiofiles::logErrorOnce("pan", std::string("audio: panning unavailable (") + Mix_GetError() + ")");
    // A finished voice loses its effects, so the stamp goes on for each play.
    if (gStampOnsets.load(std::memory_order_relaxed) &&
        Mix_RegisterEffect(v, &MixerAudioBackend::onsetEffect, nullptr, this)) {
        armedAt_[size_t(v)] = monotonicSeconds();
        armed_[size_t(v)].store(handle, std::memory_order_release);
    }
    if (Mix_PlayChannel(v, c, loop ? -1 : 0) < 0) {
        audiofiles::logErrorOnce("play:" + fullPath,
                                 "audio: cannot play " + fullPath + " (" + Mix_GetError() + ")");
        voiceHandle_[v] = 0;
        return;
    }
    voiceHandle_[v] = handle;
    voiceGain_[v] = gain;
    handleVoice_[handle] = v;
}

void MixerAudioBackend::stopEffect(unsigned int handle) {
    auto it = handleVoice_.find(handle);
    if (it == handleVoice_.end()) return;
    int v = it->second;
    handleVoice_.erase(it);
    // The voice may since have been given to a newer effect.
    if (v < int(voiceHandle_.size()) && voiceHandle_[v] == handle) {
        voiceHandle_[v] = 0;
        Mix_HaltChannel(v);
    }
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    for (size_t v = 0; v < voiceHandle_.size(); ++v)
        if (voiceHandle_[v] && Mix_Playing(int(v))) Mix_Volume(int(v), volumeFor(voiceGain_[v]));
}

void MixerAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    if (fullPath != musicPath_ || !music_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicPath_ = fullPath;
        if (audiofiles::readSound(fullPath, audiofiles::SoundKind::Music, musicBytes_)) {
            SDL_RWops* rw = SDL_RWFromConstMem(musicBytes_.data(), int(musicBytes_.size()));
            music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
            if (!music_)
                audiofiles::logErrorOnce("decode:" + fullPath,
                                         "audio: cannot decode " + fullPath + " (" + Mix_GetError() + ")");
        }
    }
    if (!music_) {
        Mix_HaltMusic();
        return;
    }
    // 0 plays once, -1 forever; playing always starts from the beginning.
    if (Mix_PlayMusic(music_, loop ? -1 : 0) < 0)
        audiofiles::logErrorOnce("play:" + fullPath,
                                 "audio: cannot play " + fullPath + " (" + Mix_GetError() + ")");
}

void MixerAudioBackend::stopMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        musicBytes_.clear();
        musicPath_.clear();
    }
}

void MixerAudioBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(int(std::lround(std::clamp(volume, 0.f, 1.f) * kHeadroom * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::info(MixerInfo* out, bool resetPeaks) {
    out->frequency = frequency_;
    out->bufferFrames = bufferFrames_;
    out->outputChannels = outputChannels_;
    out->mixChannels = Mix_AllocateChannels(-1);
    out->cachedEffects = int(std::count_if(chunks_.begin(), chunks_.end(), [](auto& e) { return e.second; }));
    out->peakBeforeLimiter = peakIn_.load();
    out->peakAfterLimiter = peakOut_.load();
    out->peakLeft = peakLeft_.load();
    out->peakRight = peakRight_.load();
    out->mixedFrames = mixedFrames_.load();
    out->musicPosition = music_ ? Mix_GetMusicPosition(music_) : -1.0;
    out->callbacks = callbacks_.load();
    out->underruns = underruns_.load();
    out->longestCallbackGapMs = 1000.0 * longestGap_.load();
    if (resetPeaks) peakResets_.fetch_add(1, std::memory_order_release);
}

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudioBackend(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    auto backend = std::make_unique<MixerAudioBackend>();
    if (!backend->open(error)) return nullptr;
    return backend;
}

void setMixerOnsetStamps(bool on) { gStampOnsets.store(on); }

bool takeMixerOnsets(AudioBackend* backend, std::vector<EffectOnset>* out) {
    auto* mixer = dynamic_cast<MixerAudioBackend*>(backend);
    if (!mixer || !out) return false;
    mixer->takeOnsets(out);
    return true;
}

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

bool queryMixer(AudioBackend* backend, MixerInfo* info, bool resetPeaks) {
    auto* mixer = dynamic_cast<MixerAudioBackend*>(backend);
    if (!mixer || !info) return false;
    mixer->info(info, resetPeaks);
    return true;
}

void installMixerAudio() { AudioEngine::setDeviceFactory(createMixerAudioBackend); }

}  // namespace engine
