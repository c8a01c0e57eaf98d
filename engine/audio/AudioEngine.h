// The audio facade: one background track and any number of sound effects.
// Every call is journaled (see docs/journal.md). Volumes are 0.0 - 1.0.
// Files are looked up in the resources folder. Failures (missing or
// undecodable file, no device) are logged once per file and stay silent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioBackend;

class AudioEngine {
public:
    // Makes the sound device's backend, or nullptr with the reason in *why.
    using DeviceFactory = std::unique_ptr<AudioBackend> (*)(std::string* why);
    // A device backend registers itself here (the desktop's SDL2_mixer does
    // through installMixerAudio); the engine never names one.
    static void setDeviceFactory(DeviceFactory factory);
    // Chooses the backend: the registered device, or the null backend (tests,
    // headless). When the device cannot open, logs once and falls back to null.
    static void init(bool useDevice);
    static void end();
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* backend();
    static void setSearchPath(const std::string& dir);
    static std::string fullPath(const std::string& file);

    // Background track: a new track replaces the old; plays from its start.
    static void playBackgroundMusic(const std::string& file, bool loop);
    // Stops the track; its data stays loaded unless releaseData.
    static void stopBackgroundMusic(bool releaseData = false);
    static bool isBackgroundMusicPlaying();
    static void setBackgroundMusicVolume(float v);
    static float getBackgroundMusicVolume();

    // Returns a handle that is unique in the process and never 0.
    static unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                   float pan = 0.0f, float gain = 1.0f);
    // Unknown or finished handles are ignored.
    static void stopEffect(unsigned int handle);
    static void stopAllEffects();
    static void setEffectsVolume(float v);
    static float getEffectsVolume();
    static void preloadEffect(const std::string& file);
    // After a file was replaced or removed: the next play reads it afresh.
    static void unloadEffect(const std::string& file);
    // Number of effects sounding now (device backend; the null backend counts
    // effects started and not stopped whose length has not run out).
    static int playingEffects();
};

}  // namespace engine
