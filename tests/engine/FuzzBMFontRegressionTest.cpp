// Bitmap-font files the fuzzer (fuzz/FuzzBMFont.cpp) turned up: numbers no
// integer holds ("id=inf" cast to a code point was undefined behaviour).
// Such entries are ignored; the rest of the font still works.
#include <ostream>

#include "RenderTestSupport.h"
#include "engine/render/Label.h"

using namespace engine;
using rendertest::logCount;

namespace {

struct FontCase {
    const char* name;
    const char* extraLine;  // added to a font with 'A' (advance 12) on page 0
    const char* text;
    float width;  // of the label
};
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

std::string fontCaseName(const ::testing::TestParamInfo<FontCase>& i) { return i.param.name; }

class FuzzBMFontRegression : public rendertest::RenderFixture,
                             public ::testing::WithParamInterface<FontCase> {};

TEST_P(FuzzBMFontRegression, OutOfRangeNumbersAreIgnored) {
    const FontCase& c = GetParam();
    solidPng("page.png", 64, 64, {255, 255, 255, 255});
    writeText("case.fnt",
              std::string("info face=\"t\" size=20\n"
                          "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
                          "page id=0 file=\"page.png\"\n"
                          "char id=65 x=1 y=1 width=10 height=10 xoffset=0 yoffset=0 xadvance=12 page=0\n") +
                  c.extraLine + "\n");
    Label* l = Label::createWithBMFont("case.fnt", c.text);
    scene_->addChild(l);
    frame();
    EXPECT_EQ(l->getContentSize().width, c.width);
    EXPECT_EQ(logCount("label: cannot load font"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FuzzBMFontRegression,
    ::testing::Values(
        FontCase{"InfiniteCharId", "char id=inf x=0 y=0 width=5 height=5 xadvance=99 page=0", "A", 12.f},
        FontCase{"NegativeCharId", "char id=-65 x=0 y=0 width=5 height=5 xadvance=99 page=0", "A", 12.f},
        FontCase{"HugeCharId", "char id=1e20 x=0 y=0 width=5 height=5 xadvance=99 page=0", "A", 12.f},
        FontCase{"NotANumberPage", "char id=66 x=12 y=1 width=5 height=5 xadvance=7 page=nan", "AB", 19.f},
        FontCase{"HugePage", "char id=66 x=12 y=1 width=5 height=5 xadvance=7 page=1e12", "AB", 19.f},
        FontCase{"InfiniteKerningFirst", "kerning first=inf second=65 amount=5", "AA", 24.f},
        FontCase{"NegativeKerningSecond", "kerning first=65 second=-1 amount=5", "AA", 24.f},
        FontCase{"KerningStillWorks", "kerning first=65 second=65 amount=-2", "AA", 22.f},
        FontCase{"HugePageId", "page id=1e10 file=\"other.png\"", "A", 12.f}),
    fontCaseName);

}  // namespace
