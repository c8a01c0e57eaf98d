#include "engine/render/PictureLimits.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

bool pictureSizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

bool pngClaimFitsFile(const uint8_t* data, size_t size, std::string* why) {
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!data || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return true;
    if (std::memcmp(data + 12, "IHDR", 4) != 0 || be32(data + 8) != 13) return true;
    const uint8_t* h = data + 16;
    const uint64_t width = be32(h), height = be32(h + 4);
    const unsigned depth = h[8], colour = h[9];
    if (!pictureSizeAllowed(width, height)) {
        if (why)
            *why = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
                   " out of range (at most " + std::to_string(kMaxPictureSide) + " a side, " +
                   std::to_string(kMaxPicturePixels) + " pixels)";
        return false;
    }
    const unsigned channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : 4;
    uint64_t idat = 0;
    size_t pos = 8;
    while (pos + 12 <= size) {
        const uint32_t len = be32(data + pos);
        if (len > size - pos - 12) {
            idat += size - pos - 12;  // truncated: what is there
            break;
        }
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0) idat += len;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;
        pos += size_t(len) + 12;
    }
    // Rows without their filter bytes: less than any layout inflates to.
    const uint64_t rowBytes = (width * channels * std::max(depth, 1u) + 7) / 8;
    const uint64_t least = rowBytes * height;
    if (least > idat * kMaxInflateRatio + kMaxInflateRatio) {
        if (why)
            *why = "file too small for the " + std::to_string(width) + " x " + std::to_string(height) +
                   " picture it claims (" + std::to_string(idat) + " bytes of pixel data)";
        return false;
    }
    return true;
}

}  // namespace engine
