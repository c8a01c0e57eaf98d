// Each animal is drawn around its eye point, so the board's eyelid sprite,
// placed at (ex, h - ey) in sprite coordinates, lands on the eye.
#include "Animals.h"

#include <algorithm>
#include <cmath>

#include "Art.h"
#include "Manifest.h"

namespace assetgen {
namespace {

constexpr double LW = 3.5;
constexpr double kTagHeight = 26;

void ell(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& c, double lw = LW) {
    ellipse(cr, cx, cy, rx, ry);
    fillStroke(cr, c, lw);
}
void circ(cairo_t* cr, double cx, double cy, double r, const Rgb& c, double lw = LW) {
    circle(cr, cx, cy, r);
    fillStroke(cr, c, lw);
}
void rrect(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& c, double lw = LW) {
    roundedRect(cr, x, y, w, h, r);
    fillStroke(cr, c, lw);
}
void poly(cairo_t* cr, const std::vector<double>& xy, const Rgb& c, double lw = LW) {
    polygon(cr, xy);
    fillStroke(cr, c, lw);
}
void leg(cairo_t* cr, double x, double top, double bottom, double width, const Rgb& c, const Rgb& hoof) {
    rrect(cr, x - width / 2, top, width, bottom - top, width * 0.45, c);
    rrect(cr, x - width / 2, bottom - width * 0.55, width, width * 0.55, width * 0.27, hoof);
}
void line(cairo_t* cr, double x1, double y1, double x2, double y2, double lw, const Rgb& c = pal::outline) {
    cairo_new_path(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    strokeOnly(cr, lw, c);
}
// A thick stroke with an outline, for necks, tails and horns.
void tube(cairo_t* cr, const std::vector<double>& pts, double width, const Rgb& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0], pts[1]);
    if (pts.size() == 8)
        cairo_curve_to(cr, pts[2], pts[3], pts[4], pts[5], pts[6], pts[7]);
    else
        for (size_t i = 2; i + 1 < pts.size(); i += 2) cairo_line_to(cr, pts[i], pts[i + 1]);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, width + 2 * LW);
    cairo_stroke_preserve(cr);
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}
void nostril(cairo_t* cr, double x, double y, double r = 2.2) {
    circle(cr, x, y, r);
    setColor(cr, pal::outline);
    cairo_fill(cr);
}
void smile(cairo_t* cr, double cx, double cy, double r, double lw = 2.5) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0.35, M_PI - 0.35);
    strokeOnly(cr, lw);
}
void cheek(cairo_t* cr, double cx, double cy, double r) {
    circle(cr, cx, cy, r);
    setColor(cr, pal::pink.alpha(0.55));
    cairo_fill(cr);
}
void stripe(cairo_t* cr, double x1, double y1, double x2, double y2, double w, const Rgb& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    setColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

// Colours of the animals.
const Rgb kSpot = Rgb::hex(0x4A3B55);
const Rgb kHoof = Rgb::hex(0x5B4D63);
const Rgb kPinkSkin = Rgb::hex(0xFFB3C7);
const Rgb kHorn = Rgb::hex(0xF2E2C4);

// Farm ---------------------------------------------------------------------------------

void cow(cairo_t* cr, const Animal&) {
    const Rgb white = Rgb::hex(0xFDFBF7);
    tube(cr, {118, 44, 126, 56, 124, 68, 120, 72}, 3, white);
    leg(cr, 56, 56, 84, 11, white, kHoof);
    leg(cr, 104, 56, 84, 11, white, kHoof);
    ell(cr, 80, 54, 44, 24, white);
    ell(cr, 92, 46, 12, 8, kSpot, 0);
    ell(cr, 66, 62, 9, 6, kSpot, 0);
    leg(cr, 66, 60, 86, 11, white, kHoof);
    leg(cr, 94, 60, 86, 11, white, kHoof);
    ell(cr, 80, 76, 9, 5, kPinkSkin, 2.5);  // udder
    poly(cr, {18, 16, 12, 4, 26, 12}, kHorn, 3);
    poly(cr, {40, 14, 46, 3, 34, 11}, kHorn, 3);
    ell(cr, 48, 24, 9, 5, white, 3);  // ear
    ell(cr, 30, 32, 21, 20, white);
    ell(cr, 24, 48, 17, 11, kPinkSkin);
    nostril(cr, 18, 48);
    nostril(cr, 29, 48);
    ell(cr, 40, 24, 5, 4, kSpot, 0);
}

void sheep(cairo_t* cr, const Animal& a) {
    const Rgb wool = Rgb::hex(0xFFFDF5), face = Rgb::hex(0x6D6478);
    const double cx = a.ex;
    leg(cr, cx - 26, 88, 110, 11, face, kHoof);
    leg(cr, cx + 26, 88, 110, 11, face, kHoof);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int i = 0; i < 10; ++i) {
        const double t = i * 2 * M_PI / 10;
        circle(cr, cx + 46 * std::cos(t), 70 + 30 * std::sin(t), 17);
    }
    ellipse(cr, cx, 70, 50, 34);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, 2 * LW);
    cairo_stroke_preserve(cr);
    setColor(cr, wool);
    cairo_fill(cr);
    ell(cr, cx - 30, 50, 13, 6, face);
    ell(cr, cx + 30, 50, 13, 6, face);
    ell(cr, cx, 56, 24, 27, face);
    // Wool fringe on the forehead.
    for (int i = -1; i <= 1; ++i) circ(cr, cx + i * 12, 32, 10, wool, 3);
    ell(cr, cx, 72, 10, 7, face.lighter(0.25), 2.5);
    nostril(cr, cx - 4, 71, 1.8);
    nostril(cr, cx + 4, 71, 1.8);
}

void hen(cairo_t* cr, const Animal&) {
    const Rgb feathers = Rgb::hex(0xC98B5B);
    line(cr, 64, 74, 62, 86, 4, pal::orange.darker(0.2));
    line(cr, 80, 74, 82, 86, 4, pal::orange.darker(0.2));
    poly(cr, {96, 50, 116, 30, 112, 56, 118, 44, 106, 70}, feathers.darker(0.15));
    ell(cr, 72, 58, 38, 26, feathers);
    ell(cr, 78, 58, 18, 12, feathers.lighter(0.25), 3);
    circ(cr, 38, 20, 7, pal::red, 3);
    circ(cr, 48, 18, 7, pal::red, 3);
    ell(cr, 44, 36, 18, 18, feathers);
    poly(cr, {28, 34, 16, 40, 28, 45}, pal::orange, 3);
    ell(cr, 32, 50, 5, 7, pal::red, 2.5);
}

void chick(cairo_t* cr, const Animal&) {
    const Rgb y = pal::yellow;
    line(cr, 40, 62, 38, 70, 4, pal::orange.darker(0.2));
    line(cr, 54, 62, 56, 70, 4, pal::orange.darker(0.2));
    ell(cr, 46, 48, 32, 20, y);
    ell(cr, 40, 48, 14, 9, y.darker(0.08), 3);
    poly(cr, {14, 40, 4, 32, 8, 46}, y, 3);
    ell(cr, 72, 28, 18, 18, y);
    circ(cr, 70, 9, 4, y, 2.5);
    poly(cr, {88, 26, 99, 31, 88, 36}, pal::orange, 3);
    cheek(cr, 70, 36, 4);
}

void rooster(cairo_t* cr, const Animal&) {
    const Rgb body = Rgb::hex(0xFF8A3D);
    line(cr, 56, 90, 52, 106, 4, pal::orange.darker(0.25));
    line(cr, 70, 90, 74, 106, 4, pal::orange.darker(0.25));
    // A tall tail of coloured feathers.
    const Rgb tail[4] = {pal::teal, pal::green, pal::blue, pal::purple};
    for (int n = 0; n < 4; ++n) {
        const double i = n;
        tube(cr, {78, 70, 94 + i * 4, 56 - i * 12, 104, 46 - i * 8, 100 + i * 2, 70 - i * 10 + 16}, 9,
             tail[n]);
    }
    ell(cr, 64, 70, 30, 24, body);
    ell(cr, 68, 72, 15, 11, body.darker(0.12), 3);
    tube(cr, {38, 36, 44, 52, 50, 60, 56, 62}, 16, body);
    for (int i = 0; i < 3; ++i) circ(cr, 26 + i * 9, 9 - (i == 1 ? 2 : 0), 6, pal::red, 3);
    ell(cr, 36, 26, 16, 15, body);
    poly(cr, {22, 24, 10, 30, 22, 35}, pal::yellow, 3);
    ell(cr, 24, 42, 5, 7, pal::red, 2.5);
}

void goat(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xEDE7DF);
    tube(cr, {132, 80, 138, 72}, 5, fur);
    leg(cr, 76, 98, 112, 11, fur, kHoof);
    leg(cr, 124, 98, 112, 11, fur, kHoof);
    ell(cr, 96, 92, 38, 22, fur);
    leg(cr, 86, 100, 114, 11, fur, kHoof);
    leg(cr, 114, 100, 114, 11, fur, kHoof);
    tube(cr, {56, 48, 66, 30, 78, 26, 84, 34}, 8, pal::brown);
    tube(cr, {44, 48, 50, 28, 62, 20, 70, 26}, 8, pal::brown);
    ell(cr, 74, 58, 13, 6, fur);
    ell(cr, 50, 68, 22, 22, fur);
    poly(cr, {30, 84, 36, 102, 42, 84}, fur.darker(0.2), 3);  // beard
    ell(cr, 34, 80, 13, 9, kPinkSkin.lighter(0.3), 3);
    nostril(cr, 28, 80, 1.8);
}

void mountainGoat(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xF6EEDF), horn = pal::darkGrey;
    tube(cr, {14, 78, 8, 70}, 6, fur);
    leg(cr, 34, 96, 112, 12, fur, kHoof);
    leg(cr, 86, 96, 112, 12, fur, kHoof);
    ell(cr, 60, 84, 48, 26, fur);
    leg(cr, 46, 100, 114, 12, fur, kHoof);
    leg(cr, 76, 100, 114, 12, fur, kHoof);
    tube(cr, {92, 80, 96, 64, 100, 56, 104, 52}, 24, fur);
    // Big curled horns.
    cairo_new_path(cr);
    cairo_arc_negative(cr, 96, 30, 20, 0.2, -2.6);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, 10 + 2 * LW);
    cairo_stroke_preserve(cr);
    setColor(cr, horn);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    ell(cr, 96, 40, 11, 6, fur, 3);
    ell(cr, 112, 50, 22, 20, fur);
    poly(cr, {118, 66, 122, 88, 128, 66}, fur.darker(0.12), 3);
    ell(cr, 130, 60, 14, 9, kPinkSkin.lighter(0.3), 3);
    nostril(cr, 137, 59, 1.8);
}

void duck(cairo_t* cr, const Animal&) {
    // A brown farm duck: round body, tail tipped up, the head sitting low on
    // a short neck, a broad flat yellow bill.
    const Rgb feathers = Rgb::hex(0xC08A58), wing = Rgb::hex(0x8E5F3A);
    poly(cr, {44, 64, 36, 74, 52, 74}, pal::orange, 3);
    poly(cr, {62, 64, 54, 74, 70, 74}, pal::orange, 3);
    poly(cr, {18, 46, 4, 30, 26, 40}, feathers);
    ell(cr, 50, 50, 38, 21, feathers);
    ell(cr, 44, 48, 20, 11, wing, 3);
    ell(cr, 82, 34, 13, 12, feathers);  // the short neck
    ell(cr, 86, 18, 16, 15, feathers);
    rrect(cr, 95, 17, 17, 9, 4.5, pal::yellow, 3);
}

void pig(cairo_t* cr, const Animal&) {
    const Rgb pink = kPinkSkin;
    cairo_new_path(cr);
    cairo_arc(cr, 112, 44, 6, -M_PI, M_PI * 0.6);
    strokeOnly(cr, 3.5);
    leg(cr, 56, 60, 78, 12, pink, pink.darker(0.3));
    leg(cr, 96, 60, 78, 12, pink, pink.darker(0.3));
    ell(cr, 76, 50, 38, 24, pink);
    leg(cr, 66, 62, 80, 12, pink, pink.darker(0.3));
    leg(cr, 88, 62, 80, 12, pink, pink.darker(0.3));
    poly(cr, {36, 20, 40, 6, 50, 20}, pink.darker(0.1), 3);
    ell(cr, 36, 36, 23, 21, pink);
    poly(cr, {22, 20, 20, 6, 32, 16}, pink.darker(0.1), 3);
    ell(cr, 16, 44, 9, 11, pink.darker(0.12));
    nostril(cr, 14, 40, 1.8);
    nostril(cr, 14, 48, 1.8);
    cheek(cr, 34, 48, 5);
}

void horse(cairo_t* cr, const Animal&) {
    const Rgb coat = Rgb::hex(0xB3774A), mane = Rgb::hex(0x6B3F26);
    tube(cr, {42, 96, 20, 104, 16, 130, 24, 146}, 12, mane);
    leg(cr, 62, 118, 172, 16, coat, kHoof);
    leg(cr, 150, 118, 172, 16, coat, kHoof);
    ell(cr, 106, 110, 70, 36, coat);
    leg(cr, 78, 124, 174, 16, coat, kHoof);
    leg(cr, 136, 124, 174, 16, coat, kHoof);
    tube(cr, {150, 100, 166, 86, 180, 66, 188, 56}, 40, coat);
    tube(cr, {150, 74, 164, 56, 176, 40, 186, 32}, 9, mane);
    poly(cr, {186, 36, 184, 16, 198, 32}, coat, 3);
    ell(cr, 198, 60, 20, 26, coat);
    ell(cr, 212, 80, 14, 13, coat.lighter(0.3));
    nostril(cr, 219, 80, 2.2);
    tube(cr, {178, 34, 190, 36, 198, 40}, 7, mane);
}

void farmRabbit(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xEAE5F0);
    circ(cr, 96, 94, 9, pal::white, 3);
    ell(cr, 70, 88, 30, 18, fur);
    ell(cr, 52, 100, 12, 6, fur, 3);
    for (int d : {0, 1}) {
        const double x = 46 + d * 14;
        ell(cr, x, 26, 8, 22, fur);
        ell(cr, x, 28, 3.5, 16, pal::pink, 0);
    }
    ell(cr, 44, 66, 22, 20, fur);
    ell(cr, 24, 70, 5, 4, pal::pink, 2);
    smile(cr, 26, 72, 5, 2);
    cheek(cr, 36, 76, 5);
}

void buffalo(cairo_t* cr, const Animal&) {
    const Rgb coat = Rgb::hex(0x6B4A3A);
    tube(cr, {40, 86, 28, 100, 26, 118}, 5, coat);
    leg(cr, 62, 118, 150, 16, coat, kHoof);
    leg(cr, 158, 118, 150, 16, coat, kHoof);
    ell(cr, 112, 100, 78, 44, coat);
    ell(cr, 150, 78, 40, 34, coat.darker(0.15));  // hump
    leg(cr, 80, 124, 152, 16, coat, kHoof);
    leg(cr, 140, 124, 152, 16, coat, kHoof);
    // Wide curved horns.
    tube(cr, {196, 64, 176, 56, 172, 40, 182, 30}, 10, kHorn);
    tube(cr, {220, 64, 238, 56, 242, 40, 234, 30}, 10, kHorn);
    ell(cr, 208, 88, 30, 32, coat);
    ell(cr, 214, 110, 20, 13, coat.lighter(0.2));
    nostril(cr, 208, 110);
    nostril(cr, 221, 110);
}

void cat(cairo_t* cr, const Animal& a) {
    const Rgb fur = Rgb::hex(0xFFB45E);
    const double cx = a.ex;
    tube(cr, {cx + 30, 126, cx + 56, 120, cx + 60, 96, cx + 50, 84}, 11, fur);
    ell(cr, cx, 112, 34, 22, fur);
    ell(cr, cx, 114, 18, 14, pal::cream, 3);
    ell(cr, cx - 16, 128, 10, 6, fur, 3);
    ell(cr, cx + 16, 128, 10, 6, fur, 3);
    poly(cr, {cx - 40, 64, cx - 34, 24, cx - 10, 48}, fur);
    poly(cr, {cx + 40, 64, cx + 34, 24, cx + 10, 48}, fur);
    poly(cr, {cx - 32, 56, cx - 30, 34, cx - 18, 48}, pal::pink, 0);
    poly(cr, {cx + 32, 56, cx + 30, 34, cx + 18, 48}, pal::pink, 0);
    ell(cr, cx, 74, 44, 34, fur);
    stripe(cr, cx, 42, cx, 52, 4, fur.darker(0.25));
    stripe(cr, cx - 10, 44, cx - 8, 52, 4, fur.darker(0.25));
    stripe(cr, cx + 10, 44, cx + 8, 52, 4, fur.darker(0.25));
    poly(cr, {cx - 5, 84, cx + 5, 84, cx, 90}, pal::pink, 2.5);
    smile(cr, cx - 5, 90, 5, 2);
    smile(cr, cx + 5, 90, 5, 2);
    for (int d : {-1, 1})
        for (int i = 0; i < 2; ++i) line(cr, cx + d * 16, 88 + i * 6, cx + d * 40, 84 + i * 10, 2);
}

void dog(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xD9A066), ear = Rgb::hex(0x8C5A3C);
    tube(cr, {26, 112, 14, 100, 12, 84, 18, 76}, 10, fur);
    leg(cr, 42, 124, 152, 15, fur, fur.darker(0.25));
    leg(cr, 96, 124, 152, 15, fur, fur.darker(0.25));
    ell(cr, 68, 120, 50, 30, fur);
    ell(cr, 60, 114, 16, 12, ear, 0);  // patch
    leg(cr, 54, 130, 154, 15, fur, fur.darker(0.25));
    leg(cr, 86, 130, 154, 15, fur, fur.darker(0.25));
    rrect(cr, 78, 100, 36, 8, 4, pal::red, 3);  // collar
    circ(cr, 104, 110, 5, pal::yellow, 2.5);
    ell(cr, 114, 92, 30, 30, fur);
    ell(cr, 146, 104, 18, 14, fur.lighter(0.25));
    ell(cr, 158, 98, 7, 5.5, pal::outline, 0);
    smile(cr, 148, 106, 6, 2.5);
    ell(cr, 92, 90, 10, 22, ear);  // floppy ear
}

// Forest -------------------------------------------------------------------------------

void elephant(cairo_t* cr, const Animal&) {
    const Rgb skin = Rgb::hex(0xA9B4CC);
    tube(cr, {20, 80, 10, 90, 8, 100}, 4, skin);
    leg(cr, 40, 100, 142, 20, skin, skin.darker(0.2));
    leg(cr, 116, 100, 142, 20, skin, skin.darker(0.2));
    ell(cr, 78, 86, 62, 44, skin);
    leg(cr, 60, 110, 144, 20, skin, skin.darker(0.2));
    leg(cr, 100, 110, 144, 20, skin, skin.darker(0.2));
    // The trunk curls out and up in front.
    tube(cr, {162, 70, 184, 94, 188, 122, 174, 126}, 16, skin);
    ell(cr, 140, 54, 36, 36, skin);
    ell(cr, 112, 62, 28, 36, skin.darker(0.08));
    ell(cr, 112, 62, 18, 25, pal::pink.lighter(0.3), 0);
    tube(cr, {160, 84, 168, 92}, 6, pal::white);  // tusk
    cheek(cr, 148, 66, 6);
}

void tiger(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xFF9A3C), s = Rgb::hex(0x3D2C5C);
    tube(cr, {180, 64, 194, 56, 196, 38, 188, 30}, 9, fur);
    leg(cr, 84, 70, 102, 15, fur, fur);
    leg(cr, 160, 70, 102, 15, fur, fur);
    ell(cr, 122, 64, 64, 26, fur);
    for (int i = 0; i < 5; ++i) stripe(cr, 96 + i * 16, 40, 92 + i * 16, 60, 5, s);
    leg(cr, 98, 74, 104, 15, fur, fur);
    leg(cr, 146, 74, 104, 15, fur, fur);
    circ(cr, 28, 22, 9, fur, 3);
    circ(cr, 56, 22, 9, fur, 3);
    ell(cr, 42, 46, 28, 25, fur);
    ell(cr, 30, 58, 14, 10, pal::cream, 3);
    stripe(cr, 42, 24, 42, 32, 4, s);
    stripe(cr, 62, 40, 70, 40, 4, s);
    stripe(cr, 62, 50, 70, 52, 4, s);
    poly(cr, {22, 52, 32, 52, 27, 58}, pal::pink, 2.5);
}

void lion(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xF4C25B), mane = Rgb::hex(0xD9772B);
    tube(cr, {170, 80, 182, 70, 184, 56, 178, 48}, 6, fur);
    circ(cr, 178, 46, 8, mane, 3);
    leg(cr, 110, 84, 112, 15, fur, fur);
    leg(cr, 162, 84, 112, 15, fur, fur);
    ell(cr, 136, 78, 48, 26, fur);
    leg(cr, 124, 88, 114, 15, fur, fur);
    leg(cr, 150, 88, 114, 15, fur, fur);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int i = 0; i < 12; ++i) {
        const double t = i * 2 * M_PI / 12;
        circle(cr, 68 + 38 * std::cos(t), 58 + 38 * std::sin(t), 13);
    }
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, 2 * LW);
    cairo_stroke_preserve(cr);
    setColor(cr, mane);
    cairo_fill(cr);
    ell(cr, 62, 60, 28, 27, fur);
    ell(cr, 48, 70, 14, 10, pal::cream, 3);
    poly(cr, {40, 64, 50, 64, 45, 70}, pal::pink.darker(0.2), 2.5);
    smile(cr, 45, 72, 5, 2);
}

void parrot(cairo_t* cr, const Animal&) {
    tube(cr, {40, 58, 40, 82}, 10, pal::blue);
    tube(cr, {46, 58, 50, 80}, 8, pal::yellow);
    ell(cr, 40, 42, 20, 24, pal::red);
    ell(cr, 32, 46, 10, 16, pal::green, 3);
    rrect(cr, 10, 64, 70, 8, 4, pal::wood, 3);  // perch
    line(cr, 36, 62, 34, 68, 3);
    line(cr, 46, 62, 48, 68, 3);
    ell(cr, 42, 15, 14, 13, pal::red);
    cairo_new_path(cr);
    cairo_move_to(cr, 52, 8);
    cairo_curve_to(cr, 66, 6, 66, 22, 58, 26);
    cairo_line_to(cr, 52, 20);
    cairo_close_path(cr);
    fillStroke(cr, pal::yellow, 3);
    ell(cr, 42, 13, 7, 7, pal::white, 0);
}

void snake(cairo_t* cr, const Animal&) {
    const Rgb skin = Rgb::hex(0x6BD06B);
    ell(cr, 56, 84, 46, 12, skin);
    ell(cr, 54, 72, 36, 10, skin);
    tube(cr, {30, 70, 14, 50, 46, 36, 58, 18}, 14, skin);
    for (int i = 0; i < 4; ++i) circ(cr, 28 + i * 18, 84, 3, pal::yellow, 0);
    line(cr, 74, 14, 84, 16, 2, pal::red);
    line(cr, 84, 16, 89, 12, 2, pal::red);
    line(cr, 84, 16, 89, 20, 2, pal::red);
    ell(cr, 60, 12, 16, 11, skin);
}

void forestRabbit(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xC8A27A);
    circ(cr, 88, 68, 8, pal::white, 3);
    ell(cr, 64, 64, 26, 18, fur);
    ell(cr, 46, 78, 10, 5, fur, 3);
    // Ears laid back along the head.
    for (int i = 0; i < 2; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 60 + i * 6, 16 + i * 2);
        cairo_rotate(cr, 1.0 + i * 0.25);
        ellipse(cr, 0, 0, 6, 18);
        fillStroke(cr, fur, LW);
        ellipse(cr, 0, 0, 2.5, 12);
        fillStroke(cr, pal::pink, 0);
        cairo_restore(cr);
    }
    ell(cr, 50, 36, 18, 17, fur);
    ell(cr, 34, 40, 4, 3, pal::pink, 2);
    cheek(cr, 44, 46, 4);
}

void zebra(cairo_t* cr, const Animal&) {
    const Rgb white = pal::white, s = Rgb::hex(0x2E2838);
    tube(cr, {14, 44, 8, 56, 8, 70}, 4, white);
    leg(cr, 30, 62, 92, 11, white, s);
    leg(cr, 84, 62, 92, 11, white, s);
    ell(cr, 56, 56, 42, 20, white);
    for (int i = 0; i < 5; ++i) stripe(cr, 34 + i * 12, 40, 30 + i * 12, 66, 4, s);
    leg(cr, 42, 66, 94, 11, white, s);
    leg(cr, 72, 66, 94, 11, white, s);
    tube(cr, {80, 50, 90, 40, 96, 30, 100, 24}, 18, white);
    stripe(cr, 84, 44, 94, 48, 3.5, s);
    stripe(cr, 88, 36, 98, 40, 3.5, s);
    poly(cr, {96, 12, 94, 0.5, 104, 10}, white, 3);
    ell(cr, 104, 22, 14, 14, white);
    ell(cr, 118, 32, 10, 9, pal::grey.darker(0.2));
    nostril(cr, 122, 31, 1.8);
    tube(cr, {84, 38, 92, 18, 98, 12}, 5, s);
}

void panda(cairo_t* cr, const Animal& a) {
    const Rgb white = pal::white, black = Rgb::hex(0x2F2A3A);
    const double cx = a.ex;
    ell(cr, cx, 86, 34, 16, white);
    ell(cr, cx - 30, 90, 10, 14, black);
    ell(cr, cx + 30, 90, 10, 14, black);
    ell(cr, cx - 16, 100, 12, 6, black, 3);
    ell(cr, cx + 16, 100, 12, 6, black, 3);
    circ(cr, cx - 32, 20, 12, black);
    circ(cr, cx + 32, 20, 12, black);
    ell(cr, cx, 48, 44, 36, white);
    // Black patches around the eyes.
    for (int d : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + d * a.eyeGap / 2, a.ey + 2);
        cairo_rotate(cr, d * -0.5);
        ellipse(cr, 0, 0, 11, 14);
        cairo_restore(cr);
        fillStroke(cr, black, 0);
    }
    ell(cr, cx, 64, 6, 4.5, black, 0);
    smile(cr, cx - 4, 67, 4, 2);
    smile(cr, cx + 4, 67, 4, 2);
}

void monkey(cairo_t* cr, const Animal& a) {
    const Rgb fur = Rgb::hex(0xA6714A), face = Rgb::hex(0xF3D2AE);
    const double cx = a.ex;
    tube(cr, {cx + 14, 70, cx + 36, 72, cx + 38, 52, cx + 30, 50}, 6, fur);
    ell(cr, cx, 62, 18, 18, fur);
    ell(cr, cx, 64, 10, 11, face, 3);
    tube(cr, {cx - 14, 56, cx - 22, 66, cx - 20, 76}, 8, fur);
    ell(cr, cx - 9, 80, 7, 4, fur, 3);
    ell(cr, cx + 9, 80, 7, 4, fur, 3);
    circ(cr, cx - 20, 24, 7, face);
    circ(cr, cx + 20, 24, 7, face);
    ell(cr, cx, 24, 19, 20, fur);
    ell(cr, cx - 5, 20, 8, 9, face, 0);
    ell(cr, cx + 5, 20, 8, 9, face, 0);
    ell(cr, cx, 32, 12, 9, face, 2.5);
    smile(cr, cx, 31, 5, 2);
}

void giraffe(cairo_t* cr, const Animal&) {
    const Rgb coat = Rgb::hex(0xF6C85F), spot = Rgb::hex(0xB8763E);
    tube(cr, {100, 102, 106, 118, 104, 130}, 3, coat);
    leg(cr, 50, 110, 152, 10, coat, kHoof);
    leg(cr, 92, 110, 152, 10, coat, kHoof);
    ell(cr, 72, 108, 32, 18, coat);
    leg(cr, 60, 116, 154, 10, coat, kHoof);
    leg(cr, 84, 116, 154, 10, coat, kHoof);
    tube(cr, {50, 100, 40, 70, 34, 46, 30, 26}, 18, coat);
    for (double y : {44.0, 64.0, 86.0}) ell(cr, 38 + (y - 44) * 0.3, y, 5, 6, spot, 0);
    ell(cr, 66, 104, 7, 6, spot, 0);
    ell(cr, 84, 110, 6, 5, spot, 0);
    tube(cr, {22, 10, 22, 2}, 3, coat);
    tube(cr, {32, 10, 34, 2}, 3, coat);
    circ(cr, 22, 2.5, 2.5, spot, 2);
    circ(cr, 34, 2.5, 2.5, spot, 2);
    ell(cr, 40, 14, 7, 4, coat, 3);
    ell(cr, 24, 20, 16, 12, coat);
    ell(cr, 10, 26, 9, 7, coat.lighter(0.3), 3);
    nostril(cr, 6, 25, 1.6);
}

void squirrel(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xD9823B);
    ell(cr, 30, 44, 24, 40, fur.lighter(0.1));
    ell(cr, 30, 40, 12, 26, fur.lighter(0.35), 0);
    ell(cr, 64, 64, 20, 24, fur);
    ell(cr, 70, 66, 10, 14, pal::cream, 3);
    ell(cr, 58, 86, 10, 5, fur, 3);
    ell(cr, 76, 86, 10, 5, fur, 3);
    circ(cr, 82, 56, 7, pal::brown, 3);  // a nut
    poly(cr, {70, 14, 72, 0.5, 80, 14}, fur, 3);
    ell(cr, 80, 30, 16, 16, fur);
    circ(cr, 96, 32, 2.8, pal::outline, 0);
    cheek(cr, 86, 38, 4);
}

void bear(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0x8C5A3C);
    leg(cr, 40, 96, 122, 18, fur, fur.darker(0.2));
    leg(cr, 112, 96, 122, 18, fur, fur.darker(0.2));
    ell(cr, 78, 84, 62, 36, fur);
    leg(cr, 56, 100, 124, 18, fur, fur.darker(0.2));
    leg(cr, 96, 100, 124, 18, fur, fur.darker(0.2));
    circ(cr, 118, 26, 9, fur, 3);
    circ(cr, 146, 24, 9, fur, 3);
    ell(cr, 134, 50, 28, 27, fur);
    ell(cr, 156, 60, 12, 10, Rgb::hex(0xD9B08C), 3);
    ell(cr, 165, 57, 4.5, 3.5, pal::outline, 0);
    smile(cr, 157, 63, 4, 2);
}

void babyDeer(cairo_t* cr, const Animal&) {
    const Rgb coat = Rgb::hex(0xD9A066);
    tube(cr, {90, 60, 96, 56}, 5, coat);
    leg(cr, 44, 72, 92, 8, coat, kHoof);
    leg(cr, 80, 72, 92, 8, coat, kHoof);
    ell(cr, 62, 70, 30, 16, coat);
    for (int i = 0; i < 4; ++i) circ(cr, 50 + i * 8, 64 + (i % 2) * 6, 2.5, pal::white, 0);
    leg(cr, 52, 76, 94, 8, coat, kHoof);
    leg(cr, 72, 76, 94, 8, coat, kHoof);
    tube(cr, {40, 66, 34, 56, 30, 50}, 13, coat);
    ell(cr, 38, 24, 6, 11, coat, 3);
    ell(cr, 26, 40, 17, 14, coat);
    ell(cr, 10, 46, 8, 6, coat.lighter(0.3), 3);
    circ(cr, 5, 45, 2.5, pal::outline, 0);
}

void kangaroo(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0xC98B5B);
    tube(cr, {74, 96, 92, 112, 102, 122}, 12, fur);
    ell(cr, 56, 116, 20, 8, fur);
    ell(cr, 54, 80, 24, 36, fur);
    ell(cr, 48, 92, 12, 14, fur.lighter(0.3), 3);  // pouch
    tube(cr, {42, 58, 34, 68}, 6, fur);
    tube(cr, {30, 34, 38, 44, 44, 52}, 14, fur);
    ell(cr, 34, 8, 5, 10, fur, 3);
    ell(cr, 42, 10, 5, 10, fur, 3);
    ell(cr, 26, 26, 16, 13, fur);
    ell(cr, 10, 30, 8, 6, fur.lighter(0.2), 3);
    circ(cr, 5, 29, 2.2, pal::outline, 0);
}

void leopard(cairo_t* cr, const Animal&) {
    // A big cat on long legs: a deep chest, the back dipping behind the
    // shoulders, the neck carrying the head forward, a long tail curling up.
    const Rgb coat = Rgb::hex(0xF5C451), spot = Rgb::hex(0x8B5A2B);
    tube(cr, {64, 56, 30, 58, 14, 40, 24, 22}, 10, coat);
    leg(cr, 84, 62, 102, 15, coat, coat);
    leg(cr, 224, 62, 102, 15, coat, coat);
    cairo_new_path(cr);
    cairo_move_to(cr, 60, 54);
    cairo_curve_to(cr, 60, 36, 94, 34, 140, 38);
    cairo_curve_to(cr, 180, 40, 210, 24, 236, 30);
    cairo_curve_to(cr, 262, 36, 254, 74, 224, 76);
    cairo_curve_to(cr, 170, 80, 112, 78, 84, 76);
    cairo_curve_to(cr, 64, 74, 60, 64, 60, 54);
    cairo_close_path(cr);
    fillStroke(cr, coat, LW);
    tube(cr, {228, 46, 244, 40, 254, 36}, 28, coat);  // the neck
    Rng rng(3);
    for (int i = 0; i < 15; ++i) {
        const double x = 76 + i * 11 + rng.range(-3, 3), y = 46 + (i % 3) * 9 + rng.range(-2, 2);
        circle(cr, x, y, 3.5);
        setColor(cr, spot);
        cairo_fill(cr);
    }
    leg(cr, 102, 66, 104, 15, coat, coat);
    leg(cr, 206, 66, 104, 15, coat, coat);
    circ(cr, 254, 16, 7, coat, 3);
    circ(cr, 278, 18, 7, coat, 3);
    ell(cr, 266, 36, 22, 21, coat);
    ell(cr, 282, 46, 12, 9, pal::cream, 3);
    poly(cr, {284, 40, 292, 40, 288, 45}, pal::pink.darker(0.2), 2.5);
    for (double x : {252.0, 258.0, 274.0}) {
        circle(cr, x, 48, 2.2);
        setColor(cr, spot);
        cairo_fill(cr);
    }
}

void wolf(cairo_t* cr, const Animal&) {
    const Rgb fur = Rgb::hex(0x9A9AAE);
    tube(cr, {54, 62, 30, 58, 18, 48, 12, 38}, 14, fur.darker(0.1));
    leg(cr, 72, 72, 102, 13, fur, fur.darker(0.2));
    leg(cr, 150, 72, 102, 13, fur, fur.darker(0.2));
    ell(cr, 110, 66, 58, 24, fur);
    ell(cr, 120, 74, 30, 10, fur.lighter(0.3), 0);
    leg(cr, 88, 76, 104, 13, fur, fur.darker(0.2));
    leg(cr, 134, 76, 104, 13, fur, fur.darker(0.2));
    tube(cr, {150, 58, 164, 46, 172, 40}, 24, fur);
    poly(cr, {172, 18, 176, 2, 186, 16}, fur, 3);
    poly(cr, {186, 16, 196, 2, 198, 20}, fur, 3);
    ell(cr, 186, 32, 20, 18, fur);
    poly(cr, {196, 30, 216, 38, 198, 46}, fur.lighter(0.2));
    circ(cr, 214, 37, 3, pal::outline, 0);
}

void reindeer(cairo_t* cr, const Animal&) {
    const Rgb coat = Rgb::hex(0xA8744A), antler = Rgb::hex(0xE8C99B);
    tube(cr, {110, 84, 116, 78}, 5, coat);
    leg(cr, 54, 100, 122, 10, coat, kHoof);
    leg(cr, 100, 100, 122, 10, coat, kHoof);
    ell(cr, 78, 94, 36, 20, coat);
    ell(cr, 80, 100, 20, 9, coat.lighter(0.3), 0);
    leg(cr, 64, 104, 124, 10, coat, kHoof);
    leg(cr, 90, 104, 124, 10, coat, kHoof);
    tube(cr, {52, 88, 46, 70, 40, 58}, 15, coat);
    // Branching antlers.
    tube(cr, {34, 36, 36, 20, 42, 10, 50, 4}, 5, antler);
    tube(cr, {38, 20, 28, 10}, 4, antler);
    tube(cr, {44, 36, 52, 26, 62, 20, 68, 14}, 5, antler);
    tube(cr, {54, 26, 60, 32}, 4, antler);
    ell(cr, 48, 44, 7, 4, coat, 3);
    ell(cr, 30, 48, 17, 14, coat);
    ell(cr, 14, 54, 8, 6, coat.lighter(0.25), 3);
    circ(cr, 8, 53, 3.5, pal::red, 2);
}

void rhino(cairo_t* cr, const Animal&) {
    const Rgb skin = Rgb::hex(0xA7A3B5);
    tube(cr, {24, 70, 14, 80, 14, 90}, 4, skin);
    leg(cr, 52, 94, 112, 20, skin, skin.darker(0.2));
    leg(cr, 144, 94, 112, 20, skin, skin.darker(0.2));
    ell(cr, 100, 80, 80, 34, skin);
    leg(cr, 72, 98, 114, 20, skin, skin.darker(0.2));
    leg(cr, 126, 98, 114, 20, skin, skin.darker(0.2));
    poly(cr, {166, 44, 168, 28, 178, 42}, skin, 3);
    ell(cr, 186, 68, 34, 26, skin);
    // Both horns stand on the nose, the big one at its tip.
    poly(cr, {200, 66, 204, 50, 210, 64}, kHorn, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, 208, 74);
    cairo_curve_to(cr, 214, 58, 220, 44, 224, 30);
    cairo_curve_to(cr, 228, 46, 228, 62, 224, 76);
    cairo_close_path(cr);
    fillStroke(cr, kHorn, LW);
    ell(cr, 212, 82, 14, 11, skin.lighter(0.15), 3);
    nostril(cr, 218, 82);
}

void hippo(cairo_t* cr, const Animal&) {
    const Rgb skin = Rgb::hex(0xB49AC7);
    leg(cr, 50, 94, 112, 20, skin, skin.darker(0.2));
    leg(cr, 138, 94, 112, 20, skin, skin.darker(0.2));
    ell(cr, 96, 80, 80, 34, skin);
    leg(cr, 70, 98, 114, 20, skin, skin.darker(0.2));
    leg(cr, 120, 98, 114, 20, skin, skin.darker(0.2));
    circ(cr, 158, 46, 6, skin, 3);
    ell(cr, 180, 76, 36, 28, skin);
    ell(cr, 196, 86, 22, 18, skin.lighter(0.15));
    nostril(cr, 204, 78, 2.6);
    nostril(cr, 212, 82, 2.6);
    rrect(cr, 190, 98, 6, 8, 2, pal::white, 2);
    circ(cr, 168, 50, 11, skin);  // the eye bump
    cheek(cr, 176, 84, 6);
}

void echidna(cairo_t* cr, const Animal&) {
    const Rgb face = Rgb::hex(0xD9B08C), spikes = Rgb::hex(0x6E4B3A);
    // A dome of spikes over a round body.
    cairo_new_path(cr);
    for (int i = 0; i <= 24; ++i) {
        const double t = M_PI + i * M_PI / 24;
        const double r = (i % 2 == 0) ? 52 : 40;
        const double x = 104 + r * std::cos(t), y = 88 + r * 0.85 * std::sin(t);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    fillStroke(cr, spikes, 3);
    ell(cr, 104, 90, 44, 18, face.darker(0.1));
    ell(cr, 84, 104, 10, 5, face, 3);
    ell(cr, 124, 104, 10, 5, face, 3);
    tube(cr, {66, 86, 40, 90, 20, 92, 8, 94}, 7, face);
    ell(cr, 74, 80, 16, 14, face);
}

// Eyes ---------------------------------------------------------------------------------

bool facesLeft(const Animal& a) { return a.ex < a.w / 2.0; }

void eyeOpen(cairo_t* cr, double x, double y, double r, double look) {
    if (r >= 5) {
        circ(cr, x, y, r, pal::white, 2);
        circle(cr, x + look * r * 0.25, y + r * 0.05, r * 0.58);
    } else {
        circle(cr, x, y, r);
    }
    setColor(cr, pal::pupil);
    cairo_fill(cr);
    circle(cr, x + look * r * 0.25 - r * 0.22, y - r * 0.25, std::max(1.0, r * 0.22));
    setColor(cr, pal::white);
    cairo_fill(cr);
}

void eyeClosed(cairo_t* cr, double x, double y, double r, const Rgb& lid) {
    circle(cr, x, y, r + 2);
    fillStroke(cr, lid, 0);
    cairo_new_path(cr);
    cairo_arc(cr, x, y - r * 0.35, r * 0.95, 0.4, M_PI - 0.4);
    strokeOnly(cr, std::max(1.8, r * 0.35));
}

void drawEyes(cairo_t* cr, const Animal& a, double cx, double cy, bool open) {
    const double look = a.eyeGap > 0 ? 0 : (facesLeft(a) ? -1 : 1);
    for (int i = 0; i < (a.eyeGap > 0 ? 2 : 1); ++i) {
        const double x = a.eyeGap > 0 ? cx + (i == 0 ? -1 : 1) * a.eyeGap / 2 : cx;
        if (open)
            eyeOpen(cr, x, cy, a.eyeR, look);
        else
            eyeClosed(cr, x, cy, a.eyeR, a.lid);
    }
}

void nameTag(cairo_t* cr, const Animal& a) {
    const double size = fitTextSize(cr, a.label, a.tagText, a.w - 26);
    const double tw = textWidth(cr, a.label, size) + 16;
    // Clear of the picture's edges, stroke included.
    roundedRect(cr, (a.w - tw) / 2, a.h - kTagHeight + 1, tw, kTagHeight - 5, 10);
    fillStroke(cr, pal::white, 2.5);
    drawText(cr, a.label, a.w / 2.0, a.h - kTagHeight / 2 - 1.5, size, pal::outline);
}

// The drawing, made to fit inside the picture's edges. The eye point is
// fixed (the eyelid sprite is placed on it) and so is its distance to the
// top and left edges, so the drawing shrinks towards the eye: evenly where
// that costs little, else each side by its own factor (the quarter above
// and left of the eye by the top and left factors, and so on). The quarters
// meet on the eye's lines, where the eye itself is drawn over the seam.
// `shrink` draws the whole animal smaller where its neighbours on the board
// stand close.
void drawFitted(cairo_t* cr, const Animal& a) {
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rc = cairo_create(rec);
    a.draw(rc, a);
    cairo_destroy(rc);
    double x, y, w, h;
    cairo_recording_surface_ink_extents(rec, &x, &y, &w, &h);
    constexpr double m = 3;  // clear border
    auto factor = [&](double have, double need) {
        return need > 0 ? std::min(a.shrink, std::max(0.0, have) / need) : a.shrink;
    };
    double left = factor(a.ex - m, a.ex - x), right = factor(a.w - m - a.ex, x + w - a.ex);
    double top = factor(a.ey - m, a.ey - y), bottom = factor(a.h - m - a.ey, y + h - a.ey);
    // A little off every side is taken evenly, which keeps the shapes as
    // drawn; only a deep cut on one side is worth the quarters' bending.
    const double least = std::min({left, right, top, bottom});
    if (least >= 0.8) left = right = top = bottom = least;
    // Whole pixels on the seams, so no faint line shows along them.
    const double cx = std::round(a.ex), cy = std::round(a.ey);
    for (int q = 0; q < 4; ++q) {
        const bool east = q & 1, south = q & 2;
        cairo_save(cr);
        cairo_rectangle(cr, east ? cx : -1, south ? cy : -1, east ? a.w + 1 - cx : cx + 1,
                        south ? a.h + 1 - cy : cy + 1);
        cairo_clip(cr);
        cairo_translate(cr, a.ex, a.ey);
        cairo_scale(cr, east ? right : left, south ? bottom : top);
        cairo_translate(cr, -a.ex, -a.ey);
        cairo_set_source_surface(cr, rec, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(rec);
}

Animal A(const char* open, const char* closed, const char* label, const char* nameClip, const char* callClip,
         double callSlot, int w, int h, double ex, double ey, double eyeR, double eyeGap, uint32_t lid,
         void (*draw)(cairo_t*, const Animal&), const char* looks) {
    return Animal{open, closed, label, nameClip, callClip,      callSlot, w,    h,
                  ex,   ey,     eyeR,  eyeGap,   Rgb::hex(lid), draw,     looks};
}

// Drawn smaller about the eye, to stand clear of close neighbours on the board.
Animal shrunk(Animal a, double s, double tagText = 15) {
    a.shrink = s;
    a.tagText = tagText;
    return a;
}

}  // namespace

const std::vector<Animal>& farmAnimals() {
    static const std::vector<Animal> v = {
        A("cow_eye_open.png", "cow_eye_close.png", "COW", "cow.mp3", "cow1.mp3", 1.59, 130, 112, 23.5, 24.5,
          4.5, 0, 0xFDFBF7, cow, "a white cow with dark spots, facing left"),
        A("sheep_eye_open.png", "sheep_eye_close.png", "SHEEP", "sheep.mp3", "sheep1.mp3", 1.1, 136, 136, 68,
          49, 6.5, 24, 0x6D6478, sheep, "a fluffy sheep with a grey face, seen from the front"),
        A("hen_eye_open.png", "hen_eye_close.png", "HEN", "hen.mp3", "hen1.mp3", 1.1, 120, 112, 43.5, 32.5,
          4.5, 0, 0xC98B5B, hen, "a brown hen with a red comb, facing left"),
        A("chicken_eye_open.png", "chicken_eye_close.png", "CHICK", "chick.mp3", "chick1.mp3", 1.1, 100, 96,
          78, 24, 4.5, 0, 0xFFD23F, chick, "a little yellow chick, facing right"),
        A("rooster_eye_open.png", "rooster_eye_close.png", "ROOSTER", "rooster.mp3", "rooster1.mp3", 3.22,
          110, 136, 33, 22, 4.5, 0, 0xFF8A3D, rooster,
          "an orange rooster with a red comb and a rainbow tail, facing left"),
        A("goat_eye_open.png", "goat_eye_close.png", "GOAT", "goat.mp3", "goat1.mp3", 1.1, 140, 140, 46, 66,
          5, 0, 0xEDE7DF, goat, "a white goat with brown horns and a beard, facing left"),
        A("mountain_goat__eye_open.png", "mountain_goat__eye_close.png", "MOUNTAIN GOAT", "mountain_goat.mp3",
          "mountain_goat1.mp3", 1.1, 150, 140, 114, 44.5, 5, 0, 0xF6EEDF, mountainGoat,
          "a cream mountain goat with big curled grey horns, facing right"),
        A("duck_eye_open.png", "duck_eye_close.png", "DUCK", "duck.mp3", "duck1.mp3", 1.1, 110, 96, 88, 9, 4,
          0, 0xC08A58, duck, "a brown duck with a short neck and a flat yellow bill, facing right"),
        A("pig_eye_open.png", "pig_eye_close.png", "PIG", "pig.mp3", "pig1.mp3", 1.1, 120, 104, 29.5, 28, 4.5,
          0, 0xFFB3C7, pig, "a pink pig with a curly tail, facing left"),
        A("horse_eye_open.png", "horse_eye_close.png", "HORSE", "horse.mp3", "horse1.mp3", 1.1, 230, 200,
          195.5, 55, 6, 0, 0xB3774A, horse, "a brown horse with a dark mane, facing right"),
        A("rabbit_eye_open_001.png", "rabbit_eye_close_001.png", "RABBIT", "rabbit.mp3", "rabbit1.mp3", 1.1,
          110, 130, 39, 63, 5, 0, 0xEAE5F0, farmRabbit,
          "a white rabbit with tall ears, sitting, facing left"),
        A("buffalo_eye_open.png", "buffalo_eye_close.png", "BUFFALO", "buffalo.mp3", "buffalo1.mp3", 2.0, 250,
          180, 210.5, 75, 6, 0, 0x6B4A3A, buffalo,
          "a dark brown buffalo with a hump and wide horns, facing right"),
        A("cat_eye_open.png", "cat_eye_close.png", "CAT", "cat.mp3", "cat1.mp3", 1.1, 135, 160, 67.5, 70.5, 7,
          30, 0xFFB45E, cat, "an orange tabby cat sitting, seen from the front"),
        A("dog_eye_open.png", "dog_eye_close.png", "DOG", "dog.mp3", "dog1.mp3", 1.1, 170, 180, 113.5, 85.5,
          6, 0, 0xD9A066, dog, "a light brown dog with a floppy ear and a red collar, facing right"),
    };
    return v;
}

const std::vector<Animal>& forestAnimals() {
    static const std::vector<Animal> v = {
        A("elephant_eye_open.png", "elephant_eye_close.png", "ELEPHANT", "elephant.mp3", "elephant1.mp3", 1.1,
          200, 170, 130.55, 30.014, 5.5, 0, 0xA9B4CC, elephant,
          "a blue-grey elephant with big ears and a curled trunk, facing right"),
        A("tiger_eye_open.png", "tiger_eye_close.png", "TIGER", "tiger.mp3", "tiger1.mp3", 1.1, 200, 130,
          38.367, 35.422, 5, 0, 0xFF9A3C, tiger, "an orange tiger with dark stripes, facing left"),
        A("lion_eye_open.png", "lion_eye_close.png", "LION", "lion.mp3", "lion1.mp3", 1.1, 190, 140, 61.723,
          51.254, 5.5, 0, 0xF4C25B, lion, "a lion with a big orange mane, facing left"),
        A("perrot_eye_open.png", "perrot_eye_close.png", "PARROT", "bird.mp3", "bird1.mp3", 1.1, 90, 110,
          40.054, 5.19, 3.2, 0, 0xFFFFFF, parrot,
          "a red parrot with green wings and a blue and yellow tail on a perch"),
        A("snake_eye_open.png", "snake_eye_close.png", "SNAKE", "snake.mp3", "snake1.mp3", 1.1, 110, 120,
          55.475, 6.914, 3.5, 0, 0x6BD06B, snake, "a green snake, coiled, head raised, tongue out"),
        shrunk(A("rabbit_eye_open.png", "rabbit_eye_close.png", "RABBIT", "rabbit.mp3", "rabbit1.mp3", 1.1,
                 100, 86, 48.094, 29.205, 4.5, 0, 0xC8A27A, forestRabbit,
                 "a brown wild rabbit with its ears laid back, facing left"),
               0.85),
        A("zebra_eye_open.png", "zebra_eye_close.png", "ZEBRA", "zebra.mp3", "zebra1.mp3", 1.1, 130, 120,
          103.434, 12.906, 4, 0, 0xFFFFFF, zebra, "a black and white striped zebra, facing right"),
        A("panda_eye_open.png", "panda_eye_close.png", "PANDA", "panda.mp3", "panda1.mp3", 1.1, 135, 128,
          67.618, 46.109, 5.5, 30, 0x2F2A3A, panda, "a black and white panda, seen from the front"),
        shrunk(A("monkey_eye_open.png", "monkey_eye_close.png", "MONKEY", "monkey.mp3", "monkey1.mp3", 1.1,
                 80, 110, 39.412, 18.365, 3.8, 12, 0xF3D2AE, monkey,
                 "a brown monkey with a cream face and a curly tail, from the front"),
               1, 12),
        shrunk(A("giraffe_eye_open.png", "giraffe_eye_close.png", "GIRAFFE", "giraffe.mp3", "giraffe1.mp3",
                 1.1, 110, 180, 20.538, 16.386, 3.8, 0, 0xF6C85F, giraffe,
                 "a spotted yellow giraffe with a long neck, facing left"),
               0.88, 12),
        A("squirrel_eye_open.png", "squirrel_eye_close.png", "SQUIRREL", "squirrel.mp3", "squirrel1.mp3", 1.1,
          110, 120, 80.164, 24.885, 4.5, 0, 0xD9823B, squirrel,
          "an orange squirrel with a bushy tail holding a nut, facing right"),
        A("bear_eye_open.png", "bear_eye_close.png", "BEAR", "bear.mp3", "bear1.mp3", 1.1, 170, 150, 135.354,
          41.815, 5, 0, 0x8C5A3C, bear, "a brown bear walking, facing right"),
        shrunk(A("child-deer_eye_open.png", "child-deer_eye_close.png", "BABY DEER", "baby_deer.mp3",
                 "baby_deer1.mp3", 1.1, 100, 96, 18.883, 38.343, 4.5, 0, 0xD9A066, babyDeer,
                 "a fawn with white spots, facing left"),
               0.75),
        A("kangaroo_eye_open.png", "kangaroo_eye_close.png", "KANGAROO", "kangroo.mp3", "kangroo1.mp3", 1.1,
          110, 150, 21.897, 22.257, 4.5, 0, 0xC98B5B, kangaroo,
          "a kangaroo standing on its big tail, with a pouch, facing left"),
        A("leppard_eye_open.png", "leppard_eye_close.png", "LEOPARD", "leopard.mp3", "leopard1.mp3", 1.1, 300,
          130, 268.578, 26.015, 5, 0, 0xF5C451, leopard, "a long spotted leopard, facing right"),
        A("wolf_eye_open.png", "wolf_eye_close.png", "WOLF", "wolf.mp3", "wolf1.mp3", 3.1, 220, 130, 188.965,
          23.279, 4.5, 0, 0x9A9AAE, wolf, "a grey wolf with pointed ears and a bushy tail, facing right"),
        A("deer_eye_open.png", "deer_eye_close.png", "REINDEER", "reindeer.mp3", "reindeer1.mp3", 1.1, 120,
          150, 26.824, 43.946, 4.5, 0, 0xA8744A, reindeer,
          "a reindeer with branching antlers and a red nose, facing left"),
        A("rhino_eye_open.png", "rhino_eye_close.png", "RHINO", "rhino.mp3", "rhino1.mp3", 1.1, 230, 140,
          184.336, 56.249, 5, 0, 0xA7A3B5, rhino, "a grey rhino with two horns, facing right"),
        A("hippopotamus_eye_open.png", "hippopotamus_eye_close.png", "HIPPO", "hippo.mp3", "hippo1.mp3", 1.1,
          220, 140, 167.724, 47.997, 5.5, 0, 0xB49AC7, hippo, "a round purple hippo, facing right"),
        A("echidna_eye_open.png", "echidna_eye_close.png", "ECHIDNA", "echidna.mp3", "echidna1.mp3", 1.1, 150,
          136, 69.671, 76.923, 4, 0, 0xD9B08C, echidna,
          "a spiky brown echidna with a long snout, facing left"),
    };
    return v;
}

int eyelidWidth(const Animal& a) { return int(std::ceil(a.eyeGap + 2 * (a.eyeR + 2) + 6)); }
int eyelidHeight(const Animal& a) { return int(std::ceil(2 * (a.eyeR + 2) + 6)); }

void addAnimalPictures(std::vector<Asset>& out) {
    for (const auto* list : {&farmAnimals(), &forestAnimals()}) {
        const bool farm = list == &farmAnimals();
        for (const Animal& a : *list) {
            out.push_back(picture(a.openFile,
                                  std::string(farm ? "Farm" : "Forest") + " animal: " + a.looks +
                                      ", eyes open, with the "
                                      "name tag '" +
                                      a.label + "'",
                                  a.w, a.h, [&a](cairo_t* cr, int, int) {
                                      drawFitted(cr, a);
                                      drawEyes(cr, a, a.ex, a.ey, true);
                                      nameTag(cr, a);
                                  }));
            const int lw = eyelidWidth(a), lh = eyelidHeight(a);
            out.push_back(picture(
                a.closedFile,
                std::string("Closed eyes of the ") + a.label +
                    ": lids in its skin colour, covering "
                    "exactly its open eyes (shown while it blinks)",
                lw, lh, [&a](cairo_t* cr, int w, int h) { drawEyes(cr, a, w / 2.0, h / 2.0, false); }));
        }
    }
}

}  // namespace assetgen
