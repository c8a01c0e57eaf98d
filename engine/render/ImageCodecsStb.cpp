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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

namespace {

bool decodeWithStb(const uint8_t* data, size_t size, Image& out, std::string* error) {
    out.width = out.height = 0;
    out.rgba.clear();
    if (!data || size == 0 || size > size_t(0x7fffffff)) {
        if (error) *error = "no data";
        return false;
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!px) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        return false;
    }
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        stbi_image_free(px);
        if (error) *error = "picture size out of range";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

void appendToVector(void* context, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(context);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        logError("image: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        logError("image: cannot finish %s", path.c_str());
        return false;
    }
    return true;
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
    std::vector<uint8_t> bytes;
    if (!stbi_write_png_to_func(appendToVector, &bytes, width, height, 4, rgba.data(), width * 4)) {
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
    std::vector<uint8_t> bytes;
    if (!stbi_write_jpg_to_func(appendToVector, &bytes, width, height, 3, rgb.data(), quality)) {
        logError("image: JPEG encoding of %s failed", path.c_str());
        return false;
    }
    return writeFile(path, bytes);
}

bool Image::loadJPEG(const std::string& path, Image& out) {
    out.width = out.height = 0;
    out.rgba.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return decodeWithStb(data.data(), data.size(), out, nullptr);
}

}  // namespace engine
