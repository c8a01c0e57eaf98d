/*
 * Records mono 16-bit sound from the default capture device. SDL's audio thread appends each
 * buffer to a list, and the caller drains it with take(), both under one mutex. The device id
 * doubles as the running flag: zero means there is nothing to close.
 */
#include "engine/backend/SdlVoiceCapture.h"

#include <SDL.h>

#include <mutex>

#include "engine/audio/VoiceCapture.h"

namespace engine {

namespace {

class SdlVoiceCapture : public VoiceCapture {
public:
    ~SdlVoiceCapture() override { stop(); }

    bool start(int rate, std::string* why) override {
        stop();
        // Counted by SDL: the mixer's own use of the subsystem is left alone.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (why) *why = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &SdlVoiceCapture::heard;
        want.userdata = this;
        // SDL converts whatever the device gives to this exact format.
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        // stop() returns early while device_ is 0, so the subsystem's count must be given back
        // here.
        if (device_ == 0) {
            if (why) *why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens a device paused; 0 sets it recording.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void take(std::vector<int16_t>& out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Appended, so samples already in out stay in front.
        out.insert(out.end(), heard_.begin(), heard_.end());
        heard_.clear();
    }

    void stop() override {
        if (device_ == 0) return;
        // Closing waits for a running callback to end, so heard() cannot touch this object
        // afterwards; holding mutex_ here could deadlock.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    // On SDL's audio thread.
    static void heard(void* self, Uint8* stream, int len) {
        auto* c = static_cast<SdlVoiceCapture*>(self);
        const auto* s = reinterpret_cast<const int16_t*>(stream);
        std::lock_guard<std::mutex> lock(c->mutex_);
        // len counts bytes, two a sample: 2048 bytes add 1024 samples.
        c->heard_.insert(c->heard_.end(), s, s + len / 2);
    }

    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    std::vector<int16_t> heard_;
};

std::unique_ptr<VoiceCapture> createSdlCapture() { return std::make_unique<SdlVoiceCapture>(); }

}  // namespace

void installSdlCapture() { VoiceCapture::setFactory(createSdlCapture); }

}  // namespace engine
