// Cached pictures packed into shared atlas pages: they draw as they would
// from textures of their own while neighbours in draw order batch; a page
// lives as long as a picture in it, emptying the cache starts a new one, a
// mostly dead page hands its survivors on, and the byte count follows the
// pages' real size.
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAtlas.h"

using namespace engine;
using namespace rendertest;

namespace {

class RenderAtlas : public RenderFixture {
protected:
    TextureCache& cache() { return *director()->getTextureCache(); }

    // A picture with a different colour in every texel and a transparent
    // rim, so filtering at its edges and the right texels both show.
    std::string gradient(const std::string& name, int w, int h, int seed) {
        return writePng(name, w, h, [=](int x, int y) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            return Rgba{(x * 37 + seed * 50) % 256, (y * 53 + seed * 20) % 256, (x * y + seed) % 256,
                        rim ? 0 : 200 + (x + y) % 56};
        });
    }

    std::vector<uint8_t> frameBuffer() {
        director()->getOpenGLView()->makeCurrent();
        director()->getOpenGLView()->bindDefaultFramebuffer();
        std::vector<uint8_t> px(size_t(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    Sprite* add(const std::string& file, float x, float y) {
        Sprite* s = Sprite::create(file);
        s->setPosition(x, y);
        scene_->addChild(s);
        return s;
    }

    const AtlasPage* pageOf(const Sprite* s) const { return s->getTexture()->atlasPage(); }
};

struct BatchCase {
    const char* name;
    // Fills the scene from the given files.
    std::function<void(Scene*, const std::vector<std::string>&)> build;
    int files;
    int ownTextureCalls, packedCalls;
};
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

Sprite* placed(Scene* s, const std::string& file, float x, float y) {
    Sprite* sp = Sprite::create(file);
    sp->setPosition(x, y);
    s->addChild(sp);
    return sp;
}

const BatchCase kBatchCases[] = {
    {"alternating_two",
     [](Scene* s, const std::vector<std::string>& f) {
         for (int i = 0; i < 40; ++i)
             placed(s, f[size_t(i % 2)], float(10 + (i % 10) * 19), float(15 + (i / 10) * 35));
     },
     2, 40, 1},
    {"twenty_files",
     [](Scene* s, const std::vector<std::string>& f) {
         for (int i = 0; i < 20; ++i)
             placed(s, f[size_t(i)], float(12 + (i % 5) * 40), float(20 + (i / 5) * 35));
     },
     20, 20, 1},
    {"additive_every_other",
     [](Scene* s, const std::vector<std::string>& f) {
         for (int i = 0; i < 12; ++i) {
             Sprite* sp = placed(s, f[size_t(i % 3)], float(20 + (i % 6) * 30), float(40 + (i / 6) * 60));
             if (i % 2) sp->setBlendFunc(BlendFunc::ADDITIVE);
         }
     },
     3, 12, 12},
    {"untextured_layer_between",
     [](Scene* s, const std::vector<std::string>& f) {
         placed(s, f[0], 50, 50);
         auto* veil = LayerColor::create(Color4B(20, 40, 60, 128));
         veil->setContentSize(Size(120, 90));
         s->addChild(veil);
         placed(s, f[1], 90, 80);
     },
     2, 3, 1},
    {"turned_scaled_flipped_and_cut",
     [](Scene* s, const std::vector<std::string>& f) {
         Sprite* a = placed(s, f[0], 60.3f, 70.7f);
         a->setRotation(23);
         a->setScale(1.7f, 0.8f);
         Sprite* b = placed(s, f[1], 140.5f, 60.25f);
         b->setFlippedX(true);
         b->setFlippedY(true);
         b->setScale(2.3f);
         Sprite* c = placed(s, f[2], 100, 120);
         c->setTextureRect(Rect(3, 2, 9, 7));
         c->setScale(3.1f);
         c->setSkewX(15);
         Sprite* d = placed(s, f[0], 30, 120);
         d->setScale(0.45f);
         d->setOpacity(140);
     },
     3, 4, 1},
};

class RenderAtlasBatch : public RenderAtlas, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(RenderAtlasBatch, PackedPicturesDrawAsTheirOwnTexturesWouldInFewerCalls) {
    const BatchCase& c = GetParam();
    std::vector<std::string> files;
    for (int i = 0; i < c.files; ++i)
        files.push_back(gradient("g" + std::to_string(i) + ".png", 17 + i, 13 + i % 4, i));

    std::vector<uint8_t> pictures[2];
    for (bool packed : {false, true}) {
        const PackingScope scope(packed);
        scene_->removeAllChildren();
        frame();
        cache().removeAllTextures();
        cache().removeUnusedTextures();
        c.build(scene_, files);
        frame();
        SCOPED_TRACE(packed ? "packed" : "own textures");
        EXPECT_EQ(director()->lastFrameStats().drawCalls, packed ? c.packedCalls : c.ownTextureCalls);
        pictures[packed] = frameBuffer();
    }
    // Texture coordinates land on the same texels: at most one step of
    // rounding on a few filtered pixels.
    int off = 0, worst = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        const int d = std::abs(int(pictures[0][i]) - int(pictures[1][i]));
        worst = std::max(worst, d);
        off += d > 0;
    }
    EXPECT_LE(worst, 1);
    EXPECT_LE(off, int(pictures[0].size() / 100));
}

INSTANTIATE_TEST_SUITE_P(Render, RenderAtlasBatch, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures decoding at once hold no more than the budget between them: a
// screen of large pictures costs a bounded peak, whatever the workers.
TEST_F(RenderAtlas, DecodingPicturesAtOnceStaysWithinTheBudget) {
    constexpr int kSide = 400;
    const size_t onePicture = size_t(kSide) * kSide * 4 * 2;  // rows and block, at the least
    const size_t budget = onePicture * 5 / 2;                 // two at once, not three
    TextureAtlas::setDecodeBudget(budget);
    // Every file written first, so that the decodes are all asked for at once.
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i)
        files.push_back(gradient("big" + std::to_string(i) + ".png", kSide, kSide, i));
    std::vector<Sprite*> sprites;
    for (const std::string& f : files) sprites.push_back(add(f, 100, 75));
    for (Sprite* s : sprites) {
        EXPECT_TRUE(s->getTexture()->knowsTexels());  // waits for its decode
        EXPECT_FALSE(s->getTexture()->isPlaceholder());
    }
    const size_t peak = TextureAtlas::decodeBytesPeak();
    TextureAtlas::setDecodeBudget(TextureAtlas::kDecodeBudget);
    EXPECT_GE(peak, onePicture);
    EXPECT_LE(peak, budget);
    for (const LogLine& l : Log::lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(RenderAtlas, APageHoldsItsPicturesAndGoesWithTheLastOfThem) {
    const PackingScope scope(true);
    const size_t base = Texture2D::liveBytes();
    const size_t pagesBefore = TextureAtlas::pageCount();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 3; ++i)
        sprites.push_back(add(gradient("p" + std::to_string(i) + ".png", 30, 20, i), 40.f + 50.f * i, 60));
    frame();

    ASSERT_EQ(TextureAtlas::pageCount(), pagesBefore + 1);
    const AtlasPage* page = pageOf(sprites[0]);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pageOf(sprites[i]), page);
        EXPECT_EQ(sprites[i]->getFileName(), "p" + std::to_string(i) + ".png");
        EXPECT_EQ(sprites[i]->getTexture()->getPixelsWide(), 30);
        EXPECT_EQ(sprites[i]->getContentSize(), Size(30, 20));
    }
    // The count is the page's texture, which holds at least the three
    // pictures with their borders.
    EXPECT_EQ(Texture2D::liveBytes() - base, page->bytes());
    EXPECT_EQ(page->bytes(), size_t(page->pixelsWide()) * size_t(page->pixelsHigh()) * 4);
    EXPECT_GE(page->bytes(), size_t(3 * 32 * 22 * 4));
    EXPECT_EQ(page->pictureCount(), 3u);

    // Two sprites go: the page stays for the third, which still draws.
    const Rgba before = screen(40 + 100, 60);
    sprites[0]->removeFromParent();
    sprites[1]->removeFromParent();
    frame();
    cache().removeUnusedTextures();
    frame();
    EXPECT_EQ(TextureAtlas::pageCount(), pagesBefore + 1);
    EXPECT_EQ(screen(140, 60), before);
    // The last one goes with its page and every byte.
    sprites[2]->removeFromParent();
    frame();
    cache().removeUnusedTextures();
    EXPECT_EQ(TextureAtlas::pageCount(), pagesBefore);
    EXPECT_EQ(Texture2D::liveBytes(), base);
}

TEST_F(RenderAtlas, EmptyingTheCacheStartsANewPageAndTheOldOneGoesWithItsScreen) {
    const PackingScope scope(true);
    const size_t pagesBefore = TextureAtlas::pageCount();
    Sprite* old = add(gradient("old.png", 40, 30, 1), 50, 50);
    frame();
    const AtlasPage* oldPage = pageOf(old);

    cache().removeAllTextures();
    cache().removeUnusedTextures();
    Sprite* fresh = add(gradient("new.png", 40, 30, 2), 150, 100);
    frame();
    EXPECT_NE(pageOf(fresh), oldPage);
    EXPECT_EQ(TextureAtlas::pageCount(), pagesBefore + 2);

    old->removeFromParent();
    frame();
    EXPECT_EQ(TextureAtlas::pageCount(), pagesBefore + 1)
        << "the old screen's page goes with its last sprite";
    EXPECT_EQ(cache().getTextureForKey("new.png"), fresh->getTexture());
    EXPECT_GT(screen(150, 100).a, 0);
}

TEST_F(RenderAtlas, AMostlyDeadPageHandsItsSurvivorsOnAndGivesItsBytesBack) {
    const PackingScope scope(true);
    std::vector<Sprite*> going;
    for (int i = 0; i < 3; ++i)
        going.push_back(add(gradient("big" + std::to_string(i) + ".png", 60, 50, i), 35.f + 65.f * i, 40));
    Sprite* stays = add(gradient("small.png", 12, 10, 7), 100, 120);
    frame();
    const AtlasPage* first = pageOf(stays);
    // The rows the survivor covers, clear of the others.
    auto survivorRows = [this] {
        const std::vector<uint8_t> px = frameBuffer();
        return std::vector<uint8_t>(px.begin() + 110 * W * 4, px.begin() + 130 * W * 4);
    };
    const std::vector<uint8_t> picture = survivorRows();

    // A new screen: the cache is emptied, most of the old one goes, and the
    // new screen loads its own picture.
    cache().removeAllTextures();
    cache().removeUnusedTextures();
    for (Sprite* s : going) s->removeFromParent();
    frame();
    const size_t bytesWithOldPage = Texture2D::liveBytes();
    Sprite* next = add(gradient("next.png", 8, 8, 3), 5, 5);
    next->setVisible(false);
    frame();

    ASSERT_NE(pageOf(stays), nullptr);
    EXPECT_NE(pageOf(stays), first) << "the survivor moved";
    EXPECT_EQ(pageOf(stays), pageOf(next)) << "into the open page";
    EXPECT_LT(Texture2D::liveBytes(), bytesWithOldPage) << "the old page's memory is given back";
    EXPECT_EQ(survivorRows(), picture) << "and the survivor draws exactly as before";
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 1);
}

// A picture dropped before any draw never takes room: its page does not
// count it among the dead, which would later move the survivors for nothing.
TEST_F(RenderAtlas, APictureGoneBeforeTheFirstDrawLeavesNoDeadTexels) {
    const PackingScope scope(true);
    Sprite* stays = add(gradient("stays.png", 30, 20, 1), 50, 50);
    Texture2D* goes = cache().addImage(gradient("goes.png", 60, 50, 2));
    AutoreleasePool::drain();
    ASSERT_EQ(goes->getReferenceCount(), 1u) << "the cache's reference only";
    cache().removeTexture(goes);
    frame();
    const AtlasPage* page = pageOf(stays);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pictureCount(), 1u);
    EXPECT_EQ(page->liveArea(), page->placedArea());
}

TEST_F(RenderAtlas, APictureOfOneColourTakesNineTexels) {
    const PackingScope scope(true);
    const size_t base = Texture2D::liveBytes();
    Sprite* veil = add(solidPng("veil.png", 180, 130, {200, 100, 50, 128}), 100, 75);
    veil->setScale(1.5f, 0.9f);
    frame();
    ASSERT_NE(pageOf(veil), nullptr);
    EXPECT_TRUE(veil->getTexture()->isSolid());
    EXPECT_EQ(veil->getContentSize(), Size(180, 130));
    // A page of two 3 x 3 blocks and spare rows, far from 180 x 130 texels.
    EXPECT_LT(Texture2D::liveBytes() - base, size_t(180 * 130 * 4) / 4);
    // Premultiplied over black: 200 * 128 / 255 and so on, everywhere it covers.
    for (const auto& p : {std::pair{100, 75}, std::pair{2, 20}, std::pair{197, 130}}) {
        SCOPED_TRACE(testing::Message() << p.first << ", " << p.second);
        EXPECT_TRUE(near(screen(p.first, p.second), (Rgba{100, 50, 25, 255}), 1))
            << screen(p.first, p.second);
    }
}

TEST_F(RenderAtlas, LaterPicturesFillTheSpareRowsOrOpenAnotherPage) {
    const PackingScope scope(true);
    Sprite* first = add(gradient("first.png", 50, 40, 1), 40, 40);
    frame();
    const AtlasPage* page = pageOf(first);
    ASSERT_TRUE(page && page->isUploaded());

    // A pressed key's picture, loaded on the first touch: into the same page,
    // so it still batches.
    Sprite* pressed = add(gradient("pressed.png", 20, 30, 2), 120, 60);
    frame();
    EXPECT_EQ(pageOf(pressed), page);
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 1);

    // Too tall for the spare rows: a page of its own.
    Sprite* tall = add(gradient("tall.png", 20, page->pixelsHigh() + 10, 3), 170, 75);
    tall->setScale(0.1f);
    frame();
    EXPECT_NE(pageOf(tall), nullptr);
    EXPECT_NE(pageOf(tall), page);
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 2);
}

TEST_F(RenderAtlas, PicturesDecodedOnWorkersAreThereWhenFirstAskedFor) {
    const PackingScope scope(true);
    const size_t base = Texture2D::liveBytes();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 24; ++i)
        sprites.push_back(add(gradient("w" + std::to_string(i) + ".png", 23, 19, i), float(10 + i * 7), 75));
    // Asked before any draw: the alpha is the file's (rim clear, inside not).
    const Texture2D* t = sprites[5]->getTexture();
    ASSERT_TRUE(t->knowsTexels());
    ASSERT_EQ(t->alphaMask().size(), size_t(23 * 19));
    EXPECT_EQ(t->alphaMask()[0], 0);
    EXPECT_EQ(t->alphaMask()[size_t(5 * 23 + 7)], 200 + (7 + 5) % 56);
    // Some go before their decoding is done; the rest draw.
    for (int i = 0; i < 24; i += 2) sprites[size_t(i)]->removeFromParent();
    frame();
    EXPECT_GT(screen(10 + 7, 75).a, 0);
    for (int i = 1; i < 24; i += 2) sprites[size_t(i)]->removeFromParent();
    frame();
    cache().removeUnusedTextures();
    EXPECT_EQ(Texture2D::liveBytes(), base);
}

TEST_F(RenderAtlas, AStreamDamagedUnderGoodChecksumsShowsMagentaAndSaysSo) {
    const PackingScope scope(true);
    gradient("spoilt.png", 40, 30, 4);
    // One byte of the pixel data changed, its chunk's checksum made to match:
    // only inflating the data can tell.
    const std::string path = dir_ + "/spoilt.png";
    std::vector<uint8_t> b;
    {
        std::ifstream in(path, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = 8;
    while (at + 8 < b.size() && std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8) != "IDAT") {
        const uint32_t len =
            (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
        at += len + 12;
    }
    ASSERT_LT(at + 8, b.size());
    const uint32_t len =
        (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    for (size_t i = at + 8 + 2; i < at + 8 + len; i += 7) b[i] ^= 0x5a;
    const uint32_t crc = libdeflate_crc32(0, &b[at + 4], len + 4);
    for (int i = 0; i < 4; ++i) b[at + 8 + len + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    }

    Log::clear();
    Sprite* s = add("spoilt.png", 100, 75);
    frame();
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
    EXPECT_EQ(s->getContentSize(), Size(40, 30)) << "the size from its header";
    EXPECT_EQ(screen(100, 75), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(logCount("cannot load spoilt.png"), 1);
}

TEST_F(RenderAtlas, APictureWiderThanAPageKeepsATextureOfItsOwn) {
    const PackingScope scope(true);
    Sprite* wide = add(gradient("wide.png", AtlasPage::kMaxWidth + 2, 4, 1), 100, 75);
    EXPECT_EQ(pageOf(wide), nullptr);
    EXPECT_NE(wide->getTexture()->getName(), 0u);
    frame();
    EXPECT_GT(screen(100, 75).a, 0);
}

}  // namespace

// Premultiplying rounds c * a / 255 to nearest for every colour and alpha,
// on rows whose widths leave a remainder after the four-pixel steps, keeps
// the straight alpha and the border, and says whether all was opaque.
TEST(RenderPremultiply, EveryColourAndAlphaRoundsToNearestAtAnyRowWidth) {
    for (int w : {1, 3, 4, 7, 256}) {
        SCOPED_TRACE(testing::Message() << "width " << w);
        const int h = 256 * 256 / w + 1;
        Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
            const unsigned c = unsigned(i % 256), a = unsigned(i / 256 % 256);
            uint8_t* p = &img.rgba[i * 4];
            p[0] = uint8_t(c);
            p[1] = uint8_t(255 - c);
            p[2] = uint8_t(c * 7);
            p[3] = uint8_t(a);
        }
        const int b = 1;
        const size_t stride = size_t(w + 2 * b) * 4;
        std::vector<uint8_t> out(stride * size_t(h + 2 * b)), alpha(size_t(w) * size_t(h));
        EXPECT_FALSE(premultiplyPicture(img, out.data(), stride, b, alpha.data()));
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                const uint8_t* d = &out[size_t(y + b) * stride + size_t(x + b) * 4];
                for (int k = 0; k < 3; ++k) wrong += d[k] != (2 * s[k] * s[3] + 255) / 510;
                wrong += d[3] != s[3];
                wrong += alpha[size_t(y) * size_t(w) + size_t(x)] != s[3];
            }
        EXPECT_EQ(wrong, 0);
        // The border repeats the edge texels.
        EXPECT_EQ(std::memcmp(&out[0], &out[stride], stride), 0);
        EXPECT_EQ(std::memcmp(&out[stride], &out[stride + 4], 4), 0);
        EXPECT_EQ(std::memcmp(&out[stride * 2 - 4], &out[stride * 2 - 8], 4), 0);
    }
    Image opaque;
    opaque.width = 9;
    opaque.height = 2;
    opaque.rgba.assign(9 * 2 * 4, 255);
    std::vector<uint8_t> out(9 * 2 * 4);
    EXPECT_TRUE(premultiplyPicture(opaque, out.data(), 9 * 4, 0, nullptr));
    EXPECT_EQ(out, opaque.rgba);
}
