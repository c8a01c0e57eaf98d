#include "engine/render/TextureAtlas.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

bool gEnabled = true;
AtlasPage* gOpen = nullptr;  // where new pictures go; not retained

// Pages alive, not retained (each page's pictures keep it).
std::vector<AtlasPage*>& registry() {
    static std::vector<AtlasPage*> pages;
    return pages;
}

// A page not yet laid out takes pictures up to this many texels: skyline
// packing of mixed sizes fills a little less than the whole square.
constexpr size_t kFillLimit = size_t(AtlasPage::kMaxWidth) * AtlasPage::kMaxHeight * 4 / 5;

// Rows kept below a page's pictures at its first upload, for pictures its
// screen loads later (a pressed key, a blink); what does not fit there goes
// into a new page.
int spareRows(int used) { return std::max(64, used / 10); }

int roundUp(int v, int step) { return (v + step - 1) / step * step; }

// A w x h picture whose first texel is at `first`, rows `stride` bytes
// apart, that is one colour throughout (then 3 x 3 texels draw it exactly).
bool isSolid(const uint8_t* first, int w, int h, size_t stride) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = first + size_t(y) * stride;
        for (int x = 0; x < w; ++x)
            if (std::memcmp(first, row + size_t(x) * 4, 4) != 0) return false;
    }
    return true;
}

}  // namespace

// What a worker makes of a picture file: its block (texels with border,
// premultiplied) and what the hit test needs to know of its alpha.
struct PictureJob {
    std::string name;
    std::vector<uint8_t> file;
    int width = 0, height = 0;
    std::atomic<bool> cancelled{false};
    // Filled by the worker.
    bool ok = false, solid = false, opaque = false;
    int blockW = 0, blockH = 0;
    std::vector<uint8_t> block, alpha;
    std::string why;
};

namespace {

// The block of a picture: 3 x 3 texels if it is one colour, else its
// texels with their border.
void makeBlock(const Image& img, PictureJob& job);
// The 3 x 3 block of a picture whose every texel is `px` (straight RGBA).
void makeSolidBlock(const uint8_t* px, PictureJob& job);
// The block of a picture that is not one colour.
void makePictureBlock(const Image& img, PictureJob& job);

// The fast reader's picture, decoded straight into its block.
bool makeBlockFast(PictureJob& job) {
    const int b = AtlasPage::kBorder;
    std::vector<uint8_t> block;
    int w = 0, h = 0;
    if (readPngFastBordered(job.file.data(), job.file.size(), b, block, &w, &h) != PngRead::Done)
        return false;
    std::vector<uint8_t>().swap(job.file);
    if (w != job.width || h != job.height) {
        job.why = "the picture's size differs from its header's";
        return true;
    }
    const size_t stride = size_t(w + 2 * b) * 4;
    const uint8_t* first = block.data() + size_t(b) * stride + size_t(b) * 4;
    if (isSolid(first, w, h, stride)) {
        makeSolidBlock(first, job);
    } else {
        job.blockW = w + 2 * b;
        job.blockH = h + 2 * b;
        job.opaque = premultiplyBlockInPlace(block.data(), w, h, b, job.alpha);
        job.block = std::move(block);
    }
    job.ok = true;
    return true;
}

void decodeJob(PictureJob& job) {
    if (makeBlockFast(job)) return;
    // Damaged under good checksums, as far as the fast reader goes: libpng
    // reads it if it can and words the error if not.
    Image img;
    if (!readPngWithLibpng(job.file.data(), job.file.size(), img, &job.why)) {
        std::vector<uint8_t>().swap(job.file);
        return;
    }
    std::vector<uint8_t>().swap(job.file);
    if (img.width != job.width || img.height != job.height) {
        job.why = "the picture's size differs from its header's";
        return;
    }
    makeBlock(img, job);
    job.ok = true;
}

void runJob(PictureJob& job) {
    if (job.cancelled) return;
    try {
        decodeJob(job);
    } catch (const std::bad_alloc&) {
        // The placeholder and one line, as for a damaged file.
        job.ok = false;
        job.why = "out of memory";
        std::vector<uint8_t>().swap(job.file);
        std::vector<uint8_t>().swap(job.block);
        std::vector<uint8_t>().swap(job.alpha);
    }
}

// A few threads that decode pictures while the main thread builds the
// screen. Pure computation on buffers of their own: they touch no engine
// state. A job still queued when someone waits for it runs on the waiting
// thread instead.
class DecodePool {
public:
    static DecodePool& get() {
        static DecodePool pool;
        return pool;
    }

    // What decoding `job` holds at its peak: the file, the inflated rows,
    // the bordered block and the alpha mask.
    static size_t costOf(const PictureJob& job) {
        const size_t w = size_t(job.width), h = size_t(job.height);
        return job.file.size() + (w * 4 + 1) * h + (w + 2) * (h + 2) * 4 + w * h;
    }

    // Runs `job` on this thread within the budget, listed as running until
    // it is done: waits while other decodes hold too much, unless none does.
    void runWithin(PictureJob& job, std::unique_lock<std::mutex>& lock) {
        running_.push_back(&job);
        const size_t cost = costOf(job);
        budgetFree_.wait(lock, [&] { return inFlight_ == 0 || inFlight_ + cost <= budget_; });
        inFlight_ += cost;
        peak_ = std::max(peak_, inFlight_);
        lock.unlock();
        runJob(job);
        lock.lock();
        inFlight_ -= cost;
        budgetFree_.notify_all();
        running_.erase(std::find(running_.begin(), running_.end(), &job));
        done_.notify_all();
    }

    size_t peak() {
        std::lock_guard<std::mutex> lock(m_);
        return peak_;
    }
    void setBudget(size_t bytes) {
        std::lock_guard<std::mutex> lock(m_);
        budget_ = bytes;
        peak_ = 0;
    }

    void submit(const std::shared_ptr<PictureJob>& job) {
        std::lock_guard<std::mutex> lock(m_);
        if (threads_.empty()) {
            const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
            const unsigned n = std::clamp(cores - 1, 1u, 3u);
            for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
        }
        queue_.push_back(job);
        ready_.notify_one();
    }

    void wait(const std::shared_ptr<PictureJob>& job) {
        std::unique_lock<std::mutex> lock(m_);
        auto it = std::find(queue_.begin(), queue_.end(), job);
        if (it != queue_.end()) {
            queue_.erase(it);
            runWithin(*job, lock);
            return;
        }
        // While a worker finishes this one, the waiting thread decodes what
        // is still queued rather than sit idle: it would wait for those next.
        while (std::find(running_.begin(), running_.end(), job.get()) != running_.end() && !queue_.empty()) {
            std::shared_ptr<PictureJob> other = queue_.front();
            queue_.pop_front();
            runWithin(*other, lock);
        }
        done_.wait(lock,
                   [&] { return std::find(running_.begin(), running_.end(), job.get()) == running_.end(); });
    }

    ~DecodePool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
            queue_.clear();
        }
        ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<PictureJob> job;  // let go of outside the lock
            std::unique_lock<std::mutex> lock(m_);
            ready_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = queue_.front();
            queue_.pop_front();
            runWithin(*job, lock);
        }
    }

    std::mutex m_;
    std::condition_variable ready_, done_, budgetFree_;
    size_t budget_ = TextureAtlas::kDecodeBudget, inFlight_ = 0, peak_ = 0;
    std::deque<std::shared_ptr<PictureJob>> queue_;
    std::vector<PictureJob*> running_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

// Bottom-left skyline packing, shared by the layout and the spare rows.
struct Skyline {
    struct Segment {
        int x, y, w;
    };
    int width = 0, limit = 0;
    std::vector<Segment> segs;

    Skyline(int w, int maxHeight) : width(w), limit(maxHeight) { segs.push_back({0, 0, w}); }

    bool find(int w, int h, int* outX, int* outY) const {
        int bestBottom = limit + 1, bestX = 0, bestY = 0;
        for (size_t i = 0; i < segs.size(); ++i) {
            const int x = segs[i].x;
            if (x + w > width) break;
            int y = 0, left = w;
            for (size_t j = i; left > 0 && j < segs.size(); ++j) {
                y = std::max(y, segs[j].y);
                left -= segs[j].w;
            }
            // The lowest bottom keeps the page short.
            if (y + h <= limit && y + h < bestBottom) {
                bestBottom = y + h;
                bestX = x;
                bestY = y;
            }
        }
        if (bestBottom > limit) return false;
        *outX = bestX;
        *outY = bestY;
        return true;
    }

    void occupy(int x, int y, int w, int h) {
        std::vector<Segment> out;
        out.reserve(segs.size() + 2);
        bool placed = false;
        for (const Segment& s : segs) {
            const int end = s.x + s.w;
            if (end <= x || s.x >= x + w) {
                if (!placed && s.x >= x + w) {
                    out.push_back({x, y + h, w});
                    placed = true;
                }
                out.push_back(s);
                continue;
            }
            if (s.x < x) out.push_back({s.x, s.y, x - s.x});
            if (!placed) {
                out.push_back({x, y + h, w});
                placed = true;
            }
            if (end > x + w) out.push_back({x + w, s.y, end - (x + w)});
        }
        if (!placed) out.push_back({x, y + h, w});
        segs.clear();
        for (const Segment& s : out) {
            if (!segs.empty() && segs.back().y == s.y) {
                segs.back().w += s.w;
            } else {
                segs.push_back(s);
            }
        }
    }

    int height() const {
        int h = 0;
        for (const Segment& s : segs) h = std::max(h, s.y);
        return h;
    }
};

}  // namespace

namespace {

// One row of w texels, straight to premultiplied (s may be d); the straight
// alpha goes to a (may be null). Returns true when every alpha is 255.
bool premultiplyRow(const uint8_t* s, uint8_t* d, int w, uint8_t* a) {
    bool opaque = true;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels a step, in 16-bit lanes, with the scalar rounding:
    // c * a + 128 stays below 65536, and so does that plus its high byte.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    auto times = [&](__m128i px) {  // two pixels, widened
        __m128i m = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
        m = _mm_or_si128(_mm_andnot_si128(alphaLanes, m), _mm_and_si128(alphaLanes, full));
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, m), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; x + 4 <= w; x += 4, s += 16, d += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, alphaBytes), alphaBytes)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), px);
        } else {
            opaque = false;
            const __m128i lo = times(_mm_unpacklo_epi8(px, zero)), hi = times(_mm_unpackhi_epi8(px, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
        }
        if (a) {
            const __m128i al = _mm_srli_epi32(px, 24);
            const int four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(al, al), zero));
            std::memcpy(a + x, &four, 4);
        }
    }
#endif
    for (; x < w; ++x, s += 4, d += 4) {
        const unsigned alpha = s[3];
        if (alpha == 255) {
            std::memmove(d, s, 4);
        } else {
            opaque = false;
            d[0] = mul255(s[0], alpha);
            d[1] = mul255(s[1], alpha);
            d[2] = mul255(s[2], alpha);
            d[3] = uint8_t(alpha);
        }
        if (a) a[x] = uint8_t(alpha);
    }
    return opaque;
}

// Repeats the edges of the w x h picture inside dst outwards over its
// border, as clamp-to-edge sampling would see them.
void fillBorder(uint8_t* dst, int w, int h, size_t stride, int border) {
    if (border <= 0 || w <= 0 || h <= 0) return;
    for (int y = border; y < border + h; ++y) {
        uint8_t* row = dst + size_t(y) * stride;
        for (int b = 0; b < border; ++b) {
            std::memcpy(row + size_t(b) * 4, row + size_t(border) * 4, 4);
            std::memcpy(row + size_t(border + w + b) * 4, row + size_t(border + w - 1) * 4, 4);
        }
    }
    const size_t rowBytes = size_t(w + 2 * border) * 4;
    for (int b = 0; b < border; ++b) {
        std::memcpy(dst + size_t(b) * stride, dst + size_t(border) * stride, rowBytes);
        std::memcpy(dst + size_t(border + h + b) * stride, dst + size_t(border + h - 1) * stride, rowBytes);
    }
}

}  // namespace

bool premultiplyPicture(const Image& img, uint8_t* dst, size_t stride, int border, uint8_t* alphaOut) {
    const int w = img.width, h = img.height;
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = &img.rgba[size_t(y) * size_t(w) * 4];
        uint8_t* d = dst + size_t(y + border) * stride + size_t(border) * 4;
        uint8_t* a = alphaOut ? alphaOut + size_t(y) * size_t(w) : nullptr;
        opaque = premultiplyRow(s, d, w, a) && opaque;
    }
    fillBorder(dst, w, h, stride, border);
    return opaque;
}

bool premultiplyBlockInPlace(uint8_t* block, int w, int h, int border, std::vector<uint8_t>& alpha) {
    const size_t stride = size_t(w + 2 * border) * 4;
    alpha.clear();
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = block + size_t(y + border) * stride + size_t(border) * 4;
        if (!opaque) {
            premultiplyRow(row, row, w, alpha.data() + size_t(y) * size_t(w));
            continue;
        }
        if (premultiplyRow(row, row, w, nullptr)) continue;
        // The first row that is not opaque: the mask starts here (the rows
        // above are all 255; premultiplying keeps each texel's alpha).
        opaque = false;
        alpha.assign(size_t(w) * size_t(h), 255);
        uint8_t* a = alpha.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) a[x] = row[size_t(x) * 4 + 3];
    }
    fillBorder(block, w, h, stride, border);
    return opaque;
}

// ---------------------------------------------------------------------------

namespace {

void makeSolidBlock(const uint8_t* px, PictureJob& job) {
    job.solid = true;
    job.blockW = job.blockH = 3;
    job.block.assign(3 * 3 * 4, 0);
    Image one;
    one.width = one.height = 1;
    one.rgba.assign(px, px + 4);
    premultiplyPicture(one, job.block.data(), 3 * 4, 1, nullptr);
    job.alpha.assign(1, px[3]);
    job.opaque = px[3] == 255;
}

void makeBlock(const Image& img, PictureJob& job) {
    if (isSolid(img.rgba.data(), img.width, img.height, size_t(img.width) * 4)) {
        makeSolidBlock(img.rgba.data(), job);
    } else {
        makePictureBlock(img, job);
    }
}

void makePictureBlock(const Image& img, PictureJob& job) {
    const int b = AtlasPage::kBorder;
    job.blockW = img.width + 2 * b;
    job.blockH = img.height + 2 * b;
    job.block.resize(size_t(job.blockW) * size_t(job.blockH) * 4);
    job.alpha.resize(size_t(img.width) * size_t(img.height));
    job.opaque = premultiplyPicture(img, job.block.data(), size_t(job.blockW) * 4, b, job.alpha.data());
}

}  // namespace

AtlasPage::AtlasPage() {
    generation_ = Renderer::contextGeneration();
    registry().push_back(this);
    Block white;
    white.w = white.h = 3;
    white.rgba.assign(3 * 3 * 4, 255);
    addBlock(std::move(white));
}

AtlasPage::~AtlasPage() {
    if (gOpen == this) gOpen = nullptr;
    auto& pages = registry();
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    if (name_ && Renderer::contextAvailable() && generation_ == Renderer::contextGeneration())
        glDeleteTextures(1, &name_);
    Texture2D::countBytes(-static_cast<long long>(accounted_));
}

bool AtlasPage::findRoom(int w, int h, int* outX, int* outY) const {
    if (!name_) return false;
    Skyline s(layoutW_, texH_);
    s.segs.clear();
    for (const Segment& g : skyline_) s.segs.push_back({g.x, g.y, g.w});
    return s.find(w, h, outX, outY);
}

void AtlasPage::occupy(int x, int y, int w, int h) {
    Skyline s(layoutW_, texH_);
    s.segs.clear();
    for (const Segment& g : skyline_) s.segs.push_back({g.x, g.y, g.w});
    s.occupy(x, y, w, h);
    skyline_.clear();
    for (const Skyline::Segment& g : s.segs) skyline_.push_back({g.x, g.y, g.w});
}

void AtlasPage::addBlock(Block b) {
    const long long n = static_cast<long long>(b.rgba.size());
    waitingArea_ += size_t(b.w) * size_t(b.h);
    if (b.owner) placedArea_ += size_t(b.w) * size_t(b.h);
    waiting_.push_back(std::move(b));
    accounted_ += size_t(n);
    Texture2D::countBytes(n);
}

void AtlasPage::place(Texture2D* t, int x, int y) {
    // Inside its block: past the border, or the middle of a one-colour block.
    t->pageX_ = x + kBorder;
    t->pageY_ = y + kBorder;
}

void AtlasPage::layOut(std::vector<Block>* spill) {
    std::vector<size_t> order(waiting_.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (waiting_[a].h != waiting_[b].h) return waiting_[a].h > waiting_[b].h;
        return waiting_[a].w > waiting_[b].w;
    });
    int widest = 0;
    for (const Block& b : waiting_) widest = std::max(widest, b.w);

    // The width that holds everything in the fewest texels.
    int bestW = 0;
    long long bestArea = -1;
    for (int w : {64, 128, 256, 384, 512, 640, 768, 1024, 1280, 1408, 1536, 1792, 2048}) {
        if (w < widest) continue;
        Skyline s(w, kMaxHeight);
        bool all = true;
        for (size_t i : order) {
            int x = 0, y = 0;
            if (!s.find(waiting_[i].w, waiting_[i].h, &x, &y)) {
                all = false;
                break;
            }
            s.occupy(x, y, waiting_[i].w, waiting_[i].h);
        }
        if (!all) continue;
        const long long area = static_cast<long long>(w) * s.height();
        if (bestArea < 0 || area < bestArea) {
            bestArea = area;
            bestW = w;
        }
    }
    if (bestW == 0) bestW = kMaxWidth;  // some spill over into another page

    Skyline s(bestW, kMaxHeight);
    std::vector<Block> kept;
    for (size_t i : order) {
        Block& b = waiting_[i];
        int x = 0, y = 0;
        if (!s.find(b.w, b.h, &x, &y)) {
            // Counted again by the page that takes it.
            const long long n = static_cast<long long>(b.rgba.size());
            accounted_ -= size_t(n);
            Texture2D::countBytes(-n);
            waitingArea_ -= size_t(b.w) * size_t(b.h);
            placedArea_ -= size_t(b.w) * size_t(b.h);
            spill->push_back(std::move(b));
            continue;
        }
        s.occupy(x, y, b.w, b.h);
        b.x = x;
        b.y = y;
        if (b.owner) {
            place(b.owner, x, y);
        } else {
            whiteX_ = x;
            whiteY_ = y;
        }
        kept.push_back(std::move(b));
    }
    waiting_ = std::move(kept);
    layoutW_ = bestW;
    skyline_.clear();
    for (const Skyline::Segment& g : s.segs) skyline_.push_back({g.x, g.y, g.w});
    const int used = s.height();
    texW_ = roundUp(bestW, 16);
    texH_ = std::min(kMaxHeight, roundUp(used + spareRows(used), 16));
}

void AtlasPage::upload() {
    if (waiting_.empty() || !Renderer::contextAvailable() || generation_ != Renderer::contextGeneration())
        return;
    if (!name_) {
        name_ = makeGLTexture(texW_, texH_, GL_RGBA, nullptr);
        accounted_ += size_t(texW_) * size_t(texH_) * 4;
        Texture2D::countBytes(static_cast<long long>(texW_) * texH_ * 4);
    }
    size_t waiting = 0;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (Block& b : waiting_) {
        waiting += b.rgba.size();
        if (b.x < 0 || b.y < 0) {
            logError("texture atlas: a picture was never placed");
            continue;
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, b.x, b.y, b.w, b.h, GL_RGBA, GL_UNSIGNED_BYTE, b.rgba.data());
        if (Renderer::keepsTexelCopies()) keepCopy(b);
        std::vector<uint8_t>().swap(b.rgba);
        markPixelsChanged();
    }
    waiting_.clear();
    waiting_.shrink_to_fit();
    waitingArea_ = 0;
    accounted_ -= waiting;
    Texture2D::countBytes(-static_cast<long long>(waiting));
}

void AtlasPage::keepCopy(const Block& b) {
    const size_t stride = size_t(texW_) * 4;
    if (copy_.size() != stride * size_t(texH_)) copy_.assign(stride * size_t(texH_), 0);
    if (b.x + b.w > texW_ || b.y + b.h > texH_) return;
    for (int row = 0; row < b.h; ++row)
        std::copy_n(&b.rgba[size_t(row) * size_t(b.w) * 4], size_t(b.w) * 4,
                    &copy_[size_t(b.y + row) * stride + size_t(b.x) * 4]);
}

bool AtlasPage::readBlock(const Texture2D* t, std::vector<uint8_t>& out) const {
    for (const Block& b : waiting_) {
        if (b.owner != t) continue;
        out = b.rgba;
        return true;
    }
    if (!name_ || generation_ != Renderer::contextGeneration() || !Renderer::contextAvailable()) return false;
    const int w = t->solid_ ? 3 : t->w_ + 2 * kBorder, h = t->solid_ ? 3 : t->h_ + 2 * kBorder;
    out.assign(size_t(w) * size_t(h) * 4, 0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(t->pageX_ - kBorder, t->pageY_ - kBorder, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

void AtlasPage::addMember(Texture2D* t) {
    members_.push_back(t);
    liveArea_ += t->blockArea();
}

void AtlasPage::removeMember(Texture2D* t) {
    auto it = std::find(members_.begin(), members_.end(), t);
    if (it == members_.end()) return;
    *it = members_.back();
    members_.pop_back();
    liveArea_ -= t->blockArea();
    // A picture that dies before its upload takes its texels along.
    for (size_t i = 0; i < waiting_.size(); ++i) {
        if (waiting_[i].owner != t) continue;
        const long long n = static_cast<long long>(waiting_[i].rgba.size());
        waitingArea_ -= size_t(waiting_[i].w) * size_t(waiting_[i].h);
        // Not laid out yet: it never takes room in the page either.
        if (waiting_[i].x < 0) placedArea_ -= size_t(waiting_[i].w) * size_t(waiting_[i].h);
        waiting_.erase(waiting_.begin() + long(i));
        accounted_ -= size_t(n);
        Texture2D::countBytes(-n);
        break;
    }
}

// ---------------------------------------------------------------------------

void TextureAtlas::admit(Texture2D* t, int w, int h, std::vector<uint8_t> rgba) {
    const uint64_t gen = Renderer::contextGeneration();
    if (gOpen && (gOpen->closed_ || gOpen->generation_ != gen)) {
        gOpen->closed_ = true;
        gOpen = nullptr;
    }
    AtlasPage* page = gOpen;
    int x = -1, y = -1;
    bool fits = false;
    if (page && page->isUploaded()) {
        fits = page->findRoom(w, h, &x, &y);
    } else if (page) {
        fits = page->waitingArea_ + size_t(w) * size_t(h) <= kFillLimit;
    }
    bool fresh = false;
    if (!fits) {
        if (page) page->closed_ = true;
        page = new AtlasPage();
        gOpen = page;
        fresh = true;
    }
    AtlasPage::Block b;
    b.owner = t;
    b.w = w;
    b.h = h;
    b.rgba = std::move(rgba);
    if (x >= 0) {
        page->occupy(x, y, w, h);
        b.x = x;
        b.y = y;
        page->place(t, x, y);
    }
    t->page_ = page;
    t->generation_ = gen;
    page->retain();
    if (fresh) page->release();  // the creator's reference: t holds the page now
    page->addMember(t);
    page->addBlock(std::move(b));
}

Texture2D* TextureAtlas::pack(const Image& img) {
    if (!gEnabled || !Renderer::contextAvailable()) return nullptr;
    const int b = AtlasPage::kBorder;
    if (img.width <= 0 || img.height <= 0 || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4)
        return nullptr;
    const bool solid = isSolid(img.rgba.data(), img.width, img.height, size_t(img.width) * 4);
    if (!solid && (img.width + 2 * b > AtlasPage::kMaxWidth || img.height + 2 * b > AtlasPage::kMaxHeight))
        return nullptr;
    PictureJob made;
    if (solid) {
        makeSolidBlock(img.rgba.data(), made);
    } else {
        makePictureBlock(img, made);
    }

    auto* t = new Texture2D();
    t->w_ = img.width;
    t->h_ = img.height;
    t->solid_ = solid;
    t->keepTexels(std::move(made.alpha), made.opaque);
    admit(t, made.blockW, made.blockH, std::move(made.block));
    t->autorelease();
    return t;
}

Texture2D* TextureAtlas::packFile(std::vector<uint8_t>&& file, int w, int h, const std::string& name) {
    if (!gEnabled || !Renderer::contextAvailable() || w <= 0 || h <= 0) return nullptr;
    const int bw = w + 2 * AtlasPage::kBorder, bh = h + 2 * AtlasPage::kBorder;
    if (bw > AtlasPage::kMaxWidth || bh > AtlasPage::kMaxHeight) return nullptr;
    auto job = std::make_shared<PictureJob>();
    job->name = name;
    job->file = std::move(file);
    job->width = w;
    job->height = h;
    auto* t = new Texture2D();
    t->w_ = w;
    t->h_ = h;
    t->job_ = job;
    // Its place in the page is taken now, in load order, at its full size;
    // the texels follow when the worker is done.
    admit(t, bw, bh, {});
    DecodePool::get().submit(job);
    t->autorelease();
    return t;
}

void TextureAtlas::settle(Texture2D* t) {
    if (!t || !t->job_) return;
    const std::shared_ptr<PictureJob> job = std::move(t->job_);
    t->job_.reset();
    DecodePool::get().wait(job);
    if (!job->ok) {
        logError("texture: cannot load %s: %s", job->name.c_str(), job->why.c_str());
        // Magenta, as a missing picture draws.
        job->solid = true;
        job->opaque = true;
        job->blockW = job->blockH = 3;
        job->block.assign(3 * 3 * 4, 255);
        for (size_t i = 1; i < job->block.size(); i += 4) job->block[i] = 0;
        job->alpha.assign(1, 255);
        t->placeholder_ = true;
    }
    AtlasPage* p = t->page_;
    const size_t before = t->blockArea();
    t->solid_ = job->solid;
    t->keepTexels(std::move(job->alpha), job->opaque);
    const size_t after = t->blockArea();
    if (!p) return;
    p->liveArea_ = p->liveArea_ - before + after;
    p->placedArea_ = p->placedArea_ - before + after;
    for (AtlasPage::Block& b : p->waiting_) {
        if (b.owner != t) continue;
        p->waitingArea_ =
            p->waitingArea_ - size_t(b.w) * size_t(b.h) + size_t(job->blockW) * size_t(job->blockH);
        // A spot taken in the spare rows stays where it is, a solid block in its corner.
        b.w = job->blockW;
        b.h = job->blockH;
        const long long n = static_cast<long long>(job->block.size());
        b.rgba = std::move(job->block);
        p->accounted_ += size_t(n);
        Texture2D::countBytes(n);
        break;
    }
}

size_t TextureAtlas::decodeBytesPeak() { return DecodePool::get().peak(); }
void TextureAtlas::setDecodeBudget(size_t bytes) { DecodePool::get().setBudget(bytes); }

void TextureAtlas::forget(Texture2D* t) {
    if (!t || !t->job_) return;
    t->job_->cancelled = true;
    t->job_.reset();
}

void TextureAtlas::closePages() {
    for (AtlasPage* p : registry()) p->closed_ = true;
    gOpen = nullptr;
}

void TextureAtlas::prepareForDraw() {
    if (!Renderer::contextAvailable()) return;
    const uint64_t gen = Renderer::contextGeneration();
    // The workers' pictures first (the main thread takes any still queued).
    for (size_t i = 0; i < registry().size(); ++i) {
        std::vector<Texture2D*> decoding;
        for (const AtlasPage::Block& b : registry()[i]->waiting_)
            if (b.owner && b.owner->job_) decoding.push_back(b.owner);
        for (Texture2D* t : decoding) settle(t);
    }
    // Survivors of mostly dead closed pages move into the open page, so that
    // the memory of what died is given back.
    const std::vector<AtlasPage*> snapshot = registry();
    for (AtlasPage* p : snapshot) {
        auto& pages = registry();
        if (std::find(pages.begin(), pages.end(), p) == pages.end()) continue;
        if (p == gOpen || !p->closed_ || p->generation_ != gen || p->members_.empty()) continue;
        if (p->liveArea_ * 2 > p->placedArea_) continue;
        RefPtr<AtlasPage> hold(p);
        const std::vector<Texture2D*> movers = p->members_;
        for (Texture2D* t : movers) {
            std::vector<uint8_t> block;
            if (!p->readBlock(t, block)) continue;
            const int w = t->solid_ ? 3 : t->w_ + 2 * AtlasPage::kBorder;
            const int h = t->solid_ ? 3 : t->h_ + 2 * AtlasPage::kBorder;
            p->removeMember(t);
            admit(t, w, h, std::move(block));
            p->release();  // t's reference; `hold` keeps p until the loop ends
        }
    }
    // Lay out and upload; what a full page cannot take goes on to a new one.
    for (size_t i = 0; i < registry().size(); ++i) {
        AtlasPage* p = registry()[i];
        if (p->generation_ != gen || p->waiting_.empty()) continue;
        if (!p->isUploaded()) {
            RefPtr<AtlasPage> hold(p);
            std::vector<AtlasPage::Block> spill;
            p->layOut(&spill);
            if (!spill.empty()) p->closed_ = true;  // full: the rest opens a new page
            for (AtlasPage::Block& b : spill) {
                Texture2D* t = b.owner;
                if (!t) continue;
                p->removeMember(t);
                const int w = b.w, h = b.h;
                admit(t, w, h, std::move(b.rgba));
                p->release();
            }
        }
        p->upload();
    }
}

void TextureAtlas::setEnabled(bool on) {
    gEnabled = on;
    if (!on) closePages();
}

bool TextureAtlas::isEnabled() { return gEnabled; }

void TextureAtlas::remakeAfterContextLoss() {
    if (!Renderer::contextAvailable()) return;
    for (AtlasPage* p : registry()) {
        p->generation_ = Renderer::contextGeneration();
        if (!p->name_) continue;  // never uploaded: the next draw lays it out as ever
        const bool copied = p->copy_.size() == size_t(p->texW_) * size_t(p->texH_) * 4;
        p->name_ = makeGLTexture(p->texW_, p->texH_, GL_RGBA, copied ? p->copy_.data() : nullptr);
    }
}

size_t TextureAtlas::pageCount() { return registry().size(); }

std::vector<const AtlasPage*> TextureAtlas::pages() { return {registry().begin(), registry().end()}; }

}  // namespace engine
