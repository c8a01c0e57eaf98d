// Pictures: the PNG reading every sprite's file goes through (the fast
// reader for the common kind, libpng for the rest), then the premultiplied
// texture made from it. Where the fast reader takes a file, its pixels must
// be libpng's, set up the way the texture loader sets it up.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Texture.h"

namespace {

struct Source {
    const uint8_t* data;
    size_t size, pos = 0;
};

void readFrom(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (s->size - s->pos < n) png_error(png, "short");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// libpng's straight RGBA8 of the file, or false when libpng refuses it.
bool libpngRgba(const uint8_t* data, size_t size, int* w, int* h, std::vector<uint8_t>* px) {
    Source src{data, size};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Everything below is set before the jump can come back here, or not used after it.
    static std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, readFrom);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > 16384 || height > 16384) png_error(png, "size");
    const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "layout");
    px->assign(size_t(width) * height * 4, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = px->data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *w = int(width);
    *h = int(height);
    return true;
}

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
        std::vector<uint8_t> reference;
        int rw = 0, rh = 0;
        if (libpngRgba(data, size, &rw, &rh, &reference)) {
            FUZZ_CHECK(rw == fast.width && rh == fast.height);
            FUZZ_CHECK(reference == fast.rgba);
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
