// Decoding and encoding pictures with libpng and libjpeg (the desktop's
// codecs; the browser build has its own in ImageCodecsStb.cpp).
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

namespace {

// The classic libpng reader: measured a few percent faster than the
// simplified png_image API on screen-sized pictures (bench_render).
struct PngSource {
    const uint8_t* data = nullptr;
    size_t size = 0, pos = 0;
};

// Everything the decoder changes after setjmp lives behind one pointer, so a
// longjmp never leaves a local in an indeterminate state.
struct PngState {
    std::string message;
    std::vector<uint8_t> px;
    std::vector<png_bytep> rows;
};

void pngError(png_structp png, png_const_charp msg) {
    static_cast<PngState*>(png_get_error_ptr(png))->message = msg ? msg : "PNG error";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngReadMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->size - src->pos < n) png_error(png, "file ends early (truncated)");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

bool decodePng(PngSource& src, Image& out, std::string* error) {
    const auto st = std::make_unique<PngState>();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st.get(), pngError, pngWarning);
    if (!png) {
        if (error) *error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (error) *error = st->message.empty() ? "not a PNG" : st->message;
        return false;
    }
    png_set_read_fn(png, &src, pngReadMemory);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!pictureSizeAllowed(w, h)) png_error(png, "picture size out of range");
    int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    // Everything becomes 8-bit RGBA.
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unsupported pixel layout");
    bool outOfMemory = false;
    try {
        st->px.resize(size_t(w) * size_t(h) * 4);
        st->rows.resize(h);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;  // no longjmp out of a handler: libpng is told below
    }
    if (outOfMemory) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) st->rows[y] = &st->px[size_t(y) * size_t(w) * 4];
    png_read_image(png, st->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = int(w);
    out.height = int(h);
    out.rgba = std::move(st->px);
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

// `encode` writes the picture through a stdio stream on a temporary file
// beside `path`, which then replaces it whole: a link planted under the name
// is replaced, never written through, and a reader never sees half a picture.
bool writePictureFile(const std::string& path, const std::function<bool(FILE*)>& encode) {
    std::string why;
    const bool ok = replaceFileWhole(
        path,
        [&](int fd) {
            FILE* f = ::fdopen(::dup(fd), "wb");
            if (!f) return false;
            const bool encoded = encode(f);
            const bool closed = std::fclose(f) == 0;
            if (!encoded) errno = EIO;  // the encoders say nothing of why
            return encoded && closed;
        },
        &why);
    if (!ok) logError("image: cannot write %s: %s", path.c_str(), why.c_str());
    return ok;
}

}  // namespace

bool readPngWithLibpng(const uint8_t* data, size_t size, Image& out, std::string* error) {
    out.width = out.height = 0;
    out.rgba.clear();
    if (!pngClaimFitsFile(data, size, error)) return false;
    PngSource src;
    src.data = data;
    src.size = size;
    return decodePng(src, out, error);
}

bool Image::savePNG(const std::string& path) const {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = PNG_FORMAT_RGBA;
    const bool ok = writePictureFile(
        path, [&](FILE* f) { return png_image_write_to_stdio(&img, f, 0, rgba.data(), 0, nullptr) != 0; });
    png_image_free(&img);
    return ok;
}

namespace {

// The picture as a JPEG into `f`; false when libjpeg gives up.
bool writeJpeg(const Image& img, FILE* f, int quality) {
    const int width = img.width, height = img.height;
    const std::vector<uint8_t>& rgba = img.rgba;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    std::vector<uint8_t> row(size_t(width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JPEG has no alpha: the picture is shown over black.
        const uint8_t* src = &rgba[size_t(cinfo.next_scanline) * size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            unsigned a = src[x * 4 + 3];
            row[size_t(x) * 3] = mul255(src[x * 4], a);
            row[size_t(x) * 3 + 1] = mul255(src[x * 4 + 1], a);
            row[size_t(x) * 3 + 2] = mul255(src[x * 4 + 2], a);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fflush(f) == 0;
}

}  // namespace

bool Image::saveJPEG(const std::string& path, int quality) const {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    return writePictureFile(path, [&](FILE* f) { return writeJpeg(*this, f, quality); });
}

bool Image::loadJPEG(const std::string& path, Image& out) {
    out.width = out.height = 0;
    out.rgba.clear();
    // Read once through our reader: libjpeg opening the path after a check
    // could meet a FIFO put there meanwhile.
    std::vector<uint8_t> data;
    if (!readWholeFile(path, data, size_t(64) << 20) || data.empty()) return false;
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out.width = out.height = 0;
        out.rgba.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!pictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    std::vector<uint8_t> row(size_t(out.width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        uint8_t* dst = &out.rgba[y * size_t(out.width) * 4];
        for (int x = 0; x < out.width; ++x) {
            dst[x * 4] = row[size_t(x) * 3];
            dst[x * 4 + 1] = row[size_t(x) * 3 + 1];
            dst[x * 4 + 2] = row[size_t(x) * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace engine
