#include "engine/backend/web/WebAudioBackend.h"

#include <emscripten.h>

#include <string>
#include <unordered_set>

#include "engine/audio/AudioFiles.h"

namespace engine {

namespace {

// The page's audio object (runtime.js), called by name.
// clang-format off
EM_JS(int, jsAudioStart, (int voices), { return Module.wimbrelAudio.start(voices) ? 1 : 0; });
EM_JS(void, jsPlayMusic, (const char* path, int loop), { Module.wimbrelAudio.playMusic(UTF8ToString(path), !!loop); });
EM_JS(void, jsStopMusic, (int release), { Module.wimbrelAudio.stopMusic(!!release); });
EM_JS(int, jsMusicPlaying, (), { return Module.wimbrelAudio.musicPlaying() ? 1 : 0; });
EM_JS(void, jsMusicVolume, (float v), { Module.wimbrelAudio.setMusicVolume(v); });
EM_JS(void, jsPlayEffect, (const char* path, int loop, float pitch, float pan, float gain, unsigned handle), {
    Module.wimbrelAudio.playEffect(UTF8ToString(path), !!loop, pitch, pan, gain, handle);
});
EM_JS(void, jsStopEffect, (unsigned handle), { Module.wimbrelAudio.stopEffect(handle); });
EM_JS(int, jsEffectPlaying, (unsigned handle), { return Module.wimbrelAudio.effectPlaying(handle) ? 1 : 0; });
EM_JS(void, jsStopAll, (), { Module.wimbrelAudio.stopAll(); });
EM_JS(void, jsEffectsVolume, (float v), { Module.wimbrelAudio.setEffectsVolume(v); });
EM_JS(void, jsPreload, (const char* path), { Module.wimbrelAudio.decode(UTF8ToString(path)); });
EM_JS(int, jsPlayingCount, (), { return Module.wimbrelAudio.playingCount(); });
EM_JS(void, jsUnload, (const char* path), { Module.wimbrelAudio.unload(UTF8ToString(path)); });
// clang-format on

class WebAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "webaudio"; }
    void playMusic(const std::string& fullPath, bool loop) override {
        if (!readable(fullPath, false)) {
            jsStopMusic(0);
            return;
        }
        jsPlayMusic(fullPath.c_str(), loop);
    }
    void stopMusic(bool releaseData) override { jsStopMusic(releaseData); }
    bool isMusicPlaying() const override { return jsMusicPlaying() != 0; }
    void setMusicVolume(float volume) override { jsMusicVolume(volume); }
    void playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                    unsigned int handle) override {
        if (!readable(fullPath, true)) return;
        if (pitch != 1.f)
            audiofiles::logErrorOnce("pitch", "audio: pitch other than 1.0 is not supported; playing at 1.0");
        jsPlayEffect(fullPath.c_str(), loop, pitch, pan, gain, handle);
    }
    void stopEffect(unsigned int handle) override { jsStopEffect(handle); }
    bool isEffectPlaying(unsigned int handle) override { return jsEffectPlaying(handle) != 0; }
    void stopAll() override { jsStopAll(); }
    void setEffectsVolume(float volume) override { jsEffectsVolume(volume); }
    bool preload(const std::string& fullPath) override {
        if (!readable(fullPath, true)) return false;
        jsPreload(fullPath.c_str());
        return true;
    }
    int playingCount() override { return jsPlayingCount(); }
    // A file that was replaced or removed (a family recording): decoded
    // again, and looked for again, at its next play.
    void unload(const std::string& fullPath) override {
        found_.erase(fullPath);
        refused_.erase(fullPath);
        jsUnload(fullPath.c_str());
    }

private:
    // Files found once are not looked for again on every play; a missing one
    // is, since its pack may still arrive.
    // An effect is decoded whole: one too long is refused from its headers
    // for good, with the desktop's line. The browser's decoder says the rest.
    bool readable(const std::string& path, bool effect) {
        if (found_.count(path)) return true;
        if (refused_.count(path)) return false;
        if (effect && audiofiles::effectTooLong(path)) {
            refused_.insert(path);
            return false;
        }
        if (!audiofiles::existsOrLogOnce(path)) return false;
        found_.insert(path);
        return true;
    }
    std::unordered_set<std::string> found_;
    std::unordered_set<std::string> refused_;
};

}  // namespace

std::unique_ptr<AudioBackend> createWebAudioBackend(std::string* why) {
    if (!jsAudioStart(kEffectVoices)) {
        if (why) *why = "this browser has no Web Audio";
        return nullptr;
    }
    return std::make_unique<WebAudioBackend>();
}

}  // namespace engine

// runtime.js reports a file its browser could not decode.
extern "C" EMSCRIPTEN_KEEPALIVE void wimbrel_audio_undecodable(const char* path) {
    const std::string p = path ? path : "";
    engine::audiofiles::logErrorOnce(p, "audio: cannot decode " + p);
}
