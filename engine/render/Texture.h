// Textures and the texture cache. Pictures decode to premultiplied RGBA8.
// A missing or undecodable picture becomes a 32 x 32 magenta placeholder and
// one error line in the log (per file name).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight (not premultiplied) alpha, rows top to bottom
    // Returns false and leaves the image empty on failure; `error` says why.
    bool loadPNG(const std::string& path, std::string* error = nullptr);
    bool loadPNGFromMemory(const uint8_t* data, size_t size, std::string* error = nullptr);
    bool savePNG(const std::string& path) const;
    bool saveJPEG(const std::string& path, int quality = 90) const;
    static bool loadJPEG(const std::string& path, Image& out);
};

class AtlasPage;
struct PictureJob;

class Texture2D : public Ref {
public:
    static Texture2D* createWithImage(const Image& img);
    static Texture2D* createEmpty(int w, int h);
    ~Texture2D() override;
    int getPixelsWide() const { return w_; }
    int getPixelsHigh() const { return h_; }
    // Pixels per design unit of the picture (PictureDensity.h): a 2x picture
    // has twice the pixels of its size on screen, which stays the 1x size.
    int getDensity() const { return density_; }
    void setDensity(int d) { density_ = d > 0 ? d : 1; }
    // In design units.
    Size getContentSize() const { return {float(w_) / float(density_), float(h_) / float(density_)}; }
    // The GL texture to draw with: its page's for a packed picture.
    uint32_t getName() const;
    // The picture's own share: for a packed picture the page's memory is
    // counted once, by the page (liveBytes).
    size_t bytes() const { return size_t(w_) * size_t(h_) * 4; }

    // A picture packed into a shared page (TextureAtlas.h) draws from the
    // page, its top-left texel at (atlasX, atlasY) there; texture
    // coordinates given for the picture are mapped into the page when drawn.
    // Null for a texture of its own.
    AtlasPage* atlasPage() const { return page_; }
    int atlasX() const { return pageX_; }
    int atlasY() const { return pageY_; }
    // A packed picture of one colour throughout: drawn from the single texel
    // at (atlasX, atlasY), whatever the texture coordinates.
    bool isSolid() const;

    // What the texels hold, for answering hit tests on the CPU: known for
    // pictures made from an image (not for render targets or glyph atlases).
    // Each of these waits for the picture's decoding if it is still going on.
    bool knowsTexels() const;
    // Every texel's alpha is 255 (then no mask is kept).
    bool isOpaque() const;
    // Straight alpha, width x height bytes, rows top to bottom (one byte for
    // a solid picture); empty when unknown or opaque.
    const std::vector<uint8_t>& alphaMask() const;
    // The largest upright block of texels whose alpha is 255, as x0, y0, x1,
    // y1 (half-open, rows from the top): the whole picture when opaque; empty
    // (x0 == x1) when there is none or the texels are unknown. Found once.
    std::array<int, 4> opaqueBlock() const;
    // The smallest upright block holding every texel that is not fully
    // transparent, as x0, y0, x1, y1: the whole picture when its texels are
    // unknown, empty when every texel is transparent. Found once (waiting
    // for the decoding, which the frame's drawing would wait for anyway).
    std::array<int, 4> visibleBlock() const;
    bool isPlaceholder() const { return placeholder_; }
    void setPlaceholder(bool p) { placeholder_ = p; }
    // Alpha-only texture for glyph atlases.
    static Texture2D* createAlpha(int w, int h, const uint8_t* data);
    void updateAlpha(int x, int y, int w, int h, const uint8_t* data);
    // Bytes of texture memory alive in the process.
    static size_t liveBytes();
    // Makes the GL texture of every texture of its own again after a lost
    // context (Renderer::restoreContext), from its copy of the texels or,
    // without one (render targets), cleared.
    static void remakeAfterContextLoss();

private:
    friend class AtlasPage;
    friend class TextureAtlas;
    // Adds to (or, negative, takes from) the process's texture memory count.
    static void countBytes(long long delta);
    void keepTexels(std::vector<uint8_t> alpha, bool opaque);
    // Texels a packed picture takes in its page, border included.
    size_t blockArea() const { return solid_ ? 9 : size_t(w_ + 2) * size_t(h_ + 2); }

    uint32_t name_ = 0;
    int w_ = 0, h_ = 0;
    int density_ = 1;
    size_t accounted_ = 0;
    uint64_t generation_ = 0;  // the GL context name_ belongs to
    bool placeholder_ = false;
    AtlasPage* page_ = nullptr;  // retained
    int pageX_ = 0, pageY_ = 0;
    bool knowsTexels_ = false, opaque_ = false, solid_ = false;
    std::vector<uint8_t> alpha_;
    mutable std::array<int, 4> opaqueBlock_{};
    mutable bool opaqueBlockFound_ = false;
    mutable std::array<int, 4> visibleBlock_{};
    mutable bool visibleBlockFound_ = false;
    std::shared_ptr<PictureJob> job_;  // decoding on a worker, until settled
    // What a texture of its own was filled with, kept only while
    // Renderer::keepsTexelCopies(), and its GL format.
    std::vector<uint8_t> copy_;
    uint32_t format_ = 0;
};

// Keyed by file name (as passed by the game). The cache holds one reference.
class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    // Never null: a placeholder stands in for a missing file. The picture
    // comes at the current density (PictureDensity.h); one missing there is
    // taken from the next density down, with one log line per file.
    Texture2D* addImage(const std::string& file);
    // Exactly `path`, known to hold pixels at `density` (a font's page, found
    // beside the font file of that density): no other density is tried.
    Texture2D* addImageAtDensity(const std::string& path, int density);
    Texture2D* getTextureForKey(const std::string& file) const;
    // Drops the cache's references; textures still used by sprites live on.
    void removeAllTextures();
    // Drops textures that nobody but the cache holds.
    void removeUnusedTextures();
    void removeTexture(Texture2D* t);
    size_t cachedCount() const { return textures_.size(); }
    // Bytes of the cached textures that nothing but the cache holds: what
    // removeUnusedTextures would free (leak checks look past them).
    size_t unusedBytes() const;
    // The pictures `load` asks for belong together and go together: they get
    // atlas pages of their own, so letting go of them all frees those pages
    // whole instead of leaving holes in pages the rest of the screen keeps.
    static void loadTogether(const std::function<void()>& load);
    // Where pictures are looked up.
    static void setSearchPath(const std::string& dir);
    static const std::string& searchPath();
    static std::string fullPath(const std::string& file);

private:
    std::unordered_map<std::string, Texture2D*> textures_;
    std::unordered_set<std::string> reported_;                   // bad files already logged
    std::unordered_map<std::string, std::string> failedStamps_;  // placeholders: the file as it failed
    std::unordered_set<std::string> fellBack_;                   // files logged as lacking their density
    Texture2D* load(const std::string& key, const std::string& path, int density);
    std::string chosenPath(const std::string& file, int* density) const;
};

}  // namespace engine
