#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <limits>

#include "engine/audio/AudioFiles.h"
#include "engine/core/Director.h"

namespace engine {

namespace {
constexpr double kForever = std::numeric_limits<double>::infinity();
}

NullAudioBackend::NullAudioBackend(Clock clock) : clock_(std::move(clock)) {}

double NullAudioBackend::now() const {
    if (clock_) return clock_();
    Director* d = Director::existingInstance();  // reading the clock never creates a director
    return d ? d->time() : 0.0;
}

double NullAudioBackend::lengthOf(const std::string& fullPath, bool effect) {
    auto it = lengths_.find(fullPath);
    if (it != lengths_.end()) return it->second;
    // Checked as the window build checks before decoding, so that a file it
    // would refuse is refused here too, with the same line.
    std::vector<uint8_t> bytes;
    double len = -1.0;
    const bool ok = audiofiles::readSound(
        fullPath, effect ? audiofiles::SoundKind::Effect : audiofiles::SoundKind::Music, bytes, &len);
    exists_[fullPath] = ok;
    lengths_[fullPath] = len;
    return len;
}

void NullAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    lengthOf(fullPath, false);
    music_ = fullPath;
    musicLoop_ = loop;
    musicStart_ = now();
    musicPlaying_ = exists_[fullPath];
}

void NullAudioBackend::stopMusic(bool releaseData) {
    musicPlaying_ = false;
    if (releaseData) music_.clear();
}

bool NullAudioBackend::isMusicPlaying() const {
    if (!musicPlaying_) return false;
    if (musicLoop_) return true;
    auto it = lengths_.find(music_);
    double len = it == lengths_.end() ? -1.0 : it->second;
    return len < 0.0 || now() < musicStart_ + len;
}

void NullAudioBackend::playEffect(const std::string& fullPath, bool loop, float, float, float,
                                  unsigned int handle) {
    double len = lengthOf(fullPath, true);
    if (!exists_[fullPath]) return;  // a missing file is silent
    prune();
    // Full: the oldest gives way (AudioBackend.h).
    if (effects_.size() >= size_t(kEffectVoices)) effects_.erase(effects_.begin());
    effects_.push_back({handle, (loop || len < 0.0) ? kForever : now() + len});
}

bool NullAudioBackend::isEffectPlaying(unsigned int handle) {
    prune();
    return std::any_of(effects_.begin(), effects_.end(),
                       [handle](const Playing& p) { return p.handle == handle; });
}

void NullAudioBackend::stopEffect(unsigned int handle) {
    std::erase_if(effects_, [handle](const Playing& p) { return p.handle == handle; });
}

bool NullAudioBackend::preload(const std::string& fullPath) {
    lengthOf(fullPath, true);
    return exists_[fullPath];
}

void NullAudioBackend::prune() {
    double t = now();
    std::erase_if(effects_, [t](const Playing& p) { return p.end <= t; });
}

int NullAudioBackend::playingCount() {
    prune();
    return int(effects_.size());
}

}  // namespace engine
