// SDL2's capture device behind engine::VoiceCapture.
#pragma once

namespace engine {
void installSdlCapture();
}
