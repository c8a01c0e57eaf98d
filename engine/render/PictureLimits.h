// What a picture may cost, checked before anything is allocated for it. Both
// builds use it: the desktop's decoders and the browser's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// What a picture may cost. The game's largest picture is 1366 x 768, 2732 x
// 1536 in its 2x set (the generator leaves out a 3x picture over these
// limits); a file claiming more is refused before anything is allocated.
constexpr uint32_t kMaxPictureSide = 4096;
constexpr uint64_t kMaxPicturePixels = uint64_t(8) << 20;  // 32 MB decoded
bool pictureSizeAllowed(uint64_t width, uint64_t height);
// Deflate's densest: one 258-byte match per two bits.
constexpr uint64_t kMaxInflateRatio = 1032;

// Whether the file could hold the picture its header claims: deflate
// packs at most 1032 bytes into one, so pixel data much larger than that
// times the compressed bytes is a lie (a "picture bomb"), as is a size over
// the limit. Cheap: reads the chunk headers only. False with `why` set
// when the claim cannot be true; true for anything it cannot judge (no
// header yet), which the decoder then refuses on its own.
bool pngClaimFitsFile(const uint8_t* data, size_t size, std::string* why);

}  // namespace engine
