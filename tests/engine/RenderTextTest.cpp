// Labels on real pixels: TrueType through the glyph atlas and BMFont text
// files with their page pictures, content sizes, alignment, bad font files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "RenderTestSupport.h"
#include "engine/render/Label.h"

using namespace engine;
using namespace rendertest;

namespace {

// The numeric bounds in the TrueType tests below fit this face only; pointing the path at another
// font means working them out again.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Extents and centre of mass of the drawn pixels. The minima start huge and the maxima at -1, so
// the first drawn pixel replaces both. With nothing drawn the box stays inverted, and tests check
// count before they rely on it.
struct Coverage {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    long sumX = 0;
    // Colour of the most opaque pixel. It starts at alpha 0, which any counted pixel beats.
    Rgba brightest;
};

// Drawn pixels (alpha > 0) of rows yFrom..yTo (from the bottom).
Coverage coverage(const std::vector<uint8_t>& px, int w, int h, int yFrom = 0, int yTo = 1 << 30) {
    Coverage c;
    // Clamping lets callers pass open ranges: the default yTo of 1 << 30 simply means up to the
    // top row.
    for (int y = std::max(0, yFrom); y <= std::min(h - 1, yTo); ++y)
        for (int x = 0; x < w; ++x) {
            // The buffer holds the top row first while y counts up from the bottom, so with h =
            // 150, y = 0 reads stored row 149.
            size_t i = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            if (px[i + 3] == 0) continue;
            ++c.count;
            c.sumX += x;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
            if (px[i + 3] > c.brightest.a) c.brightest = {px[i], px[i + 1], px[i + 2], px[i + 3]};
        }
    return c;
}

// Adds a tiny bitmap font whose metrics are small round numbers, so tests can check exact sizes
// and pixels where the TrueType ones need ranges.
class RenderText : public RenderFixture {
protected:
    // Two 8 x 8 glyphs on one 16 x 8 page: A red, B blue, with a kerning pair.
    void writeTinyFont(const std::string& fnt, const std::string& page, bool writePage = true) {
        // Without the page the .fnt file still names its picture, which is how the missing-page
        // case is made.
        if (writePage)
            writePng(page, 16, 8, [](int x, int) {
                return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
            });
        // With yoffset 1 and height 8 in a line of 10, one row stays empty above each glyph and
        // one below. The kerning holds for A followed by B, not for B followed by A.
        writeText(
            fnt,
            "info face=\"Tiny\" size=8 bold=0 italic=0\n"
            "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1 packed=0\n"
            "page id=0 file=\"" +
                page +
                "\"\n"
                "chars count=2\n"
                "char id=65   x=0  y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=9  page=0 chnl=15\n"
                "char id=66   x=8  y=0 width=8 height=8 xoffset=1 yoffset=1 xadvance=10 page=0 chnl=15\n"
                "kernings count=1\n"
                "kerning first=65 second=66 amount=-1\n");
    }
};

TEST_F(RenderText, TrueTypeLabelDrawsInsideItsPlausibleSize) {
    Label* l = Label::createWithTTF("Hello", kDejaVu, 32);
    // Kept as a copy, because setString changes the label later and those sizes are compared with
    // this first one.
    Size s = l->getContentSize();
    // DejaVu Sans at 32 px: about 17 px a letter, a line of about 37 px.
    EXPECT_GT(s.width, 60);
    EXPECT_LT(s.width, 110);
    EXPECT_GE(s.height, 32);
    EXPECT_LE(s.height, 45);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));

    l->setTextColor(Color4B(255, 0, 0, 255));
    l->setPosition(100, 75);
    std::vector<uint8_t> px = drawAlone(l, W, H);
    Coverage c = coverage(px, W, H);
    EXPECT_GT(c.count, 200) << "glyph pixels drawn";
    // Everything drawn lies in the label's box (with a pixel for antialiasing).
    EXPECT_GE(c.minX, int(100 - s.width / 2) - 1);
    EXPECT_LE(c.maxX, int(100 + s.width / 2) + 1);
    EXPECT_GE(c.minY, int(75 - s.height / 2) - 1);
    EXPECT_LE(c.maxY, int(75 + s.height / 2) + 1);
    EXPECT_EQ(c.brightest, (Rgba{255, 0, 0, 255})) << "coloured, premultiplied glyphs";

    l->setString("Hello, world");
    // Twelve characters against five would be 2.4 times as wide at equal advances; 1.8 leaves room
    // for the narrow comma, space and letters.
    EXPECT_GT(l->getContentSize().width, s.width * 1.8f);
    EXPECT_EQ(l->getContentSize().height, s.height);
    l->setString("Hi\nthere");
    EXPECT_NEAR(l->getContentSize().height, 2 * s.height, 2);
    l->setString("");
    // An empty string has no height either, not the height of one blank line.
    EXPECT_EQ(l->getContentSize(), Size::ZERO);
}

TEST_F(RenderText, SameFontAndSizeShareOneAtlas) {
    Label* a = Label::createWithTTF("abc", kDejaVu, 20);
    Label* b = Label::createWithTTF("xyz", kDejaVu, 20);
    // Measured after two labels exist, so the atlas is already counted. The third label brings
    // letters not used before, and these must fit in without new texture memory.
    size_t bytes = Texture2D::liveBytes();
    Label* c = Label::createWithTTF("more", kDejaVu, 20);
    EXPECT_EQ(Texture2D::liveBytes(), bytes) << "no new atlas for a known font and size";
    scene_->addChild(a);
    scene_->addChild(b);
    scene_->addChild(c);
    frame();
    EXPECT_EQ(director()->lastFrameStats().drawCalls, 1) << "labels of one atlas batch together";
    // The label itself is not needed, only the texture memory its creation takes.
    Label::createWithTTF("big", kDejaVu, 40);
    EXPECT_GT(Texture2D::liveBytes(), bytes) << "another size has its own atlas";
}

struct AlignCase {
    TextHAlignment align;
    // The test multiplies this by the measured label width, so it is a fraction: 0 is the left
    // edge, 0.5 the middle, 1 the right edge.
    float expectedCentreOfShortLine;  // x in the label's 200 px box
};
void PrintTo(const AlignCase& c, std::ostream* os) { *os << "alignment " << int(c.align); }

// Only the parameter interface is mixed in, since RenderText already derives from testing::Test
// and TestWithParam would bring in that base a second time.
class RenderTextAlign : public RenderText, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(RenderTextAlign, ShortLineFollowsAlignment) {
    // No fixed dimensions are given, so the wide first line sets the label's width and the lone
    // "i" has room to move with the alignment.
    Label* l = Label::createWithTTF("WWWWWW\ni", kDejaVu, 24, Size::ZERO, GetParam().align);
    Size s = l->getContentSize();
    // With anchor and position at the origin, picture coordinates equal label coordinates and the
    // centre needs no offset.
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(0, 0);
    std::vector<uint8_t> px = drawAlone(l, W, H);
    // The second line is the bottom half of the label.
    Coverage second = coverage(px, W, H, 0, int(s.height / 2) - 1);
    // Also guards the division below.
    ASSERT_GT(second.count, 0);
    float centre = float(second.sumX) / float(second.count);
    float want = GetParam().expectedCentreOfShortLine * s.width;
    // The tolerance covers the letter's own width: at LEFT the target is 0, yet the centre of the
    // "i" lies a few pixels inside the edge.
    EXPECT_NEAR(centre, want, 6) << "label width " << s.width;
}

INSTANTIATE_TEST_SUITE_P(Render, RenderTextAlign,
                         ::testing::Values(AlignCase{TextHAlignment::LEFT, 0.f},
                                           AlignCase{TextHAlignment::CENTER, 0.5f},
                                           AlignCase{TextHAlignment::RIGHT, 1.f}));

TEST_F(RenderText, FixedDimensionsPlaceTheTextVertically) {
    struct Case {
        TextVAlignment v;
        // Rows count from the bottom, so TOP has the high numbers.
        int lowRow, highRow;  // where the glyph pixels must stay, in the 80-high box
    } cases[] = {
        {TextVAlignment::TOP, 50, 79}, {TextVAlignment::CENTER, 20, 60}, {TextVAlignment::BOTTOM, 0, 30}};
    for (const Case& c : cases) {
        Label* l = Label::createWithTTF("Hi", kDejaVu, 20, Size(100, 80), TextHAlignment::LEFT, c.v);
        EXPECT_EQ(l->getContentSize(), Size(100, 80));
        l->setAnchorPoint(Vec2(0, 0));
        std::vector<uint8_t> px = drawAlone(l, W, H);
        Coverage cov = coverage(px, W, H);
        // Needed before the row checks: with nothing drawn minY would be 1 << 30 and maxY -1, and
        // both would pass.
        ASSERT_GT(cov.count, 20);
        EXPECT_GE(cov.minY, c.lowRow) << int(c.v);
        EXPECT_LE(cov.maxY, c.highRow) << int(c.v);
    }
}

TEST_F(RenderText, BitmapFontLaysOutGlyphsFromItsPage) {
    writeTinyFont("tiny.fnt", "tiny.png");
    Label* l = Label::createWithBMFont("tiny.fnt", "AB");
    // A advances 9, the pair kerns by -1, B advances 10; one line of 10.
    EXPECT_EQ(l->getContentSize(), Size(18, 10));
    // 9 - 1 + 10 + 9 = 27: the step from B to A has no kerning entry.
    l->setString("ABA");
    EXPECT_EQ(l->getContentSize(), Size(27, 10));
    l->setString("AB");
    l->setPosition(100, 75);  // box 91..109 x 70..80
    scene_->addChild(l);
    frame();
    // A: x 91..99, rows 71..79 (one below the line top); B from 91 + 8 + 1.
    EXPECT_EQ(screen(95, 75), (Rgba{255, 0, 0, 255}));
    // B covers x 100..108, so 104 is its middle.
    EXPECT_EQ(screen(104, 75), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(screen(95, 79), (Rgba{0, 0, 0, 255})) << "yoffset leaves the top row empty";
    EXPECT_EQ(screen(111, 75), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(logCount("label:"), 0);
}

// A font's page picture is held by the font cache only while the GL context
// lives: when the director goes, so does the picture (and the atlas page it
// pins). A label still on screen keeps its font through a release.
TEST_F(RenderText, FontsLetGoOfTheirPicturesWithTheDirector) {
    writeTinyFont("tiny.fnt", "tiny.png");
    Label* l = Label::createWithBMFont("tiny.fnt", "AB");
    l->setPosition(100, 75);
    scene_->addChild(l);
    frame();
    // Drops the cache's hold on the font; the next line does the same for the textures, leaving
    // the label to keep its picture alive for the following frame.
    Label::releaseFonts();
    director()->getTextureCache()->removeAllTextures();
    frame();
    EXPECT_EQ(screen(95, 75), (Rgba{255, 0, 0, 255})) << "the label keeps its font";
    EXPECT_GT(Texture2D::liveBytes(), 0u);

    // Created after the release, so the sizes must come out the same once the font is asked for
    // anew.
    Label* again = Label::createWithBMFont("tiny.fnt", "AB");
    EXPECT_EQ(again->getContentSize(), Size(18, 10));
    // Ends the GL context inside the test so the counters can be read afterwards. The labels must
    // not be touched from here on, and TearDown calls this a second time.
    engine::Director::destroyInstance();
    EXPECT_EQ(Texture2D::liveBytes(), 0u);
    EXPECT_EQ(TextureAtlas::pageCount(), 0u);
}

struct BadFontCase {
    const char* name;
    // The value "tiny" is a marker, not contents: the test then writes the tiny font with a page
    // picture that does not exist.
    std::string fnt;  // file contents; empty: the file does not exist
    bool pageExists;
    const char* logText;
    Size expectSize;
};
void PrintTo(const BadFontCase& c, std::ostream* os) { *os << c.name; }

class RenderTextBadFont : public RenderText, public ::testing::WithParamInterface<BadFontCase> {};

TEST_P(RenderTextBadFont, LogsOnceAndStaysUsable) {
    const BadFontCase& c = GetParam();
    if (c.pageExists) writePng("page.png", 16, 8, [](int, int) { return Rgba{255, 255, 255, 255}; });
    if (c.fnt == "tiny") {
        writeTinyFont("bad.fnt", "nothere.png", false);
    } else if (!c.fnt.empty()) {
        writeText("bad.fnt", c.fnt);
    }
    Label* l = Label::createWithBMFont("bad.fnt", "AB");
    ASSERT_NE(l, nullptr);
    // The count runs over the whole log since SetUp, so the same check after the second label
    // proves that it added no line.
    EXPECT_EQ(logCount(c.logText), 1) << c.logText;
    EXPECT_EQ(l->getContentSize(), c.expectSize);
    // A second label of the same file reuses the verdict without new lines.
    Label* again = Label::createWithBMFont("bad.fnt", "BA");
    EXPECT_EQ(logCount(c.logText), 1);
    l->setPosition(100, 75);
    scene_->addChild(l);
    scene_->addChild(again);
    // Changing the text and drawing must also work on a label whose font failed to load.
    l->setString("ABAB");
    frame(2);
    // The case name selects this check, so renaming the case would silently drop it. "ABAB" is 36
    // wide and starts at x 82; its first B covers 91..99, which contains the probed pixel.
    if (std::string(c.name) == "missing_page") {
        EXPECT_EQ(screen(95, 75), (Rgba{255, 0, 255, 255})) << "glyphs show the magenta placeholder";
    }
}

// Sizes come from the .fnt metrics, so a missing picture still gives 18 x 10, while a font file
// that cannot be used gives zero. The names become test names, which allow only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Render, RenderTextBadFont,
    ::testing::Values(
        BadFontCase{"missing_file", "", false, "label: cannot load font bad.fnt: file not found", {0, 0}},
        BadFontCase{"not_a_font",
                    "this is not\na font file\n",
                    true,
                    "label: cannot load font bad.fnt: not a BMFont text file",
                    {0, 0}},
        BadFontCase{"no_pages",
                    "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1\n",
                    true,
                    "not a BMFont text file",
                    {0, 0}},
        BadFontCase{"missing_page",
                    "tiny",
                    false,
                    "label: font bad.fnt: page 0 picture nothere.png missing",
                    {18, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// At a large size the printable set fills more than one 512 px page: the
// atlas opens another, and glyphs from every page draw in one label.
TEST_F(RenderText, GlyphsPastAFullAtlasPageGoOnTheNextPage) {
    const size_t before = Texture2D::liveBytes();
    Label* l = Label::createWithTTF("A|", kDejaVu, 96);
    EXPECT_EQ(logCount("glyph atlas full"), 0);
    EXPECT_GE(Texture2D::liveBytes() - before, size_t(2) * 512 * 512) << "at least two pages";
    l->setTextColor(Color4B(255, 255, 255, 255));
    l->setPosition(100, 75);
    const Size s = l->getContentSize();
    std::vector<uint8_t> px = drawAlone(l, W, H);
    const int left = int(100 - s.width / 2);
    // "A" (first page) fills the left of the box; "|" (a later page) its right end.
    Coverage all = coverage(px, W, H);
    ASSERT_GT(all.count, 0);
    EXPECT_LT(all.minX, left + int(s.width / 3));
    EXPECT_GT(all.maxX, left + int(s.width * 2 / 3)) << "the bar on the later page is drawn";
}

// A font swapped for a FIFO while labels load it: FreeType opening the path
// after a check would block on the FIFO for ever. Read once through our
// reader, it never waits. A load that makes no progress for seconds is
// stuck: the FIFO's writing end is opened to free it, and it counts.
TEST_F(RenderText, AFontSwappedForAFifoWhileLoadingNeverBlocksALoad) {
    const std::string dir = dir_;
    const std::string font = dir + "/swapped.ttf", regular = dir + "/regular.ttf", fifo = dir + "/fifo.ttf";
    {
        std::ifstream in(kDejaVu, std::ios::binary);
        std::ofstream out(regular, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::link(regular.c_str(), font.c_str()), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> progress{0}, stuck{0};
    std::thread swapper([&] {
        const std::string next = dir + "/next.ttf";
        for (bool toFifo = true; !stop; toFifo = !toFifo) {
            ::unlink(next.c_str());
            if (::link((toFifo ? fifo : regular).c_str(), next.c_str()) == 0)
                ::rename(next.c_str(), font.c_str());
            // Never stuck in one state for all the loads on a busy machine.
            std::this_thread::yield();
        }
    });
    std::thread watchdog([&] {
        int seen = -1;
        auto since = std::chrono::steady_clock::now();
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (progress != seen) {
                seen = progress;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(3)) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++stuck;
                    ::close(fd);
                    since = std::chrono::steady_clock::now();
                }
            }
        }
    });
    int loaded = 0;
    for (int size = 8; size < 96; ++size) {
        Label* l = Label::createWithTTF("a", font, float(size));
        loaded += l->getContentSize().width > 0;
        ++progress;
    }
    stop = true;
    swapper.join();
    watchdog.join();
    EXPECT_EQ(stuck, 0) << "loads that waited on the FIFO";
    // How many loads met the regular file depends on the scheduler (on two
    // busy cores every one may meet the FIFO), so it is only reported; once
    // the file is back for good, a new size must load.
    std::printf("%d of 88 loads met the regular file\n", loaded);
    ASSERT_EQ(::rename(regular.c_str(), font.c_str()), 0);
    EXPECT_GT(Label::createWithTTF("a", font, 100.f)->getContentSize().width, 0)
        << "the font loads once it is a regular file again";
}

TEST_F(RenderText, MissingTrueTypeFontLogsAndDrawsNothing) {
    Label* l = Label::createWithTTF("Hello", "no-such-font.ttf", 24);
    EXPECT_EQ(logCount("label: cannot load font no-such-font.ttf"), 1);
    EXPECT_EQ(l->getContentSize(), Size::ZERO);
    l->setPosition(100, 75);
    scene_->addChild(l);
    l->setString("still fine");
    frame();
    // The label is the scene's only child, so the frame's quad count must be zero, even after the
    // text was changed.
    EXPECT_EQ(director()->lastFrameStats().quads, 0);
}

}  // namespace
