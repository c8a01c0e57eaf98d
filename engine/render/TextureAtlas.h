// Shared atlas pages. The texture cache packs the pictures it loads into a
// few large GL textures, so that sprites drawn one after another from
// different files still batch into one draw call. A packed picture stays its
// own Texture2D (its file, size, reference count and cache entry); it only
// draws from its page at an offset. A page lives while a picture in it does.
//
// Pictures wait in their page until the next draw; then the page is laid out
// (largest first, at the width that needs the fewest texels) and uploaded as
// one texture of just that size plus a few spare rows. Pictures loaded after
// that go into the spare rows if they fit, else into a new page.
//
// Emptying the texture cache closes the pages: pictures loaded afterwards go
// into a new page, so the pages of a screen that is going away die with it.
// A closed page whose pictures have mostly died has its survivors moved into
// the open page before the next draw, so that the memory of the dead ones is
// given back (a screen that swaps most of its pictures keeps only what it
// still shows).
//
// Every picture is stored with a one-texel border that repeats its edge, so
// that linear filtering at its edges samples what a texture of its own would
// (clamp to edge). A picture of one colour throughout is stored as a 3 x 3
// block and drawn from its middle texel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

struct Image;
class Texture2D;

class AtlasPage : public Ref {
public:
    static constexpr int kMaxWidth = 2048;
    static constexpr int kMaxHeight = 2048;
    static constexpr int kBorder = 1;

    ~AtlasPage() override;

    // GL texture and its size; 0 until the page's first upload.
    uint32_t getName() const { return name_; }
    int pixelsWide() const { return texW_; }
    int pixelsHigh() const { return texH_; }
    bool isClosed() const { return closed_; }
    bool isUploaded() const { return name_ != 0; }
    // Pictures alive in the page, and their area against all the page has
    // held (borders included), in texels.
    size_t pictureCount() const { return members_.size(); }
    size_t liveArea() const { return liveArea_; }
    size_t placedArea() const { return placedArea_; }
    // Bytes this page takes: its GL texture plus the pictures waiting for upload.
    size_t bytes() const { return accounted_; }
    // Untextured quads drawn in a batch of this page sample this texel (in
    // texels, at its centre): the middle of a 3 x 3 white block.
    float whiteTexelX() const { return float(whiteX_) + 1.5f; }
    float whiteTexelY() const { return float(whiteY_) + 1.5f; }

private:
    friend class TextureAtlas;
    friend class Texture2D;
    struct Segment {
        int x, y, w;
    };
    // A picture's texels (premultiplied RGBA, border included) waiting for
    // upload; x and y are -1 until the page is laid out.
    struct Block {
        Texture2D* owner = nullptr;  // null: the white block
        int x = -1, y = -1, w = 0, h = 0;
        std::vector<uint8_t> rgba;
    };

    AtlasPage();
    // A spot in the spare rows of an uploaded page, bottom-left skyline rule.
    bool findRoom(int w, int h, int* outX, int* outY) const;
    void occupy(int x, int y, int w, int h);
    void addBlock(Block b);
    // Lays out the waiting blocks at the width that needs the fewest texels;
    // blocks that do not fit at all are handed back in *spill.
    void layOut(std::vector<Block>* spill);
    // Makes the GL texture if there is none and uploads what waits.
    void upload();
    // Copies an uploaded block into copy_.
    void keepCopy(const Block& b);
    // A member's texels with their border, from the waiting blocks or GL.
    bool readBlock(const Texture2D* t, std::vector<uint8_t>& out) const;
    void addMember(Texture2D* t);
    void removeMember(Texture2D* t);
    void place(Texture2D* t, int x, int y);

    uint32_t name_ = 0;
    int texW_ = 0, texH_ = 0;
    int layoutW_ = 0;
    int whiteX_ = 0, whiteY_ = 0;
    uint64_t generation_ = 0;
    bool closed_ = false;
    size_t accounted_ = 0;
    size_t liveArea_ = 0, placedArea_ = 0, waitingArea_ = 0;
    std::vector<Segment> skyline_;
    std::vector<Block> waiting_;
    std::vector<Texture2D*> members_;  // not retained: each member retains the page
    // The uploaded texels, kept only while Renderer::keepsTexelCopies().
    std::vector<uint8_t> copy_;
};

// A picture handed to a worker thread for decoding (TextureAtlas::packFile).
struct PictureJob;

class TextureAtlas {
public:
    // A packed texture for the picture (autoreleased, like Texture2D's
    // factories), or null when it needs a texture of its own: bigger than a
    // page, no GL context, or packing switched off.
    static Texture2D* pack(const Image& img);
    // The same for a PNG file of w x h that the fast reader takes
    // (pngReadsFast): a worker thread decodes it while the screen goes on
    // being built, the next draw (or the first question about its texels)
    // waits for it. `name` words an error should the pixel data turn out
    // damaged; the picture then shows magenta.
    // Takes (moves from) `file` only when it returns a texture.
    static Texture2D* packFile(std::vector<uint8_t>&& file, int w, int h, const std::string& name);
    // Waits for a texture's decoding worker, if it has one, and takes in
    // what it made.
    static void settle(Texture2D* t);
    // A texture going away before its decoding finished: the work is dropped.
    static void forget(Texture2D* t);
    // Pictures loaded from now on go into a new page.
    static void closePages();
    // Run before the render queue executes: moves the survivors of mostly
    // dead closed pages into the open page, then lays out and uploads what
    // waits.
    static void prepareForDraw();

    // Packing on (the default) or off: off, every picture gets its own
    // texture (tests and benchmarks compare the two).
    static void setEnabled(bool on);
    static bool isEnabled();

    // The decode workers together hold at most this many bytes of pictures
    // being decoded (a picture larger than that alone is decoded by itself);
    // the peak so far, and a new budget (tests).
    static constexpr size_t kDecodeBudget = size_t(64) << 20;
    static size_t decodeBytesPeak();
    static void setDecodeBudget(size_t bytes);

    // After a lost context (Renderer::restoreContext): every page's texture
    // made again from its copy, in the new generation.
    static void remakeAfterContextLoss();

    // Pages alive in the process, open one included.
    static size_t pageCount();
    static std::vector<const AtlasPage*> pages();

private:
    // Puts a block (a picture's texels with border) for t into the open page,
    // opening a new one when it is full; t then holds the page. The texels
    // may come later (settle).
    static void admit(Texture2D* t, int w, int h, std::vector<uint8_t> rgba);
};

// Exact c * a / 255, rounded: a colour channel times its alpha.
inline uint8_t mul255(unsigned c, unsigned a) {
    const unsigned x = c * a + 128;
    return uint8_t((x + (x >> 8)) >> 8);
}

// A linear-filtered, edge-clamped GL texture of w x h in `format` (a GL
// enum), from data (null: contents undefined); 0 without a GL context.
uint32_t makeGLTexture(int w, int h, uint32_t format, const void* data);

// Premultiplies img's straight RGBA into dst (rows `stride` bytes apart)
// with `border` texels of repeated edge around it; the straight alpha goes
// to alphaOut (width x height bytes, may be null). Returns true when every
// alpha is 255.
bool premultiplyPicture(const Image& img, uint8_t* dst, size_t stride, int border, uint8_t* alphaOut);

// The same in place, for a w x h picture already laid out with its border
// (rows (w + 2 * border) * 4 bytes apart), which is then filled. The
// straight alpha goes to `alpha` only if some texel is not opaque (else it
// is left empty). Returns true when every alpha is 255.
bool premultiplyBlockInPlace(uint8_t* block, int w, int h, int border, std::vector<uint8_t>& alpha);

}  // namespace engine
