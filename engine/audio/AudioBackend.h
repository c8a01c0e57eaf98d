// What the audio facade needs from a sound backend. The facade hands over
// full paths, handles it has allocated and volumes already clamped to 0..1;
// a backend never sees the journal. All calls come from the main thread.
//
// Every backend gives effects the same voices:
// - At most kEffectVoices effects sound at once (loops included).
// - An effect started when all of them sound stops the oldest one, so a new
//   touch is always heard; a touch is what a child waits on, a sound begun
//   long ago is what they have stopped listening to.
// - Effects play at their recorded rate: the game asks for no other pitch.
//   Another pitch is accepted, played at 1.0, and the device backends log
//   it once.
// tests/engine/AudioContract.json checks this against the mixer and the
// Web Audio backend alike.
#pragma once

#include <string>

namespace engine {

constexpr int kEffectVoices = 64;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // Starts `fullPath` from its beginning, replacing any track playing.
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    // Stops the track; its decoder stays open unless releaseData.
    virtual void stopMusic(bool releaseData) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    // Starts an effect under `handle` (unique, never 0). The heard level is
    // gain * effects volume. A missing or undecodable file stays silent.
    virtual void playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                            unsigned int handle) = 0;
    // Unknown or finished handles are ignored.
    virtual void stopEffect(unsigned int handle) = 0;
    // Whether the effect started under `handle` still sounds (or waits for
    // its decoding).
    virtual bool isEffectPlaying(unsigned int handle) = 0;
    virtual void stopAll() = 0;
    // Applies to effects already sounding as well as later ones.
    virtual void setEffectsVolume(float volume) = 0;
    // Decodes and caches the effect; returns false when it cannot be used.
    virtual bool preload(const std::string& fullPath) = 0;
    // Drops a cached effect so the next play reads the file again (a file
    // that was replaced); effects of it still sounding stop.
    virtual void unload(const std::string& fullPath) { (void)fullPath; }
    // Effects sounding now.
    virtual int playingCount() = 0;
};

}  // namespace engine
