// The four routines a sliding finger on the xylophone is tested with, as
// tables of cases: crossing and touching segments, parallel and collinear
// ones, rectangles inside and around polygons, and a point exactly at the
// height of a vertex.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "PianoMovePlayScene.h"

using engine::Vec2;

namespace {

struct LineCase {
    const char* name;
    float x1, y1, x2, y2, x3, y3, x4, y4;
    bool expected;
};
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class LineLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineLine, DecidesWhetherTwoSegmentsMeet) {
    const LineCase& c = GetParam();
    EXPECT_EQ(PianoMovePlayScene::lineLine(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.expected);
    // Meeting is symmetric: swapping the segments changes nothing.
    EXPECT_EQ(PianoMovePlayScene::lineLine(c.x3, c.y3, c.x4, c.y4, c.x1, c.y1, c.x2, c.y2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLine,
    ::testing::Values(LineCase{"crossing", 0, 0, 10, 10, 0, 10, 10, 0, true},
                      LineCase{"end_on_end", 0, 0, 5, 5, 5, 5, 10, 0, true},
                      LineCase{"end_on_middle", 0, 0, 10, 0, 5, 0, 5, 5, true},
                      LineCase{"lines_meet_beyond_the_ends", 0, 0, 1, 1, 0, 10, 10, 0, false},
                      LineCase{"just_short_of_the_other", 0, 0, 4.9f, 4.9f, 5, 5, 10, 0, false},
                      LineCase{"parallel", 0, 0, 10, 0, 0, 1, 10, 1, false},
                      LineCase{"collinear_overlapping", 0, 0, 10, 0, 5, 0, 15, 0, false},
                      LineCase{"collinear_identical", 0, 0, 10, 0, 0, 0, 10, 0, false},
                      LineCase{"point_segment", 3, 3, 3, 3, 0, 0, 10, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct RectCase {
    const char* name;
    float x1, y1, x2, y2;
    bool expected;
};
std::ostream& operator<<(std::ostream& os, const RectCase& c) { return os << c.name; }

class LineRect : public ::testing::TestWithParam<RectCase> {};

// The rectangle (0, 0) - (10, 10).
TEST_P(LineRect, FindsSegmentsCrossingASide) {
    const RectCase& c = GetParam();
    EXPECT_EQ(PianoMovePlayScene::lineRect(c.x1, c.y1, c.x2, c.y2, 0, 0, 10, 10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineRect,
                         ::testing::Values(RectCase{"through", -5, 5, 15, 5, true},
                                           RectCase{"into_from_the_left", -5, 5, 5, 5, true},
                                           RectCase{"down_through_the_top", 5, 15, 5, 5, true},
                                           RectCase{"diagonal_through_corners", -1, -1, 11, 11, true},
                                           RectCase{"ending_on_a_corner", -5, -5, 0, 0, true},
                                           RectCase{"along_the_bottom_side", -5, 0, 15, 0, true},
                                           RectCase{"wholly_inside", 2, 2, 8, 8, false},
                                           RectCase{"wholly_outside", 20, 20, 30, 30, false},
                                           RectCase{"passing_by", -5, 12, 15, 12, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PointCase {
    const char* name;
    std::vector<Vec2> polygon;
    float px, py;
    bool expected;
};
std::ostream& operator<<(std::ostream& os, const PointCase& c) { return os << c.name; }

const std::vector<Vec2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<Vec2> kDiamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
// A U: the notch is x 4..6 above y 4.
const std::vector<Vec2> kU = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}};

class PolygonPoint : public ::testing::TestWithParam<PointCase> {};

TEST_P(PolygonPoint, UsesTheEvenOddRule) {
    const PointCase& c = GetParam();
    EXPECT_EQ(PianoMovePlayScene::polygonPoint(c.polygon.data(), int(c.polygon.size()), c.px, c.py),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonPoint,
    ::testing::Values(PointCase{"square_centre", kSquare, 5, 5, true},
                      PointCase{"square_right_of_it", kSquare, 15, 5, false},
                      PointCase{"square_left_of_it", kSquare, -5, 5, false},
                      PointCase{"square_above", kSquare, 5, 15, false},
                      // Both ends of the bottom edge lie at the point's height.
                      PointCase{"square_on_the_bottom_edge", kSquare, 5, 0, false},
                      // The diamond's side vertices lie exactly at y 5: no edge
                      // straddles that line, so even its inside reads outside.
                      PointCase{"diamond_at_vertex_height", kDiamond, 2, 5, false},
                      PointCase{"diamond_just_above_vertex_height", kDiamond, 2, 5.01f, true},
                      PointCase{"diamond_corner_outside", kDiamond, 1, 1, false},
                      PointCase{"u_in_the_notch", kU, 5, 7, false}, PointCase{"u_in_an_arm", kU, 2, 7, true},
                      PointCase{"u_in_the_base", kU, 5, 2, true},
                      PointCase{"empty_polygon", {}, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PolyRectCase {
    const char* name;
    std::vector<Vec2> polygon;
    float rx, ry, rw, rh;
    bool expected;
};
std::ostream& operator<<(std::ostream& os, const PolyRectCase& c) { return os << c.name; }

// A bar 20 x 60 turned a little, like a rotated xylophone bar's outline.
const std::vector<Vec2> kBar = {{100, 100}, {119.7f, 103.5f}, {109.3f, 162.6f}, {89.6f, 159.1f}};

class PolyRect : public ::testing::TestWithParam<PolyRectCase> {};

TEST_P(PolyRect, DecidesWhetherTheFingerSquareTouchesTheOutline) {
    const PolyRectCase& c = GetParam();
    EXPECT_EQ(PianoMovePlayScene::polyRect(c.polygon.data(), int(c.polygon.size()), c.rx, c.ry, c.rw, c.rh),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolyRect,
    ::testing::Values(PolyRectCase{"square_wholly_inside_the_bar", kBar, 102.5f, 127.5f, 5, 5, true},
                      PolyRectCase{"square_across_the_left_edge", kBar, 93, 130, 5, 5, true},
                      PolyRectCase{"square_across_a_corner", kBar, 97.5f, 97.5f, 5, 5, true},
                      PolyRectCase{"square_beside_the_bar", kBar, 125, 130, 5, 5, false},
                      PolyRectCase{"square_above_the_bar", kBar, 100, 170, 5, 5, false},
                      PolyRectCase{"square_inside_a_plain_square", kSquare, 2, 2, 5, 5, true},
                      // No edge crosses a side and the square's corner is
                      // outside the polygon: a polygon inside the square is missed.
                      PolyRectCase{"polygon_inside_a_large_square", kSquare, -5, -5, 20, 20, false},
                      PolyRectCase{"empty_polygon", {}, 0, 0, 5, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
