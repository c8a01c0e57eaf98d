#include "engine/render/PictureDensity.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
int gDensity = 1;
}  // namespace

int pictureDensityFor(float frameW, float frameH) {
    if (!(frameW > 0.f) || !(frameH > 0.f)) return 1;  // no frame yet (NaN fails too)
    const double r = std::max(double(frameW) / 1024.0, double(frameH) / 768.0);
    for (int d = 1; d <= kMaxPictureDensity; ++d)
        if (double(d) >= r - 0.01) return d;
    return kMaxPictureDensity;
}

int pictureDensity() { return gDensity; }

void setPictureDensity(int density) { gDensity = std::clamp(density, 1, kMaxPictureDensity); }

std::string densityPath(const std::string& path, int density) {
    if (density <= 1 || path.empty()) return path;
    const std::string folder = std::to_string(density) + "x/";
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return folder + path;
    return path.substr(0, slash + 1) + folder + path.substr(slash + 1);
}

}  // namespace engine
