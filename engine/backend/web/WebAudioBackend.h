// Sound through the browser's Web Audio (the page's runtime.js does the
// node work). Each file is decoded once into an AudioBuffer and kept; each
// effect is a buffer source with its own gain into the effects bus; both
// buses meet in a limiter, so many effects at once do not clip.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Null (and `why` says so) when the browser has no Web Audio.
std::unique_ptr<AudioBackend> createWebAudioBackend(std::string* why);

}  // namespace engine
