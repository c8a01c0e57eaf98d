#include "Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "Canvas.h"

namespace assetgen {

namespace {
// The engine's limits for one picture (engine/render/PictureLimits.h).
constexpr long long kMaxSide = 4096, kMaxPixels = 8ll << 20;
}  // namespace

bool Asset::writtenAt(int density) const {
    if (density == 1) return true;
    if (!hasDensities()) return false;
    if (kind != AssetKind::Picture) return true;
    const long long w = (long long)width * density, h = (long long)height * density;
    return w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

std::string Asset::bytes(int density) const {
    if (makeAt) return makeAt(density);
    if (kind == AssetKind::Picture) {
        // The same drawing in design units, on a surface `density` times finer.
        Canvas canvas(width, height, density);
        draw(canvas.cr(), width, height);
        return encodePng(canvas.width(), canvas.height(), canvas.rgba());
    }
    return make();
}

std::string densityPath(const std::string& name, int density) {
    return density == 1 ? name : std::to_string(density) + "x/" + name;
}

std::vector<OutputFile> outputFiles(const std::string& filter) {
    std::vector<OutputFile> out;
    for (const Asset& a : manifest()) {
        if (!filter.empty() && a.name.find(filter) == std::string::npos) continue;
        for (int d : kDensities)
            if (a.writtenAt(d)) out.push_back({densityPath(a.name, d), &a, d});
    }
    return out;
}

Asset picture(std::string name, std::string description, int w, int h,
              std::function<void(cairo_t*, int, int)> draw) {
    Asset a;
    a.name = std::move(name);
    a.description = std::move(description);
    a.kind = AssetKind::Picture;
    a.width = w;
    a.height = h;
    a.draw = std::move(draw);
    return a;
}

const std::vector<Asset>& manifest() {
    static const std::vector<Asset> all = [] {
        std::vector<Asset> v;
        addMenuPictures(v);
        addInstrumentPictures(v);
        addSongPictures(v);
        addSongIcons(v);
        addBoardPictures(v);
        addAnimalPictures(v);
        addBird(v);
        addParticles(v);
        addFonts(v);
        addSounds(v);
        addSpokenClips(v);
        std::set<std::string> seen;
        for (const Asset& a : v) {
            if (!seen.insert(a.name).second) {
                std::fprintf(stderr, "assetgen: %s is listed twice\n", a.name.c_str());
                std::abort();
            }
        }
        return v;
    }();
    return all;
}

const Asset* findAsset(const std::string& name) {
    for (const Asset& a : manifest())
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace assetgen
