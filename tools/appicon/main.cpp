// appicon: the desktop icon, made from the game's own generated art. The
// menu's title plate with its eight little keys hanging under it, over a
// square of the menu's sky and hills, with rounded corners.
//   appicon [--maskable] RESOURCES_DIR OUT.png [SIZE]     (SIZE default 256)
// --maskable: square corners and the logo inside the middle circle, for
// home screens that cut the icon to a shape of their own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

using engine::Image;

namespace {

// Premultiplied float RGBA, rows top to bottom.
struct Canvas {
    int w, h;
    std::vector<float> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0.f) {}
    float* at(int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

// The picture's premultiplied colour at a point (pixel centres at +0.5),
// bilinear, transparent outside.
void sample(const Image& img, float x, float y, float out[4]) {
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    for (int c = 0; c < 4; ++c) out[c] = 0.f;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int sx = x0 + i, sy = y0 + j;
            if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
            const float wgt = (i ? tx : 1.f - tx) * (j ? ty : 1.f - ty);
            const uint8_t* p = &img.rgba[(size_t(sy) * size_t(img.width) + size_t(sx)) * 4];
            const float a = p[3] / 255.f;
            for (int c = 0; c < 3; ++c) out[c] += wgt * a * (p[c] / 255.f);
            out[3] += wgt * a;
        }
}

// Draws the source rectangle (sx, sy, sw, sh) of img into the canvas
// rectangle (dx, dy, dw, dh), over what is there, averaging 4 x 4 samples per
// pixel so that a large picture shrinks without jagged edges.
void draw(Canvas& cv, const Image& img, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
          float dh) {
    const int n = 4;
    const int x0 = std::max(0, int(std::floor(dx))), x1 = std::min(cv.w, int(std::ceil(dx + dw)));
    const int y0 = std::max(0, int(std::floor(dy))), y1 = std::min(cv.h, int(std::ceil(dy + dh)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const float px = float(x) + (float(i) + 0.5f) / n, py = float(y) + (float(j) + 0.5f) / n;
                    if (px < dx || py < dy || px >= dx + dw || py >= dy + dh) continue;
                    float s[4];
                    sample(img, sx + (px - dx) / dw * sw, sy + (py - dy) / dh * sh, s);
                    for (int c = 0; c < 4; ++c) acc[c] += s[c] / float(n * n);
                }
            float* d = cv.at(x, y);
            for (int c = 0; c < 4; ++c) d[c] = acc[c] + d[c] * (1.f - acc[3]);
        }
}

bool load(const std::string& dir, const std::string& file, Image& img) {
    std::string why;
    if (img.loadPNG(dir + "/" + file, &why)) return true;
    std::fprintf(stderr, "appicon: %s/%s: %s\n", dir.c_str(), file.c_str(), why.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool maskable = argc > 1 && std::string(argv[1]) == "--maskable";
    if (maskable) {
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: appicon [--maskable] RESOURCES_DIR OUT.png [SIZE]\n");
        return 2;
    }
    const std::string dir = argv[1], out = argv[2];
    const int size = argc == 4 ? std::atoi(argv[3]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "appicon: SIZE must be 16..1024\n");
        return 2;
    }
    Image bg, title, keys[8];
    bool ok = load(dir, "bg.png", bg) && load(dir, "title_1.png", title);
    for (int k = 0; k < 8 && ok; ++k) ok = load(dir, "title_key" + std::to_string(k + 1) + ".png", keys[k]);
    if (!ok) return 1;

    Canvas cv(size, size);
    const float s = float(size);
    // The sky and hills: a square from the middle of the wide background.
    const float side = float(std::min(bg.width, bg.height));
    draw(cv, bg, (float(bg.width) - side) / 2, float(bg.height) - side, side, side, 0, 0, s, s);

    // The logo as the menu lays it out (design units, y up): the plate's
    // middle at (512.415, 559.643) and each key's middle under it; the keys
    // are drawn first, behind the plate.
    const float keyX[8] = {336.906f, 382.016f, 431.126f, 478.236f, 525.346f, 573.455f, 620.565f, 666.675f};
    const float keyY[8] = {425.122f, 437.955f, 449.603f, 454.038f, 456.298f, 450.615f, 441.065f, 426.104f};
    const float titleX = 512.415f, titleY = 559.643f;
    const float left = titleX - float(title.width) / 2, right = titleX + float(title.width) / 2;
    const float top = titleY + float(title.height) / 2, bottom = keyY[0] - float(keys[0].height) / 2;
    // A maskable icon's safe zone is the circle of 0.8 of its side: the
    // logo's corners stay inside it.
    const float margin = s * (maskable ? 0.17f : 0.06f);
    const float k = (s - 2 * margin) / (right - left);
    const float ox = margin, oy = (s - (top - bottom) * k) / 2;  // centred vertically
    auto place = [&](const Image& img, float cx, float cy) {
        const float w = float(img.width) * k, h = float(img.height) * k;
        draw(cv, img, 0, 0, float(img.width), float(img.height), ox + (cx - left) * k - w / 2,
             oy + (top - cy) * k - h / 2, w, h);
    };
    for (int i = 0; i < 8; ++i) place(keys[i], keyX[i], keyY[i]);
    place(title, titleX, titleY);

    // Rounded corners, anti-aliased over one pixel.
    const float r = s * 0.18f;
    for (int y = 0; y < size && !maskable; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float cx = std::clamp(px, r, s - r), cy = std::clamp(py, r, s - r);
            const float dist = std::hypot(px - cx, py - cy);
            const float cover = std::clamp(r - dist + 0.5f, 0.f, 1.f);
            float* d = cv.at(x, y);
            for (int c = 0; c < 4; ++c) d[c] *= cover;
        }

    Image icon;
    icon.width = size;
    icon.height = size;
    icon.rgba.resize(size_t(size) * size_t(size) * 4);
    for (size_t i = 0; i < size_t(size) * size_t(size); ++i) {
        const float* p = &cv.px[i * 4];
        const float a = p[3];
        for (int c = 0; c < 3; ++c)
            icon.rgba[i * 4 + size_t(c)] =
                uint8_t(std::lround(std::clamp(a > 0 ? p[c] / a : 0.f, 0.f, 1.f) * 255));
        // Full bleed: the sky's edge texels, half outside the picture, opaque.
        icon.rgba[i * 4 + 3] = maskable ? 255 : uint8_t(std::lround(std::clamp(a, 0.f, 1.f) * 255));
    }
    if (!icon.savePNG(out)) {
        std::fprintf(stderr, "appicon: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
