// The TrueType font the labels use, its licence, and the bitmap font of the
// song titles (AngelCode BMFont, text format) with its page picture.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Layout.h"
#include "Manifest.h"
#include "ShelfPack.h"
#include "SongBook.h"

namespace assetgen {
namespace {

std::string readFile(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<int> charset() {
    std::set<int> c;
    // Every title shown in the bitmap font, and what else a label may need.
    for (const char* t : arrSongTitle)
        for (const char* p = t; *p; ++p) c.insert((unsigned char)*p);
    for (int ch = 'A'; ch <= 'Z'; ++ch) c.insert(ch);
    for (int ch = 'a'; ch <= 'z'; ++ch) c.insert(ch);
    for (int ch = '0'; ch <= '9'; ++ch) c.insert(ch);
    for (const char* p = " .,!?'\"-:;()&+*/=#%"; *p; ++p) c.insert((unsigned char)*p);
    return {c.begin(), c.end()};
}

struct Glyph {
    int id, x = 0, y = 0, w = 0, h = 0, xoffset = 0, yoffset = 0, xadvance = 0;
    std::vector<uint8_t> rgba;
};

struct BitmapFont {
    int lineHeight = 0, base = 0, pageW = 512, pageH = 0;
    std::vector<Glyph> glyphs;
    std::vector<uint8_t> page;  // straight RGBA
};

constexpr int kOutline = 2;  // pixels of dark outline around each glyph, at 1x

// Renders the glyph's coverage (optionally grown by a stroker) into a bitmap.
FT_BitmapGlyph renderGlyph(FT_Face face, FT_Stroker stroker, bool border) {
    FT_Glyph g;
    FT_Get_Glyph(face->glyph, &g);
    if (border) FT_Glyph_StrokeBorder(&g, stroker, 0, 1);
    FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1);
    return reinterpret_cast<FT_BitmapGlyph>(g);
}

const BitmapFont& bitmapFont(int density);

// At 2x and 3x the glyphs are rendered at that size, but the pen advances and
// the line are the 1x ones times the density: a title is as wide at every
// density, so it fits its button the same.
BitmapFont buildFont(int density) {
    BitmapFont font;
    const BitmapFont* base = density == 1 ? nullptr : &bitmapFont(1);
    const int outline = kOutline * density;
    font.pageW *= density;
    FT_Library lib;
    FT_Face face;
    FT_Stroker stroker;
    // The condensed cut: the longest title fits a song button at full size.
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, ASSETGEN_TITLE_FONT_FILE, 0, &face) != 0) {
        std::fprintf(stderr, "assetgen: cannot open %s\n", ASSETGEN_TITLE_FONT_FILE);
        std::abort();
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(kBitmapFontSize * density));
    FT_Stroker_New(lib, &stroker);
    FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    const int ascender = int(face->size->metrics.ascender >> 6);
    font.lineHeight = int(face->size->metrics.height >> 6) + 2 * outline;
    font.base = ascender + outline;
    if (base) {
        font.lineHeight = base->lineHeight * density;
        font.base = base->base * density;
    }
    const Rgb line = pal::outline;
    for (int id : charset()) {
        Glyph g;
        g.id = id;
        FT_Load_Char(face, FT_ULong(id), FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
        g.xadvance = int((face->glyph->advance.x + 32) >> 6) + outline;
        if (base) g.xadvance = base->glyphs[font.glyphs.size()].xadvance * density;
        if (id != ' ') {
            FT_BitmapGlyph border = renderGlyph(face, stroker, true);
            FT_BitmapGlyph fill = renderGlyph(face, stroker, false);
            g.w = int(border->bitmap.width);
            g.h = int(border->bitmap.rows);
            g.xoffset = border->left;
            g.yoffset = font.base - border->top;
            g.rgba.assign(size_t(g.w) * g.h * 4, 0);
            const int dx = fill->left - border->left, dy = border->top - fill->top;
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    const double ob = border->bitmap.buffer[y * border->bitmap.pitch + x] / 255.0;
                    const int fx = x - dx, fy = y - dy;
                    double fa = 0;
                    if (fx >= 0 && fy >= 0 && fx < int(fill->bitmap.width) && fy < int(fill->bitmap.rows))
                        fa = fill->bitmap.buffer[fy * fill->bitmap.pitch + fx] / 255.0;
                    // White fill over the outline colour.
                    const double a = fa + ob * (1 - fa);
                    uint8_t* p = &g.rgba[(size_t(y) * g.w + x) * 4];
                    if (a > 0) {
                        const double r = (fa * 1.0 + ob * (1 - fa) * line.r) / a;
                        const double gg = (fa * 1.0 + ob * (1 - fa) * line.g) / a;
                        const double b = (fa * 1.0 + ob * (1 - fa) * line.b) / a;
                        p[0] = uint8_t(r * 255 + 0.5);
                        p[1] = uint8_t(gg * 255 + 0.5);
                        p[2] = uint8_t(b * 255 + 0.5);
                        p[3] = uint8_t(a * 255 + 0.5);
                    }
                }
            FT_Done_Glyph(reinterpret_cast<FT_Glyph>(border));
            FT_Done_Glyph(reinterpret_cast<FT_Glyph>(fill));
        }
        font.glyphs.push_back(std::move(g));
    }
    const int used = shelfPack(font.glyphs, font.pageW);
    font.pageH = 64 * density;
    while (font.pageH < used) font.pageH *= 2;
    font.page.assign(size_t(font.pageW) * font.pageH * 4, 0);
    for (const Glyph& g : font.glyphs)
        for (int row = 0; row < g.h; ++row)
            std::copy_n(&g.rgba[size_t(row) * g.w * 4], size_t(g.w) * 4,
                        &font.page[(size_t(g.y + row) * font.pageW + g.x) * 4]);
    FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return font;
}

const BitmapFont& bitmapFont(int density) {
    // One static per density: a finer font asks for the 1x one while it is built.
    if (density >= 3) {
        static const BitmapFont f3 = buildFont(3);
        return f3;
    }
    if (density == 2) {
        static const BitmapFont f2 = buildFont(2);
        return f2;
    }
    static const BitmapFont f1 = buildFont(1);
    return f1;
}

std::string fntText(int density) {
    const BitmapFont& f = bitmapFont(density);
    std::string s;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "info face=\"DejaVu Sans Condensed Bold\" size=%d bold=1 italic=0 charset=\"\" unicode=1 "
                  "stretchH=100 smooth=1 "
                  "aa=1 padding=0,0,0,0 spacing=1,1 outline=%d\n",
                  kBitmapFontSize * density, kOutline * density);
    s += buf;
    std::snprintf(buf, sizeof buf, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  f.lineHeight, f.base, f.pageW, f.pageH);
    s += buf;
    s += "page id=0 file=\"font.png\"\n";
    s += "chars count=" + std::to_string(f.glyphs.size()) + "\n";
    for (const Glyph& g : f.glyphs) {
        std::snprintf(
            buf, sizeof buf,
            "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
            g.id, g.x, g.y, g.w, g.h, g.xoffset, g.yoffset, g.xadvance);
        s += buf;
    }
    return s;
}

void drawFontPage(cairo_t* cr, int w, int h) {
    const BitmapFont& f = bitmapFont(1);
    // Into a premultiplied ARGB surface, then onto the canvas as it is.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    uint8_t* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &f.page[(size_t(y) * w + x) * 4];
            const uint32_t a = p[3];
            const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    cairo_surface_mark_dirty(img);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_surface_destroy(img);
}

}  // namespace

void addFonts(std::vector<Asset>& out) {
    Asset ttf;
    ttf.name = "ARLRDBD.TTF";
    ttf.description =
        "TrueType font of the loading caption and the parents' gate: DejaVu Sans Bold under this name";
    ttf.kind = AssetKind::Font;
    ttf.make = [] { return readFile(ASSETGEN_FONT_FILE); };
    out.push_back(ttf);
    Asset licence;
    licence.name = "ARLRDBD_LICENSE.txt";
    licence.description = "Licence of ARLRDBD.TTF: the DejaVu fonts licence (Bitstream Vera terms)";
    licence.kind = AssetKind::Text;
    licence.make = [] {
        std::string s =
            "ARLRDBD.TTF in this folder is DejaVu Sans Bold from the Debian package fonts-dejavu-core,\n"
            "copied under the file name the game loads. The DejaVu fonts are free software under the\n"
            "Bitstream Vera Fonts licence (DejaVu changes are in the public domain); the font data\n"
            "is unchanged. font.fnt and font.png are rendered from DejaVu Sans Condensed Bold\n"
            "(fonts-dejavu-extra), under the same licence. The licence:\n\n";
        const std::string text = readFile(ASSETGEN_FONT_COPYRIGHT);
        s += text.empty() ? "Licence text: https://dejavu-fonts.github.io/License.html\n" : text;
        return s;
    };
    out.push_back(licence);
    Asset fnt;
    fnt.name = "font.fnt";
    fnt.description =
        "Bitmap font of the song titles (AngelCode BMFont text): DejaVu Sans Condensed Bold 32 px, "
        "white with a dark outline; A-Z, a-z, 0-9 and punctuation";
    fnt.kind = AssetKind::Font;
    fnt.make = [] { return fntText(1); };
    fnt.makeAt = fntText;
    out.push_back(fnt);
    const BitmapFont& f = bitmapFont(1);
    Asset page =
        picture("font.png", "Page of font.fnt: the glyphs packed in rows", f.pageW, f.pageH, drawFontPage);
    // Each density's page holds that density's glyphs, as its font.fnt says.
    page.makeAt = [](int density) {
        const BitmapFont& fd = bitmapFont(density);
        return encodePng(fd.pageW, fd.pageH, fd.page);
    };
    out.push_back(page);
}

}  // namespace assetgen
