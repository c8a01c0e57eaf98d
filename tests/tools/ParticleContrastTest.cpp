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
    // Three bursts on four boards, with the pair above, make 13 uses.
    for (const char* b : {"StarParticles_1.plist", "StarParticles_2.plist", "StarParticles_3.plist"})
        for (const auto& bg : boards) uses.push_back({b, bg});
    for (const Use& use : uses) {
        SCOPED_TRACE(std::string(use.burst) + " on " + use.background.back());
        auto v = readPlist(use.burst);
        const Picture tex = loadPicture(v["textureFileName"]);
        ASSERT_GT(tex.w, 0);
        // A destination factor of 1 is GL_ONE; any other value is computed below as one minus
        // source alpha.
        const bool additive = v["blendFuncDestination"] == "1";
        // A key missing from the file reads as an empty string here, and std::stod throws on it.
        const double tr = std::stod(v["startColorRed"]), tg = std::stod(v["startColorGreen"]),
                     tb = std::stod(v["startColorBlue"]), ta = std::stod(v["startColorAlpha"]);
        // The star's own colours, tinted: (premultiplied colour, coverage).
        struct Texel {
            double r, g, b, a;
        };
        std::vector<Texel> star;
        for (int y = 0; y < tex.h; ++y)
            for (int x = 0; x < tex.w; ++x) {
                const uint8_t* p = tex.px(x, y);
                const double a = p[3] / 255.0 * ta;
                // Faint texels don't count: alpha 150 with a start alpha of 0.8 comes to 0.47 and
                // is skipped.
                if (a < 0.5) continue;
                // Nearly equal texels contrast alike: one of each stands for all.
                const Texel t{p[0] / 255.0 * tr * a, p[1] / 255.0 * tg * a, p[2] / 255.0 * tb * a, a};
                // The four differences are summed and compared with the texels already kept, which
                // shortens the list walked for every background sample.
                const bool seen = std::any_of(star.begin(), star.end(), [&](const Texel& o) {
                    return std::fabs(o.r - t.r) + std::fabs(o.g - t.g) + std::fabs(o.b - t.b) +
                               std::fabs(o.a - t.a) <
                           0.03;
                });
                if (!seen) star.push_back(t);
            }
        ASSERT_GT(star.size(), 2u);
        int w = 0, h = 0;
        const std::vector<Rgb> bg = backdrop(use.background, w, h);
        // Over the part of the picture that is on screen at the widest squeeze.
        double worst = 1e9;
        // Every sixth pixel of the middle 1024 columns: a width of 1400 gives x from 188 up to
        // 1212. The picture must be at least 1024 wide for x to start inside it.
        for (int y = 0; y < h; y += 6)
            for (int x = (w - 1024) / 2; x < (w + 1024) / 2; x += 6) {
                const Rgb& b = bg[size_t(y) * size_t(w) + size_t(x)];
                const double lb = luminance(b.r, b.g, b.b);
                // 1 is the lowest contrast ratio there is.
                double best = 1;
                for (const Texel& t : star) {
                    const double k = additive ? 1 : 1 - t.a;
                    // Sums clamp at 1 as on screen: 0.6 over 0.5 is 1.0 when additive, but 0.7
                    // with an alpha of 0.8.
                    const double lo = luminance(std::min(1.0, t.r + b.r * k), std::min(1.0, t.g + b.g * k),
                                                std::min(1.0, t.b + b.b * k));
                    best = std::max(best, contrast(lo, lb));
                }
                // One contrasting texel is enough at a point, but each sampled point needs one.
                worst = std::min(worst, best);
            }
        EXPECT_GE(worst, 3.0);
    }
}

}  // namespace
