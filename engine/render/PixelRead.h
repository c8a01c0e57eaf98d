// One-pixel read-back from whatever framebuffer is bound when it runs. Meant
// for custom render commands (hit tests read the pixel under a finger after
// drawing one node into a 1 x 1 target).
#pragma once

#include <cstdint>

namespace engine {

// Reads the RGBA8 pixel at (x, y) in framebuffer pixels (origin bottom-left)
// into out[0..3]. Needs a current GL context. Returns false, and zeroes out,
// when GL reports an error.
bool readPixelRGBA(int x, int y, uint8_t out[4]);

}  // namespace engine
