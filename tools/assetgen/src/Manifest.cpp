#include "Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "Canvas.h"

namespace assetgen {

std::string Asset::bytes() const {
    if (kind == AssetKind::Picture) {
        Canvas canvas(width, height);
        draw(canvas.cr(), width, height);
        return encodePng(width, height, canvas.rgba());
    }
    return make();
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

std::string fmt(const char* pattern, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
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
