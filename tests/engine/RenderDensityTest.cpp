// Pictures at the screen's density: which set a frame gets, where its files
// are, what happens when one is missing, and that sprites and labels keep
// their design size whatever the density.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "RenderTestSupport.h"
#include "engine/render/Label.h"
#include "engine/render/PictureDensity.h"
#include "engine/render/Sprite.h"

using namespace engine;
using rendertest::Rgba;

namespace {

TEST(PictureDensity, TheFrameGetsTheSetNearestAtOrAboveItsPixelsPerUnit) {
    struct Case {
        float w, h;
        int density;
    };
    const Case cases[] = {
        {1024, 768, 1},  {512, 384, 1},   {1034, 768, 1},  // within 0.01 of 1x
        {1035, 768, 2},  {1280, 720, 2},  {1920, 1080, 2}, {2048, 1536, 2},
        {2058, 1536, 2}, {1024, 1545, 3},                                    // the taller axis decides
        {2070, 1536, 3}, {2732, 2048, 3}, {3072, 2304, 3}, {8000, 6000, 3},  // 3x is the finest
        {768, 1024, 2},  // portrait: 1024 / 768 pixels per unit down
        {0, 0, 1},       {-5, 100, 1},    {NAN, 768, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(pictureDensityFor(c.w, c.h), c.density) << c.w << " x " << c.h;
}

TEST(PictureDensity, FinerSetsLiveInTheirFolderBesideTheFile) {
    EXPECT_EQ(densityPath("bg.png", 1), "bg.png");
    EXPECT_EQ(densityPath("bg.png", 2), "2x/bg.png");
    EXPECT_EQ(densityPath("res/bg.png", 3), "res/3x/bg.png");
    EXPECT_EQ(densityPath("/abs/res/font.png", 2), "/abs/res/2x/font.png");
    EXPECT_EQ(densityPath("", 2), "");
}

class DensityFixture : public rendertest::RenderFixture {
protected:
    void TearDown() override {
        setPictureDensity(1);
        RenderFixture::TearDown();
    }
    // A square of `side` design units drawn at `density` into its folder.
    void picture(const std::string& name, int side, int density, Rgba c) {
        const std::string sub = density == 1 ? "" : std::to_string(density) + "x";
        if (!sub.empty()) std::filesystem::create_directories(dir_ + "/" + sub);
        solidPng(densityPath(name, density), side * density, side * density, c);
    }
};

TEST_F(DensityFixture, AMissingDensityFallsToTheNextOneDownWithOneLinePerFile) {
    const Rgba red{255, 0, 0, 255};
    picture("both.png", 8, 1, red);
    picture("both.png", 8, 2, red);
    picture("plain.png", 8, 1, red);
    setPictureDensity(3);
    struct Case {
        const char* file;
        int density;
    };
    for (int visit = 0; visit < 2; ++visit) {
        for (const Case c : {Case{"both.png", 2}, Case{"plain.png", 1}}) {
            SCOPED_TRACE(std::string(c.file) + " visit " + std::to_string(visit));
            Texture2D* t = director()->getTextureCache()->addImage(c.file);
            EXPECT_FALSE(t->isPlaceholder());
            EXPECT_EQ(t->getDensity(), c.density);
            EXPECT_EQ(t->getPixelsWide(), 8 * c.density);
            EXPECT_EQ(t->getContentSize(), Size(8, 8));
            EXPECT_EQ(rendertest::logCount(std::string("no 3x/") + c.file), 1);
        }
        // The cache emptied, as screens do on leaving: the files load again, the log stays quiet.
        director()->getTextureCache()->removeAllTextures();
    }
    // Missing at every density: the placeholder, and an error as before.
    Texture2D* none = director()->getTextureCache()->addImage("none.png");
    EXPECT_TRUE(none->isPlaceholder());
    EXPECT_EQ(none->getDensity(), 1);
    EXPECT_EQ(rendertest::logCount("cannot load none.png"), 1);
}

// A 2x picture on a sprite: its size, its bounding box and the area it
// covers are those of the 1x picture.
TEST_F(DensityFixture, ASpriteCoversItsDesignSizeAtEveryDensity) {
    const Rgba green{0, 255, 0, 255};
    for (int d = 1; d <= kMaxPictureDensity; ++d) picture("square.png", 10, d, green);
    for (int d = 1; d <= kMaxPictureDensity; ++d) {
        SCOPED_TRACE(std::to_string(d) + "x");
        setPictureDensity(d);
        director()->getTextureCache()->removeAllTextures();
        Sprite* s = Sprite::create("square.png");
        RefPtr<Sprite> keep(s);
        s->setPosition(50, 50);  // covers 45..55 on both axes
        EXPECT_EQ(s->getTexture()->getDensity(), d);
        EXPECT_EQ(s->getContentSize(), Size(10, 10));
        EXPECT_EQ(s->getBoundingBox(), Rect(45, 45, 10, 10));
        const std::vector<uint8_t> px = drawAlone(s, 100, 100);
        EXPECT_EQ(at(px, 100, 100, 46, 46), green);
        EXPECT_EQ(at(px, 100, 100, 54, 54), green);
        EXPECT_EQ(at(px, 100, 100, 43, 50).g, 0);
        EXPECT_EQ(at(px, 100, 100, 56, 50).g, 0);
        // A sub-rectangle is given in the picture's pixels.
        s->setTextureRect(Rect(0, 0, 4 * d, 6 * d));
        EXPECT_EQ(s->getContentSize(), Size(4, 6));
    }
}

// The director follows the frame: grown to 2048 x 1536 it takes the 2x set,
// and the sprites on screen load theirs again without changing size.
TEST_F(DensityFixture, AResizedFrameReloadsThePicturesOnScreenAtItsDensity) {
    const Rgba blue{0, 0, 255, 255};
    picture("tile.png", 12, 1, blue);
    picture("tile.png", 12, 2, blue);
    ASSERT_EQ(pictureDensity(), 1);
    Sprite* s = Sprite::create("tile.png");
    scene_->addChild(s);
    s->setPosition(60, 40);
    s->setScale(1.5f);
    frame();
    ASSERT_EQ(s->getTexture()->getDensity(), 1);
    const Rect box = s->getBoundingBox();
    for (const Size& f : {Size(2048, 1536), Size(1024, 768), Size(2048, 1536)}) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        director()->getOpenGLView()->setFrameSize(f);
        frame();
        const int d = f.width > 1024 ? 2 : 1;
        EXPECT_EQ(pictureDensity(), d);
        EXPECT_EQ(s->getTexture()->getDensity(), d);
        EXPECT_EQ(s->getFileName(), "tile.png");
        EXPECT_EQ(s->getBoundingBox(), box);
    }
    EXPECT_EQ(rendertest::logCount("pictures: 2x"), 2);
}

// A label on screen when the frame grows to 3x takes glyphs made at 3x: drawn
// three times enlarged, its edges are far sharper than before, its size the same.
TEST_F(DensityFixture, AResizedFrameRendersTheLabelsOnScreenAgain) {
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no DejaVu Sans";
    Label* l = Label::createWithTTF("Wimbrel", font, 16);
    scene_->addChild(l);
    l->setAnchorPoint({0, 0});
    frame();
    const Size size = l->getContentSize();
    // Squared differences of neighbouring alphas, the label drawn at 3 pixels a unit.
    auto edges = [&] {
        const int w = int(size.width) * 3 + 6, h = int(size.height) * 3 + 6;
        const Vec2 at0 = l->getPosition();
        l->setScale(3);
        l->setPosition(3, 3);
        const std::vector<uint8_t> px = drawAlone(l, w, h);
        l->setScale(1);
        l->setPosition(at0);
        double e = 0;
        for (int y = 0; y + 1 < h; ++y)
            for (int x = 0; x + 1 < w; ++x) {
                const double a = at(px, w, h, x, y).a;
                e += std::pow(at(px, w, h, x + 1, y).a - a, 2) + std::pow(at(px, w, h, x, y + 1).a - a, 2);
            }
        return e;
    };
    const double at1x = edges();
    director()->getOpenGLView()->setFrameSize(Size(3072, 2304));
    frame();
    ASSERT_EQ(pictureDensity(), 3);
    EXPECT_EQ(l->getContentSize(), size);
    EXPECT_GT(edges(), 1.5 * at1x);
}

// TrueType labels: glyphs made at the density, the label's size that of 1x.
TEST_F(DensityFixture, ALabelHasOneSizeAtEveryDensity) {
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no DejaVu Sans";
    Size at1x;
    for (int d = 1; d <= kMaxPictureDensity; ++d) {
        SCOPED_TRACE(std::to_string(d) + "x");
        setPictureDensity(d);
        Label* l = Label::createWithTTF("Wimbrel 123", font, 24);
        RefPtr<Label> keep(l);
        if (d == 1) at1x = l->getContentSize();
        EXPECT_GT(at1x.width, 0);
        EXPECT_EQ(l->getContentSize(), at1x);
        // Drawn where the 1x label draws: ink inside the label's box only.
        const int w = 200, h = 60;
        l->setAnchorPoint({0, 0});
        l->setPosition(10, 10);
        const std::vector<uint8_t> px = drawAlone(l, w, h);
        int inkLeft = w, inkRight = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(px, w, h, x, y).a > 0) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        EXPECT_GE(inkLeft, 10);
        EXPECT_LE(inkRight, 10 + int(std::ceil(at1x.width)));
        EXPECT_GT(inkRight - inkLeft, int(at1x.width) - 6);
    }
}

}  // namespace
