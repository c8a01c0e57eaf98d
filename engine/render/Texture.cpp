#include "engine/render/Texture.h"

#include <GLES2/gl2.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

namespace {

size_t gLiveBytes = 0;

// The classic libpng reader: measured a few percent faster than the
// simplified png_image API on screen-sized pictures (bench_render).
struct PngSource {
    FILE* file = nullptr;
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
    if (src.file) {
        png_init_io(png, src.file);
    } else {
        png_set_read_fn(png, &src, pngReadMemory);
    }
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

std::string& searchPathRef() {
    static std::string p;
    return p;
}

Texture2D* placeholder() {
    Image img;
    img.width = img.height = 32;
    img.rgba.resize(32 * 32 * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 255;
        img.rgba[i + 1] = 0;
        img.rgba[i + 2] = 255;
        img.rgba[i + 3] = 255;
    }
    Texture2D* t = Texture2D::createWithImage(img);
    t->setPlaceholder(true);
    return t;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

}  // namespace

namespace {

// The game's pictures are compressed files of a few megabytes at most.
constexpr size_t kMaxPictureFileBytes = size_t(64) << 20;

// The whole file at once: the fast reader inflates it in one call.
bool readPictureFile(const std::string& path, std::vector<uint8_t>& data, std::string* error) {
    const FileReadResult r = readWholeFile(path, data, kMaxPictureFileBytes);
    if (!r && error) *error = r.why;
    return bool(r);
}

}  // namespace

bool Image::loadPNG(const std::string& path, std::string* error) {
    width = height = 0;
    rgba.clear();
    std::vector<uint8_t> data;
    if (!readPictureFile(path, data, error)) return false;
    return loadPNGFromMemory(data.data(), data.size(), error);
}

bool Image::loadPNGFromMemory(const uint8_t* data, size_t size, std::string* error) {
    width = height = 0;
    rgba.clear();
    if (!data || size == 0) {
        if (error) *error = "no data";
        return false;
    }
    if (!pngClaimFitsFile(data, size, error)) return false;
    try {
        if (readPngFast(data, size, *this) == PngRead::Done) return true;
    } catch (const std::bad_alloc&) {
        width = height = 0;
        rgba.clear();
        if (error) *error = "out of memory";
        return false;
    }
    return readPngWithLibpng(data, size, *this, error);
}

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
    std::string why;
    const bool ok = replaceFileWhole(
        path,
        [&](int fd) {
            FILE* f = ::fdopen(::dup(fd), "wb");
            if (!f) return false;
            const bool written = png_image_write_to_stdio(&img, f, 0, rgba.data(), 0, nullptr) != 0;
            if (!written) why = img.message;
            return std::fclose(f) == 0 && written;
        },
        &why);
    if (!ok) logError("image: cannot write %s: %s", path.c_str(), why.c_str());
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
    // Written beside the file and renamed over it: a link planted under the
    // name is replaced, never written through, and a reader never sees half.
    std::string why;
    const bool ok = replaceFileWhole(
        path,
        [&](int fd) {
            FILE* f = ::fdopen(::dup(fd), "wb");
            if (!f) return false;
            if (!writeJpeg(*this, f, quality)) {
                std::fclose(f);
                errno = EIO;
                return false;
            }
            return std::fclose(f) == 0;
        },
        &why);
    if (!ok) logError("image: cannot write %s: %s", path.c_str(), why.c_str());
    return ok;
}

bool Image::loadJPEG(const std::string& path, Image& out) {
    out.width = out.height = 0;
    out.rgba.clear();
    if (!checkReadable(path)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        out.width = out.height = 0;
        out.rgba.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    if (!pictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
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
    std::fclose(f);
    return true;
}

// ---------------------------------------------------------------------------

uint32_t makeGLTexture(int w, int h, uint32_t format, const void* data) {
    if (!Renderer::contextAvailable()) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    markRedraw();
    return name;
}

Texture2D* Texture2D::createWithImage(const Image& img) {
    auto* t = new Texture2D();
    t->w_ = std::max(0, img.width);
    t->h_ = std::max(0, img.height);
    if (t->w_ > 0 && t->h_ > 0 && img.rgba.size() >= t->bytes()) {
        std::vector<uint8_t> px(t->bytes());
        std::vector<uint8_t> alpha(size_t(t->w_) * size_t(t->h_));
        const bool opaque = premultiplyPicture(img, px.data(), size_t(t->w_) * 4, 0, alpha.data());
        t->keepTexels(std::move(alpha), opaque);
        t->name_ = makeGLTexture(t->w_, t->h_, GL_RGBA, px.data());
        t->generation_ = Renderer::contextGeneration();
    }
    t->accounted_ = t->bytes();
    gLiveBytes += t->accounted_;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createEmpty(int w, int h) {
    auto* t = new Texture2D();
    t->w_ = std::max(0, w);
    t->h_ = std::max(0, h);
    if (t->w_ > 0 && t->h_ > 0) {
        std::vector<uint8_t> zero(t->bytes(), 0);
        t->name_ = makeGLTexture(t->w_, t->h_, GL_RGBA, zero.data());
        t->generation_ = Renderer::contextGeneration();
    }
    t->accounted_ = t->bytes();
    gLiveBytes += t->accounted_;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createAlpha(int w, int h, const uint8_t* data) {
    auto* t = new Texture2D();
    t->w_ = std::max(0, w);
    t->h_ = std::max(0, h);
    if (t->w_ > 0 && t->h_ > 0) {
        std::vector<uint8_t> zero;
        if (!data) zero.assign(size_t(t->w_) * size_t(t->h_), 0);
        t->name_ = makeGLTexture(t->w_, t->h_, GL_ALPHA, data ? data : zero.data());
        t->generation_ = Renderer::contextGeneration();
    }
    t->accounted_ = size_t(t->w_) * size_t(t->h_);
    gLiveBytes += t->accounted_;
    t->autorelease();
    return t;
}

void Texture2D::updateAlpha(int x, int y, int w, int h, const uint8_t* data) {
    if (!name_ || !data || w <= 0 || h <= 0 || !Renderer::contextAvailable()) return;
    if (generation_ != Renderer::contextGeneration()) return;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, data);
    markRedraw();
}

Texture2D::~Texture2D() {
    if (job_) TextureAtlas::forget(this);  // a worker still decoding drops its result
    if (page_) {
        page_->removeMember(this);
        page_->release();
    } else if (name_ && Renderer::contextAvailable() && generation_ == Renderer::contextGeneration()) {
        glDeleteTextures(1, &name_);
    }
    gLiveBytes -= accounted_;
}

uint32_t Texture2D::getName() const { return page_ ? page_->getName() : name_; }

bool Texture2D::knowsTexels() const {
    if (job_) TextureAtlas::settle(const_cast<Texture2D*>(this));
    return knowsTexels_;
}

bool Texture2D::isOpaque() const {
    if (job_) TextureAtlas::settle(const_cast<Texture2D*>(this));
    return opaque_;
}

const std::vector<uint8_t>& Texture2D::alphaMask() const {
    if (job_) TextureAtlas::settle(const_cast<Texture2D*>(this));
    return alpha_;
}

bool Texture2D::isSolid() const {
    if (job_) TextureAtlas::settle(const_cast<Texture2D*>(this));
    return solid_;
}

void Texture2D::keepTexels(std::vector<uint8_t> alpha, bool opaque) {
    knowsTexels_ = true;
    opaque_ = opaque;
    if (opaque) {
        alpha_.clear();
    } else {
        alpha_ = std::move(alpha);
    }
}

void Texture2D::countBytes(long long delta) { gLiveBytes = size_t((long long)gLiveBytes + delta); }

size_t Texture2D::liveBytes() { return gLiveBytes; }

// ---------------------------------------------------------------------------

TextureCache::TextureCache() {
#ifdef __GLIBC__
    // Decoded pictures are big and short-lived: served by mmap, freeing one
    // gives its memory back at once instead of leaving holes in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    Image img;
    std::string why;
    Texture2D* t = nullptr;
    std::string path = fullPath(file);
    struct stat st {};
    if (file.empty()) {
        why = "no file name";
    } else if (::stat(path.c_str(), &st) != 0) {
        why = "file not found (" + path + ")";
    } else {
        std::vector<uint8_t> data;
        int w = 0, h = 0;
        // Out of memory is one more reason a picture cannot load, not an abort.
        try {
            if (readPictureFile(path, data, &why)) {
                // A file the fast reader takes is decoded by a worker while the
                // screen goes on loading the rest; anything else here and now.
                // packFile takes the bytes only when it takes the picture.
                if (pngReadsFast(data.data(), data.size(), &w, &h))
                    t = TextureAtlas::packFile(std::move(data), w, h, file);
                if (!t && img.loadPNGFromMemory(data.data(), data.size(), &why)) {
                    t = TextureAtlas::pack(img);
                    if (!t) t = Texture2D::createWithImage(img);
                }
            }
        } catch (const std::bad_alloc&) {
            t = nullptr;
            why = "out of memory";
        }
    }
    if (!t) {
        // One line per bad file, also when the cache is emptied and asks again.
        if (reported_.insert(file).second) logError("texture: cannot load %s: %s", file.c_str(), why.c_str());
        t = placeholder();
    }
    t->retain();
    textures_[file] = t;
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    auto old = std::move(textures_);
    textures_.clear();
    for (auto& [k, t] : old) t->release();
    // What loads next belongs to the next screen: a page of its own, so the
    // pages of this one go when its sprites do.
    TextureAtlas::closePages();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            Texture2D* t = it->second;
            it = textures_.erase(it);
            t->release();
        } else {
            ++it;
        }
    }
}

size_t TextureCache::unusedBytes() const {
    size_t n = 0;
    for (const auto& [k, t] : textures_)
        if (t->getReferenceCount() == 1) n += t->bytes();
    return n;
}

void TextureCache::removeTexture(Texture2D* t) {
    if (!t) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == t) {
            textures_.erase(it);
            t->release();
            return;
        }
    }
}

void TextureCache::loadTogether(const std::function<void()>& load) {
    TextureAtlas::closePages();
    load();
    TextureAtlas::closePages();
}

void TextureCache::setSearchPath(const std::string& dir) { searchPathRef() = dir; }
const std::string& TextureCache::searchPath() { return searchPathRef(); }

std::string TextureCache::fullPath(const std::string& file) {
    const std::string& dir = searchPathRef();
    if (file.empty() || file[0] == '/' || dir.empty()) return file;
    if (dir.back() == '/') return dir + file;
    return dir + "/" + file;
}

}  // namespace engine
