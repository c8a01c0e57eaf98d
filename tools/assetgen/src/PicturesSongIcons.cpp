// Small pictures for the song buttons, so a child who cannot read yet can
// tell the songs apart: a star for the twinkling star, a cake for the
// birthday, a bus for the wheels... Each is a round white badge.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Art.h"
#include "Manifest.h"

namespace assetgen {
namespace {

// Every icon is drawn in a 100 x 100 box, centred on (50, 50).
using Icon = std::function<void(cairo_t*)>;
constexpr double L = 5;  // outline width in the box

void ring(cairo_t* cr, double cx, double cy, double r, const Rgb& c) {
    circle(cr, cx, cy, r);
    fillStroke(cr, c, L);
}
void box(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& c) {
    roundedRect(cr, x, y, w, h, r);
    fillStroke(cr, c, L);
}
void shape(cairo_t* cr, std::vector<double> xy, const Rgb& c) {
    polygon(cr, xy);
    fillStroke(cr, c, L);
}
void line(cairo_t* cr, double x1, double y1, double x2, double y2, double w, const Rgb& c = pal::outline) {
    cairo_new_path(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    strokeOnly(cr, w, c);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}
void dot(cairo_t* cr, double x, double y, double r, const Rgb& c = pal::outline) {
    circle(cr, x, y, r);
    setColor(cr, c);
    cairo_fill(cr);
}
void face(cairo_t* cr, double cx, double cy, double r) {
    dot(cr, cx - r * 0.35, cy - r * 0.15, r * 0.12);
    dot(cr, cx + r * 0.35, cy - r * 0.15, r * 0.12);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + r * 0.05, r * 0.4, 0.4, M_PI - 0.4);
    strokeOnly(cr, L * 0.8);
}
void sheepIcon(cairo_t* cr, const Rgb& wool, const Rgb& skin) {
    line(cr, 38, 66, 38, 82, 7, skin);
    line(cr, 62, 66, 62, 82, 7, skin);
    for (int i = 0; i < 7; ++i) {
        const double a = i * 2 * M_PI / 7;
        circle(cr, 54 + 20 * std::cos(a), 52 + 13 * std::sin(a), 11);
    }
    ellipse(cr, 54, 52, 22, 16);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, 2 * L);
    cairo_stroke_preserve(cr);
    setColor(cr, wool);
    cairo_fill(cr);
    ring(cr, 28, 46, 12, skin);
    dot(cr, 25, 44, 2.5);
}

const std::vector<Icon>& icons() {
    static const std::vector<Icon> v = {
        // 1 Twinkle twinkle: a star.
        [](cairo_t* cr) {
            star(cr, 50, 53, 36, 16, 5);
            candyFill(cr, pal::yellow, L);
        },
        // 2 Happy birthday: a cake with a candle.
        [](cairo_t* cr) {
            box(cr, 20, 48, 60, 32, 8, pal::pink);
            box(cr, 20, 48, 60, 10, 5, pal::cream);
            line(cr, 50, 44, 50, 28, 6, pal::blue);
            ellipse(cr, 50, 20, 5, 8);
            fillStroke(cr, pal::orange, 3);
        },
        // 3 Merry Christmas: a tree.
        [](cairo_t* cr) {
            box(cr, 44, 70, 12, 14, 2, pal::brown);
            shape(cr, {50, 14, 78, 72, 22, 72}, pal::green);
            dot(cr, 42, 58, 4, pal::red);
            dot(cr, 58, 48, 4, pal::yellow);
            dot(cr, 56, 64, 4, pal::blue);
        },
        // 4 Little lamb: a white lamb.
        [](cairo_t* cr) { sheepIcon(cr, pal::white, pal::darkGrey.lighter(0.3)); },
        // 5 Jingle bells: a golden bell.
        [](cairo_t* cr) {
            cairo_new_path(cr);
            cairo_move_to(cr, 22, 70);
            cairo_curve_to(cr, 30, 62, 26, 24, 50, 22);
            cairo_curve_to(cr, 74, 24, 70, 62, 78, 70);
            cairo_close_path(cr);
            candyFill(cr, pal::yellow, L);
            ring(cr, 50, 76, 7, pal::orange);
            line(cr, 50, 22, 50, 14, 5);
        },
        // 6 My hat: a tall hat.
        [](cairo_t* cr) {
            box(cr, 16, 66, 68, 12, 6, pal::purple);
            box(cr, 30, 24, 40, 46, 6, pal::purple);
            cairo_rectangle(cr, 30, 56, 40, 8);
            fillStroke(cr, pal::yellow, 3);
        },
        // 7 Baa baa black sheep.
        [](cairo_t* cr) { sheepIcon(cr, pal::outline.lighter(0.2), pal::darkGrey); },
        // 8 Ten puppies: a puppy's face.
        [](cairo_t* cr) {
            ellipse(cr, 24, 48, 10, 20);
            fillStroke(cr, pal::darkBrown, L);
            ellipse(cr, 76, 48, 10, 20);
            fillStroke(cr, pal::darkBrown, L);
            ring(cr, 50, 52, 26, pal::wood);
            dot(cr, 41, 46, 4);
            dot(cr, 59, 46, 4);
            ellipse(cr, 50, 60, 7, 5);
            fillStroke(cr, pal::outline, 2);
        },
        // 9 London bridge: two towers and an arch.
        [](cairo_t* cr) {
            box(cr, 16, 26, 18, 54, 3, pal::grey);
            box(cr, 66, 26, 18, 54, 3, pal::grey);
            cairo_new_path(cr);
            cairo_move_to(cr, 34, 50);
            cairo_line_to(cr, 66, 50);
            cairo_line_to(cr, 66, 80);
            cairo_arc_negative(cr, 50, 80, 16, 0, M_PI);
            cairo_close_path(cr);
            fillStroke(cr, pal::grey.lighter(0.3), L);
            shape(cr, {14, 28, 25, 14, 36, 28}, pal::red);
            shape(cr, {64, 28, 75, 14, 86, 28}, pal::red);
        },
        // 10 Wheels on the bus: a yellow bus from the side, big wheels,
        // its door and windscreen at the front.
        [](cairo_t* cr) {
            cairo_new_path(cr);
            cairo_move_to(cr, 12, 30);
            cairo_line_to(cr, 76, 30);
            cairo_curve_to(cr, 84, 30, 88, 40, 90, 52);
            cairo_line_to(cr, 90, 70);
            cairo_line_to(cr, 10, 70);
            cairo_line_to(cr, 10, 32);
            cairo_close_path(cr);
            fillStroke(cr, pal::yellow, L);
            box(cr, 16, 36, 14, 14, 3, pal::skyBottom);
            box(cr, 34, 36, 14, 14, 3, pal::skyBottom);
            box(cr, 52, 36, 12, 28, 3, pal::skyBottom);  // the door
            shape(cr, {68, 36, 78, 36, 85, 52, 68, 52}, pal::skyBottom);
            line(cr, 12, 58, 50, 58, 4, pal::orange);
            dot(cr, 86, 62, 3.5, pal::white);
            for (double x : {28.0, 72.0}) {
                ring(cr, x, 72, 12, pal::outline.lighter(0.2));
                dot(cr, x, 72, 5, pal::grey);
            }
        },
        // 11 Old MacDonald: the farm's cow, its face: horns, spots, pink nose.
        [](cairo_t* cr) {
            shape(cr, {28, 30, 18, 12, 36, 24}, Rgb::hex(0xF2E2C4));
            shape(cr, {72, 30, 82, 12, 64, 24}, Rgb::hex(0xF2E2C4));
            ellipse(cr, 16, 40, 12, 7);
            fillStroke(cr, pal::white, L);
            ellipse(cr, 84, 40, 12, 7);
            fillStroke(cr, pal::white, L);
            ellipse(cr, 50, 48, 30, 30);
            fillStroke(cr, pal::white, L);
            cairo_save(cr);
            ellipse(cr, 50, 48, 28, 28);
            cairo_clip(cr);
            ellipse(cr, 30, 30, 12, 10);
            setColor(cr, Rgb::hex(0x4A3B55));
            cairo_fill(cr);
            ellipse(cr, 72, 50, 9, 12);
            cairo_fill(cr);
            cairo_restore(cr);
            dot(cr, 40, 44, 4);
            dot(cr, 60, 44, 4);
            ellipse(cr, 50, 68, 22, 14);
            fillStroke(cr, Rgb::hex(0xFFB3C7), L);
            dot(cr, 42, 68, 3.5);
            dot(cr, 58, 68, 3.5);
        },
        // 12 Finger family: a hand.
        [](cairo_t* cr) { iconHand(cr, 50, 52, 70); },
        // 13 ABC song: three blocks.
        [](cairo_t* cr) {
            const Rgb c[3] = {pal::red, pal::blue, pal::green};
            const char* t[3] = {"A", "B", "C"};
            const double xy[3][2] = {{16, 52}, {52, 52}, {34, 18}};
            for (int i = 0; i < 3; ++i) {
                box(cr, xy[i][0], xy[i][1], 32, 32, 5, c[i]);
                drawText(cr, t[i], xy[i][0] + 16, xy[i][1] + 16, 22, pal::white);
            }
        },
        // 14 Row your boat: a boat on a wave.
        [](cairo_t* cr) {
            shape(cr, {14, 54, 86, 54, 72, 74, 28, 74}, pal::red);
            line(cr, 50, 54, 50, 18, 5);
            shape(cr, {52, 20, 52, 48, 74, 48}, pal::white);
            cairo_new_path(cr);
            cairo_move_to(cr, 10, 82);
            cairo_curve_to(cr, 30, 74, 40, 90, 50, 82);
            cairo_curve_to(cr, 60, 74, 70, 90, 90, 82);
            strokeOnly(cr, 5, pal::blue);
        },
        // 15 Jack and Jill: a pail of water.
        [](cairo_t* cr) {
            cairo_new_path(cr);
            cairo_arc(cr, 50, 40, 24, M_PI, 2 * M_PI);
            strokeOnly(cr, 5);
            shape(cr, {24, 40, 76, 40, 68, 80, 32, 80}, pal::teal);
            ellipse(cr, 50, 40, 26, 7);
            fillStroke(cr, pal::blue.lighter(0.3), 4);
        },
        // 16 Johnny Johnny, yes papa: a sugar cube... a spoon of sugar.
        [](cairo_t* cr) {
            line(cr, 60, 56, 84, 84, 9, pal::grey);
            ellipse(cr, 42, 40, 24, 18);
            fillStroke(cr, pal::grey, L);
            for (int i = 0; i < 3; ++i) box(cr, 28 + i * 10, 30 + (i % 2) * 6, 12, 12, 2, pal::white);
        },
        // 17 Five little ducks: a duck.
        [](cairo_t* cr) {
            ellipse(cr, 52, 62, 30, 18);
            fillStroke(cr, pal::yellow, L);
            ring(cr, 34, 36, 15, pal::yellow);
            shape(cr, {14, 36, 22, 30, 24, 42}, pal::orange);
            dot(cr, 34, 32, 3);
        },
        // 18 If you're happy: a smiling face.
        [](cairo_t* cr) {
            ring(cr, 50, 50, 34, pal::yellow);
            face(cr, 50, 50, 34);
        },
        // 19 Bingo: a dog with a bone.
        [](cairo_t* cr) {
            line(cr, 26, 80, 74, 80, 10, pal::white);
            ring(cr, 24, 80, 6, pal::white);
            ring(cr, 76, 80, 6, pal::white);
            ellipse(cr, 30, 36, 9, 16);
            fillStroke(cr, pal::darkBrown, L);
            ellipse(cr, 70, 36, 9, 16);
            fillStroke(cr, pal::darkBrown, L);
            ring(cr, 50, 42, 22, pal::cream);
            dot(cr, 43, 38, 3.5);
            dot(cr, 57, 38, 3.5);
            dot(cr, 50, 48, 4.5);
        },
        // 20 Little kitten: a cat's face.
        [](cairo_t* cr) {
            shape(cr, {22, 40, 26, 14, 44, 30}, pal::orange);
            shape(cr, {78, 40, 74, 14, 56, 30}, pal::orange);
            ring(cr, 50, 52, 28, pal::orange);
            dot(cr, 40, 48, 4);
            dot(cr, 60, 48, 4);
            shape(cr, {46, 58, 54, 58, 50, 63}, pal::pink);
            line(cr, 20, 60, 36, 60, 2.5);
            line(cr, 64, 60, 80, 60, 2.5);
        },
        // 21 Hickory dickory dock: a clock.
        [](cairo_t* cr) {
            ring(cr, 50, 50, 34, pal::wood);
            ring(cr, 50, 50, 26, pal::cream);
            line(cr, 50, 50, 50, 32, 5);
            line(cr, 50, 50, 64, 56, 5);
            dot(cr, 50, 50, 4);
        },
        // 22 Humpty Dumpty: an egg on a wall.
        [](cairo_t* cr) {
            box(cr, 16, 66, 68, 18, 2, pal::red.darker(0.1));
            line(cr, 50, 66, 50, 84, 3);
            ellipse(cr, 50, 40, 20, 26);
            fillStroke(cr, pal::cream, L);
            face(cr, 50, 40, 18);
        },
        // 23 One two, buckle my shoe: a shoe.
        [](cairo_t* cr) {
            cairo_new_path(cr);
            cairo_move_to(cr, 16, 70);
            cairo_line_to(cr, 16, 40);
            cairo_line_to(cr, 40, 40);
            cairo_curve_to(cr, 50, 56, 84, 52, 86, 70);
            cairo_close_path(cr);
            fillStroke(cr, pal::blue, L);
            box(cr, 14, 70, 74, 10, 4, pal::darkGrey);
            box(cr, 34, 46, 12, 10, 2, pal::yellow);
        },
        // 24 Ring around the rosie: a rose.
        [](cairo_t* cr) {
            line(cr, 50, 54, 50, 88, 5, pal::green.darker(0.2));
            ellipse(cr, 64, 72, 10, 5);
            fillStroke(cr, pal::green, 3);
            ring(cr, 50, 38, 22, pal::red);
            cairo_new_path(cr);
            cairo_arc(cr, 50, 38, 11, 0.3, 2 * M_PI - 0.6);
            strokeOnly(cr, 3.5);
        },
        // 25 Baby shark: a shark.
        [](cairo_t* cr) {
            shape(cr, {44, 36, 54, 16, 62, 38}, pal::blue);
            shape(cr, {78, 52, 92, 36, 92, 70}, pal::blue);
            ellipse(cr, 48, 54, 34, 18);
            fillStroke(cr, pal::blue, L);
            dot(cr, 28, 48, 3.5);
            cairo_new_path(cr);
            cairo_arc(cr, 30, 58, 8, 0.2, M_PI - 0.6);
            strokeOnly(cr, 3);
        },
        // 26 Rock-a-bye baby: a crescent moon.
        [](cairo_t* cr) {
            cairo_new_path(cr);
            cairo_arc(cr, 50, 50, 34, 0.5 * M_PI - 1.3, 1.5 * M_PI + 1.3);
            cairo_arc_negative(cr, 64, 44, 26, 1.5 * M_PI + 0.9, 0.5 * M_PI - 0.9);
            cairo_close_path(cr);
            candyFill(cr, pal::yellow, L);
            star(cr, 74, 70, 9, 4, 5);
            fillStroke(cr, pal::yellow, 3);
        },
        // 27 Santa Claus is coming: Santa's hat.
        [](cairo_t* cr) {
            shape(cr, {20, 66, 50, 18, 80, 66}, pal::red);
            ring(cr, 50, 18, 7, pal::white);
            box(cr, 14, 62, 72, 18, 9, pal::white);
        },
        // 28 Walking in the air: a snowman.
        [](cairo_t* cr) {
            ring(cr, 50, 66, 20, pal::white);
            ring(cr, 50, 34, 15, pal::white);
            dot(cr, 45, 31, 2.5);
            dot(cr, 55, 31, 2.5);
            shape(cr, {50, 36, 62, 38, 50, 40}, pal::orange);
            line(cr, 36, 48, 64, 48, 6, pal::red);
        },
        // 29 Itsy bitsy spider.
        [](cairo_t* cr) {
            line(cr, 50, 4, 50, 34, 2.5);
            for (int side : {-1, 1})
                for (int k = 0; k < 3; ++k) {
                    const double y = 46 + k * 10;
                    line(cr, 50, y, 50 + side * 34, y - 8 + k * 10, 4);
                }
            ring(cr, 50, 54, 17, pal::purple);
            dot(cr, 44, 50, 3, pal::white);
            dot(cr, 56, 50, 3, pal::white);
        },
        // 30 I'm a little teapot.
        [](cairo_t* cr) {
            cairo_new_path(cr);
            cairo_arc(cr, 82, 54, 12, -M_PI / 2, M_PI / 2);
            strokeOnly(cr, 6);
            shape(cr, {22, 52, 8, 34, 14, 32, 30, 48}, pal::teal);
            ellipse(cr, 52, 58, 30, 24);
            fillStroke(cr, pal::teal, L);
            box(cr, 40, 28, 24, 10, 4, pal::teal);
            dot(cr, 52, 24, 4.5, pal::outline);
        },
        // 31 Head, shoulders, knees and toes: a child waving.
        [](cairo_t* cr) {
            box(cr, 32, 50, 36, 34, 10, pal::green);
            line(cr, 32, 56, 16, 38, 7, pal::outline);
            line(cr, 68, 56, 84, 38, 7, pal::outline);
            ring(cr, 50, 32, 17, pal::cream);
            face(cr, 50, 32, 16);
        },
    };
    return v;
}

}  // namespace

void addSongIcons(std::vector<Asset>& out) {
    static const char* looks[31] = {
        "a star",           "a birthday cake",  "a Christmas tree", "a white lamb",     "a golden bell",
        "a tall hat",       "a black sheep",    "a puppy's face",   "a bridge",         "a yellow bus",
        "a cow's face",     "a hand",           "three ABC blocks", "a sailing boat",   "a pail of water",
        "a spoon of sugar", "a yellow duck",    "a smiling face",   "a dog and a bone", "a kitten's face",
        "a clock",          "an egg on a wall", "a shoe",           "a red rose",       "a shark",
        "a crescent moon",  "Santa's hat",      "a snowman",        "a spider",         "a teapot",
        "a child waving"};
    for (int n = 1; n <= 31; ++n) {
        const Icon icon = icons()[size_t(n - 1)];
        out.push_back(picture(numberedName("song_picture_%d.png", n),
                              numberedName("Song %d's picture on its song button: ", n) + looks[n - 1] +
                                  " on a round white badge",
                              76, 76, [icon](cairo_t* cr, int w, int) {
                                  circle(cr, w / 2.0, w / 2.0, w / 2.0 - 2);
                                  fillStroke(cr, pal::white, 2.5);
                                  cairo_save(cr);
                                  cairo_translate(cr, w / 2.0, w / 2.0);
                                  cairo_scale(cr, w / 112.0, w / 112.0);
                                  cairo_translate(cr, -50, -50);
                                  icon(cr);
                                  cairo_restore(cr);
                              }));
    }
}

}  // namespace assetgen
