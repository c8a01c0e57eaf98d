// The generated pictures: sizes, the shapes the touch tests rely on, and
// buttons that stay clear of their neighbours where the screens put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "PlayAlongKeys.h"
#include "Screens.h"

using namespace assettest;

namespace {

// At 2x and 3x exactly that many pixels per design unit: the game divides
// by the density to get the sprite's size back, so an odd pixel would move it.
TEST(Pictures, EveryPictureDecodesAtItsManifestSizeTimesItsDensity) {
    for (const assetgen::OutputFile& f : assetgen::outputFiles()) {
        const assetgen::Asset& a = *f.asset;
        if (a.kind != assetgen::AssetKind::Picture) continue;
        SCOPED_TRACE(f.path);
        const Picture p = loadPicture(f.path);
        EXPECT_EQ(p.w, a.width * f.density);
        EXPECT_EQ(p.h, a.height * f.density);
    }
}

// The same drawing at every density: each 2x and 3x picture averaged down
// over 2 x 2 (3 x 3) blocks is its 1x picture, give or take the edges'
// anti-aliasing. A drawing that works in pixels rather than design units
// (a raster pasted at its own size, a hairline) fails here.
TEST(Pictures, FinerDensitiesShowTheSameDrawing) {
    int compared = 0;
    for (const assetgen::OutputFile& f : assetgen::outputFiles()) {
        const assetgen::Asset& a = *f.asset;
        // The font's pages are rendered per density, not drawn.
        if (a.kind != assetgen::AssetKind::Picture || f.density == 1 || a.makeAt) continue;
        SCOPED_TRACE(f.path);
        const Picture one = loadPicture(a.name), fine = loadPicture(f.path);
        const int d = f.density;
        ASSERT_EQ(fine.w, one.w * d);
        ASSERT_EQ(fine.h, one.h * d);
        double diff = 0;
        for (int y = 0; y < one.h; ++y)
            for (int x = 0; x < one.w; ++x) {
                double sum = 0;
                for (int j = 0; j < d; ++j)
                    for (int i = 0; i < d; ++i) sum += fine.alpha(x * d + i, y * d + j);
                diff += std::abs(sum / (d * d) - one.alpha(x, y));
            }
        // Mean alpha difference per pixel, of 255.
        EXPECT_LT(diff / (double(one.w) * one.h), 6.0);
        ++compared;
    }
    EXPECT_GT(compared, 500);
}

// Piano keys of the free-play scene: x, y from the top, clockwise degrees;
// each hangs from its top centre.
struct Key {
    double x, yFromTop, rotation;
};
// Entry k belongs to btn_piano_keyboard(k+1).png. The overlap test compares entry k with entry k +
// 1 alone, so the table must stay in left-to-right order.
const Key kPianoKeys[8] = {{340.264, 521.215, 30},  {391.715, 544.055, 24}, {444.145, 561.672, 17},
                           {493.059, 567.757, 5},   {542.804, 568.028, -7}, {593.183, 557.913, -16},
                           {640.206, 542.779, -27}, {685.438, 520.119, -35}};

// Alpha of key k's picture under the layer point (x, y), y up.
int keyAlphaAt(const Picture& p, const Key& k, double x, double y) {
    // The point is carried back into the unrotated picture: u runs from its left edge and v up
    // from its bottom edge. At the anchor itself dx and dy are 0, so u is w / 2 and v is h, which
    // is the middle of the top row.
    const double t = k.rotation * M_PI / 180;
    const double dx = x - k.x, dy = y - (768 - k.yFromTop);
    // Undo the clockwise rotation about the top-centre anchor.
    const double u = dx * std::cos(t) - dy * std::sin(t) + p.w / 2.0;
    const double v = dx * std::sin(t) + dy * std::cos(t) + p.h;
    // Flooring matters just outside the picture: int(-0.5) would be column 0, a real pixel, while
    // floor gives -1. The overlap scan asks for many points off the picture, so alpha has to
    // accept coordinates out of range.
    return p.alpha(int(std::floor(u)), int(std::floor(p.h - v)));
}

TEST(Pictures, PianoKeysHaveTransparentTopCornersAndDoNotOverlapWhereDrawn) {
    for (const char* suffix : {"", "_press"}) {
        std::vector<Picture> keys;
        for (int k = 1; k <= 8; ++k) {
            SCOPED_TRACE(k);
            keys.push_back(loadPicture("btn_piano_keyboard" + std::to_string(k) + suffix + ".png"));
            const Picture& p = keys.back();
            ASSERT_GT(p.w, 0);
            // Turned keys have overlapping rectangles, so the top corners must be fully clear for
            // neighbours to fit beside each other.
            EXPECT_EQ(p.alpha(0, 0), 0);
            EXPECT_EQ(p.alpha(p.w - 1, 0), 0);
            // A solid middle shows that the key is really drawn; a blank picture would otherwise
            // pass the overlap check below.
            EXPECT_EQ(p.alpha(p.w / 2, p.h / 2), 255);
        }
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE(std::string("keys ") + std::to_string(k + 1) + "," + std::to_string(k + 2) + suffix);
            // both counts sample points where the two keys have drawn pixels, boxes those where
            // their whole rectangles meet.
            int both = 0, boxes = 0;
            // Samples lie one unit apart and reach 80 units beyond the two anchors; for keys 1 and
            // 2, x runs from 260.264 to just under 471.715.
            for (double y = 100; y < 600; y += 1)
                for (double x = kPianoKeys[k].x - 80; x < kPianoKeys[k + 1].x + 80; x += 1) {
                    // Any alpha above 0 counts as drawn, so even the soft edge of one key may not
                    // touch its neighbour.
                    const bool a = keyAlphaAt(keys[size_t(k)], kPianoKeys[k], x, y) > 0;
                    const bool b = keyAlphaAt(keys[size_t(k) + 1], kPianoKeys[k + 1], x, y) > 0;
                    both += a && b;
                    // Where the rectangles meet: both pictures' boxes, drawn or not.
                    auto inBox = [&](const Picture& p, const Key& key) {
                        // This is the same inverse turn as in keyAlphaAt, but it tests the bounds
                        // and not the pixel. Change the two together, or boxes and both will
                        // describe different placements.
                        const double t = key.rotation * M_PI / 180, dx = x - key.x,
                                     dy = y - (768 - key.yFromTop);
                        const double u = dx * std::cos(t) - dy * std::sin(t) + p.w / 2.0;
                        const double v = dx * std::sin(t) + dy * std::cos(t) + p.h;
                        return u >= 0 && u < p.w && v >= 0 && v < p.h;
                    };
                    boxes += inBox(keys[size_t(k)], kPianoKeys[k]) &&
                             inBox(keys[size_t(k) + 1], kPianoKeys[k + 1]);
                }
            EXPECT_GT(boxes, 0) << "the rectangles should overlap, so the pixel test has something to decide";
            EXPECT_EQ(both, 0) << "drawn key shapes overlap";
        }
    }
}

TEST(Pictures, XylophoneBarsFallInLengthAndFitTheirSpacing) {
    // Neighbouring bars are 82 or 83 units apart, and the width check below uses these gaps.
    const double barX[8] = {117.5, 199.5, 282.5, 364.5, 447.5, 529.5, 612.5, 694.5};
    // Starts higher than a real picture could be, so the first bar passes the falling-height
    // check.
    int previous = 1 << 30;
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        for (const char* suffix : {"", "_press"}) {
            const Picture p = loadPicture("xylophone_btn" + std::to_string(n) + suffix + ".png");
            EXPECT_EQ(p.alpha(0, 0), 0) << "rounded corners";
            // Bar n is measured against the gap to bar n + 1, which is barX[n] - barX[n - 1] with
            // zero-based entries; bar 1 must be narrower than 82. The eighth bar has no right-hand
            // neighbour, and barX[8] would be past the end.
            if (n < 8) {
                EXPECT_LT(p.w, barX[n] - barX[n - 1]) << "bars would touch";
            }
            if (*suffix == 0) {
                // The comparison is strict, so two bars of equal height fail as well.
                EXPECT_LT(p.h, previous);
                previous = p.h;
            }
        }
    }
}

TEST(Pictures, TenDrumsOfDifferentSizes) {
    std::set<std::pair<int, int>> sizes;
    for (int n = 1; n <= 10; ++n) {
        const Picture p = loadPicture("drum" + std::to_string(n) + ".png");
        // The set drops duplicates, so ten entries at the end mean ten different width and height
        // pairs. Two drums may still share a width if their heights differ.
        sizes.insert({p.w, p.h});
        // Drums 9 and 10 stand on their bottom edge, their touch area centred 60 above it.
        if (n >= 9) {
            // Half the height must be within 10 of the touch centre, so pictures from 100 to 140
            // pixels high pass.
            EXPECT_NEAR(p.h / 2.0, 60, 10) << n;
        }
    }
    EXPECT_EQ(sizes.size(), 10u);
}

// Buttons of one screen, where the screen puts them, at the largest scale
// their animations reach. No two may overlap.
struct Placed {
    // Not owned: the text must outlive the list that screens() returns. String literals do, and so
    // do the static name vectors below.
    const char* file;
    // The centre of the picture in layer units, y up, and the factor applied to both its width and
    // its height.
    double x, y, scale;
};
struct Screen {
    const char* name;
    std::vector<Placed> buttons;
};

std::vector<Screen> placedButtons() {
    const double I5 = 88;
    std::vector<Screen> s;
    // The menu's from the screen table: a new screen's button must find room.
    Screen menu{"main menu level buttons", {}};
    for (const ScreenRow& row : screens())
        if (row.button.file)
            menu.buttons.push_back({row.button.file, row.button.at.x, row.button.at.y, kMenuButtonSwell});
    menu.buttons.push_back(
        {kParentsButton.file, kParentsButton.at.x - I5, kParentsButton.at.y, kParentsButtonSwell});
    s.push_back(menu);
    Screen gate{"parents' gate pad", {}};
    const double gx[5] = {331.02, 423.204, 515.388, 607.572, 693.125};
    for (int k = 1; k <= 5; ++k) gate.buttons.push_back({nullptr, gx[k - 1], 454.472, 1});
    for (int k = 6; k <= 9; ++k) gate.buttons.push_back({nullptr, gx[k - 6], 376.279, 1});
    gate.buttons.push_back({nullptr, 693.125, 376.279, 1});
    gate.buttons.push_back({nullptr, 467.384, 293.508, 1});
    gate.buttons.push_back({nullptr, 562.805, 293.508, 1});
    static const std::vector<std::string> pad = [] {
        std::vector<std::string> v;
        for (int k = 1; k <= 12; ++k) v.push_back("btn_" + std::to_string(k) + ".png");
        return v;
    }();
    for (size_t i = 0; i < gate.buttons.size(); ++i) gate.buttons[i].file = pad[i].c_str();
    gate.buttons.push_back({"btn_home_shop.png", 512, 130, 1});
    s.push_back(gate);
    s.push_back({"settings panel",
                 {{"btn_rate.png", 637.25, 517.984, 1.05},
                  {"btn_share.png", 381.25, 517.984, 1.05},
                  {"btn_sound_on.png", 574, 421.008, 1.05},
                  {"btn_music_on.png", 444, 421.008, 1.05},
                  {"btn_home_shop.png", 512, 300.16, 1.05}}});
    s.push_back({"free-play top row",
                 {{"btn_back.png", 84.758 - I5, 687.981, 1},
                  {"btn_piano_option.png", I5 + 656, 687.981, 1},
                  {"btn_xylophone_option.png", I5 + 800, 687.981, 1},
                  {"btn_drum_option.png", I5 + 942, 687.981, 1}}});
    s.push_back({"tune panel",
                 {{"btn_piano_mute_on.png", 416.237, 310.696, 1},
                  {"btn_piano_music2.png", 516.685, 358.792, 1},
                  {"btn_piano_music3.png", 400.161, 391.797, 1},
                  {"btn_piano_music4.png", 640.468, 389.834, 1},
                  {"btn_piano_music5.png", 620.092, 308.881, 1},
                  {"btn_piano_music6.png", 515.888, 449.669, 1}}});
    s.push_back({"play-along top row",
                 {{"btn_back.png", 84.758 - I5, 687.98, 1},
                  {"btn_play.png", 214.912 - I5, 687.981, 1},
                  {"btn_select_song.png", 512, 687.98, 1},
                  {"btn_piano_option.png", 808.933 + I5, 687.98, 1},
                  {"btn_xylophone_option.png", 939.088 + I5, 687.98, 1}}});
    Screen keys{"play-along keys", {}};
    static const std::vector<std::string> keyFiles = [] {
        std::vector<std::string> v;
        for (int k = 1; k <= 8; ++k) v.push_back("btn_songs" + std::to_string(k) + ".png");
        return v;
    }();
    for (int k = 0; k < 8; ++k)
        keys.buttons.push_back(
            {keyFiles[size_t(k)].c_str(), testsupport::kPlayAlongKeyX[k], testsupport::kPlayAlongKeyY, 1});
    s.push_back(keys);
    Screen songs{"song list page",
                 {{"btn_back.png", 84.713 - I5, 694.964, 1.05},
                  {"select_song_screen.png", 512, 698.964, 1.05},
                  {"btn_next.png", 989 + I5, 344, 1},
                  {"btn_prev.png", 35 - I5, 344, 1}}};
    for (int i = 0; i < 8; ++i)
        songs.buttons.push_back(
            {"btn_select_song.png", 292 + 444.168 * (i % 2), 768 - (238.604 + 115.08 * (i / 2)), 1.05});
    s.push_back(songs);
    s.push_back({"animal board top row",
                 {{"btn_back.png", 44.758 - I5, 718, 1},
                  {"btn_farm_animal.png", 143 - I5, 715.5, 1},
                  {"btn_jungle_animal.png", 235 - I5, 715.5, 1},
                  {"btn_speak.png", 789 + I5, 715.5, 1},
                  {"btn_anuimal_voice.png", 881 + I5, 715.5, 1},
                  {"btn_find_animal.png", 973 + I5, 715.5, 1}}});
    Screen letters{"alphabet page", {{"btn_next.png", 939.5, 383.5, 1}, {"btn_prev.png", 86.5, 383.5, 1}}};
    static const std::vector<std::string> letterFiles = [] {
        std::vector<std::string> v;
        for (int i = 1; i <= 15; ++i) v.push_back("alphabets_" + std::to_string(i) + ".png");
        return v;
    }();
    for (int i = 0; i < 15; ++i)
        letters.buttons.push_back(
            {letterFiles[size_t(i)].c_str(), 186.0 + 163 * (i % 5), 547.0 - 162 * (i / 5), 1});
    s.push_back(letters);
    Screen numbers{"numbers page", {{"btn_next.png", 939.5, 383.5, 1}, {"btn_prev.png", 86.5, 383.5, 1}}};
    const double nx[10] = {191, 394.5, 597.5, 801, 203, 403, 603, 802.5, 403, 603};
    const double ny[10] = {534.5, 534, 534, 534, 383, 382, 382, 381.5, 237.5, 234.5};
    static const std::vector<std::string> numberFiles = [] {
        std::vector<std::string> v;
        for (int i = 1; i <= 10; ++i) v.push_back("number_" + std::to_string(i) + ".png");
        return v;
    }();
    for (int i = 0; i < 10; ++i) numbers.buttons.push_back({numberFiles[size_t(i)].c_str(), nx[i], ny[i], 1});
    s.push_back(numbers);
    return s;
}

// The drums stand on the playroom floor as one kit: each is drawn down to its
// picture's bottom edge, and where its feet touch, the free-play background
// shows floor, not wallpaper. Positions as the drum layout puts them (layer
// units); drums 9 and 10 hang from their bottom centre, the rest from the middle.
const double kDrumX[10] = {241.469, 624.578, 422.49,  805.446, 323.08,
                           193.084, 711.964, 857.805, 582.455, 461.411};
const double kDrumFromTop[10] = {334.096, 345.918, 346.283, 334.096, 515.747,
                                 575.235, 510.384, 575.117, 652.648, 652.648};

TEST(Pictures, TheDrumKitStandsOnTheFloor) {
    const double* x = kDrumX;
    const double* fromTop = kDrumFromTop;
    const Picture bg = loadPicture("gameplay1_bg.png");
    ASSERT_GT(bg.w, 0);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("drum" + std::to_string(n) + ".png");
        const Picture d = loadPicture("drum" + std::to_string(n) + ".png");
        ASSERT_GT(d.w, 0);
        int lowest = -1;
        for (int y = d.h - 1; y >= 0 && lowest < 0; --y)
            for (int px = 0; px < d.w; ++px)
                if (d.alpha(px, y) > 128) lowest = y;
        EXPECT_GE(lowest, d.h - 8) << "floats above its own bottom edge";
        const double bottom = 768 - fromTop[n - 1] - (n >= 9 ? 0 : d.h / 2.0);
        int feet = 0, onWall = 0;
        for (int px = 0; px < d.w; ++px) {
            if (d.alpha(px, lowest) <= 128) continue;
            ++feet;
            const int bx = int(x[n - 1] - d.w / 2.0 + px) + (bg.w - 1024) / 2;
            const int by = int(768 - (bottom + (d.h - 1 - lowest)));
            const uint8_t* c = bg.px(bx, by);
            onWall += c[0] > 200 && c[2] > 200;  // the lilac and pink wallpaper
        }
        EXPECT_GT(feet, 0);
        EXPECT_EQ(onWall, 0) << "feet on the wallpaper";
    }
}

// No drum of the kit hides part of another where they are drawn (their
// floor shadows aside): each can be seen whole and hit.
TEST(Pictures, NoDrumHidesAnother) {
    std::vector<Picture> drums;
    for (int n = 1; n <= 10; ++n) drums.push_back(loadPicture("drum" + std::to_string(n) + ".png"));
    // Layer position of a drum's top-left pixel.
    auto origin = [&](int i) {
        const Picture& d = drums[size_t(i)];
        const double top = kDrumFromTop[i] - (i >= 8 ? d.h : d.h / 2.0);
        return std::pair<int, int>{int(std::lround(kDrumX[i] - d.w / 2.0)), int(std::lround(top))};
    };
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j) {
            SCOPED_TRACE("drum" + std::to_string(i + 1) + " and drum" + std::to_string(j + 1));
            const auto [ax, ay] = origin(i);
            const auto [bx, by] = origin(j);
            const Picture &a = drums[size_t(i)], &b = drums[size_t(j)];
            int both = 0;
            for (int y = 0; y < a.h; ++y)
                for (int x = 0; x < a.w; ++x)
                    both += a.alpha(x, y) > 128 && b.alpha(ax + x - bx, ay + y - by) > 128;
            EXPECT_EQ(both, 0);
        }
}

TEST(Pictures, ButtonsStayClearOfTheirNeighbours) {
    for (const Screen& screen : placedButtons()) {
        SCOPED_TRACE(screen.name);
        struct Box {
            std::string file;
            double l, b, r, t;
        };
        std::vector<Box> boxes;
        for (const Placed& p : screen.buttons) {
            const assetgen::Asset& a = asset(p.file);
            const double hw = a.width * p.scale / 2, hh = a.height * p.scale / 2;
            boxes.push_back({p.file, p.x - hw, p.y - hh, p.x + hw, p.y + hh});
            EXPECT_LE(p.y + hh, 768) << p.file << " reaches above the screen";
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                const bool overlap = a.l < b.r && b.l < a.r && a.b < b.t && b.b < a.t;
                EXPECT_FALSE(overlap) << a.file << " overlaps " << b.file;
            }
    }
}

// Eye points of the animal boards: (ex, ey) from the picture's left and top.
struct Eye {
    // This is the picture of the whole animal with its eyes open, while closed is just the small
    // lid laid over it.
    const char* open;
    const char* closed;
    double ex, ey;
};
const Eye kEyes[] = {
    {"cow_eye_open.png", "cow_eye_close.png", 23.5, 24.5},
    {"sheep_eye_open.png", "sheep_eye_close.png", 68, 49},
    {"hen_eye_open.png", "hen_eye_close.png", 43.5, 32.5},
    {"chicken_eye_open.png", "chicken_eye_close.png", 78, 24},
    {"rooster_eye_open.png", "rooster_eye_close.png", 33, 22},
    {"goat_eye_open.png", "goat_eye_close.png", 46, 66},
    {"mountain_goat__eye_open.png", "mountain_goat__eye_close.png", 114, 44.5},
    {"duck_eye_open.png", "duck_eye_close.png", 88, 9},
    {"pig_eye_open.png", "pig_eye_close.png", 29.5, 28},
    {"horse_eye_open.png", "horse_eye_close.png", 195.5, 55},
    {"rabbit_eye_open_001.png", "rabbit_eye_close_001.png", 39, 63},
    {"buffalo_eye_open.png", "buffalo_eye_close.png", 210.5, 75},
    {"cat_eye_open.png", "cat_eye_close.png", 67.5, 70.5},
    {"dog_eye_open.png", "dog_eye_close.png", 113.5, 85.5},
    {"elephant_eye_open.png", "elephant_eye_close.png", 130.55, 30.014},
    {"tiger_eye_open.png", "tiger_eye_close.png", 38.367, 35.422},
    {"lion_eye_open.png", "lion_eye_close.png", 61.723, 51.254},
    {"perrot_eye_open.png", "perrot_eye_close.png", 40.054, 5.19},
    {"snake_eye_open.png", "snake_eye_close.png", 55.475, 6.914},
    {"rabbit_eye_open.png", "rabbit_eye_close.png", 48.094, 29.205},
    {"zebra_eye_open.png", "zebra_eye_close.png", 103.434, 12.906},
    {"panda_eye_open.png", "panda_eye_close.png", 67.618, 46.109},
    {"monkey_eye_open.png", "monkey_eye_close.png", 39.412, 18.365},
    {"giraffe_eye_open.png", "giraffe_eye_close.png", 20.538, 16.386},
    {"squirrel_eye_open.png", "squirrel_eye_close.png", 80.164, 24.885},
    {"bear_eye_open.png", "bear_eye_close.png", 135.354, 41.815},
    {"child-deer_eye_open.png", "child-deer_eye_close.png", 18.883, 38.343},
    {"kangaroo_eye_open.png", "kangaroo_eye_close.png", 21.897, 22.257},
    {"leppard_eye_open.png", "leppard_eye_close.png", 268.578, 26.015},
    {"wolf_eye_open.png", "wolf_eye_close.png", 188.965, 23.279},
    {"deer_eye_open.png", "deer_eye_close.png", 26.824, 43.946},
    {"rhino_eye_open.png", "rhino_eye_close.png", 184.336, 56.249},
    {"hippopotamus_eye_open.png", "hippopotamus_eye_close.png", 167.724, 47.997},
    {"echidna_eye_open.png", "echidna_eye_close.png", 69.671, 76.923},
};

// Each channel may differ by 6, so red passes from 14 to 26. Demanding full alpha leaves out
// half-transparent edge pixels, whose colour is less reliable.
bool isPupil(const uint8_t* p) {
    // The one colour used for pupils and nowhere else on an animal.
    return std::abs(p[0] - 0x14) <= 6 && std::abs(p[1] - 0x10) <= 6 && std::abs(p[2] - 0x1F) <= 6 &&
           p[3] == 255;
}

TEST(Pictures, EachAnimalsEyelidSitsOnItsEyes) {
    // Pins the table's length, so an animal dropped by accident fails here and does not just go
    // unchecked.
    ASSERT_EQ(std::size(kEyes), 34u);
    for (const Eye& e : kEyes) {
        SCOPED_TRACE(e.open);
        const Picture open = loadPicture(e.open), lid = loadPicture(e.closed);
        ASSERT_GT(open.w, 0);
        ASSERT_GT(lid.w, 0);
        // The eyelid point lies on a drawn pixel of the animal.
        EXPECT_GT(open.alpha(int(e.ex), int(e.ey)), 0);
        // The lid, centred there, hides every pupil pixel under it, and there are some.
        const double left = e.ex - lid.w / 2.0, top = e.ey - lid.h / 2.0;
        int pupils = 0, uncovered = 0;
        for (int y = 0; y < lid.h; ++y)
            for (int x = 0; x < lid.w; ++x) {
                // Adding 0.5 before flooring rounds to the nearest animal pixel. With a lid 20
                // wide centred at 23.5, left is 13.5 and lid column 0 lands on column 14.
                const int ox = int(std::floor(left + x + 0.5)), oy = int(std::floor(top + y + 0.5));
                // A lid may hang over the edge of the animal's picture, so the bounds are tested
                // before px is read.
                if (ox < 0 || oy < 0 || ox >= open.w || oy >= open.h || !isPupil(open.px(ox, oy))) continue;
                ++pupils;
                // A lid pixel needs alpha of at least 250 to hide a pupil; anything thinner would
                // let the dark eye show through.
                uncovered += lid.alpha(x, y) < 250;
            }
        EXPECT_GT(pupils, 0) << "no eye under the lid";
        EXPECT_EQ(uncovered, 0) << "the closed lid leaves part of the eye open";
        // Exactly the eyes: the lid is small beside the animal.
        EXPECT_LT(lid.w * lid.h * 12, open.w * open.h);
    }
}

// Nothing of an animal is cut off: its picture is clear along all four edges.
TEST(Pictures, EveryAnimalIsWholeOnItsCanvas) {
    for (const Eye& e : kEyes) {
        SCOPED_TRACE(e.open);
        const Picture p = loadPicture(e.open);
        ASSERT_GT(p.w, 0);
        int touching = 0;
        for (int x = 0; x < p.w; ++x) touching += (p.alpha(x, 0) > 0) + (p.alpha(x, p.h - 1) > 0);
        // Starts at row 1 and stops before the last, since the loop above has already counted the
        // four corners.
        for (int y = 1; y < p.h - 1; ++y) touching += (p.alpha(0, y) > 0) + (p.alpha(p.w - 1, y) > 0);
        EXPECT_EQ(touching, 0) << "edge pixels drawn";
    }
}

// bg.png is squeezed across to 0.85 (menu, song list) and 0.75 (loading
// screens): its sun is drawn wider, so it looks round under both.
TEST(Pictures, TheSkysSunLooksRoundUnderEverySqueeze) {
    const Picture bg = loadPicture("bg.png");
    ASSERT_GT(bg.w, 0);
    // An inside-out box: the first matching pixel replaces all four limits.
    int x0 = bg.w, x1 = -1, y0 = bg.h, y1 = -1;
    // Only the upper right quarter is searched, so similar colours elsewhere cannot stretch the
    // box.
    for (int y = 0; y < bg.h / 2; ++y)
        for (int x = bg.w / 2; x < bg.w; ++x) {
            const uint8_t* p = bg.px(x, y);
            if (p[0] < 220 || p[1] < 150 || p[2] > 140) continue;  // the sun's yellows and oranges
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    // If no pixel matched, x1 is still -1 and the test ends here, before a meaningless ratio is
    // worked out.
    ASSERT_GT(x1, x0);
    // Both ends are included, hence the + 1: columns 100 to 219 are 120 wide.
    const double aspect = double(x1 - x0 + 1) / (y1 - y0 + 1);
    for (double squeeze : {0.75, 0.85}) {
        SCOPED_TRACE(squeeze);
        // Both squeezes together allow an aspect from 1.2 to about 1.29. At 1.25 the sun appears
        // as 0.94 and 1.06, one slightly narrow and one slightly wide.
        EXPECT_NEAR(aspect * squeeze, 1.0, 0.1);
    }
}

// Every number tile has its count in dots, page 2's as well as page 1's.
TEST(Pictures, EveryNumberTileHasItsCountInDots) {
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const Picture p = loadPicture("number_" + std::to_string(n) + ".png");
        ASSERT_GT(p.w, 0);
        // The dots are the yellow patches under the number (past ten they fill
        // most of the tile, rows of five from just under its upper third).
        const int top = p.h * 3 / 10;
        const std::vector<Blob> patches =
            components(p, [&](int x, int y) { return y >= top && isDotYellow(p.px(x, y)); });
        const auto dots =
            std::count_if(patches.begin(), patches.end(), [](const Blob& b) { return b.area >= 10; });
        EXPECT_EQ(int(dots), n);
    }
}

// The speak and voice buttons are one picture each on every board, so they
// carry no board's own marks: no red letters on the speech bubble, no cream
// paw by the speaker.
TEST(Pictures, ModeButtonsCarryNoBoardsOwnMarks) {
    struct Case {
        const char* file;
        // Red, green and blue packed from the high byte down: 0xFF5E5B is 255, 94, 91.
        uint32_t mark;
    };
    for (const Case& c : {Case{"btn_speak.png", 0xFF5E5B}, Case{"btn_anuimal_voice.png", 0xFFF4DC}}) {
        SCOPED_TRACE(c.file);
        const Picture p = loadPicture(c.file);
        ASSERT_GT(p.w, 0);
        int marked = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const uint8_t* q = p.px(x, y);
                marked += q[3] > 200 && std::abs(q[0] - int(c.mark >> 16)) < 8 &&
                          std::abs(q[1] - int((c.mark >> 8) & 255)) < 8 &&
                          std::abs(q[2] - int(c.mark & 255)) < 8;
            }
        // Up to nine matching pixels are let through, as blended edges can hit the colour by
        // chance.
        EXPECT_LT(marked, 10);
    }
}

TEST(Pictures, VariantsLookDifferentFromTheirPlainPictures) {
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"btn_sound_on.png", "btn_sound_off.png"},
        {"btn_music_on.png", "btn_music_off.png"},
        {"btn_piano_mute_on.png", "btn_piano_mute_off.png"},
        {"btn_play.png", "btn_stop.png"},
        {"btn_piano_option.png", "btn_piano_option_press.png"},
        {"btn_xylophone_option.png", "btn_xylophone_option_press.png"},
        {"btn_drum_option.png", "btn_drum_option_press.png"}};
    for (int k = 1; k <= 8; ++k) {
        pairs.push_back({"btn_piano_keyboard" + std::to_string(k) + ".png",
                         "btn_piano_keyboard" + std::to_string(k) + "_press.png"});
        pairs.push_back({"xylophone_btn" + std::to_string(k) + ".png",
                         "xylophone_btn" + std::to_string(k) + "_press.png"});
        pairs.push_back(
            {"btn_songs" + std::to_string(k) + ".png", "btn_songs" + std::to_string(k) + "_press.png"});
    }
    for (int k = 2; k <= 6; ++k)
        pairs.push_back({"btn_piano_music" + std::to_string(k) + ".png",
                         "btn_piano_music" + std::to_string(k) + "_press.png"});
    for (const auto& [plain, variant] : pairs) {
        SCOPED_TRACE(plain + " / " + variant);
        const Picture a = loadPicture(plain), b = loadPicture(variant);
        // The sizes must match before the loop below, which reads both pictures at the same byte
        // index.
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        size_t differing = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c) d += std::abs(a.rgba[i + size_t(c)] - b.rgba[i + size_t(c)]);
            // The differences of the four channels are added up, alpha included. A shift of 15 in
            // each gives exactly 60 and does not count as a change.
            differing += d > 60;
        }
        // Multiplying by 10 avoids a fraction: a 100 by 100 picture needs more than 1000 changed
        // pixels. Transparent pixels are part of the total too.
        EXPECT_GT(differing * 10, a.rgba.size() / 4) << "fewer than a tenth of the pixels change";
    }
}

TEST(Pictures, BackgroundsFillTheSqueezedScreenAndOverlaysLetItShowThrough) {
    // Screens squeeze their layer to 0.75 at the least; a background must still cover 1024 units.
    for (const char* bg :
         {"bg.png", "gameplay1_bg.png", "number_main_bg.png", "farm_animal_bg.png", "jungle_bg.png"}) {
        SCOPED_TRACE(bg);
        const Picture p = loadPicture(bg);
        // The narrowest width that passes is 1366, which squeezes to 1024.5; 1365 would give
        // 1023.75 and leave a gap.
        EXPECT_GE(p.w * 0.75, 1024);
        EXPECT_EQ(p.h, 768);
        int holes = 0;
        // Starting at byte 3 and stepping by 4 visits the alpha values alone. A single pixel that
        // is not fully opaque fails the background.
        for (size_t i = 3; i < p.rgba.size(); i += 4) holes += p.rgba[i] != 255;
        EXPECT_EQ(holes, 0);
    }
    const Picture overlay = loadPicture("overlay.png");
    // Checks one pixel in 997 to stay quick; the factor 4 keeps the index on alpha bytes.
    for (size_t i = 3; i < overlay.rgba.size(); i += 4 * 997) {
        EXPECT_GT(overlay.rgba[i], 60);
        EXPECT_LT(overlay.rgba[i], 230);
    }
    // The key frame is drawn behind the key: open in the middle, glowing round the edge.
    const Picture frame = loadPicture("select_key.png");
    EXPECT_EQ(frame.alpha(frame.w / 2, frame.h / 2), 0);
    // Samples the sixth row from the bottom, inside the rim and not on the outermost row.
    EXPECT_GT(frame.alpha(frame.w / 2, frame.h - 6), 0);
}

}  // namespace
