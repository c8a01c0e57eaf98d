#include "engine/audio/VoiceCapture.h"

namespace engine {

namespace {
VoiceCapture::Factory& factory() {
    static VoiceCapture::Factory f = nullptr;
    return f;
}
}  // namespace

void VoiceCapture::setFactory(Factory f) { factory() = f; }

std::unique_ptr<VoiceCapture> VoiceCapture::create() {
    if (factory()) return factory()();
    return std::make_unique<NullVoiceCapture>();
}

bool NullVoiceCapture::start(int rate, std::string* why) {
    (void)rate;
    if (why) *why = "no capture device in this build";
    return false;
}

}  // namespace engine
