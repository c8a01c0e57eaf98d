// The backend without a device (tests, headless runs): checks that files
// exist, logs a missing one once, and keeps count of effects that would be
// sounding, from their length in the file and the virtual clock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    using Clock = std::function<double()>;
    // The clock defaults to the director's virtual time.
    explicit NullAudioBackend(Clock clock = {});

    const char* name() const override { return "null"; }
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override { musicVolume_ = volume; }
    void playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                    unsigned int handle) override;
    void stopEffect(unsigned int handle) override;
    bool isEffectPlaying(unsigned int handle) override;
    void stopAll() override { effects_.clear(); }
    void setEffectsVolume(float volume) override { effectsVolume_ = volume; }
    bool preload(const std::string& fullPath) override;
    int playingCount() override;

    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    // Seconds the file lasts, negative when unknown or missing (cached).
    double lengthOf(const std::string& fullPath, bool effect);

private:
    struct Playing {
        unsigned int handle;
        double end;  // infinity for loops and unknown lengths
    };
    double now() const;
    void prune();

    Clock clock_;
    std::unordered_map<std::string, double> lengths_;  // negative: missing or unknown
    std::unordered_map<std::string, bool> exists_;
    std::vector<Playing> effects_;
    std::string music_;
    bool musicLoop_ = false;
    double musicStart_ = 0.0;
    bool musicPlaying_ = false;
    float musicVolume_ = 1.f, effectsVolume_ = 1.f;
};

}  // namespace engine
