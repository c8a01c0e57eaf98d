#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    std::string searchPath;
    float musicVolume = 1.f;
    float effectsVolume = 1.f;
    unsigned int lastHandle = 0;
    AudioEngine::DeviceFactory deviceFactory = nullptr;  // registered by a device backend
};

AudioState& state() {
    static AudioState s;
    return s;
}

// Calls made before init() still land somewhere harmless.
AudioBackend& active() {
    AudioState& s = state();
    if (!s.backend) s.backend = std::make_unique<NullAudioBackend>();
    return *s.backend;
}

float clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }

}  // namespace

void AudioEngine::setDeviceFactory(DeviceFactory factory) { state().deviceFactory = factory; }

void AudioEngine::init(bool useDevice) {
    if (useDevice) {
        std::string why = "no sound backend in this build";
        if (auto device = state().deviceFactory ? state().deviceFactory(&why) : nullptr) {
            setBackend(std::move(device));
            return;
        }
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("audio: no sound device (%s); running silent", why.c_str());
        }
    }
    setBackend(std::make_unique<NullAudioBackend>());
}

void AudioEngine::end() {
    AudioState& s = state();
    if (s.backend) {
        s.backend->stopAll();
        s.backend->stopMusic(true);
    }
    s.backend.reset();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = state();
    if (s.backend) {
        s.backend->stopAll();
        s.backend->stopMusic(true);
    }
    s.backend = std::move(backend);
    if (s.backend) {
        s.backend->setMusicVolume(s.musicVolume);
        s.backend->setEffectsVolume(s.effectsVolume);
    }
}

AudioBackend* AudioEngine::backend() { return &active(); }

void AudioEngine::setSearchPath(const std::string& dir) { state().searchPath = dir; }

std::string AudioEngine::fullPath(const std::string& file) {
    const std::string& dir = state().searchPath;
    if (file.empty() || file.front() == '/' || dir.empty()) return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Journal::record("music", {{"file", file}, {"loop", loop}});
    active().playMusic(fullPath(file), loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    Journal::record("stop-music", {{"release", releaseData}});
    active().stopMusic(releaseData);
}

bool AudioEngine::isBackgroundMusicPlaying() { return active().isMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float v) {
    AudioState& s = state();
    s.musicVolume = clamp01(v);
    Journal::record("music-volume", {{"value", double(s.musicVolume)}});
    active().setMusicVolume(s.musicVolume);
}

float AudioEngine::getBackgroundMusicVolume() { return state().musicVolume; }

unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    AudioState& s = state();
    if (++s.lastHandle == 0) s.lastHandle = 1;  // 0 means "no effect" to callers
    unsigned int handle = s.lastHandle;
    pan = std::isnan(pan) ? 0.f : std::clamp(pan, -1.f, 1.f);
    gain = std::isnan(gain) ? 0.f : std::max(gain, 0.f);
    if (!(pitch > 0.f) || !std::isfinite(pitch)) pitch = 1.f;
    Journal::record("effect", {{"file", file},
                               {"loop", loop},
                               {"pitch", double(pitch)},
                               {"pan", double(pan)},
                               {"gain", double(gain)},
                               {"handle", int64_t(handle)}});
    active().playEffect(fullPath(file), loop, pitch, pan, gain, handle);
    return handle;
}

void AudioEngine::stopEffect(unsigned int handle) {
    Journal::record("stop-effect", {{"handle", int64_t(handle)}});
    if (handle != 0) active().stopEffect(handle);
}

void AudioEngine::stopAllEffects() {
    Journal::record("stop-all-effects");
    active().stopAll();
}

void AudioEngine::setEffectsVolume(float v) {
    AudioState& s = state();
    s.effectsVolume = clamp01(v);
    Journal::record("effects-volume", {{"value", double(s.effectsVolume)}});
    active().setEffectsVolume(s.effectsVolume);
}

float AudioEngine::getEffectsVolume() { return state().effectsVolume; }

void AudioEngine::unloadEffect(const std::string& file) {
    Journal::record("unload", {{"file", file}});
    active().unload(fullPath(file));
}

void AudioEngine::preloadEffect(const std::string& file) {
    Journal::record("preload", {{"file", file}});
    active().preload(fullPath(file));
}

int AudioEngine::playingEffects() { return active().playingCount(); }

}  // namespace engine
