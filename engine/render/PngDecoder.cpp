#include "engine/render/PngDecoder.h"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// One decompressor per thread (pictures are decoded on worker threads too):
// allocating one costs more than a small picture's inflate.
libdeflate_decompressor* decompressor() {
    struct Holder {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Holder() { libdeflate_free_decompressor(d); }
    };
    thread_local Holder holder;
    return holder.d;
}

inline uint8_t paeth(int a, int b, int c) {
    // p = a + b - c; the distances |p - a|, |p - b|, |p - c| without p.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Paeth for four-byte pixels, one pixel per step in 16-bit lanes; ties go
// to the left neighbour, then to the one above, as the format says.
void paeth4(const uint8_t* src, uint8_t* dst, const uint8_t* prev, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    auto widen = [&](const uint8_t* p) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    };
    auto absolute = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
    auto pick = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    __m128i left = zero, upLeft = zero;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i up = widen(prev + i);
        const __m128i toLeft = _mm_sub_epi16(up, upLeft);  // p - a
        const __m128i toUp = _mm_sub_epi16(left, upLeft);  // p - b
        const __m128i da = absolute(toLeft), db = absolute(toUp);
        const __m128i dc = absolute(_mm_add_epi16(toLeft, toUp));  // p - c
        const __m128i best = _mm_min_epi16(_mm_min_epi16(da, db), dc);
        const __m128i guess =
            pick(_mm_cmpeq_epi16(best, da), left, pick(_mm_cmpeq_epi16(best, db), up, upLeft));
        const __m128i pixel = _mm_and_si128(_mm_add_epi16(widen(src + i), guess), _mm_set1_epi16(0xff));
        const int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel));
        std::memcpy(dst + i, &out, 4);
        left = pixel;
        upLeft = up;
    }
}
#endif

// Undoes one row's filter: src is the filtered row, dst receives it (dst may
// lie at or before src in the same buffer), prev is the row above, already
// undone (nullptr for the first row). bpp bytes per pixel.
template <int bpp>
bool unfilter(uint8_t type, const uint8_t* src, uint8_t* dst, const uint8_t* prev, size_t n) {
    switch (type) {
        case 0:
            std::memmove(dst, src, n);
            return true;
        case 1:
            for (size_t i = 0; i < n; ++i) dst[i] = uint8_t(src[i] + (i >= bpp ? dst[i - bpp] : 0));
            return true;
        case 2:
            if (prev) {
                for (size_t i = 0; i < n; ++i) dst[i] = uint8_t(src[i] + prev[i]);
            } else {
                std::memmove(dst, src, n);
            }
            return true;
        case 3:
            for (size_t i = 0; i < n; ++i) {
                const int a = i >= bpp ? dst[i - bpp] : 0, b = prev ? prev[i] : 0;
                dst[i] = uint8_t(src[i] + ((a + b) >> 1));
            }
            return true;
        case 4:
            if (!prev) {
                // With no row above, Paeth picks the left neighbour.
                for (size_t i = 0; i < n; ++i) dst[i] = uint8_t(src[i] + (i >= bpp ? dst[i - bpp] : 0));
                return true;
            }
#if defined(__SSE2__)
            if (bpp == 4) {
                paeth4(src, dst, prev, n);
                return true;
            }
#endif
            for (size_t i = 0; i < bpp; ++i) dst[i] = uint8_t(src[i] + prev[i]);
            for (size_t i = bpp; i < n; ++i)
                dst[i] = uint8_t(src[i] + paeth(dst[i - bpp], prev[i], prev[i - bpp]));
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace {

struct Layout {
    uint32_t width = 0, height = 0;
    int channels = 0;
};

// Walks the chunks: the header of a kind we read, every checksum right, an
// end chunk. With `compressed` it gathers the pixel data as well.
bool walkChunks(const uint8_t* data, size_t size, Layout& out, std::vector<uint8_t>* compressed) {
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!data || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    bool sawHeader = false, sawData = false;
    uint64_t dataBytes = 0;
    size_t pos = 8;
    while (pos + 12 <= size) {
        const uint32_t len = be32(data + pos);
        if (len > size - pos - 12) return false;  // truncated
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = data + pos + 8;
        // Chunk checksums over type and body, as libpng checks them.
        if (libdeflate_crc32(0, type, len + 4) != be32(body + len)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (sawHeader || len != 13) return false;
            out.width = be32(body);
            out.height = be32(body + 4);
            const uint8_t depth = body[8], colour = body[9];
            const uint8_t method = body[10], filter = body[11], interlace = body[12];
            if (depth != 8 || method != 0 || filter != 0 || interlace != 0) return false;
            if (colour == 6) {
                out.channels = 4;
            } else if (colour == 2) {
                out.channels = 3;
            } else {
                return false;
            }
            sawHeader = true;
        } else if (!sawHeader) {
            return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            sawData = true;
            dataBytes += len;
            if (compressed) compressed->insert(compressed->end(), body, body + len);
        } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0) {
            return false;  // transparency from a key colour: libpng's job
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (!sawData || !pictureSizeAllowed(out.width, out.height)) return false;
            // More pixels than the data could inflate to: libpng says why.
            const uint64_t raw = (uint64_t(out.width) * uint64_t(out.channels) + 1) * out.height;
            return raw <= dataBytes * kMaxInflateRatio + kMaxInflateRatio;
        }
        pos += size_t(len) + 12;
    }
    return false;
}

}  // namespace

bool pngReadsFast(const uint8_t* data, size_t size, int* width, int* height) {
    Layout l;
    if (!walkChunks(data, size, l, nullptr)) return false;
    *width = int(l.width);
    *height = int(l.height);
    return true;
}

PngRead readPngFastBordered(const uint8_t* data, size_t size, int border, std::vector<uint8_t>& out,
                            int* outWidth, int* outHeight) {
    Layout layout;
    std::vector<uint8_t> compressed;
    if (border < 0 || !walkChunks(data, size, layout, &compressed)) return PngRead::NotHandled;
    const uint32_t width = layout.width, height = layout.height;
    const int channels = layout.channels;

    // The inflated rows go at the end of the one buffer and are undone from
    // the top into their places in the bordered layout, which always lie
    // before what is still to be read (rows grow by at most 7 bytes plus the
    // border, and the buffer has the border's rows of room ahead).
    const size_t stride = size_t(width) * size_t(channels);
    const size_t rawSize = (stride + 1) * size_t(height);
    const size_t outStride = (size_t(width) + 2 * size_t(border)) * 4;
    const size_t outSize = outStride * (size_t(height) + 2 * size_t(border));
    const size_t total = std::max(rawSize, outSize);
    out.resize(total);
    uint8_t* raw = out.data() + (total - rawSize);
    size_t got = 0;
    if (libdeflate_zlib_decompress(decompressor(), compressed.data(), compressed.size(), raw, rawSize,
                                   &got) != LIBDEFLATE_SUCCESS ||
        got != rawSize)
        return PngRead::NotHandled;
    std::vector<uint8_t>().swap(compressed);

    // Three-byte rows are undone into a row of their own (the next row's
    // filter needs them as they are), then widened into place.
    std::vector<uint8_t> rows;
    if (channels == 3) rows.resize(2 * stride);
    const uint8_t* prev = nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = raw + size_t(y) * (stride + 1);
        uint8_t* dst = out.data() + (size_t(y) + size_t(border)) * outStride + size_t(border) * 4;
        const uint8_t type = src[0];
        if (channels == 4) {
            if (!unfilter<4>(type, src + 1, dst, prev, stride)) return PngRead::NotHandled;
            prev = dst;
        } else {
            uint8_t* row = rows.data() + (y % 2) * stride;
            if (!unfilter<3>(type, src + 1, row, prev, stride)) return PngRead::NotHandled;
            for (uint32_t x = 0; x < width; ++x) {
                dst[x * 4] = row[x * 3];
                dst[x * 4 + 1] = row[x * 3 + 1];
                dst[x * 4 + 2] = row[x * 3 + 2];
                dst[x * 4 + 3] = 255;
            }
            prev = row;
        }
    }
    out.resize(outSize);
    *outWidth = int(width);
    *outHeight = int(height);
    return PngRead::Done;
}

PngRead readPngFast(const uint8_t* data, size_t size, Image& out) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (readPngFastBordered(data, size, 0, px, &w, &h) != PngRead::Done) return PngRead::NotHandled;
    out.width = w;
    out.height = h;
    out.rgba = std::move(px);
    return PngRead::Done;
}

}  // namespace engine
