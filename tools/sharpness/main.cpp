// sharpness: how much finer detail a large shot holds than a small shot of
// the same screen blown up to its size. Sharpness is the mean squared
// gradient of the grey picture; the small shot is scaled up bilinearly
// (pixel centres aligned), as a GPU would scale a smaller picture.
//   sharpness LARGE.png SMALL.png   prints: large  scaled-up  ratio
#include <cstdio>
#include <vector>

#include "engine/render/Texture.h"

namespace {

std::vector<double> grey(const engine::Image& img) {
    std::vector<double> g(size_t(img.width) * size_t(img.height));
    for (size_t i = 0; i < g.size(); ++i) {
        const uint8_t* p = &img.rgba[i * 4];
        g[i] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    return g;
}

std::vector<double> scaledUp(const std::vector<double>& src, int sw, int sh, int w, int h) {
    std::vector<double> out(size_t(w) * size_t(h));
    auto at = [&](int x, int y) {
        x = x < 0 ? 0 : x >= sw ? sw - 1 : x;
        y = y < 0 ? 0 : y >= sh ? sh - 1 : y;
        return src[size_t(y) * size_t(sw) + size_t(x)];
    };
    for (int y = 0; y < h; ++y) {
        const double fy = (y + 0.5) * sh / h - 0.5;
        const int y0 = fy < 0 ? -1 : int(fy);
        const double ty = fy - y0;
        for (int x = 0; x < w; ++x) {
            const double fx = (x + 0.5) * sw / w - 0.5;
            const int x0 = fx < 0 ? -1 : int(fx);
            const double tx = fx - x0;
            const double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
            const double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
            out[size_t(y) * size_t(w) + size_t(x)] = top * (1 - ty) + bottom * ty;
        }
    }
    return out;
}

double meanSquaredGradient(const std::vector<double>& g, int w, int h) {
    double sum = 0;
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const double c = g[size_t(y) * size_t(w) + size_t(x)];
            const double dx = g[size_t(y) * size_t(w) + size_t(x + 1)] - c;
            const double dy = g[size_t(y + 1) * size_t(w) + size_t(x)] - c;
            sum += dx * dx + dy * dy;
        }
    return sum / (double(w - 1) * double(h - 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sharpness LARGE.png SMALL.png\n");
        return 2;
    }
    engine::Image large, small;
    std::string why;
    if (!large.loadPNG(argv[1], &why) || !small.loadPNG(argv[2], &why)) {
        std::fprintf(stderr, "sharpness: %s\n", why.c_str());
        return 1;
    }
    if (large.width < 2 || large.height < 2 || small.width < 1 || small.height < 1) {
        std::fprintf(stderr, "sharpness: pictures too small\n");
        return 1;
    }
    const double s = meanSquaredGradient(grey(large), large.width, large.height);
    const double u =
        meanSquaredGradient(scaledUp(grey(small), small.width, small.height, large.width, large.height),
                            large.width, large.height);
    std::printf("%.3f %.3f %.3f\n", s, u, u > 0 ? s / u : 0.0);
    return 0;
}
