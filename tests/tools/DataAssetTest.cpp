// The generated data files: particle plists, the bitmap font, the bird
// skeleton with its atlas, and the TrueType font with its licence.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "PlayAlongKeys.h"
#include "SongBook.h"
#include "engine/RenderTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PictureDensity.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace assettest;

namespace {

TEST(DataAssets, ParticleBurstsAreShortAndFinishByThemselves) {
    const std::vector<std::string> required = {"duration",
                                               "maxParticles",
                                               "emitterType",
                                               "angle",
                                               "angleVariance",
                                               "speed",
                                               "speedVariance",
                                               "gravityx",
                                               "gravityy",
                                               "particleLifespan",
                                               "particleLifespanVariance",
                                               "startParticleSize",
                                               "startParticleSizeVariance",
                                               "finishParticleSize",
                                               "startColorRed",
                                               "startColorGreen",
                                               "startColorBlue",
                                               "startColorAlpha",
                                               "startColorVarianceRed",
                                               "startColorVarianceGreen",
                                               "startColorVarianceBlue",
                                               "startColorVarianceAlpha",
                                               "finishColorRed",
                                               "finishColorGreen",
                                               "finishColorBlue",
                                               "finishColorAlpha",
                                               "sourcePositionVariancex",
                                               "sourcePositionVariancey",
                                               "radialAcceleration",
                                               "tangentialAcceleration",
                                               "blendFuncSource",
                                               "blendFuncDestination",
                                               "textureFileName"};
    for (const char* file :
         {"RightSel.plist", "StarParticles_1.plist", "StarParticles_2.plist", "StarParticles_3.plist"}) {
        SCOPED_TRACE(file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path(file).c_str()));
        std::map<std::string, std::string> v;
        for (pugi::xml_node k = doc.child("plist").child("dict").child("key"); k; k = k.next_sibling("key"))
            v[k.text().get()] = k.next_sibling().text().get();
        for (const std::string& key : required) EXPECT_TRUE(v.count(key)) << "missing " << key;
        const double duration = std::stod(v["duration"]), life = std::stod(v["particleLifespan"]);
        EXPECT_GT(duration, 0);  // -1 would emit for ever
        EXPECT_LE(duration, 0.5);
        EXPECT_LT(life + std::stod(v["particleLifespanVariance"]), 1.5);
        EXPECT_EQ(v["blendFuncSource"], "770");
        EXPECT_EQ(v["blendFuncDestination"], "771");  // plain alpha: stars stay seen on pale boards
        EXPECT_TRUE(v["emitterType"] == "0" || v["emitterType"] == "1");
        // Particle systems emit maxParticles / lifespan per second: enough for a visible burst.
        EXPECT_GE(std::stod(v["maxParticles"]) / life * duration, 20);
        const assetgen::Asset* tex = assetgen::findAsset(v["textureFileName"]);
        ASSERT_NE(tex, nullptr) << v["textureFileName"];
        EXPECT_EQ(tex->kind, assetgen::AssetKind::Picture);
    }
}

struct FntChar {
    int x, y, w, h, xoffset, yoffset, xadvance;
};

std::map<std::string, int> fields(const std::string& line) {
    std::map<std::string, int> f;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos || word[eq + 1] == '"') continue;
        f[word.substr(0, eq)] = std::atoi(word.c_str() + eq + 1);
    }
    return f;
}

struct ParsedFnt {
    std::string pageFile;
    std::map<int, FntChar> chars;
    int scaleW = 0, scaleH = 0, declared = -1, lineHeight = 0;
    bool info = false;
};

ParsedFnt parseFnt(const std::string& file) {
    std::istringstream in(readFile(path(file)));
    ParsedFnt fnt;
    std::string line;
    while (std::getline(in, line)) {
        const auto f = fields(line);
        if (line.rfind("info ", 0) == 0) fnt.info = true;
        if (line.rfind("common ", 0) == 0) {
            fnt.scaleW = f.at("scaleW");
            fnt.scaleH = f.at("scaleH");
            fnt.lineHeight = f.at("lineHeight");
        }
        if (line.rfind("page ", 0) == 0)
            fnt.pageFile = line.substr(line.find("file=\"") + 6, line.rfind('"') - line.find("file=\"") - 6);
        if (line.rfind("chars ", 0) == 0) fnt.declared = f.at("count");
        if (line.rfind("char ", 0) == 0)
            fnt.chars[f.at("id")] = {f.at("x"),       f.at("y"),       f.at("width"),   f.at("height"),
                                     f.at("xoffset"), f.at("yoffset"), f.at("xadvance")};
    }
    return fnt;
}

// At every density: the page beside the font holds every glyph, and the pen
// and the line are the 1x ones times the density, so titles keep their width.
TEST(DataAssets, BitmapFontCoversEverySongTitleAtEveryDensity) {
    const ParsedFnt one = parseFnt("font.fnt");
    for (int d : assetgen::kDensities) {
        SCOPED_TRACE(std::to_string(d) + "x");
        const ParsedFnt fnt = parseFnt(assetgen::densityPath("font.fnt", d));
        EXPECT_TRUE(fnt.info);
        EXPECT_EQ(fnt.declared, int(fnt.chars.size()));
        const Picture page = loadPicture(assetgen::densityPath(fnt.pageFile, d));
        EXPECT_EQ(page.w, fnt.scaleW);
        EXPECT_EQ(page.h, fnt.scaleH);
        EXPECT_EQ(fnt.lineHeight, one.lineHeight * d);
        for (const auto& [id, c] : fnt.chars) {
            EXPECT_LE(c.x + c.w, fnt.scaleW) << id;
            EXPECT_LE(c.y + c.h, fnt.scaleH) << id;
            ASSERT_TRUE(one.chars.count(id)) << id;
            EXPECT_EQ(c.xadvance, one.chars.at(id).xadvance * d) << id;
        }
        for (int ch = 'A'; ch <= 'Z'; ++ch) EXPECT_TRUE(fnt.chars.count(ch)) << char(ch);
        for (int ch = '0'; ch <= '9'; ++ch) EXPECT_TRUE(fnt.chars.count(ch)) << char(ch);
        for (const char* t : arrSongTitle)
            for (const char* p = t; *p; ++p)
                EXPECT_TRUE(fnt.chars.count(static_cast<unsigned char>(*p))) << t << ": '" << *p << "'";
    }
}

class BirdTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        engine::Log::clear();
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::Log::setQuiet(false);
    }
    engine::SkeletonAnimation* load() {
        bird_ = engine::SkeletonAnimation::createWithFile(path("bird.json"), path("bird.atlas"), 1.f);
        return bird_.get();
    }
    static void run(engine::SkeletonAnimation* s, float seconds) {
        for (float t = 0; t < seconds - 1e-6f; t += 1.f / 60) s->update(1.f / 60);
    }
    bool drawn(engine::SkeletonAnimation* s, const std::string& slot) {
        std::vector<engine::Quad> quads;
        std::vector<int> slotOf;
        s->buildQuads(engine::AffineTransform::identity(), 255, quads, &slotOf);
        for (int i : slotOf)
            if (s->getSlots()[size_t(i)].name == slot) return true;
        return false;
    }
    engine::RefPtr<engine::SkeletonAnimation> bird_;
};

TEST_F(BirdTest, LoadsWithEverySkinAnimationAndSymbolSlot) {
    engine::SkeletonAnimation* b = load();
    ASSERT_TRUE(b->isValid()) << (engine::Log::lines().empty() ? "" : engine::Log::lines().back().text);
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(b->setSkin("skin_" + std::to_string(k))) << k;
    for (const char* a : {"animation1", "animation2", "animation3"}) {
        b->setAnimation(0, a, false);
        EXPECT_EQ(b->currentAnimation(0), a);
    }
    for (int n = 1; n <= 3; ++n) {
        const std::string slot = "music_symbol" + std::to_string(n);
        ASSERT_NE(b->findSlot(slot), nullptr) << slot;
        EXPECT_EQ(b->findSlot(slot)->color.a, 0.f) << "symbols start hidden";
    }
    // The game shows a symbol by its slot's alpha; then it is drawn.
    b->setSkin("skin_3");
    b->setAnimation(0, "animation3", true);
    run(b, 0.3f);
    EXPECT_FALSE(drawn(b, "music_symbol2"));
    b->setSlotAlpha("music_symbol2", 1.f);
    EXPECT_TRUE(drawn(b, "music_symbol2"));
    EXPECT_FALSE(drawn(b, "music_symbol1"));
}

TEST_F(BirdTest, IdleLoopBlinksAndTheHopEnds) {
    engine::SkeletonAnimation* b = load();
    ASSERT_TRUE(b->isValid());
    b->setSkin("skin_1");
    b->setAnimation(0, "animation1", true);
    run(b, 1.0f);
    EXPECT_FALSE(drawn(b, "eyelid")) << "eyes open most of the time";
    run(b, 1.08f);
    EXPECT_TRUE(drawn(b, "eyelid")) << "a blink near the end of the idle loop";
    b->setAnimation(0, "animation2", false);
    b->addAnimation(0, "animation3", true);
    run(b, 2.0f);
    EXPECT_EQ(b->currentAnimation(0), "animation3") << "the hop plays once, then the excited loop";
    EXPECT_FALSE(drawn(b, "eyelid"));
}

// The scene puts bird k at (115 (k - 1), -70); it must stand over key k,
// whose upper end hides under the band at the top of the keyboard.
TEST_F(BirdTest, EachBirdStandsOverItsKey) {
    engine::SkeletonAnimation* b = load();
    ASSERT_TRUE(b->isValid());
    const engine::SkeletonAnimation::BonePose* root = b->findBone("root");
    ASSERT_NE(root, nullptr);
    const engine::Vec2 feet = root->world.apply(engine::Vec2(0, 0));
    for (int k = 1; k <= 8; ++k) {
        const double x = 115 * (k - 1) + feet.x, y = -70 + feet.y;
        EXPECT_NEAR(x, testsupport::kPlayAlongKeyX[k - 1], 8) << "bird " << k;
        EXPECT_GT(y, testsupport::kPlayAlongKeyY + asset("btn_songs1.png").height / 2.0 - 20)
            << "bird " << k << " is down on the key";
        EXPECT_LT(y + b->getSkeletonSize().height, 687.98 - asset("btn_select_song.png").height / 2.0)
            << "bird " << k << " reaches the title plate";
    }
}

// The engine's own loaders, on a headless GL context.
class EngineLoaders : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        engine::TextureCache::setSearchPath(resources());
    }
};

TEST_F(EngineLoaders, StarBurstsPlayAndRemoveThemselves) {
    for (const char* file :
         {"RightSel.plist", "StarParticles_1.plist", "StarParticles_2.plist", "StarParticles_3.plist"}) {
        SCOPED_TRACE(file);
        engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(file);
        engine::RefPtr<engine::ParticleSystemQuad> keep(p);
        p->setPosition(100, 75);
        scene_->addChild(p);
        director()->advance(0.3);
        EXPECT_GE(p->getParticleCount(), 20) << "a visible burst";
        director()->advance(1.5);
        EXPECT_EQ(p->getParticleCount(), 0);
        EXPECT_EQ(p->getParent(), nullptr) << "removed itself once finished";
    }
    EXPECT_EQ(rendertest::logCount("particles:"), 0);
}

// At every density, and as wide at each: the loader turns the finer font's
// pixels back into design units.
TEST_F(EngineLoaders, EverySongTitleFitsTheSongButtonInTheBitmapFont) {
    const float buttonWidth = float(asset("btn_select_song.png").width);
    std::map<std::string, engine::Size> at1x;
    for (int d : assetgen::kDensities) {
        engine::setPictureDensity(d);
        for (const char* t : arrSongTitle) {
            SCOPED_TRACE(std::string(t) + " at " + std::to_string(d) + "x");
            engine::Label* label = engine::Label::createWithBMFont("font.fnt", t);
            engine::RefPtr<engine::Label> keep(label);
            const engine::Size size = label->getContentSize();
            EXPECT_GT(size.width, 0);
            // With some air at both rounded ends.
            EXPECT_LE(size.width, buttonWidth - 2 * 24);
            if (d == 1) at1x[t] = size;
            EXPECT_EQ(size.width, at1x[t].width);
            EXPECT_EQ(size.height, at1x[t].height);
        }
    }
    engine::setPictureDensity(1);
    EXPECT_EQ(rendertest::logCount("font.fnt"), 0) << "the loader complained";
}

TEST(DataAssets, AtlasRegionsLieOnItsPage) {
    std::istringstream in(readFile(path("bird.atlas")));
    std::string word, page;
    int w = 0, h = 0, regions = 0;
    while (in >> word) {
        if (word == "page") in >> page;
        if (word == "size") in >> w >> h;
        if (word == "region") {
            std::string name;
            int x, y, rw, rh;
            in >> name >> x >> y >> rw >> rh;
            EXPECT_GE(x, 0) << name;
            EXPECT_GE(y, 0) << name;
            EXPECT_LE(x + rw, w) << name;
            EXPECT_LE(y + rh, h) << name;
            ++regions;
        }
    }
    const Picture p = loadPicture(page);
    EXPECT_EQ(p.w, w);
    EXPECT_EQ(p.h, h);
    EXPECT_GT(regions, 8 * 4);
}

TEST(DataAssets, TrueTypeFontIsDejaVuWithItsLicenceBeside) {
    const std::string ttf = readFile(path("ARLRDBD.TTF"));
    ASSERT_GE(ttf.size(), 4u);
    EXPECT_EQ(ttf.substr(0, 4), std::string("\0\1\0\0", 4)) << "not a TrueType file";
    EXPECT_NE(ttf.find("DejaVu"), std::string::npos);
    const std::string licence = readFile(path("ARLRDBD_LICENSE.txt"));
    EXPECT_NE(licence.find("DejaVu"), std::string::npos);
    EXPECT_NE(licence.find("Bitstream Vera"), std::string::npos);
}

}  // namespace
