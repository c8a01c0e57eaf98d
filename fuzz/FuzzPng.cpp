// Pictures: the PNG reading every sprite's file goes through (the fast
// reader for the common kind, libpng for the rest), then the premultiplied
// texture made from it. Where the fast reader takes a file, its pixels must
// be libpng's, set up the way the texture loader sets it up.
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Texture.h"

namespace {

// The input with every chunk's checksum made right: most changes the
// fuzzer makes would otherwise stop at the first checksum.
std::vector<uint8_t> withGoodChecksums(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + size);
    size_t pos = 8;
    while (pos + 12 <= out.size()) {
        const uint32_t len = uint32_t(out[pos]) << 24 | uint32_t(out[pos + 1]) << 16 |
                             uint32_t(out[pos + 2]) << 8 | uint32_t(out[pos + 3]);
        if (len > out.size() - pos - 12) break;
        const uint32_t crc = uint32_t(crc32(0, out.data() + pos + 4, uInt(len + 4)));
        uint8_t* c = out.data() + pos + 8 + len;
        c[0] = uint8_t(crc >> 24);
        c[1] = uint8_t(crc >> 16);
        c[2] = uint8_t(crc >> 8);
        c[3] = uint8_t(crc);
        pos += 12 + size_t(len);
    }
    return out;
}

void checkOne(const uint8_t* data, size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    checkOne(data, size);
    const std::vector<uint8_t> fixed = withGoodChecksums(data, size);
    if (fixed.size() >= 8 && std::memcmp(fixed.data(), data, size) != 0) checkOne(fixed.data(), fixed.size());
    return 0;
}

namespace {

void checkOne(const uint8_t* data, size_t size) {
    engine::Image img;
    std::string why;
    if (!img.loadPNGFromMemory(data, size, &why)) {
        FUZZ_CHECK(img.width == 0 && img.height == 0 && img.rgba.empty());
        FUZZ_CHECK(!why.empty());
        return;
    }
    FUZZ_CHECK(img.width > 0 && img.height > 0);
    FUZZ_CHECK(img.rgba.size() == size_t(img.width) * size_t(img.height) * 4);

    int w = 0, h = 0;
    const bool fastSaysYes = engine::pngReadsFast(data, size, &w, &h);
    engine::Image fast;
    if (engine::readPngFast(data, size, fast) == engine::PngRead::Done) {
        FUZZ_CHECK(fastSaysYes && w == fast.width && h == fast.height);
        engine::Image reference;
        std::string why;
        if (engine::readPngWithLibpng(data, size, reference, &why)) {
            FUZZ_CHECK(reference.width == fast.width && reference.height == fast.height);
            FUZZ_CHECK(reference.rgba == fast.rgba);
        }
        // Decoded into a bordered block, the same rows land in place.
        std::vector<uint8_t> block;
        int bw = 0, bh = 0;
        FUZZ_CHECK(engine::readPngFastBordered(data, size, 1, block, &bw, &bh) == engine::PngRead::Done);
        FUZZ_CHECK(bw == fast.width && bh == fast.height);
        const size_t stride = size_t(bw + 2) * 4;
        for (int y = 0; y < bh; ++y)
            FUZZ_CHECK(std::memcmp(&block[size_t(y + 1) * stride + 4], &fast.rgba[size_t(y) * size_t(bw) * 4],
                                   size_t(bw) * 4) == 0);
    }

    engine::Texture2D* t = engine::Texture2D::createWithImage(img);
    FUZZ_CHECK(t && t->getPixelsWide() == img.width && t->getPixelsHigh() == img.height);
    engine::AutoreleasePool::drain();
}

}  // namespace
