// Decoding and encoding pictures with header-only stb_image and
// stb_image_write: the browser build's codecs, where libpng, libdeflate and
// libjpeg cannot be had. The fast PNG path of the desktop does not exist
// here: every picture goes through stb_image and is then packed as usual.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/render/PictureLimits.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

namespace {

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The PNG without its empty IDAT chunks, or empty when it has none. They
// hold no pixels, and stb_image copies an empty one into a buffer it has
// not made yet (a null pointer: undefined behaviour).
std::vector<uint8_t> withoutEmptyIdat(const uint8_t* data, size_t size) {
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return {};
    std::vector<uint8_t> out;
    size_t pos = 8, copied = 0;
    while (pos + 12 <= size) {
        const uint32_t len = be32(data + pos);
        if (len > size - pos - 12) break;
        if (len == 0 && std::memcmp(data + pos + 4, "IDAT", 4) == 0) {
            out.insert(out.end(), data + copied, data + pos);
            copied = pos + 12;
        }
        pos += 12 + size_t(len);
    }
    if (copied == 0) return {};
    out.insert(out.end(), data + copied, data + size);
    return out;
}

// Whether every chunk up to IEND lies within the file. stb_image grows its
// IDAT buffer to a chunk's claimed length before it reads the chunk, so a
// cut-short or damaged length would cost gigabytes before the read fails.
bool pngChunksFit(const uint8_t* data, size_t size) {
    size_t pos = 8;
    while (pos + 12 <= size) {
        const uint32_t len = be32(data + pos);
        if (len > size - pos - 12) return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + size_t(len);
    }
    return false;
}

// Whether every Huffman table of a JPEG holds at most 256 codes, as the
// format allows: stb_image writes a table's code lengths into a 257-byte
// array without counting them.
bool jpegTablesFit(const uint8_t* data, size_t size, size_t pos) {
    while (pos + 4 <= size) {
        if (data[pos] != 0xff) {
            // Entropy-coded data after a scan: on to the next marker.
            ++pos;
            continue;
        }
        const uint8_t marker = data[pos + 1];
        if (marker == 0x00 || marker == 0xff || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            pos += marker == 0xff ? 1 : 2;
            continue;
        }
        if (marker == 0xd9) return true;
        const size_t len = size_t(data[pos + 2]) << 8 | data[pos + 3];
        if (len < 2 || len > size - pos - 2) return false;
        if (marker == 0xc4) {
            const size_t end = pos + 2 + len;
            for (size_t q = pos + 4; q < end;) {
                if (end - q < 17) return false;
                size_t codes = 0;
                for (int i = 1; i <= 16; ++i) codes += data[q + size_t(i)];
                if (codes > 256 || codes > end - q - 17) return false;
                q += 17 + codes;
            }
        }
        pos += 2 + len;
    }
    return true;
}

bool decodeWithStb(const uint8_t* data, size_t size, Image& out, std::string* error) {
    out.width = out.height = 0;
    out.rgba.clear();
    if (!data || size == 0 || size > size_t(0x7fffffff)) {
        if (error) *error = "no data";
        return false;
    }
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0 && !pngChunksFit(data, size)) {
        if (error) *error = "damaged PNG: a chunk runs past the end of the file";
        return false;
    }
    // stb_image takes any run of 0xff fill bytes before the start marker.
    size_t soi = 0;
    while (soi < size && data[soi] == 0xff) ++soi;
    if (soi > 0 && soi < size && data[soi] == 0xd8 && !jpegTablesFit(data, size, soi + 1)) {
        if (error) *error = "damaged JPEG: a Huffman table holds more codes than it may";
        return false;
    }
    const std::vector<uint8_t> trimmed = withoutEmptyIdat(data, size);
    if (!trimmed.empty()) {
        data = trimmed.data();
        size = trimmed.size();
    }
    int w = 0, h = 0, n = 0;
    // The desktop's limits, from the header, before anything is allocated.
    if (stbi_info_from_memory(data, int(size), &w, &h, &n) && !pictureSizeAllowed(uint64_t(w), uint64_t(h))) {
        if (error) *error = "picture size out of range";
        return false;
    }
    stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!px) {
        // stb_image leaves some failures without a reason (or an empty one).
        const char* why = stbi_failure_reason();
        if (error) *error = why && *why ? why : "not a picture";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

void appendToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

// Replaced whole, as on the desktop: a failed write leaves the old file.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::string why;
    const bool ok = replaceFileWhole(path, bytes, &why);
    if (!ok) logError("image: cannot write %s: %s", path.c_str(), why.c_str());
    return ok;
}

}  // namespace

PngRead readPngFast(const uint8_t*, size_t, Image&) { return PngRead::NotHandled; }

PngRead readPngFastBordered(const uint8_t*, size_t, int, std::vector<uint8_t>&, int*, int*) {
    return PngRead::NotHandled;
}

bool pngReadsFast(const uint8_t*, size_t, int*, int*) { return false; }

bool readPngWithLibpng(const uint8_t* data, size_t size, Image& out, std::string* error) {
    return decodeWithStb(data, size, out, error);
}

bool Image::savePNG(const std::string& path) const {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    std::string bytes;
    if (!stbi_write_png_to_func(appendToString, &bytes, width, height, 4, rgba.data(), width * 4)) {
        logError("image: cannot encode %s", path.c_str());
        return false;
    }
    return writeFile(path, bytes);
}

bool Image::saveJPEG(const std::string& path, int quality) const {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    // JPEG has no alpha: the picture is shown over black.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
        const unsigned a = rgba[j + 3];
        rgb[i] = mul255(rgba[j], a);
        rgb[i + 1] = mul255(rgba[j + 1], a);
        rgb[i + 2] = mul255(rgba[j + 2], a);
    }
    std::string bytes;
    if (!stbi_write_jpg_to_func(appendToString, &bytes, width, height, 3, rgb.data(), quality)) {
        logError("image: JPEG encoding of %s failed", path.c_str());
        return false;
    }
    return writeFile(path, bytes);
}

// A share picture is a few hundred KB.
constexpr size_t kMaxJpegFileBytes = size_t(64) << 20;

bool Image::loadJPEG(const std::string& path, Image& out) {
    out.width = out.height = 0;
    out.rgba.clear();
    std::vector<uint8_t> data;
    if (!readWholeFile(path, data, kMaxJpegFileBytes)) return false;
    return decodeWithStb(data.data(), data.size(), out, nullptr);
}

}  // namespace engine
