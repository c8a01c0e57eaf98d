// Faults a parent sees at a glance, measured on the generated pictures:
// animals in pieces, dots that cannot be counted, writing that does not
// stand out from what it is written on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Animals.h"
#include "AssetTestSupport.h"
#include "Contrast.h"

using namespace assettest;
using testsupport::contrast;
using testsupport::luminance;

namespace {

// Chessboard distance from each pixel to the nearest pixel `in` rejects
// (the picture's outside counts as rejected).
template <class Pred>
std::vector<int> distanceInside(int w, int h, Pred in) {
    std::vector<int> d(size_t(w) * size_t(h), -1);
    std::vector<std::pair<int, int>> front;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!in(x, y)) d[size_t(y) * size_t(w) + size_t(x)] = 0, front.push_back({x, y});
    // The outside: every edge pixel that is in lies 1 from it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = d[size_t(y) * size_t(w) + size_t(x)];
            if (v < 0 && (x == 0 || y == 0 || x == w - 1 || y == h - 1)) v = 1, front.push_back({x, y});
        }
    for (size_t i = 0; i < front.size(); ++i) {
        auto [x, y] = front[i];
        const int here = d[size_t(y) * size_t(w) + size_t(x)];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                int& v = d[size_t(ny) * size_t(w) + size_t(nx)];
                if (v < 0) v = here + 1, front.push_back({nx, ny});
            }
    }
    return d;
}

struct Box {
    int x0, y0, x1, y1;  // inclusive
};

struct Colour {
    double r = 0, g = 0, b = 0;
    double lum() const { return luminance(r, g, b); }
};

Colour medianColour(std::vector<Colour> v) {
    Colour m;
    if (v.empty()) return m;
    const size_t mid = v.size() / 2;
    for (double Colour::*c : {&Colour::r, &Colour::g, &Colour::b}) {
        std::nth_element(v.begin(), v.begin() + long(mid), v.end(),
                         [c](const Colour& a, const Colour& b) { return a.*c < b.*c; });
        m.*c = v[mid].*c;
    }
    return m;
}

Colour at(const Picture& p, int x, int y) {
    const uint8_t* q = p.px(x, y);
    return {q[0] / 255.0, q[1] / 255.0, q[2] / 255.0};
}

// Writing inside `box`, whose edge runs through what it is written on: the
// surface is the edge's colour; the writing is what differs from it. Its
// fill is what lies inside its rim when that differs from the rim (an
// outline round the letters is not what they are read by), else the rim.
struct Writing {
    Colour surface, fill;
    int pixels = 0;
    double ratio() const { return contrast(surface.lum(), fill.lum()); }
};

double apart(const Colour& a, const Colour& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

Writing readWriting(const Picture& p, const Box& b) {
    Writing out;
    std::vector<Colour> edge;
    for (int x = b.x0; x <= b.x1; ++x) edge.push_back(at(p, x, b.y0)), edge.push_back(at(p, x, b.y1));
    for (int y = b.y0; y <= b.y1; ++y) edge.push_back(at(p, b.x0, y)), edge.push_back(at(p, b.x1, y));
    out.surface = medianColour(edge);
    const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
    auto colour = [&](int x, int y) { return at(p, b.x0 + x, b.y0 + y); };
    const std::vector<int> depth =
        distanceInside(w, h, [&](int x, int y) { return apart(colour(x, y), out.surface) > 0.2; });
    std::vector<Colour> rim;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = depth[size_t(y) * size_t(w) + size_t(x)];
            out.pixels += d > 0;
            if (d == 1 || d == 2) rim.push_back(colour(x, y));
        }
    const Colour edgeOfWriting = medianColour(rim);
    std::vector<Colour> inner;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (depth[size_t(y) * size_t(w) + size_t(x)] >= 2 && apart(colour(x, y), edgeOfWriting) > 0.3)
                inner.push_back(colour(x, y));
    out.fill = inner.size() >= 15 ? medianColour(inner) : edgeOfWriting;
    return out;
}

Box around(double cx, double cy, double halfW, double halfH) {
    return {int(std::lround(cx - halfW)), int(std::lround(cy - halfH)), int(std::lround(cx + halfW)),
            int(std::lround(cy + halfH))};
}

// Every animal, its name tag aside, is drawn as one piece: no head floating
// beside its body, no leg or tail apart.
TEST(Drawings, EveryAnimalIsOneConnectedShape) {
    constexpr int kTagHeight = 26;  // the name tag's band along the bottom edge
    for (const auto* list : {&assetgen::farmAnimals(), &assetgen::forestAnimals()})
        for (const assetgen::Animal& a : *list) {
            SCOPED_TRACE(a.openFile);
            const Picture p = loadPicture(a.openFile);
            ASSERT_GT(p.w, 0);
            std::vector<Blob> parts = components(p, [&](int x, int y) { return p.alpha(x, y) >= 128; });
            parts.erase(std::remove_if(parts.begin(), parts.end(),
                                       [&](const Blob& b) { return b.y0 >= p.h - kTagHeight; }),
                        parts.end());
            std::sort(parts.begin(), parts.end(),
                      [](const Blob& x, const Blob& y) { return x.area > y.area; });
            ASSERT_FALSE(parts.empty());
            EXPECT_EQ(parts.size(), 1u)
                << "a second piece of " << parts[std::min<size_t>(1, parts.size() - 1)].area << " pixels at ("
                << parts[std::min<size_t>(1, parts.size() - 1)].cx << ", "
                << parts[std::min<size_t>(1, parts.size() - 1)].cy << ")";
        }
}

// Drawings that stand alone on screen are whole: nothing of them runs off
// their picture's edge (a teddy's arms and feet cut off by it).
TEST(Drawings, StandAlonePicturesAreWholeOnTheirCanvas) {
    std::vector<std::string> files = {"piano_teddy.png"};
    for (int n = 1; n <= 3; ++n) files.push_back("new_music_symbol" + std::to_string(n) + ".png");
    for (int n = 1; n <= 31; ++n) files.push_back("song_picture_" + std::to_string(n) + ".png");
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const Picture p = loadPicture(f);
        ASSERT_GT(p.w, 0);
        int onEdge = 0;
        for (int x = 0; x < p.w; ++x) onEdge += (p.alpha(x, 0) > 128) + (p.alpha(x, p.h - 1) > 128);
        for (int y = 0; y < p.h; ++y) onEdge += (p.alpha(0, y) > 128) + (p.alpha(p.w - 1, y) > 128);
        EXPECT_EQ(onEdge, 0);
    }
}

// A child counts the dots: each big enough to point at, inside the tile's
// blob clear of its outline, and laid out in groups of five.
TEST(Drawings, CountingDotsLieInsideTheirBlobInFives) {
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE("number_" + std::to_string(n) + ".png");
        const Picture p = loadPicture("number_" + std::to_string(n) + ".png");
        ASSERT_GT(p.w, 0);
        auto yellow = [&](int x, int y) { return isDotYellow(p.px(x, y)); };
        std::vector<Blob> dots = components(p, yellow);
        dots.erase(std::remove_if(dots.begin(), dots.end(), [](const Blob& b) { return b.area < 10; }),
                   dots.end());
        ASSERT_EQ(int(dots.size()), n);
        // Deep inside the blob: its own outline and the dot's lie between.
        const std::vector<int> depth =
            distanceInside(p.w, p.h, [&](int x, int y) { return p.alpha(x, y) > 128; });
        for (const Blob& d : dots) {
            EXPECT_GE(std::min(d.x1 - d.x0, d.y1 - d.y0) + 1, 8)
                << "a dot at (" << d.cx << ", " << d.cy << ")";
            int shallowest = 1 << 30;
            for (int y = d.y0; y <= d.y1; ++y)
                for (int x = d.x0; x <= d.x1; ++x)
                    if (yellow(x, y))
                        shallowest = std::min(shallowest, depth[size_t(y) * size_t(p.w) + size_t(x)]);
            EXPECT_GE(shallowest, 8) << "a dot at (" << d.cx << ", " << d.cy << ") on the blob's edge";
        }
        // Groups: dots closer than a little over the nearest spacing belong together.
        double nearest = 1e9;
        for (size_t i = 0; i < dots.size(); ++i)
            for (size_t j = i + 1; j < dots.size(); ++j)
                nearest = std::min(nearest, std::hypot(dots[i].cx - dots[j].cx, dots[i].cy - dots[j].cy));
        std::vector<size_t> group(dots.size());
        for (size_t i = 0; i < group.size(); ++i) group[i] = i;
        auto root = [&](size_t i) {
            while (group[i] != i) i = group[i];
            return i;
        };
        for (size_t i = 0; i < dots.size(); ++i)
            for (size_t j = i + 1; j < dots.size(); ++j)
                if (std::hypot(dots[i].cx - dots[j].cx, dots[i].cy - dots[j].cy) < nearest * 1.3)
                    group[root(j)] = root(i);
        std::vector<int> sizes(dots.size(), 0);
        for (size_t i = 0; i < dots.size(); ++i) ++sizes[root(i)];
        int groups = 0;
        for (int s : sizes)
            if (s > 0) {
                ++groups;
                EXPECT_LE(s, 5) << "a group of " << s;
            }
        EXPECT_EQ(groups, (n + 4) / 5);
    }
}

// Letters and note names are read against what they are written on (3 : 1,
// the large-text mark), and a letter tile's small letter lies inside its blob.
TEST(Drawings, WritingStandsOutFromWhatItIsWrittenOn) {
    struct Case {
        std::string file;
        Box box;  // the writing, its edge on the surface it is written on
    };
    std::vector<Case> cases;
    for (int n = 1; n <= 8; ++n) {
        const std::string k = std::to_string(n);
        // Note names on the discs of the piano and play-along keys.
        cases.push_back({"btn_piano_keyboard" + k + ".png", around(32, 184 - 34, 11, 11)});
        cases.push_back({"btn_piano_keyboard" + k + "_press.png", around(32, 184 - 34, 11, 11)});
        cases.push_back({"btn_songs" + k + ".png", around(52, 220 - 44, 15, 15)});
        // Note names on the xylophone bars, struck or not.
        const Picture bar = loadPicture("xylophone_btn" + k + ".png");
        cases.push_back({"xylophone_btn" + k + ".png", around(37, bar.h * 0.63, 26, 22)});
        cases.push_back({"xylophone_btn" + k + "_press.png", around(37, bar.h * 0.63, 22, 22)});
    }
    // The small letter of each letter tile.
    for (int i = 1; i <= 26; ++i)
        cases.push_back({"alphabets_" + std::to_string(i) + ".png", around(62, 130 * 0.7, 23, 17)});
    // Captions of the menu's buttons.
    for (const char* b : {"btn_piano.png", "btn_songs.png", "btn_animal.png", "btn_abc.png", "btn_123.png"})
        cases.push_back({b, around(88, 176 * 0.76, 70, 14)});
    // The song list's banner, the parents' button and the gate's digits.
    cases.push_back({"select_song_screen.png", around(230, 48, 142, 20)});
    cases.push_back({"btn_for_parents.png", around(84, 23.5, 26, 11)});
    cases.push_back({"btn_for_parents.png", around(84, 47, 38, 10)});
    for (int k = 1; k <= 10; ++k)
        cases.push_back({"btn_" + std::to_string(k) + ".png", around(40, 31, 22, 21)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Picture p = loadPicture(c.file);
        ASSERT_GT(p.w, 0);
        ASSERT_TRUE(c.box.x0 >= 0 && c.box.y0 >= 0 && c.box.x1 < p.w && c.box.y1 < p.h);
        const Writing wr = readWriting(p, c.box);
        EXPECT_GT(wr.pixels, 40) << "no writing found";
        EXPECT_GE(wr.ratio(), 3.0) << "surface lum " << wr.surface.lum() << ", fill lum " << wr.fill.lum();
        // Written on the picture itself, well inside its outline.
        const std::vector<int> depth =
            distanceInside(p.w, p.h, [&](int x, int y) { return p.alpha(x, y) > 128; });
        int shallowest = 1 << 30;
        for (int y = c.box.y0; y <= c.box.y1; ++y)
            for (int x = c.box.x0; x <= c.box.x1; ++x)
                shallowest = std::min(shallowest, depth[size_t(y) * size_t(p.w) + size_t(x)]);
        EXPECT_GE(shallowest, 4) << "the writing runs onto the edge";
    }
}

// The ring round the selected mode or board button marks it against the
// sky behind the top row, on every board.
TEST(Drawings, TheSelectedButtonsRingStandsOutFromTheSky) {
    const Picture ring = loadPicture("btn_press.png");
    ASSERT_GT(ring.w, 0);
    const double button = 42;  // the mode buttons' radius: the ring shows outside it
    // Where the top-row buttons stand, in background pixels (layer x + 171, 52.5 from the top).
    const double xs[] = {55, 147, 744, 877, 969, 1061};
    for (const char* file : {"number_main_bg.png", "farm_animal_bg.png", "jungle_bg.png"}) {
        SCOPED_TRACE(file);
        const Picture bg = loadPicture(file);
        ASSERT_GT(bg.w, 0);
        for (double lx : xs) {
            SCOPED_TRACE(lx);
            const int ox = int(lx + 171 - ring.w / 2.0), oy = int(52.5 - ring.h / 2.0);
            std::vector<double> ratios;
            for (int y = 0; y < ring.h; ++y)
                for (int x = 0; x < ring.w; ++x) {
                    const double r = std::hypot(x + 0.5 - ring.w / 2.0, y + 0.5 - ring.h / 2.0);
                    if (r < button + 0.5 || ring.alpha(x, y) < 16) continue;
                    const uint8_t* s = ring.px(x, y);
                    const uint8_t* d = bg.px(ox + x, oy + y);
                    const double a = s[3] / 255.0;
                    const double lr =
                        luminance((s[0] * a + d[0] * (1 - a)) / 255.0, (s[1] * a + d[1] * (1 - a)) / 255.0,
                                  (s[2] * a + d[2] * (1 - a)) / 255.0);
                    ratios.push_back(contrast(lr, luminance(d)));
                }
            ASSERT_GT(ratios.size(), 100u);
            // The ring's stronger half.
            std::nth_element(ratios.begin(), ratios.begin() + long(ratios.size() / 2), ratios.end());
            EXPECT_GE(ratios[ratios.size() / 2], 3.0);
        }
    }
}

// The five tune buttons each show their own picture, not one picture with
// a different digit.
TEST(Drawings, TheFiveTunesHaveFivePictures) {
    std::vector<Picture> tunes;
    for (int k = 2; k <= 6; ++k) tunes.push_back(loadPicture("btn_piano_music" + std::to_string(k) + ".png"));
    // The picture's shape: its outline, inside the button's own rim (the
    // body's shine and shade are never that dark).
    auto mark = [](const Picture& p, int x, int y) {
        return p.px(x, y)[3] > 200 && at(p, x, y).lum() < 0.08;
    };
    for (size_t i = 0; i < tunes.size(); ++i)
        for (size_t j = i + 1; j < tunes.size(); ++j) {
            SCOPED_TRACE("tunes " + std::to_string(i + 1) + " and " + std::to_string(j + 1));
            const Picture &a = tunes[i], &b = tunes[j];
            ASSERT_EQ(a.w, b.w);
            int either = 0, differ = 0;
            for (int y = 0; y < a.h; ++y)
                for (int x = 0; x < a.w; ++x) {
                    if (std::hypot(x + 0.5 - a.w / 2.0, y + 0.5 - a.h / 2.0) > a.w * 0.38) continue;
                    const bool ma = mark(a, x, y), mb = mark(b, x, y);
                    either += ma || mb;
                    differ += ma != mb;
                }
            ASSERT_GT(either, 0);
            EXPECT_GT(differ * 3, either) << "the pictures share most of their shape";
        }
}

}  // namespace
