#include "Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace assetgen {

Canvas::Canvas(int w, int h, int scale) : w_(w * scale), h_(h * scale), scale_(scale) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_, h_);
    cr_ = cairo_create(surface_);
    if (scale != 1) cairo_scale(cr_, scale, scale);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

std::vector<uint8_t> Canvas::rgba() const {
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<uint8_t> out(size_t(w_) * h_ * 4);
    for (int y = 0; y < h_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint8_t* o = out.data() + size_t(y) * w_ * 4;
        for (int x = 0; x < w_; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (a != 0 && a != 255) {  // Cairo stores premultiplied colour
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            o[4 * x + 0] = uint8_t(std::min(r, 255u));
            o[4 * x + 1] = uint8_t(std::min(g, 255u));
            o[4 * x + 2] = uint8_t(std::min(b, 255u));
            o[4 * x + 3] = uint8_t(a);
        }
    }
    return out;
}

namespace {
void pngWrite(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), len);
}
void pngFlush(png_structp) {}
}  // namespace

std::string encodePng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "assetgen: PNG encoding failed\n");
        std::abort();
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_set_filter(png, 0, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * w * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

cairo_font_face_t* boldFace() {
    static cairo_font_face_t* face = [] {
        FT_Library lib = nullptr;
        FT_Face ft = nullptr;
        if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, ASSETGEN_FONT_FILE, 0, &ft) != 0) {
            std::fprintf(stderr, "assetgen: cannot open font %s\n", ASSETGEN_FONT_FILE);
            std::abort();
        }
        // Lives for the whole run, as does the FreeType library behind it.
        return cairo_ft_font_face_create_for_ft_face(ft, 0);
    }();
    return face;
}

void useBoldFont(cairo_t* cr, double size) {
    cairo_set_font_face(cr, boldFace());
    cairo_set_font_size(cr, size);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, opt);
    cairo_font_options_destroy(opt);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = rotation - M_PI / 2 + i * M_PI / points;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.75, cy - s * 0.05, cx - s * 0.45, cy - s * 0.6, cx, cy - s * 0.25);
    cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.6, cx + s * 0.75, cy - s * 0.05, cx, cy + s * 0.45);
    cairo_close_path(cr);
}

void blob(cairo_t* cr, double cx, double cy, double rx, double ry, uint32_t seed, double wobble, int n) {
    Rng rng(seed);
    std::vector<double> px(n), py(n);
    const double phase = rng.range(0, 2 * M_PI);
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2 * M_PI * i / n;
        const double k = 1.0 - wobble * rng.uniform();
        px[i] = cx + rx * k * std::cos(a);
        py[i] = cy + ry * k * std::sin(a);
    }
    // Closed Catmull-Rom spline through the points, as Bezier segments.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, px[0], py[0]);
    for (int i = 0; i < n; ++i) {
        const int i0 = (i + n - 1) % n, i1 = i, i2 = (i + 1) % n, i3 = (i + 2) % n;
        const double c1x = px[i1] + (px[i2] - px[i0]) / 6, c1y = py[i1] + (py[i2] - py[i0]) / 6;
        const double c2x = px[i2] - (px[i3] - px[i1]) / 6, c2y = py[i2] - (py[i3] - py[i1]) / 6;
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, px[i2], py[i2]);
    }
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, const std::vector<double>& xy) {
    cairo_new_sub_path(cr);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0)
            cairo_move_to(cr, xy[i], xy[i + 1]);
        else
            cairo_line_to(cr, xy[i], xy[i + 1]);
    }
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const Rgb& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fillStroke(cairo_t* cr, const Rgb& fill, double lineWidth, const Rgb& line) {
    setColor(cr, fill);
    if (lineWidth > 0) {
        cairo_fill_preserve(cr);
        strokeOnly(cr, lineWidth, line);
    } else {
        cairo_fill(cr);
    }
}

void strokeOnly(cairo_t* cr, double lineWidth, const Rgb& line) {
    setColor(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void candyFill(cairo_t* cr, const Rgb& fill, double lineWidth, double shade) {
    cairo_path_t* path = cairo_copy_path(cr);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    const double w = x2 - x1, h = y2 - y1;
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // Shade: the lower part a little darker.
    setColor(cr, fill.darker(shade));
    ellipse(cr, x1 + w / 2, y2 + h * 0.18, w * 0.75, h * 0.42);
    cairo_fill(cr);
    // Shine: a soft white oval near the top left.
    setColor(cr, pal::white.alpha(0.38));
    ellipse(cr, x1 + w * 0.38, y1 + h * 0.24, w * 0.3, h * 0.13);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    strokeOnly(cr, lineWidth);
}

double textWidth(cairo_t* cr, const std::string& text, double size) {
    useBoldFont(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.x_advance;
}

double fitTextSize(cairo_t* cr, const std::string& text, double size, double maxWidth) {
    const double w = textWidth(cr, text, size);
    return w > maxWidth ? size * maxWidth / w : size;
}

void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Rgb& fill,
              double outlineWidth, const Rgb& line) {
    cairo_save(cr);
    useBoldFont(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Centre the ink of capitals: use the glyph box vertically, the advance horizontally.
    const double x = cx - ext.x_advance / 2;
    const double y = cy - (ext.y_bearing + ext.height / 2);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        setColor(cr, line);
        cairo_set_line_width(cr, outlineWidth);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void iconMusicNote(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw) {
    // An eighth note: head low left, stem, flag.
    const double hx = cx - s * 0.12, hy = cy + s * 0.28;
    cairo_new_path(cr);
    cairo_move_to(cr, hx + s * 0.17, hy - s * 0.02);
    cairo_line_to(cr, hx + s * 0.17, cy - s * 0.42);
    cairo_curve_to(cr, hx + s * 0.32, cy - s * 0.3, hx + s * 0.48, cy - s * 0.22, hx + s * 0.4,
                   cy - s * 0.02);
    cairo_curve_to(cr, hx + s * 0.42, cy - s * 0.16, hx + s * 0.32, cy - s * 0.2, hx + s * 0.22,
                   cy - s * 0.22);
    cairo_line_to(cr, hx + s * 0.22, hy);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    cairo_rotate(cr, -0.45);
    ellipse(cr, 0, 0, s * 0.2, s * 0.14);
    cairo_restore(cr);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

void iconBeamedNotes(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw) {
    const double l = cx - s * 0.3, r = cx + s * 0.25;
    const double top = cy - s * 0.38, b = s * 0.12;
    cairo_new_path(cr);
    polygon(cr, {l + s * 0.1, top + s * 0.08, r + s * 0.12, top - s * 0.02, r + s * 0.12, top - s * 0.02 + b,
                 l + s * 0.1, top + s * 0.08 + b});
    roundedRect(cr, l + s * 0.05, top + s * 0.1, s * 0.06, s * 0.56, s * 0.02);
    roundedRect(cr, r + s * 0.07, top, s * 0.06, s * 0.56, s * 0.02);
    cairo_save(cr);
    cairo_translate(cr, l - s * 0.02, top + s * 0.68);
    cairo_rotate(cr, -0.45);
    ellipse(cr, 0, 0, s * 0.16, s * 0.11);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, r, top + s * 0.58);
    cairo_rotate(cr, -0.45);
    ellipse(cr, 0, 0, s * 0.16, s * 0.11);
    cairo_restore(cr);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

void iconSpeaker(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw, bool on) {
    cairo_new_path(cr);
    polygon(cr, {cx - s * 0.42, cy - s * 0.14, cx - s * 0.22, cy - s * 0.14, cx + s * 0.02, cy - s * 0.36,
                 cx + s * 0.02, cy + s * 0.36, cx - s * 0.22, cy + s * 0.14, cx - s * 0.42, cy + s * 0.14});
    fillStroke(cr, fill, lw);
    cairo_set_line_width(cr, lw * 1.6);
    if (on) {
        for (int i = 0; i < 2; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, cx + s * 0.04, cy, s * (0.2 + 0.17 * i), -0.9, 0.9);
            setColor(cr, pal::outline);
            cairo_set_line_width(cr, lw * 2.6);
            cairo_stroke_preserve(cr);
            setColor(cr, fill);
            cairo_set_line_width(cr, lw * 1.1);
            cairo_stroke(cr);
        }
    } else {
        iconCross(cr, cx + s * 0.27, cy, s * 0.36, pal::red, lw);
    }
}

void iconHome(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw) {
    cairo_new_path(cr);
    polygon(cr, {cx, cy - s * 0.45, cx + s * 0.45, cy - s * 0.05, cx + s * 0.32, cy - s * 0.05, cx + s * 0.32,
                 cy + s * 0.4, cx - s * 0.32, cy + s * 0.4, cx - s * 0.32, cy - s * 0.05, cx - s * 0.45,
                 cy - s * 0.05});
    fillStroke(cr, fill, lw);
    roundedRect(cr, cx - s * 0.1, cy + s * 0.08, s * 0.2, s * 0.32, s * 0.05);
    fillStroke(cr, pal::orange, lw * 0.8);
}

void iconArrow(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw, bool left) {
    const double d = left ? -1 : 1;
    cairo_new_path(cr);
    polygon(cr, {cx + d * s * 0.45, cy, cx + d * s * 0.02, cy - s * 0.4, cx + d * s * 0.02, cy - s * 0.16,
                 cx - d * s * 0.42, cy - s * 0.16, cx - d * s * 0.42, cy + s * 0.16, cx + d * s * 0.02,
                 cy + s * 0.16, cx + d * s * 0.02, cy + s * 0.4});
    fillStroke(cr, fill, lw);
}

void iconCheck(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.38, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.1, cy + s * 0.3);
    cairo_line_to(cr, cx + s * 0.4, cy - s * 0.3);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, s * 0.22 + lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_set_line_width(cr, s * 0.22);
    cairo_stroke(cr);
}

void iconCross(cairo_t* cr, double cx, double cy, double s, const Rgb& fill, double lw) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.3, cy - s * 0.3);
    cairo_line_to(cr, cx + s * 0.3, cy + s * 0.3);
    cairo_move_to(cr, cx + s * 0.3, cy - s * 0.3);
    cairo_line_to(cr, cx - s * 0.3, cy + s * 0.3);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, s * 0.2 + lw * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_set_line_width(cr, s * 0.2);
    cairo_stroke(cr);
}

uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace assetgen
