#include "engine/render/Texture.h"

namespace engine {

bool Image::loadPNG(const std::string&, std::string*) { return false; }
bool Image::loadPNGFromMemory(const uint8_t*, size_t, std::string*) { return false; }
bool Image::savePNG(const std::string&) const { return false; }
bool Image::saveJPEG(const std::string&, int) const { return false; }
bool Image::loadJPEG(const std::string&, Image&) { return false; }

Texture2D* Texture2D::createWithImage(const Image& img) {
    auto* t = new Texture2D();
    t->w_ = img.width;
    t->h_ = img.height;
    t->autorelease();
    return t;
}
Texture2D* Texture2D::createEmpty(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    return createWithImage(img);
}
Texture2D::~Texture2D() = default;
Texture2D* Texture2D::createAlpha(int w, int h, const uint8_t*) { return createEmpty(w, h); }
void Texture2D::updateAlpha(int, int, int, int, const uint8_t*) {}
size_t Texture2D::liveBytes() { return 0; }

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() { removeAllTextures(); }
Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    Texture2D* t = Texture2D::createEmpty(32, 32);
    t->retain();
    textures_[file] = t;
    return t;
}
Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}
void TextureCache::removeAllTextures() {
    for (auto& [k, t] : textures_) t->release();
    textures_.clear();
}
void TextureCache::removeUnusedTextures() {}
void TextureCache::removeTexture(Texture2D*) {}
static std::string& searchPathRef() {
    static std::string p;
    return p;
}
void TextureCache::setSearchPath(const std::string& dir) { searchPathRef() = dir; }
const std::string& TextureCache::searchPath() { return searchPathRef(); }
std::string TextureCache::fullPath(const std::string& file) { return searchPathRef() + "/" + file; }

}  // namespace engine
