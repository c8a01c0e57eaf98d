// The browser's microphone behind engine::VoiceCapture: capture.js asks for
// it (getUserMedia, only now that the grown-up pressed record) and collects
// what an AudioWorklet hears at the audio context's rate; here it becomes
// 16-bit mono at the rate the game asked for.
#include <emscripten.h>

#include <cstdlib>
#include <optional>

#include "engine/audio/Resampler.h"
#include "engine/audio/VoiceCapture.h"
#include "engine/backend/web/Web.h"

namespace engine::web {

namespace {

// clang-format off
EM_JS(int, jsCaptureStart, (), { return Module.wimbrelCapture.start(); });
EM_JS(void, jsCaptureStop, (int id), { Module.wimbrelCapture.stop(id); });
EM_JS(int, jsCaptureRate, (int id), { return Module.wimbrelCapture.rate(id); });
EM_JS(int, jsCaptureAvailable, (int id), { return Module.wimbrelCapture.available(id); });
EM_JS(int, jsCaptureTake, (int id, float* to, int max), {
    return Module.wimbrelCapture.take(id, function (chunk, at) { HEAPF32.set(chunk, (to >> 2) + at); }, max);
});
// Why the capture failed (malloc'ed, the caller frees), or null while it has not.
EM_JS(char*, jsCaptureFailure, (int id), {
    var why = Module.wimbrelCapture.failure(id);
    if (why === null) return 0;
    var n = lengthBytesUTF8(why) + 1;
    var p = _malloc(n);
    stringToUTF8(why, p, n);
    return p;
});
// clang-format on

std::string takeString(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

class WebVoiceCapture : public VoiceCapture {
public:
    ~WebVoiceCapture() override { stop(); }

    bool start(int rate, std::string* why) override {
        stop();
        // The page answers at once only when it cannot even ask (no media
        // devices on a page not served securely, no Web Audio).
        id_ = jsCaptureStart();
        if (id_ <= 0) {
            if (why) *why = takeString(jsCaptureFailure(id_));
            id_ = 0;
            return false;
        }
        rate_ = rate;
        resampler_.reset();
        return true;
    }

    void take(std::vector<int16_t>& out) override {
        if (!id_) return;
        const int n = jsCaptureAvailable(id_);
        if (n <= 0) return;
        if (!resampler_) resampler_.emplace(jsCaptureRate(id_), rate_);
        heard_.resize(size_t(n));
        const int got = jsCaptureTake(id_, heard_.data(), n);
        resampler_->push(heard_.data(), size_t(got), out);
    }

    bool failed(std::string* why) override {
        if (!id_) return false;
        char* p = jsCaptureFailure(id_);
        if (!p) return false;
        if (why) *why = p;
        std::free(p);
        return true;
    }

    void stop() override {
        if (!id_) return;
        jsCaptureStop(id_);
        id_ = 0;
    }

private:
    int id_ = 0;
    int rate_ = 22050;
    std::optional<Resampler> resampler_;
    std::vector<float> heard_;
};

std::unique_ptr<VoiceCapture> createWebCapture() { return std::make_unique<WebVoiceCapture>(); }

}  // namespace

void installWebCapture() { VoiceCapture::setFactory(createWebCapture); }

}  // namespace engine::web
