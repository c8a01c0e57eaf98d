// The structural check the browser build runs before stb_truetype reads a
// font: the fonts we ship and the system's pass; each kind of damage that
// would make the rasteriser read outside the file, divide by zero or
// recurse for ever is turned away with its reason.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/render/TrueTypeCheck.h"

using namespace engine;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kShipped = std::string(WIMBREL_TEST_RESOURCES) + "/ARLRDBD.TTF";

// Big-endian access to a font's bytes, and its tables by tag.
struct Ttf {
    std::string b;
    unsigned u16(size_t at) const { return unsigned(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]); }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) << 16 | u16(at + 2); }
    void put16(size_t at, unsigned v) {
        b[at] = char(v >> 8);
        b[at + 1] = char(v);
    }
    size_t table(const char* tag) const {
        for (unsigned i = 0; i < u16(4); ++i)
            if (b.compare(12 + 16 * i, 4, tag) == 0) return u32(12 + 16 * i + 8);
        ADD_FAILURE() << "no table " << tag;
        return 0;
    }
    size_t tableRecord(const char* tag) const {
        for (unsigned i = 0; i < u16(4); ++i)
            if (b.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
        return 0;
    }
    // The offset in glyf of glyph `g`, and its length.
    std::pair<size_t, size_t> glyph(unsigned g) const {
        const size_t loca = table("loca");
        const bool longOffsets = u16(table("head") + 50) == 1;
        const size_t a = longOffsets ? u32(loca + 4 * g) : 2 * u16(loca + 2 * g);
        const size_t z = longOffsets ? u32(loca + 4 * g + 4) : 2 * u16(loca + 2 * g + 2);
        return {table("glyf") + a, z - a};
    }
    // The first glyph with an outline of at least `bytes`.
    unsigned outlined(size_t bytes) const {
        for (unsigned g = 1; g < u16(table("maxp") + 4); ++g)
            if (glyph(g).second >= bytes) return g;
        ADD_FAILURE() << "no glyph of " << bytes << " bytes";
        return 0;
    }
};

bool sound(const std::string& bytes, std::string* why = nullptr) {
    return trueTypeFontIsSound(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why);
}

TEST(TrueTypeCheck, TheFontsWeDrawWithPass) {
    for (const std::string& path :
         {kShipped, std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}) {
        const std::string bytes = slurp(path);
        if (bytes.empty()) continue;  // DejaVu is the system's, where it is installed
        std::string why;
        EXPECT_TRUE(sound(bytes, &why)) << path << ": " << why;
    }
}

struct Damage {
    const char* name;
    std::function<void(Ttf&)> spoil;
    const char* why;
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class TrueTypeDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(TrueTypeDamage, IsTurnedAwayWithItsReason) {
    Ttf f{slurp(kShipped)};
    ASSERT_FALSE(f.b.empty());
    GetParam().spoil(f);
    std::string why;
    EXPECT_FALSE(sound(f.b, &why));
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrueTypeDamage,
    ::testing::Values(
        Damage{"CutShort", [](Ttf& f) { f.b.resize(f.b.size() / 2); }, "outside the file"},
        Damage{"EmptyEmSquare", [](Ttf& f) { f.put16(f.table("head") + 18, 0); }, "units per em"},
        Damage{"ATableBeyondTheEnd",
               [](Ttf& f) {
                   const size_t rec = f.tableRecord("hmtx");
                   f.put16(rec + 8, 0x7fff);  // its offset, far past the end
               },
               "missing or outside the file"},
        Damage{"MetricsForFewerGlyphs", [](Ttf& f) { f.put16(f.table("maxp") + 4, 0xffff); }, "shorter than"},
        Damage{"GlyphLocationsBackwards",
               [](Ttf& f) {
                   const size_t loca = f.table("loca");
                   const bool longOffsets = f.u16(f.table("head") + 50) == 1;
                   if (longOffsets) {
                       f.put16(loca + 8, 0x7fff);
                   } else {
                       f.put16(loca + 4, 0xffff);
                   }
               },
               "glyph locations"},
        Damage{"MorePointsThanBytes",
               [](Ttf& f) {
                   const auto [at, length] = f.glyph(f.outlined(16));
                   const int contours = int16_t(f.u16(at));
                   ASSERT_GT(contours, 0);
                   f.put16(at + 10 + 2 * (contours - 1), 0xfff0);  // the last contour's end point
               },
               "past its end"},
        Damage{"AGlyphMadeOfItself",
               [](Ttf& f) {
                   const unsigned g = f.outlined(16);
                   const size_t at = f.glyph(g).first;
                   f.put16(at, 0xffff);       // composite
                   f.put16(at + 10, 0x0002);  // one component placed by offsets
                   f.put16(at + 12, g);       // naming itself
               },
               "contains itself"},
        Damage{"SearchNumbersOfAnotherMap",
               [](Ttf& f) {
                   const size_t cmap = f.table("cmap");
                   for (unsigned i = 0; i < f.u16(cmap + 2); ++i) {
                       const size_t map = cmap + f.u32(cmap + 4 + 8 * i + 4);
                       if (f.u16(map) == 4) f.put16(map + 12, f.u16(map + 12) + 64);  // rangeShift
                   }
               },
               "search numbers"}),
    [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

}  // namespace
