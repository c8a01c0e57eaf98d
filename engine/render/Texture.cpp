#include "engine/render/Texture.h"

#include <GLES2/gl2.h>
#include <sys/stat.h>

#include "engine/core/FileRead.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/PictureDensity.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

namespace {

size_t gLiveBytes = 0;

// Textures of their own (not packed into a page), for a lost context.
// Never destroyed: textures held by other statics die after it at exit.
std::unordered_set<Texture2D*>& ownTextures() {
    static auto* all = new std::unordered_set<Texture2D*>;
    return *all;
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
    markPixelsChanged();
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
        if (Renderer::keepsTexelCopies()) t->copy_ = std::move(px);
    }
    t->format_ = GL_RGBA;
    ownTextures().insert(t);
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
    t->format_ = GL_RGBA;
    ownTextures().insert(t);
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
        if (Renderer::keepsTexelCopies()) {
            if (data)
                t->copy_.assign(data, data + size_t(t->w_) * size_t(t->h_));
            else
                t->copy_ = std::move(zero);
        }
    }
    t->format_ = GL_ALPHA;
    ownTextures().insert(t);
    t->accounted_ = size_t(t->w_) * size_t(t->h_);
    gLiveBytes += t->accounted_;
    t->autorelease();
    return t;
}

void Texture2D::updateAlpha(int x, int y, int w, int h, const uint8_t* data) {
    if (!data || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > w_ || y + h > h_) return;
    // The copy first: it is what comes back after a lost context, also for
    // what was written while the context was away.
    if (!copy_.empty()) {
        for (int row = 0; row < h; ++row)
            std::copy_n(data + size_t(row) * size_t(w), size_t(w),
                        copy_.begin() + long(size_t(y + row) * size_t(w_) + size_t(x)));
    }
    if (!name_ || !Renderer::contextAvailable()) return;
    if (generation_ != Renderer::contextGeneration()) return;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, data);
    markPixelsChanged();
}

Texture2D::~Texture2D() {
    ownTextures().erase(this);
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

std::array<int, 4> Texture2D::opaqueBlock() const {
    if (opaqueBlockFound_) return opaqueBlock_;
    if (!knowsTexels()) return {};
    opaqueBlockFound_ = true;
    const std::vector<uint8_t>& a = alpha_;
    if (opaque_ || (solid_ && a.size() == 1 && a[0] == 255)) return opaqueBlock_ = {0, 0, w_, h_};
    if (solid_ || a.size() != size_t(w_) * size_t(h_)) return opaqueBlock_ = {};
    // Row by row, how many opaque texels stand above each one (inclusive);
    // the largest rectangle under that skyline ends on this row.
    std::vector<int> height(size_t(w_) + 1, 0), stack;
    stack.reserve(size_t(w_) + 1);
    long long best = 0;
    for (int y = 0; y < h_; ++y) {
        const uint8_t* row = a.data() + size_t(y) * size_t(w_);
        for (int x = 0; x < w_; ++x) height[size_t(x)] = row[x] == 255 ? height[size_t(x)] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= w_; ++x) {
            const int hx = x < w_ ? height[size_t(x)] : 0;
            while (!stack.empty() && height[size_t(stack.back())] >= hx) {
                const int top = height[size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = (long long)top * (x - left);
                if (area > best) {
                    best = area;
                    opaqueBlock_ = {left, y + 1 - top, x, y + 1};
                }
            }
            stack.push_back(x);
        }
    }
    return opaqueBlock_;
}

std::array<int, 4> Texture2D::visibleBlock() const {
    if (visibleBlockFound_) return visibleBlock_;
    if (!knowsTexels()) return {0, 0, w_, h_};
    visibleBlockFound_ = true;
    const std::vector<uint8_t>& a = alpha_;
    if (solid_ && a.size() == 1 && a[0] == 0) return visibleBlock_ = {};
    if (opaque_ || solid_ || a.size() != size_t(w_) * size_t(h_)) return visibleBlock_ = {0, 0, w_, h_};
    int x0 = w_, y0 = h_, x1 = 0, y1 = 0;
    for (int y = 0; y < h_; ++y) {
        const uint8_t* row = a.data() + size_t(y) * size_t(w_);
        int first = 0;
        while (first < w_ && row[first] == 0) ++first;
        if (first == w_) continue;
        int last = w_;
        while (row[last - 1] == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    return visibleBlock_ = x0 < x1 ? std::array<int, 4>{x0, y0, x1, y1} : std::array<int, 4>{};
}

void Texture2D::keepTexels(std::vector<uint8_t> alpha, bool opaque) {
    knowsTexels_ = true;
    opaqueBlockFound_ = false;
    visibleBlockFound_ = false;
    opaque_ = opaque;
    if (opaque) {
        alpha_.clear();
    } else {
        alpha_ = std::move(alpha);
    }
}

void Texture2D::countBytes(long long delta) { gLiveBytes = size_t((long long)gLiveBytes + delta); }

size_t Texture2D::liveBytes() { return gLiveBytes; }

void Texture2D::remakeAfterContextLoss() {
    if (!Renderer::contextAvailable()) return;
    for (Texture2D* t : ownTextures()) {
        if (t->page_ || t->w_ <= 0 || t->h_ <= 0) continue;
        const size_t texel = t->format_ == GL_ALPHA ? 1 : 4;
        const size_t need = size_t(t->w_) * size_t(t->h_) * texel;
        std::vector<uint8_t> zero;
        const uint8_t* data = t->copy_.data();
        if (t->copy_.size() != need) {
            zero.assign(need, 0);
            data = zero.data();
        }
        t->name_ = makeGLTexture(t->w_, t->h_, t->format_, data);
        t->generation_ = Renderer::contextGeneration();
    }
}

// ---------------------------------------------------------------------------

TextureCache::TextureCache() {
#ifdef __GLIBC__
    // Decoded pictures are big and short-lived: served by mmap, freeing one
    // gives its memory back at once instead of leaving holes in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
TextureCache::~TextureCache() { removeAllTextures(); }

namespace {

// What a file looked like when it failed to load: it is tried again once it
// is there, or has changed (the browser may bring it later).
std::string fileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "none";
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtime) + ":" + std::to_string(st.st_ino);
}

}  // namespace

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        auto failed = failedStamps_.find(file);
        if (failed == failedStamps_.end()) return it->second;
        int density = 1;
        if (failed->second == fileStamp(chosenPath(file, &density))) return it->second;
        // A failed load is not final: sprites that have the placeholder keep it.
        it->second->release();
        textures_.erase(it);
    }
    failedStamps_.erase(file);
    int density = 1;
    const std::string path = chosenPath(file, &density);
    const int want = pictureDensity();
    if (density < want && !file.empty() && fellBack_.insert(file).second)
        logAt(LogLevel::Info, "texture: no %s; using the %dx picture", densityPath(file, want).c_str(),
              density);
    return load(file, path, density);
}

// The finest set at or below the screen's that has the file.
std::string TextureCache::chosenPath(const std::string& file, int* density) const {
    const std::string base = fullPath(file);
    int d = pictureDensity();
    struct stat st {};
    while (d > 1 && (file.empty() || ::stat(densityPath(base, d).c_str(), &st) != 0)) --d;
    *density = d;
    return densityPath(base, d);
}

Texture2D* TextureCache::addImageAtDensity(const std::string& path, int density) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    return load(path, path, density);
}

Texture2D* TextureCache::load(const std::string& file, const std::string& path, int density) {
    Image img;
    std::string why;
    Texture2D* t = nullptr;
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
    if (t) t->setDensity(density);
    if (!t) {
        // One line per bad file, also when the cache is emptied and asks again.
        if (reported_.insert(file).second) logError("texture: cannot load %s: %s", file.c_str(), why.c_str());
        t = placeholder();
        if (!file.empty()) failedStamps_[file] = fileStamp(path);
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
