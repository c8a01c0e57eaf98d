// Star bursts stand out on every background they burst over: each star,
// tinted and blended as its particle file says, has pixels that contrast at
// least 3 : 1 with whatever lies behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "Contrast.h"

using namespace assettest;

namespace {

using testsupport::contrast;
using testsupport::luminance;

// Walks the keys of the top dict and pairs each with the element right after it; pugixml's default
// parsing drops whitespace between tags, so that sibling is the value. A value without text of its
// own gives an empty string. A failed load is recorded, but the caller still gets a map, an empty
// one.
std::map<std::string, std::string> readPlist(const std::string& file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path(file).c_str())) << file;
    std::map<std::string, std::string> v;
    for (pugi::xml_node k = doc.child("plist").child("dict").child("key"); k; k = k.next_sibling("key"))
        v[k.text().get()] = k.next_sibling().text().get();
    return v;
}

struct Rgb {
    double r, g, b;
};

// The background as the screen shows it: a picture, or one drawn over another.
std::vector<Rgb> backdrop(const std::vector<std::string>& layers, int& w, int& h) {
    std::vector<Rgb> out;
    for (const std::string& file : layers) {
        const Picture p = loadPicture(file);
        if (out.empty()) {
            // The first layer fixes the size and is itself blended over black.
            w = p.w, h = p.h;
            out.assign(size_t(w) * size_t(h), {0, 0, 0});
        }
        EXPECT_EQ(p.w, w);
        EXPECT_EQ(p.h, h);
        // A size mismatch above fails the test without stopping it, so the loop keeps to the area
        // both pictures have.
        for (int y = 0; y < std::min(h, p.h); ++y)
            for (int x = 0; x < std::min(w, p.w); ++x) {
                const uint8_t* s = p.px(x, y);
                const double a = s[3] / 255.0;
                Rgb& d = out[size_t(y) * size_t(w) + size_t(x)];
                // Source-over with straight alpha: white at alpha 51 (0.2) over a red of 0.5 gives
                // 0.5 * 0.8 + 0.2 = 0.6.
                d = {d.r * (1 - a) + s[0] / 255.0 * a, d.g * (1 - a) + s[1] / 255.0 * a,
                     d.b * (1 - a) + s[2] / 255.0 * a};
            }
    }
    return out;
}

// A burst's star as it is drawn: each texel tinted by the start colour,
// as (premultiplied colour, coverage); nearly equal texels appear once.
struct Texel {
    double r, g, b, a;
};
struct Star {
    std::vector<Texel> texels;
    bool additive = false;
    double dark = 0;  // share of the star's coverage that is near black
};

Star readStar(const std::string& burst) {
    auto v = readPlist(burst);
    Star s;
    const Picture tex = loadPicture(v["textureFileName"]);
    s.additive = v["blendFuncDestination"] == "1";
    const double tr = std::stod(v["startColorRed"]), tg = std::stod(v["startColorGreen"]),
                 tb = std::stod(v["startColorBlue"]), ta = std::stod(v["startColorAlpha"]);
    double covered = 0, dark = 0;
    for (int y = 0; y < tex.h; ++y)
        for (int x = 0; x < tex.w; ++x) {
            const uint8_t* p = tex.px(x, y);
            const double a = p[3] / 255.0 * ta;
            covered += a;
            if (luminance(p[0] / 255.0 * tr, p[1] / 255.0 * tg, p[2] / 255.0 * tb) < 0.06) dark += a;
            if (a < 0.5) continue;
            const Texel t{p[0] / 255.0 * tr * a, p[1] / 255.0 * tg * a, p[2] / 255.0 * tb * a, a};
            const bool seen = std::any_of(s.texels.begin(), s.texels.end(), [&](const Texel& o) {
                return std::fabs(o.r - t.r) + std::fabs(o.g - t.g) + std::fabs(o.b - t.b) +
                           std::fabs(o.a - t.a) <
                       0.03;
            });
            if (!seen) s.texels.push_back(t);
        }
    s.dark = covered > 0 ? dark / covered : 0;
    return s;
}

// The best contrast any of the star's texels reaches over colour b.
double standsOut(const Star& star, const Rgb& b) {
    const double lb = luminance(b.r, b.g, b.b);
    double best = 1;
    for (const Texel& t : star.texels) {
        const double k = star.additive ? 1 : 1 - t.a;
        const double lo = luminance(std::min(1.0, t.r + b.r * k), std::min(1.0, t.g + b.g * k),
                                    std::min(1.0, t.b + b.b * k));
        best = std::max(best, contrast(lo, lb));
    }
    return best;
}

const char* const kBursts[] = {"StarParticles_1.plist", "StarParticles_2.plist", "StarParticles_3.plist"};

struct Use {
    const char* burst;
    std::vector<std::string> background;
};

TEST(ParticleContrast, EveryStarStandsOutOnTheBackgroundsItBurstsOver) {
    const std::vector<std::vector<std::string>> boards = {{"number_main_bg.png", "number_bg.png"},
                                                          {"farm_animal_bg.png"},
                                                          {"jungle_bg.png"},
                                                          {"gameplay1_bg.png"}};
    std::vector<Use> uses = {{"RightSel.plist", {"bg.png"}}};
    for (const char* b : kBursts)
        for (const auto& bg : boards) uses.push_back({b, bg});
    for (const Use& use : uses) {
        SCOPED_TRACE(std::string(use.burst) + " on " + use.background.back());
        const Star star = readStar(use.burst);
        ASSERT_GT(star.texels.size(), 2u);
        int w = 0, h = 0;
        const std::vector<Rgb> bg = backdrop(use.background, w, h);
        // Over the part of the picture that is on screen at the widest squeeze.
        double worst = 1e9;
        for (int y = 0; y < h; y += 6)
            for (int x = (w - 1024) / 2; x < (w + 1024) / 2; x += 6)
                worst = std::min(worst, standsOut(star, bg[size_t(y) * size_t(w) + size_t(x)]));
        EXPECT_GE(worst, 3.0);
    }
}

// The free-play bursts rise from the struck bar or drum, so they stand out
// on its own colours too; and a star is light with a thin dark edge, not a
// dark clump.
TEST(ParticleContrast, TheFreePlayBurstStandsOutOnWhatItRisesFrom) {
    std::vector<std::string> pieces;
    for (int n = 1; n <= 8; ++n) pieces.push_back("xylophone_btn" + std::to_string(n) + "_press.png");
    for (int n = 1; n <= 10; ++n) pieces.push_back("drum" + std::to_string(n) + ".png");
    for (const char* burst : kBursts) {
        SCOPED_TRACE(burst);
        const Star star = readStar(burst);
        ASSERT_GT(star.texels.size(), 2u);
        EXPECT_LE(star.dark, 0.25) << "the star is mostly its dark edge";
        for (const std::string& piece : pieces) {
            SCOPED_TRACE(piece);
            const Picture p = loadPicture(piece);
            ASSERT_GT(p.w, 0);
            double worst = 1e9;
            for (int y = 0; y < p.h; y += 2)
                for (int x = 0; x < p.w; x += 2) {
                    const uint8_t* c = p.px(x, y);
                    if (c[3] < 255) continue;  // the scene behind shows there
                    worst = std::min(worst, standsOut(star, {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}));
                }
            EXPECT_GE(worst, 3.0);
        }
    }
}

}  // namespace
