#include "Art.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

double lineFor(double size) { return std::clamp(size * 0.045, 2.5, 7.0); }

void buttonBody(cairo_t* cr, double x, double y, double w, double h, const Rgb& fill, double radiusFrac) {
    const double lw = lineFor(std::min(w, h));
    const double in = lw / 2 + 1;
    // A darker lip under the body gives the button some depth.
    roundedRect(cr, x + in, y + in + lw, w - 2 * in, h - 2 * in - lw, std::min(w, h) * radiusFrac);
    fillStroke(cr, fill.darker(0.35), lw);
    roundedRect(cr, x + in, y + in, w - 2 * in, h - 2 * in - lw * 1.6, std::min(w, h) * radiusFrac);
    candyFill(cr, fill, lw);
}

void roundBody(cairo_t* cr, double cx, double cy, double r, const Rgb& fill) {
    const double lw = lineFor(2 * r);
    const double rr = r - lw / 2 - 1;
    circle(cr, cx, cy + lw * 0.6, rr - lw * 0.3);
    fillStroke(cr, fill.darker(0.35), lw);
    circle(cr, cx, cy - lw * 0.3, rr - lw * 0.6);
    candyFill(cr, fill, lw);
}

namespace {

// The pressed look around a body of any shape: `rim` traces the outer edge,
// `inner` the sunken face, which is filled, shadowed along its top and outlined.
template <class Rim, class Inner>
void pressedLook(cairo_t* cr, double lw, const Rgb& fill, Rim rim, Inner inner) {
    rim();
    fillStroke(cr, pal::yellow, lw);
    inner();
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // Sunken: shadow along the top inner edge.
    setColor(cr, pal::outline.alpha(0.28));
    cairo_set_line_width(cr, lw * 2.2);
    cairo_translate(cr, 0, lw * 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    inner();
    strokeOnly(cr, lw * 0.8);
}

}  // namespace

void pressedBody(cairo_t* cr, double x, double y, double w, double h, const Rgb& fill, double radiusFrac) {
    const double lw = lineFor(std::min(w, h));
    const double in = lw / 2 + 1;
    const double r = std::min(w, h) * radiusFrac;
    const double g = lw * 1.6;
    pressedLook(
        cr, lw, fill, [&] { roundedRect(cr, x + in, y + in, w - 2 * in, h - 2 * in, r); },
        [&] {
            roundedRect(cr, x + in + g, y + in + g, w - 2 * (in + g), h - 2 * (in + g), std::max(2.0, r - g));
        });
}

void pressedRound(cairo_t* cr, double cx, double cy, double r, const Rgb& fill) {
    const double lw = lineFor(2 * r);
    const double rr = r - lw * 2.2;
    pressedLook(
        cr, lw, fill, [&] { circle(cr, cx, cy, r - lw / 2 - 1); }, [&] { circle(cr, cx, cy, rr); });
}

void skyGradient(cairo_t* cr, double w, double h, const Rgb& top, const Rgb& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void cloudShape(cairo_t* cr, double cx, double cy, double w, double h) {
    // Puffs along the top, one flat-bottomed base; unioned by the non-zero rule.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundedRect(cr, cx - w * 0.46, cy - h * 0.05, w * 0.92, h * 0.5, h * 0.25);
    circle(cr, cx - w * 0.25, cy, h * 0.3);
    circle(cr, cx + w * 0.02, cy - h * 0.12, h * 0.4);
    circle(cr, cx + w * 0.27, cy + h * 0.02, h * 0.28);
}

void drawCloud(cairo_t* cr, double cx, double cy, double w, double h) {
    const double lw = lineFor(h) * 0.8;
    // Outline first, then the fill over it, so inner seams of the puffs vanish.
    cloudShape(cr, cx, cy, w - lw * 2, h - lw * 2);
    setColor(cr, Rgb::hex(0x9FC6E8));
    cairo_set_line_width(cr, lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::white);
    cairo_fill(cr);
    setColor(cr, Rgb::hex(0xE4F2FF));
    ellipse(cr, cx, cy + h * 0.3, w * 0.36, h * 0.08);
    cairo_fill(cr);
}

void drawSun(cairo_t* cr, double cx, double cy, double r) {
    const double lw = lineFor(r);
    star(cr, cx, cy, r * 1.45, r * 1.05, 12, 0.1);
    fillStroke(cr, pal::orange.lighter(0.2), lw);
    circle(cr, cx, cy, r);
    candyFill(cr, pal::yellow, lw);
    // A friendly face.
    setColor(cr, pal::outline);
    circle(cr, cx - r * 0.3, cy - r * 0.1, r * 0.09);
    circle(cr, cx + r * 0.3, cy - r * 0.1, r * 0.09);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + r * 0.08, r * 0.35, 0.4, M_PI - 0.4);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    setColor(cr, pal::pink.alpha(0.6));
    circle(cr, cx - r * 0.55, cy + r * 0.2, r * 0.13);
    circle(cr, cx + r * 0.55, cy + r * 0.2, r * 0.13);
    cairo_fill(cr);
}

void drawHill(cairo_t* cr, double w, double h, double baseY, double amp, double phase, double waves,
              const Rgb& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, -10, h + 10);
    for (int i = 0; i <= 64; ++i) {
        const double x = -10 + (w + 20) * i / 64.0;
        const double y = baseY - amp * std::sin(phase + waves * M_PI * x / w);
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w + 10, h + 10);
    cairo_close_path(cr);
    fillStroke(cr, c, 5);
}

void drawFlower(cairo_t* cr, double cx, double cy, double r, const Rgb& petals) {
    const double lw = std::max(2.0, r * 0.16);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy + r * 2.2);
    setColor(cr, pal::grassDark.darker(0.2));
    cairo_set_line_width(cr, lw * 1.2);
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5 - M_PI / 2;
        circle(cr, cx + r * 0.62 * std::cos(a), cy + r * 0.62 * std::sin(a), r * 0.45);
        fillStroke(cr, petals, lw);
    }
    circle(cr, cx, cy, r * 0.38);
    fillStroke(cr, pal::yellow, lw);
}

void drawTree(cairo_t* cr, double cx, double groundY, double size, const Rgb& leaves) {
    const double lw = lineFor(size * 0.6);
    roundedRect(cr, cx - size * 0.09, groundY - size * 0.55, size * 0.18, size * 0.56, size * 0.05);
    fillStroke(cr, pal::brown, lw);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    circle(cr, cx, groundY - size * 0.78, size * 0.34);
    circle(cr, cx - size * 0.25, groundY - size * 0.58, size * 0.24);
    circle(cr, cx + size * 0.25, groundY - size * 0.6, size * 0.26);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, leaves);
    cairo_fill(cr);
    setColor(cr, pal::white.alpha(0.25));
    circle(cr, cx - size * 0.1, groundY - size * 0.9, size * 0.1);
    cairo_fill(cr);
}

void drawPalm(cairo_t* cr, double cx, double groundY, double size) {
    const double lw = lineFor(size * 0.6);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - size * 0.06, groundY);
    cairo_curve_to(cr, cx - size * 0.02, groundY - size * 0.4, cx + size * 0.1, groundY - size * 0.7,
                   cx + size * 0.08, groundY - size * 0.95);
    cairo_line_to(cr, cx + size * 0.16, groundY - size * 0.95);
    cairo_curve_to(cr, cx + size * 0.18, groundY - size * 0.7, cx + size * 0.08, groundY - size * 0.4,
                   cx + size * 0.08, groundY);
    cairo_close_path(cr);
    fillStroke(cr, pal::wood, lw);
    const double tx = cx + size * 0.12, ty = groundY - size * 0.97;
    for (int i = 0; i < 6; ++i) {
        const double a = -M_PI + i * M_PI / 5 + 0.15;
        cairo_new_path(cr);
        cairo_move_to(cr, tx, ty);
        cairo_curve_to(cr, tx + std::cos(a - 0.3) * size * 0.3,
                       ty + std::sin(a - 0.3) * size * 0.3 - size * 0.1, tx + std::cos(a) * size * 0.5,
                       ty + std::sin(a) * size * 0.3, tx + std::cos(a) * size * 0.55,
                       ty + std::sin(a) * size * 0.25 + size * 0.12);
        cairo_curve_to(cr, tx + std::cos(a) * size * 0.4, ty + std::sin(a) * size * 0.2,
                       tx + std::cos(a + 0.2) * size * 0.2, ty + std::sin(a + 0.2) * size * 0.15, tx, ty);
        fillStroke(cr, pal::green.darker(0.05 * (i % 2)), lw * 0.8);
    }
}

void drawBush(cairo_t* cr, double cx, double cy, double w, double h, const Rgb& c) {
    const double lw = lineFor(h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    ellipse(cr, cx, cy, w * 0.5, h * 0.42);
    circle(cr, cx - w * 0.25, cy - h * 0.2, h * 0.35);
    circle(cr, cx + w * 0.22, cy - h * 0.25, h * 0.38);
    circle(cr, cx, cy - h * 0.4, h * 0.36);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

void drawFence(cairo_t* cr, double x0, double x1, double groundY, double height) {
    const double lw = lineFor(height * 0.5);
    roundedRect(cr, x0, groundY - height * 0.75, x1 - x0, height * 0.14, 3);
    fillStroke(cr, pal::cream, lw);
    roundedRect(cr, x0, groundY - height * 0.4, x1 - x0, height * 0.14, 3);
    fillStroke(cr, pal::cream, lw);
    for (double x = x0 + 6; x < x1 - 10; x += height * 0.8) {
        polygon(cr, {x, groundY, x, groundY - height * 0.88, x + height * 0.1, groundY - height,
                     x + height * 0.2, groundY - height * 0.88, x + height * 0.2, groundY});
        fillStroke(cr, pal::white, lw);
    }
}

void iconPiano(cairo_t* cr, double cx, double cy, double s) {
    const double lw = lineFor(s);
    const double w = s * 0.9, h = s * 0.62, x = cx - w / 2, y = cy - h / 2;
    roundedRect(cr, x, y, w, h, s * 0.08);
    fillStroke(cr, pal::white, lw);
    const double kw = w / 5;
    for (int i = 1; i < 5; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + kw * i, y + h * 0.1);
        cairo_line_to(cr, x + kw * i, y + h);
        strokeOnly(cr, lw * 0.6);
    }
    for (int i : {1, 2, 4}) {
        roundedRect(cr, x + kw * i - kw * 0.28, y, kw * 0.56, h * 0.58, s * 0.03);
        fillStroke(cr, pal::outline, lw * 0.5);
    }
}

void iconXylophone(cairo_t* cr, double cx, double cy, double s) {
    const double lw = lineFor(s) * 0.8;
    for (int i = 0; i < 5; ++i) {
        const double bh = s * (0.8 - 0.1 * i), bw = s * 0.15;
        const double x = cx - s * 0.42 + i * s * 0.18;
        roundedRect(cr, x, cy - bh / 2, bw, bh, bw * 0.4);
        fillStroke(cr, pal::rainbow[i * 2 % 8], lw);
    }
}

void iconDrum(cairo_t* cr, double cx, double cy, double s) {
    const double lw = lineFor(s);
    const double w = s * 0.8, h = s * 0.5;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w / 2, cy - h * 0.35);
    cairo_line_to(cr, cx - w / 2, cy + h * 0.45);
    cairo_curve_to(cr, cx - w / 2, cy + h * 0.8, cx + w / 2, cy + h * 0.8, cx + w / 2, cy + h * 0.45);
    cairo_line_to(cr, cx + w / 2, cy - h * 0.35);
    cairo_close_path(cr);
    fillStroke(cr, pal::red, lw);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        const double x = cx - w / 2 + w * (0.2 + 0.3 * i);
        cairo_move_to(cr, x, cy - h * 0.1);
        cairo_line_to(cr, x + w * 0.15, cy + h * 0.55);
        strokeOnly(cr, lw * 0.7, pal::yellow.darker(0.1));
    }
    ellipse(cr, cx, cy - h * 0.35, w / 2, h * 0.28);
    fillStroke(cr, pal::cream, lw);
    // Sticks.
    for (int d : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + d * s * 0.05, cy - h * 0.45);
        cairo_line_to(cr, cx + d * s * 0.38, cy - s * 0.46);
        setColor(cr, pal::outline);
        cairo_set_line_width(cr, lw * 2.4);
        cairo_stroke_preserve(cr);
        setColor(cr, pal::wood);
        cairo_set_line_width(cr, lw * 1.1);
        cairo_stroke(cr);
    }
}

void iconPaw(cairo_t* cr, double cx, double cy, double s, const Rgb& fill) {
    const double lw = lineFor(s) * 0.8;
    ellipse(cr, cx, cy + s * 0.12, s * 0.24, s * 0.2);
    fillStroke(cr, fill, lw);
    const double tx[4] = {-0.3, -0.11, 0.11, 0.3}, ty[4] = {-0.06, -0.24, -0.24, -0.06};
    for (int i = 0; i < 4; ++i) {
        ellipse(cr, cx + tx[i] * s, cy + ty[i] * s, s * 0.09, s * 0.11);
        fillStroke(cr, fill, lw);
    }
}

void iconLips(cairo_t* cr, double cx, double cy, double s) {
    // A speech bubble with a wide-open smiling mouth: say the name. No
    // letters in it, since the same button speaks letters, numbers and animals.
    const double lw = lineFor(s) * 0.8;
    cairo_new_path(cr);
    roundedRect(cr, cx - s * 0.42, cy - s * 0.34, s * 0.84, s * 0.54, s * 0.2);
    fillStroke(cr, pal::white, lw);
    polygon(cr, {cx - s * 0.2, cy + s * 0.18, cx - s * 0.3, cy + s * 0.42, cx, cy + s * 0.18});
    fillStroke(cr, pal::white, lw);
    setColor(cr, pal::white);
    cairo_rectangle(cr, cx - s * 0.19, cy + s * 0.12, s * 0.18, s * 0.06);
    cairo_fill(cr);
    // The mouth: an open half-moon with a tongue.
    const double my = cy - s * 0.12;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.24, my);
    cairo_line_to(cr, cx + s * 0.24, my);
    cairo_arc(cr, cx, my, s * 0.24, 0, M_PI);
    cairo_close_path(cr);
    fillStroke(cr, pal::outline.lighter(0.2), lw * 0.8);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, my, s * 0.24, 0, M_PI);
    cairo_close_path(cr);
    cairo_clip(cr);
    ellipse(cr, cx, my + s * 0.22, s * 0.15, s * 0.09);
    setColor(cr, pal::pink);
    cairo_fill(cr);
    cairo_restore(cr);
}

void iconMagnifier(cairo_t* cr, double cx, double cy, double s) {
    const double lw = lineFor(s);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + s * 0.08, cy + s * 0.08);
    cairo_line_to(cr, cx + s * 0.38, cy + s * 0.38);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, s * 0.16 + lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::darkBrown);
    cairo_set_line_width(cr, s * 0.16);
    cairo_stroke(cr);
    circle(cr, cx - s * 0.08, cy - s * 0.08, s * 0.27);
    fillStroke(cr, Rgb::hex(0xCFF3FF), lw * 1.6);
    setColor(cr, pal::white.alpha(0.8));
    ellipse(cr, cx - s * 0.16, cy - s * 0.17, s * 0.08, s * 0.05);
    cairo_fill(cr);
}

void iconBarn(cairo_t* cr, double cx, double cy, double s) {
    const double lw = lineFor(s);
    polygon(cr, {cx - s * 0.38, cy + s * 0.38, cx - s * 0.38, cy - s * 0.05, cx, cy - s * 0.38, cx + s * 0.38,
                 cy - s * 0.05, cx + s * 0.38, cy + s * 0.38});
    fillStroke(cr, pal::red, lw);
    roundedRect(cr, cx - s * 0.16, cy + s * 0.04, s * 0.32, s * 0.34, s * 0.03);
    fillStroke(cr, pal::white, lw * 0.8);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.16, cy + s * 0.04);
    cairo_line_to(cr, cx + s * 0.16, cy + s * 0.38);
    cairo_move_to(cr, cx + s * 0.16, cy + s * 0.04);
    cairo_line_to(cr, cx - s * 0.16, cy + s * 0.38);
    strokeOnly(cr, lw * 0.7, pal::red.darker(0.2));
    polygon(cr, {cx - s * 0.46, cy - s * 0.02, cx, cy - s * 0.46, cx + s * 0.46, cy - s * 0.02});
    cairo_set_line_width(cr, lw * 2.4);
    setColor(cr, pal::outline);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::cream);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
}

void iconPalmTree(cairo_t* cr, double cx, double cy, double s) {
    drawPalm(cr, cx - s * 0.1, cy + s * 0.45, s * 0.95);
}

void iconStarRate(cairo_t* cr, double cx, double cy, double s) {
    star(cr, cx, cy + s * 0.03, s * 0.46, s * 0.2, 5);
    candyFill(cr, pal::yellow, lineFor(s));
}

void iconShare(cairo_t* cr, double cx, double cy, double s) {
    const double lw = lineFor(s);
    const double px[3] = {cx - s * 0.26, cx + s * 0.24, cx + s * 0.24};
    const double py[3] = {cy, cy - s * 0.26, cy + s * 0.26};
    cairo_new_path(cr);
    cairo_move_to(cr, px[1], py[1]);
    cairo_line_to(cr, px[0], py[0]);
    cairo_line_to(cr, px[2], py[2]);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, lw * 3.2);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::white);
    cairo_set_line_width(cr, lw * 1.2);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        circle(cr, px[i], py[i], s * 0.14);
        fillStroke(cr, pal::white, lw);
    }
}

void iconLock(cairo_t* cr, double cx, double cy, double s) {
    const double lw = lineFor(s);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - s * 0.08, s * 0.2, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + s * 0.2, cy + s * 0.02);
    cairo_move_to(cr, cx - s * 0.2, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.2, cy - s * 0.08);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, s * 0.1 + lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::grey);
    cairo_set_line_width(cr, s * 0.1);
    cairo_stroke(cr);
    roundedRect(cr, cx - s * 0.32, cy - s * 0.02, s * 0.64, s * 0.46, s * 0.08);
    candyFill(cr, pal::yellow, lw);
    circle(cr, cx, cy + s * 0.18, s * 0.06);
    fillStroke(cr, pal::outline, 1);
}

void iconHand(cairo_t* cr, double cx, double cy, double s) {
    // A hand pressing a button: the index finger points down at it, the
    // thumb lies along the finger, the other fingers are curled into the
    // fist. Pointing down, never up, so it cannot read as a rude sign.
    const double lw = lineFor(s);
    const Rgb skin = Rgb::hex(0xFFD7B0);
    const double fx = cx - s * 0.1;  // the index finger's middle
    // The button under the fingertip, with two little press marks.
    ellipse(cr, fx, cy + s * 0.43, s * 0.22, s * 0.07);
    fillStroke(cr, pal::red, lw);
    for (int d : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, fx + d * s * 0.27, cy + s * 0.3);
        cairo_line_to(cr, fx + d * s * 0.36, cy + s * 0.24);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        strokeOnly(cr, lw * 1.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    // One outline round the fist, the pointing finger and the knuckles of
    // the three fingers curled under it.
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    roundedRect(cr, cx - s * 0.25, cy - s * 0.36, s * 0.5, s * 0.38, s * 0.13);
    roundedRect(cr, fx - s * 0.075, cy - s * 0.12, s * 0.15, s * 0.5, s * 0.075);
    for (int i = 0; i < 3; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + s * (0.035 + i * 0.075), cy + s * 0.01, s * 0.045, 0, 2 * M_PI);
    }
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, skin);
    cairo_fill(cr);
    cairo_restore(cr);
    for (int i = 0; i < 2; ++i) {
        const double x = cx + s * (0.072 + i * 0.075);
        cairo_new_path(cr);
        cairo_move_to(cr, x, cy - s * 0.06);
        cairo_line_to(cr, x, cy + s * 0.02);
        strokeOnly(cr, lw * 0.8);
    }
    // The thumb, lying along the fist beside the pointing finger.
    cairo_save(cr);
    cairo_translate(cr, cx - s * 0.19, cy - s * 0.13);
    cairo_rotate(cr, 0.35);
    roundedRect(cr, -s * 0.065, -s * 0.16, s * 0.13, s * 0.3, s * 0.065);
    fillStroke(cr, skin, lw);
    cairo_restore(cr);
    // The sleeve.
    roundedRect(cr, cx - s * 0.24, cy - s * 0.5, s * 0.46, s * 0.17, s * 0.06);
    fillStroke(cr, pal::blue, lw);
}

}  // namespace assetgen
