// Drawing helpers shared by every picture: one palette, one outline style,
// Cairo surfaces that encode to PNG byte for byte the same on every run.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
    constexpr Rgb() = default;
    constexpr Rgb(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Rgb hex(uint32_t v, double a = 1) {
        return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
    }
    Rgb lighter(double t) const { return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a}; }
    Rgb darker(double t) const { return {r * (1 - t), g * (1 - t), b * (1 - t), a}; }
    Rgb alpha(double na) const { return {r, g, b, na}; }
};

// The one palette: bright, warm, child-friendly.
namespace pal {
inline constexpr Rgb outline = Rgb::hex(0x3D2C5C);
inline constexpr Rgb pupil = Rgb::hex(0x14101F);  // eyes only, so tests can find them
inline constexpr Rgb white = Rgb::hex(0xFFFFFF);
inline constexpr Rgb cream = Rgb::hex(0xFFF4DC);
inline constexpr Rgb red = Rgb::hex(0xFF5E5B);
inline constexpr Rgb orange = Rgb::hex(0xFF9F43);
inline constexpr Rgb yellow = Rgb::hex(0xFFD23F);
inline constexpr Rgb green = Rgb::hex(0x5FD068);
inline constexpr Rgb teal = Rgb::hex(0x2EC4B6);
inline constexpr Rgb blue = Rgb::hex(0x4EA8FF);
inline constexpr Rgb indigo = Rgb::hex(0x6C7BFF);
inline constexpr Rgb purple = Rgb::hex(0xB56DFF);
inline constexpr Rgb pink = Rgb::hex(0xFF8AC2);
inline constexpr Rgb brown = Rgb::hex(0xB07A52);
inline constexpr Rgb darkBrown = Rgb::hex(0x7A4E32);
inline constexpr Rgb grey = Rgb::hex(0xB9B6C9);
inline constexpr Rgb darkGrey = Rgb::hex(0x77738A);
inline constexpr Rgb skyTop = Rgb::hex(0x6FC8FF);
inline constexpr Rgb skyBottom = Rgb::hex(0xD2F1FF);
inline constexpr Rgb grass = Rgb::hex(0x7BD65B);
inline constexpr Rgb grassDark = Rgb::hex(0x4FB548);
inline constexpr Rgb wood = Rgb::hex(0xD9985B);
inline constexpr Rgb woodDark = Rgb::hex(0xA8683A);
// Eight note colours, low key to high key.
inline constexpr Rgb rainbow[8] = {red, orange, yellow, green, teal, blue, indigo, purple};
}  // namespace pal

// An ARGB32 Cairo surface with its context. With a scale, the surface has
// w x h design units of `scale` pixels each and the context is scaled to
// match, so drawing code works in design units at every density.
class Canvas {
public:
    Canvas(int w, int h, int scale = 1);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    // In pixels.
    int width() const { return w_; }
    int height() const { return h_; }
    int scale() const { return scale_; }
    // Straight-alpha RGBA rows, top to bottom.
    std::vector<uint8_t> rgba() const;

private:
    int w_, h_, scale_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Fixed zlib level and filters, no time chunk: same pixels give same bytes.
std::string encodePng(int w, int h, const std::vector<uint8_t>& rgba);

// DejaVu Sans Bold, shared by every thread (Cairo locks the face itself).
cairo_font_face_t* boldFace();
void useBoldFont(cairo_t* cr, double size);

// Paths.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void circle(cairo_t* cr, double cx, double cy, double r);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
void heart(cairo_t* cr, double cx, double cy, double size);
// A wobbly closed outline through n points around an ellipse; the same seed
// always gives the same shape.
void blob(cairo_t* cr, double cx, double cy, double rx, double ry, uint32_t seed, double wobble, int n = 9);
void polygon(cairo_t* cr, const std::vector<double>& xy);

// Paint.
void setColor(cairo_t* cr, const Rgb& c);
// Fill the current path and stroke it with the house outline.
void fillStroke(cairo_t* cr, const Rgb& fill, double lineWidth, const Rgb& line = pal::outline);
void strokeOnly(cairo_t* cr, double lineWidth, const Rgb& line = pal::outline);
// Fill the current path with a soft shine on top and shade below, then outline.
void candyFill(cairo_t* cr, const Rgb& fill, double lineWidth, double shade = 0.16);

// Text centred on (cx, cy), with an outline drawn under the fill.
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Rgb& fill,
              double outlineWidth = 0, const Rgb& line = pal::outline);
double textWidth(cairo_t* cr, const std::string& text, double size);
// Largest size not above `size` at which the text fits in `maxWidth`.
double fitTextSize(cairo_t* cr, const std::string& text, double size, double maxWidth);

// Small pictograms, drawn centred on (cx, cy) within about s x s.
void iconMusicNote(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw);
void iconBeamedNotes(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw);
void iconSpeaker(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw, bool on);
void iconHome(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw);
void iconArrow(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw, bool left);
void iconCheck(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw);
void iconCross(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw);

// Deterministic generator for art jitter (never std::random_device).
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) {
        if (s_ == 0) s_ = 1;
    }
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double uniform() { return next() / 4294967296.0; }
    double range(double a, double b) { return a + (b - a) * uniform(); }

private:
    uint32_t s_;
};

uint32_t hashName(const std::string& s);

}  // namespace assetgen
