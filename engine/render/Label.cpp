#include "engine/render/Label.h"

#if defined(WIMBREL_STB_TRUETYPE)
// The browser build rasterises with header-only stb_truetype.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#else
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/PictureDensity.h"
#include "engine/render/Texture.h"
#include "engine/render/TrueTypeCheck.h"

namespace engine {

namespace {

// One rendered glyph: coverage rows, where it sits against the pen and the
// baseline, and how far the pen moves (pixels).
struct GlyphBitmap {
    int w = 0, h = 0, pitch = 0;
    const uint8_t* rows = nullptr;
    int left = 0, top = 0;
    float advance = 0;
    bool tooLarge = false;  // measured, not rendered: it would not fit a page
};

// Each glyph atlas page is this square; a glyph must fit one with its
// one-pixel gutter on every side.
constexpr int kAtlasSize = 512;
constexpr int kMaxGlyphPixels = kAtlasSize - 2;
// Pages per font and size: the game's labels need one or two; a font that
// keeps asking for more is damaged.
constexpr size_t kMaxAtlasPages = 8;
// A font file is read whole into memory, within this bound.
constexpr size_t kMaxFontBytes = size_t(32) << 20;

#if defined(WIMBREL_STB_TRUETYPE)
struct TtfFace {
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float scale = 1.f;
    std::vector<uint8_t> bitmap;
};

TtfFace* openFace(const std::string& path, int px, float* ascender, float* lineHeight) {
    auto face = std::make_unique<TtfFace>();
    // Only a regular file, within a bound: a folder or a FIFO is turned away.
    if (!readWholeFile(path, face->file, kMaxFontBytes) || face->file.empty()) return nullptr;
    // stb_truetype follows the file's offsets unchecked: a damaged font is
    // turned away here, before it reads outside the file.
    if (!trueTypeFontIsSound(face->file.data(), face->file.size(), nullptr)) return nullptr;
    const int offset = stbtt_GetFontOffsetForIndex(face->file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->file.data(), offset)) return nullptr;
    // As FreeType's pixel size: the em square is px pixels tall.
    face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, float(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
    *ascender = std::ceil(float(ascent) * face->scale);
    *lineHeight = std::round(float(ascent - descent + gap) * face->scale);
    return face.release();
}

void closeFace(TtfFace* face) { delete face; }

bool renderGlyph(TtfFace* face, uint32_t cp, GlyphBitmap& out) {
    // A map may name glyphs the font does not have: their metrics lie outside it.
    const int glyph = stbtt_FindGlyphIndex(&face->info, int(cp));
    if (glyph >= face->info.numGlyphs || (glyph == 0 && cp != 32)) return false;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face->info, glyph, face->scale, face->scale, &x0, &y0, &x1, &y1);
    out.w = std::max(0, x1 - x0);
    out.h = std::max(0, y1 - y0);
    out.pitch = out.w;
    out.advance = std::round(float(advance) * face->scale);
    // Measured before rendering: a glyph no page could hold is never drawn.
    if (out.w > kMaxGlyphPixels || out.h > kMaxGlyphPixels) {
        out.tooLarge = true;
        out.rows = nullptr;
        return true;
    }
    face->bitmap.assign(size_t(out.w) * size_t(out.h), 0);
    if (out.w > 0 && out.h > 0)
        stbtt_MakeGlyphBitmap(&face->info, face->bitmap.data(), out.w, out.h, out.w, face->scale, face->scale,
                              glyph);
    out.rows = face->bitmap.data();
    out.left = x0;
    out.top = -y0;
    return true;
}
#else
// FreeType reads the face from these bytes for as long as it lives.
struct TtfFace {
    std::vector<uint8_t> file;
    FT_Face face = nullptr;
};

FT_Library freetype() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            logError("label: FreeType failed to start");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

TtfFace* openFace(const std::string& path, int px, float* ascender, float* lineHeight) {
    FT_Library lib = freetype();
    if (!lib) return nullptr;
    // Read once through our reader and handed over as memory: FreeType
    // opening the path itself could meet a FIFO swapped in after a check.
    auto face = std::make_unique<TtfFace>();
    if (!readWholeFile(path, face->file, kMaxFontBytes) || face->file.empty()) return nullptr;
    if (FT_New_Memory_Face(lib, face->file.data(), FT_Long(face->file.size()), 0, &face->face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(px)) != 0) {
        FT_Done_Face(face->face);
        return nullptr;
    }
    *ascender = float(face->face->size->metrics.ascender) / 64.f;
    *lineHeight = float(face->face->size->metrics.height) / 64.f;
    return face.release();
}

void closeFace(TtfFace* face) {
    FT_Done_Face(face->face);
    delete face;
}

bool renderGlyph(TtfFace* ttf, uint32_t cp, GlyphBitmap& out) {
    FT_Face face = ttf->face;
    // Outline first, render later: the size check comes before FreeType
    // spends memory and time on a bitmap nobody can use.
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    out.advance = float(slot->advance.x) / 64.f;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        const double w = (double(box.xMax) - double(box.xMin)) / 64.0;
        const double h = (double(box.yMax) - double(box.yMin)) / 64.0;
        if (w > kMaxGlyphPixels || h > kMaxGlyphPixels) {
            out.tooLarge = true;
            return true;
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.w = int(bm.width);
    out.h = int(bm.rows);
    out.pitch = bm.pitch;
    out.rows = bm.buffer;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    if (out.w > kMaxGlyphPixels || out.h > kMaxGlyphPixels || out.pitch < out.w) out.tooLarge = true;
    return true;
}
#endif

}  // namespace

struct Label::Font {
    struct Glyph {
        float x = 0, y = 0, w = 0, h = 0;  // atlas rectangle in pixels (y from the top)
        float xOffset = 0;                 // pen to the glyph's left edge
        float yOffset = 0;                 // line top to the glyph's top edge
        float advance = 0;
        int page = 0;
    };
    bool ok = false;
    uint64_t generation = Renderer::contextGeneration();
    bool alphaOnly = false;  // TTF atlases store coverage only
    float lineHeight = 0;
    float atlasW = 1, atlasH = 1;
    // Atlas pixels per design unit: glyphs are made at the screen's density
    // and shown at their design size; advances and lines are in design units.
    float density = 1;
    std::vector<Texture2D*> pages;  // retained
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::map<std::pair<uint32_t, uint32_t>, float> kerning;

    // TrueType only: glyphs are added to the atlas the first time they are used.
    TtfFace* face = nullptr;
    TtfFace* fineFace = nullptr;  // at size x density, for the bitmaps; null at 1x
    int side = 0;                 // of the square atlas
    float ascender = 0;
    int penX = 1, penY = 1, rowH = 0;
    std::vector<uint8_t> atlas;  // CPU copy of the page being filled
    size_t atlasPage = 0;        // its index; pages holds it once uploaded
    std::set<std::string>* oversizeReported = nullptr;
    std::string file;  // for log lines

    // Uploads the page being filled if it has no texture yet.
    void uploadPending() {
        if (pages.size() > atlasPage) return;
        Texture2D* t = Texture2D::createAlpha(side, side, atlas.data());
        t->retain();
        pages.push_back(t);
    }

    ~Font() {
        for (Texture2D* t : pages) t->release();
        if (face) closeFace(face);
        if (fineFace) closeFace(fineFace);
    }

    const Glyph* glyph(uint32_t cp) {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return &it->second;
        if (!face || !addGlyph(cp)) return nullptr;
        return &glyphs[cp];
    }

    bool addGlyph(uint32_t cp);
};

namespace {

// One font per TTF file and size, one per .fnt file, for as long as the GL
// context lives. Labels share their font, so one made for an older context
// lives on only while a label still shows it.
std::map<std::string, std::shared_ptr<Label::Font>>& fontCache() {
    static std::map<std::string, std::shared_ptr<Label::Font>> cache;
    return cache;
}

// The cached font for key, unless it was made for an older GL context: then
// the cache lets go of it and the caller makes anew.
std::shared_ptr<Label::Font> cachedFont(const std::string& key, bool& found) {
    auto& cache = fontCache();
    auto it = cache.find(key);
    found = false;
    if (it == cache.end()) return nullptr;
    if (it->second->generation != Renderer::contextGeneration()) {
        cache.erase(it);
        return nullptr;
    }
    found = true;
    return it->second->ok ? it->second : nullptr;
}

uint32_t nextCodepoint(const std::string& s, size_t& i) {
    auto b = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
    uint8_t c = b(i);
    if (c < 0x80) {
        i += 1;
        return c;
    }
    if ((c >> 5) == 6 && (b(i + 1) & 0xC0) == 0x80) {
        uint32_t cp = (uint32_t(c & 0x1F) << 6) | (b(i + 1) & 0x3F);
        i += 2;
        return cp;
    }
    if ((c >> 4) == 14 && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80) {
        uint32_t cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        i += 3;
        return cp;
    }
    if ((c >> 3) == 30 && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80 &&
        (b(i + 3) & 0xC0) == 0x80) {
        uint32_t cp = (uint32_t(c & 0x07) << 18) | (uint32_t(b(i + 1) & 0x3F) << 12) |
                      (uint32_t(b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
        i += 4;
        return cp;
    }
    i += 1;  // stray byte
    return 0xFFFD;
}

std::string resolve(const std::string& file) { return TextureCache::fullPath(file); }

std::shared_ptr<Label::Font> loadTTF(const std::string& file, float size) {
    int px = std::max(1, int(std::lround(size)));
    const int density = pictureDensity();
    std::string key = "ttf:" + file + "@" + std::to_string(px) + "x" + std::to_string(density);
    bool found = false;
    std::shared_ptr<Label::Font> cached = cachedFont(key, found);
    if (found) return cached;
    auto& cache = fontCache();

    auto font = std::make_shared<Label::Font>();
    Label::Font* f = font.get();
    cache[key] = font;
    std::string path = resolve(file);
    float ascender = 0, lineHeight = 0;
    TtfFace* face = openFace(path, px, &ascender, &lineHeight);
    if (!face) {
        // One line per file, whatever sizes are asked of it.
        static std::set<std::string> reported;
        if (reported.insert(path).second)
            logError("label: cannot load font %s: not a readable TrueType file (%s)", file.c_str(),
                     path.c_str());
        return nullptr;
    }
    f->face = face;
    // The 1x face keeps the metrics, so a label has one size at every density.
    if (density > 1) {
        float fineAscender = 0, fineLine = 0;
        f->fineFace = openFace(path, px * density, &fineAscender, &fineLine);
        if (f->fineFace) f->density = float(density);
    }
    f->side = kAtlasSize * int(f->density);
    f->alphaOnly = true;
    f->ascender = ascender;
    f->lineHeight = lineHeight;
    f->atlasW = f->atlasH = float(f->side);
    f->atlas.assign(size_t(f->side) * size_t(f->side), 0);
    f->file = file;
    static std::set<std::string> oversize;
    f->oversizeReported = &oversize;
    // The printable ASCII set goes in at once, so a typical label makes one upload per page.
    for (uint32_t cp = 32; cp < 127; ++cp) f->addGlyph(cp);
    f->uploadPending();
    f->ok = true;
    return font;
}

// "key=value key="quoted value"" into a map.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string k = line.substr(i, eq - i);
        size_t v = eq + 1;
        std::string val;
        if (v < line.size() && line[v] == '"') {
            size_t end = line.find('"', v + 1);
            if (end == std::string::npos) end = line.size();
            val = line.substr(v + 1, end - v - 1);
            i = end + 1;
        } else {
            size_t end = line.find(' ', v);
            if (end == std::string::npos) end = line.size();
            val = line.substr(v, end - v);
            i = end;
        }
        out[k] = val;
    }
    return out;
}

float num(const std::map<std::string, std::string>& m, const char* k, float def = 0) {
    auto it = m.find(k);
    if (it == m.end()) return def;
    char* end = nullptr;
    float v = std::strtof(it->second.c_str(), &end);
    return end == it->second.c_str() ? def : v;
}

// A whole number in [lo, hi], else `def`: a font file may say anything, and
// casting an out-of-range float to an integer is undefined.
long wholeIn(float v, long lo, long hi, long def) {
    return std::isfinite(v) && v >= float(lo) && v <= float(hi) ? long(v) : def;
}

std::shared_ptr<Label::Font> loadBMFont(const std::string& file) {
    // The font of the finest density at or below the screen's that has it;
    // its page lies beside it, at the same density.
    const std::string path1x = resolve(file);
    int density = pictureDensity();
    while (density > 1 && !checkReadable(densityPath(path1x, density))) --density;
    std::string key = "fnt:" + file + "@" + std::to_string(density);
    bool found = false;
    std::shared_ptr<Label::Font> cached = cachedFont(key, found);
    if (found) return cached;
    auto& cache = fontCache();
    auto font = std::make_shared<Label::Font>();
    Label::Font* f = font.get();
    cache[key] = font;

    if (density < pictureDensity()) {
        logAt(LogLevel::Info, "label: no %s; using the %dx font", densityPath(file, pictureDensity()).c_str(),
              density);
    }
    const std::string path = densityPath(path1x, density);
    f->density = float(density);
    const float perPixel = 1.f / f->density;
    std::string text;
    if (const FileReadResult read = readWholeFile(path, text, size_t(4) << 20); !read) {
        if (read.error == FileReadError::Missing) {
            logError("label: cannot load font %s: file not found (%s)", file.c_str(), path.c_str());
        } else {
            logError("label: cannot load font %s: %s (%s)", file.c_str(), read.why.c_str(), path.c_str());
        }
        return nullptr;
    }
    std::istringstream in(text);
    // Pages sit beside the .fnt, at its density, and are loaded by that path
    // as it stands: with a relative resources folder, resolving the resolved
    // path again would prefix it twice.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    if (path.find('/') == std::string::npos) dir.clear();
    bool sawCommon = false;
    std::map<int, std::string> pageFiles;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t sp = line.find(' ');
        std::string tag = line.substr(0, sp);
        auto kv = fields(sp == std::string::npos ? std::string() : line.substr(sp + 1));
        if (tag == "common") {
            sawCommon = true;
            f->lineHeight = num(kv, "lineHeight") * perPixel;
            f->atlasW = std::max(1.f, num(kv, "scaleW", 1));
            f->atlasH = std::max(1.f, num(kv, "scaleH", 1));
        } else if (tag == "page") {
            pageFiles[int(wholeIn(num(kv, "id", -1), -1, 1 << 20, -1))] = kv["file"];
        } else if (tag == "char") {
            Label::Font::Glyph g;
            g.x = num(kv, "x");
            g.y = num(kv, "y");
            g.w = num(kv, "width");
            g.h = num(kv, "height");
            g.xOffset = num(kv, "xoffset") * perPixel;
            g.yOffset = num(kv, "yoffset") * perPixel;
            g.advance = num(kv, "xadvance") * perPixel;
            g.page = int(wholeIn(num(kv, "page"), 0, 1 << 20, 0));
            // Code points only; anything else names no character.
            const long id = wholeIn(num(kv, "id", -1), 0, 0x10FFFF, -1);
            if (id >= 0) f->glyphs[uint32_t(id)] = g;
        } else if (tag == "kerning") {
            const long first = wholeIn(num(kv, "first", -1), 0, 0x10FFFF, -1);
            const long second = wholeIn(num(kv, "second", -1), 0, 0x10FFFF, -1);
            if (first >= 0 && second >= 0)
                f->kerning[{uint32_t(first), uint32_t(second)}] = num(kv, "amount") * perPixel;
        }
    }
    if (!sawCommon || f->lineHeight <= 0 || pageFiles.empty()) {
        logError("label: cannot load font %s: not a BMFont text file (no common or page line)", file.c_str());
        return nullptr;
    }
    int maxPage = pageFiles.rbegin()->first;
    if (maxPage < 0 || maxPage > 64) {
        logError("label: cannot load font %s: bad page id %d", file.c_str(), maxPage);
        return nullptr;
    }
    TextureCache* textures = Director::getInstance()->getTextureCache();
    for (int p = 0; p <= maxPage; ++p) {
        std::string pf = pageFiles.count(p) ? pageFiles[p] : std::string();
        std::string pagePath = pf.empty() || pf[0] == '/' ? pf : dir + pf;
        Texture2D* t = textures ? textures->addImageAtDensity(pagePath, density) : nullptr;
        if (!t) t = Texture2D::createEmpty(1, 1);
        // A missing page draws its glyphs as the magenta placeholder.
        if (t->isPlaceholder())
            logError("label: font %s: page %d picture %s missing", file.c_str(), p, pf.c_str());
        t->retain();
        f->pages.push_back(t);
    }
    f->ok = true;
    return font;
}

}  // namespace

bool Label::Font::addGlyph(uint32_t cp) {
    if (!face) return false;
    GlyphBitmap bm;
    if (!renderGlyph(face, cp, bm)) return false;
    auto blank = [&] {
        glyphs[cp] = Glyph{};
        glyphs[cp].advance = std::isfinite(bm.advance) ? bm.advance : 0.f;
        return true;
    };
    auto oversize = [&] {
        // One line per font file: a damaged font has many such glyphs.
        if (oversizeReported && oversizeReported->insert(file).second)
            logError(
                "label: font %s: glyph U+%04X is %d x %d pixels, larger than a %d px atlas page; not shown",
                file.c_str(), unsigned(cp), bm.w, bm.h, kAtlasSize);
        return blank();
    };
    if (bm.tooLarge) return oversize();
    if (fineFace) {
        const float advance = bm.advance;  // the 1x pen, in design units
        if (!renderGlyph(fineFace, cp, bm)) return false;
        bm.advance = advance;
        if (bm.tooLarge) return oversize();
    }
    const float perPixel = 1.f / density;
    int w = bm.w, h = bm.h;
    if (penX + w + 1 > side) {
        penX = 1;
        penY += rowH + 1;
        rowH = 0;
    }
    if (penY + h + 1 > side) {
        if (atlasPage + 1 >= kMaxAtlasPages) {
            logWarning("label: glyph atlas full; U+%04X not shown", unsigned(cp));
            return blank();
        }
        // A fresh page: the full one keeps its texture, glyphs name their page.
        uploadPending();
        ++atlasPage;
        std::fill(atlas.begin(), atlas.end(), uint8_t(0));
        penX = penY = 1;
        rowH = 0;
    }
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = bm.rows + row * bm.pitch;
        std::copy_n(src, w, &atlas[size_t(penY + row) * size_t(side) + size_t(penX)]);
    }
    Glyph g;
    g.x = float(penX);
    g.y = float(penY);
    g.w = float(w);
    g.h = float(h);
    g.xOffset = float(bm.left) * perPixel;
    g.yOffset = ascender - float(bm.top) * perPixel;
    g.advance = bm.advance;
    g.page = int(atlasPage);
    glyphs[cp] = g;
    if (pages.size() > atlasPage && w > 0 && h > 0) {
        // Upload just the new glyph's rows.
        std::vector<uint8_t> rect(size_t(w) * size_t(h));
        for (int row = 0; row < h; ++row)
            std::copy_n(&atlas[size_t(penY + row) * size_t(side) + size_t(penX)], w,
                        &rect[size_t(row) * size_t(w)]);
        pages[atlasPage]->updateAlpha(penX, penY, w, h, rect.data());
    }
    penX += w + 1;
    rowH = std::max(rowH, h);
    return true;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    l->init();
    l->setAnchorPoint({0.5f, 0.5f});
    l->text_ = text;
    l->h_ = h;
    l->v_ = v;
    l->font_ = loadTTF(fontFile, fontSize);
    l->fontFile_ = fontFile;
    l->ttfSize_ = fontSize;
    l->shader_ = Shader::AlphaOnly;
    l->fixed_ = dimensions;
    l->layout();
    l->autorelease();
    return l;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h) {
    auto* l = new Label();
    l->init();
    l->setAnchorPoint({0.5f, 0.5f});
    l->text_ = text;
    l->h_ = h;
    l->font_ = loadBMFont(fntFile);
    l->fontFile_ = fntFile;
    l->shader_ = Shader::Textured;
    l->layout();
    l->autorelease();
    return l;
}

Label::~Label() = default;

void Label::releaseFonts() { fontCache().clear(); }

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    markRedraw();
    layout();
}

void Label::reloadPictures() {
    if (fontFile_.empty()) return;
    font_ = ttfSize_ > 0 ? loadTTF(fontFile_, ttfSize_) : loadBMFont(fontFile_);
    markRedraw();
    layout();
}

void Label::setTextColor(const Color4B& c) { setAndMark(textColor_, c); }

void Label::layout() {
    quads_.clear();
    quadPages_.clear();
    tex_ = nullptr;
    if (!font_) {
        setContentSize(fixed_);
        return;
    }
    // Lines first: widths decide the alignment offsets.
    struct Placed {
        const Font::Glyph* g;
        float x;
        int line;
    };
    std::vector<Placed> placed;
    std::vector<float> lineWidths{0.f};
    float pen = 0.f;
    uint32_t prev = 0;
    for (size_t i = 0; i < text_.size();) {
        uint32_t cp = nextCodepoint(text_, i);
        if (cp == '\n') {
            lineWidths.push_back(0.f);
            pen = 0.f;
            prev = 0;
            continue;
        }
        const Font::Glyph* g = font_->glyph(cp);
        if (!g) g = font_->glyph('?');
        if (!g) continue;
        if (prev) {
            auto k = font_->kerning.find({prev, cp});
            if (k != font_->kerning.end()) pen += k->second;
        }
        placed.push_back({g, pen, int(lineWidths.size()) - 1});
        pen += g->advance;
        lineWidths.back() = pen;
        prev = cp;
    }
    float width = 0.f;
    for (float w : lineWidths) width = std::max(width, w);
    float height = font_->lineHeight * float(lineWidths.size());
    if (text_.empty()) width = height = 0.f;
    Size size(std::ceil(width), std::ceil(height));
    if (fixed_.width > 0) size.width = fixed_.width;
    if (fixed_.height > 0) size.height = fixed_.height;
    setContentSize(size);

    // Spare height of fixed dimensions goes below, around or above the text.
    float dropY = 0.f;
    if (v_ == TextVAlignment::CENTER) dropY = std::floor((size.height - height) * 0.5f);
    if (v_ == TextVAlignment::BOTTOM) dropY = size.height - height;
    const float aw = font_->atlasW, ah = font_->atlasH;
    for (const Placed& p : placed) {
        const Font::Glyph& g = *p.g;
        if (g.w <= 0 || g.h <= 0) continue;
        float offset = 0.f;
        float lw = lineWidths[size_t(p.line)];
        if (h_ == TextHAlignment::CENTER) offset = std::floor((size.width - lw) * 0.5f);
        if (h_ == TextHAlignment::RIGHT) offset = size.width - lw;
        float left = offset + p.x + g.xOffset;
        float top = size.height - dropY - float(p.line) * font_->lineHeight - g.yOffset;
        // Atlas pixels to design units.
        const float gw = g.w / font_->density, gh = g.h / font_->density;
        float bottom = top - gh;
        float u0 = g.x / aw, u1 = (g.x + g.w) / aw, v0 = g.y / ah, v1 = (g.y + g.h) / ah;
        Quad q;
        q.bl = {{left, bottom}, {}, u0, v1};
        q.br = {{left + gw, bottom}, {}, u1, v1};
        q.tl = {{left, top}, {}, u0, v0};
        q.tr = {{left + gw, top}, {}, u1, v0};
        quads_.push_back(q);
        quadPages_.push_back(g.page);
    }
    if (!font_->pages.empty()) tex_ = font_->pages[0];
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
    if (!font_ || quads_.empty() || displayedOpacity == 0) return;
    const unsigned a = (unsigned(textColor_.a) * displayedOpacity + 127) / 255;
    auto ch = [&](uint8_t text, uint8_t node) {
        return uint8_t((unsigned(text) * node / 255 * a + 127) / 255);
    };
    Color4B c(ch(textColor_.r, color_.r), ch(textColor_.g, color_.g), ch(textColor_.b, color_.b), uint8_t(a));
    std::vector<Quad>& out = scratch_;
    size_t i = 0;
    while (i < quads_.size()) {
        // Runs of one page make one command each.
        int page = quadPages_[i];
        out.clear();
        for (; i < quads_.size() && quadPages_[i] == page; ++i) {
            Quad q = quads_[i];
            for (V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                v->pos = transform.apply(v->pos);
                v->color = c;
            }
            out.push_back(q);
        }
        Texture2D* t = page >= 0 && size_t(page) < font_->pages.size() ? font_->pages[size_t(page)] : tex_;
        renderer.addQuads(globalZ_, t, BlendFunc::ALPHA_PREMULTIPLIED, shader_, out.data(), out.size());
    }
}

}  // namespace engine
