// A PNG reader for the common kind of picture - 8 bits per channel, RGBA or
// RGB, not interlaced - that inflates with libdeflate in one call and
// unfilters the rows itself: about two and a half times as fast as libpng
// on the game's pictures (bench_render). Anything else, and any file it
// finds damaged, is left to libpng, which also words the error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/PictureLimits.h"

namespace engine {

struct Image;

enum class PngRead {
    Done,        // out holds the picture, straight RGBA
    NotHandled,  // another kind of PNG, or damaged: ask libpng
};

PngRead readPngFast(const uint8_t* data, size_t size, Image& out);

// The same picture, straight RGBA, into `out` laid out with `border` texels
// of room on every side (rows (w + 2 * border) * 4 bytes apart; the border
// left as it comes), without a second picture-sized buffer.
PngRead readPngFastBordered(const uint8_t* data, size_t size, int border, std::vector<uint8_t>& out,
                            int* width, int* height);

// libpng's reading of any PNG to straight RGBA8, the way the texture
// loader sets it up (what readPngFast leaves to it). On failure returns
// false, leaves `out` empty and says why in `error`.
bool readPngWithLibpng(const uint8_t* data, size_t size, Image& out, std::string* error);

// Whether readPngFast takes this file - its kind, chunk layout and
// checksums, the pixel data itself not inflated - and the picture's size.
// Cheap: the texture cache asks it before handing the decoding to a worker.
bool pngReadsFast(const uint8_t* data, size_t size, int* width, int* height);

}  // namespace engine
