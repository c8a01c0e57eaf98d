// MP3 encoding through LAME: mono, 44.1 kHz, constant bit rate, with the
// Info tag that tells gapless decoders the encoder delay and padding (so the
// loops loop without a click).
#pragma once

#include <string>

#include "Synth.h"

namespace assetgen {

// Returns the whole file; empty on failure.
std::string encodeMp3(const Pcm& pcm, int kbps);

}  // namespace assetgen
