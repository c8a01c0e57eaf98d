// The play-along bird: a skeleton in our own JSON format, its text atlas and
// the atlas page. See docs/assets.md for both formats.
#include "Bird.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Art.h"
#include "Manifest.h"
#include "ShelfPack.h"

namespace assetgen {
namespace {

// The scene puts bird k at (115 (k - 1), -70) while key k stands at about
// 108.7 + 113.9 (k - 1), its upper end under a band whose top is at y 318.
// The root bone carries the difference, so bird k stands on the band over key k.
constexpr double kRootX = 104.7;
constexpr double kRootY = 318 + 70;

const Rgb kSkins[8] = {pal::red,  pal::orange, pal::yellow, pal::green,
                       pal::teal, pal::blue,   pal::indigo, pal::pink};

struct Region {
    std::string name;
    int w, h;
    std::function<void(cairo_t*, int, int)> draw;
    int x = 0, y = 0;  // place on the page
};

void drawBody(cairo_t* cr, int w, int h, const Rgb& c) {
    ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 3, h / 2.0 - 3);
    candyFill(cr, c, 4);
    ellipse(cr, w / 2.0 + 4, h * 0.64, w * 0.26, h * 0.24);
    fillStroke(cr, c.lighter(0.55), 0);
    circle(cr, w / 2.0 - 14, h * 0.52, 5);
    circle(cr, w / 2.0 + 22, h * 0.52, 5);
    setColor(cr, pal::pink.alpha(0.6));
    cairo_fill(cr);
}

void drawWing(cairo_t* cr, int w, int h, const Rgb& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, w - 4, h / 2.0);
    cairo_curve_to(cr, w - 8, 2, 8, 0, 3, h / 2.0);
    cairo_curve_to(cr, 10, h - 4, w - 10, h - 2, w - 4, h / 2.0);
    cairo_close_path(cr);
    fillStroke(cr, c.darker(0.15), 3);
}

void drawTail(cairo_t* cr, int w, int h, const Rgb& c) {
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, w - 6, h / 2.0);
        cairo_rotate(cr, (i - 1) * 0.45);
        ellipse(cr, -w / 2.0 + 6, 0, w / 2.0 - 4, 5);
        fillStroke(cr, c.darker(0.1 * i), 3);
        cairo_restore(cr);
    }
}

void drawTuft(cairo_t* cr, int w, int h, const Rgb& c) {
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h - 3);
        cairo_rotate(cr, (i - 1) * 0.5);
        ellipse(cr, 0, -h / 2.0 + 4, 3.5, h / 2.0 - 4);
        fillStroke(cr, c.darker(0.1), 2.5);
        cairo_restore(cr);
    }
}

void drawEyes(cairo_t* cr, int w, int h, const Rgb* lid) {
    for (int d : {-1, 1}) {
        const double x = w / 2.0 + d * 9, y = h / 2.0;
        if (lid) {
            circle(cr, x, y, 7.5);
            fillStroke(cr, *lid, 0);
            cairo_new_path(cr);
            cairo_arc(cr, x, y - 2, 5.5, 0.4, M_PI - 0.4);
            strokeOnly(cr, 2.2);
        } else {
            circle(cr, x, y, 6.5);
            fillStroke(cr, pal::white, 2);
            circle(cr, x + 1, y + 0.5, 4);
            setColor(cr, pal::pupil);
            cairo_fill(cr);
            circle(cr, x - 0.5, y - 1.5, 1.5);
            setColor(cr, pal::white);
            cairo_fill(cr);
        }
    }
}

std::vector<Region> regions() {
    std::vector<Region> r;
    for (int k = 1; k <= 8; ++k) {
        const Rgb c = kSkins[k - 1];
        r.push_back(
            {numberedName("body_%d", k), 72, 66, [c](cairo_t* cr, int w, int h) { drawBody(cr, w, h, c); }});
        r.push_back(
            {numberedName("wing_%d", k), 32, 24, [c](cairo_t* cr, int w, int h) { drawWing(cr, w, h, c); }});
        r.push_back(
            {numberedName("tail_%d", k), 28, 24, [c](cairo_t* cr, int w, int h) { drawTail(cr, w, h, c); }});
        r.push_back(
            {numberedName("tuft_%d", k), 22, 20, [c](cairo_t* cr, int w, int h) { drawTuft(cr, w, h, c); }});
        r.push_back({numberedName("eyelid_%d", k), 36, 18,
                     [c](cairo_t* cr, int w, int h) { drawEyes(cr, w, h, &c); }});
    }
    r.push_back({"eyes", 36, 18, [](cairo_t* cr, int w, int h) { drawEyes(cr, w, h, nullptr); }});
    r.push_back({"beak", 20, 14, [](cairo_t* cr, int w, int h) {
                     polygon(cr, {3, 3, double(w) - 3, 3, w / 2.0, double(h) - 2});
                     fillStroke(cr, pal::orange, 2.5);
                     (void)h;
                 }});
    r.push_back({"feet", 40, 12, [](cairo_t* cr, int w, int h) {
                     for (int d : {-1, 1}) {
                         ellipse(cr, w / 2.0 + d * 10, h / 2.0, 8, 4);
                         fillStroke(cr, pal::orange, 2.5);
                     }
                 }});
    r.push_back({"note_1", 40, 50,
                 [](cairo_t* cr, int w, int h) { iconMusicNote(cr, w / 2.0, h / 2.0, 44, pal::yellow, 2); }});
    r.push_back({"note_2", 44, 50, [](cairo_t* cr, int w, int h) {
                     iconBeamedNotes(cr, w / 2.0 + 2, h / 2.0 + 2, 42, pal::pink, 2);
                 }});
    r.push_back({"note_3", 40, 50, [](cairo_t* cr, int w, int h) {
                     iconMusicNote(cr, w / 2.0 - 4, h / 2.0 + 2, 42, pal::blue, 2);
                     star(cr, w - 9, 9, 8, 3.5, 5);
                     fillStroke(cr, pal::yellow, 2);
                 }});
    return r;
}

constexpr int kPageW = 512, kPageH = 512;

std::vector<Region> packedRegions() {
    std::vector<Region> r = regions();
    if (shelfPack(r, kPageW) > kPageH) {
        std::fprintf(stderr, "assetgen: bird atlas page too small\n");
        std::abort();
    }
    return r;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

struct Bone {
    const char* name;
    const char* parent;
    double x, y;
};
const Bone kBones[] = {
    {"root", "", kRootX, kRootY}, {"hop", "root", 0, 0},    {"body", "hop", 0, 36},
    {"wing", "body", -24, -4},    {"tail", "body", -34, 2}, {"tuft", "body", 4, 33},
    {"face", "body", 6, 8},       {"feet", "hop", 2, 4},    {"music", "root", 6, 118},
};

struct Slot {
    const char* name;
    const char* bone;
    const char* attachment;
    const char* color;
};
const Slot kSlots[] = {
    {"tail", "tail", "tail", "ffffffff"},
    {"feet", "feet", "feet", "ffffffff"},
    {"body", "body", "body", "ffffffff"},
    {"wing", "wing", "wing", "ffffffff"},
    {"eyes", "face", "eyes", "ffffffff"},
    {"eyelid", "face", "eyelid", "ffffffff"},
    {"beak", "face", "beak", "ffffffff"},
    {"tuft", "tuft", "tuft", "ffffffff"},
    {"music_symbol1", "music", "music_symbol1", "ffffff00"},
    {"music_symbol2", "music", "music_symbol2", "ffffff00"},
    {"music_symbol3", "music", "music_symbol3", "ffffff00"},
};

// Where each attachment's quad centre sits in its bone's space.
struct Placement {
    const char* slot;
    double x, y;
};
const Placement kPlacement[] = {
    {"tail", -6, 0},         {"feet", 0, 0},          {"body", 0, 0},          {"wing", -4, 0},
    {"eyes", 0, 0},          {"eyelid", 0, 0},        {"beak", 2, -12},        {"tuft", 0, 8},
    {"music_symbol1", 0, 0}, {"music_symbol2", 0, 0}, {"music_symbol3", 0, 0},
};

std::string regionFor(const std::string& slot, int skin) {
    if (slot == "eyes" || slot == "beak" || slot == "feet") return slot;
    if (slot.rfind("music_symbol", 0) == 0) return "note_" + slot.substr(12);
    return slot + "_" + std::to_string(skin);
}

// Animations: per bone, per timeline, keys of (time, a, b). Slot colour keys
// multiply the slot's own colour, so the eyelid is opaque in the setup pose
// and every animation keys it: hidden, except for the idle loop's blink.
struct Key {
    double t, a, b;
};
struct BoneTimeline {
    const char* bone;
    const char* type;  // rotate, translate, scale
    std::vector<Key> keys;
};
struct ColorKey {
    double t;
    const char* color;
};
struct Animation {
    const char* name;
    double duration;
    std::vector<BoneTimeline> bones;
    std::vector<std::pair<const char*, std::vector<ColorKey>>> slots;
};

std::vector<Animation> animations() {
    return {
        // Idle: breathing, a wing twitch and a blink near the end of the loop.
        {"animation1",
         2.4,
         {{"hop", "scale", {{0, 1, 1}, {1.2, 1.03, 0.96}, {2.4, 1, 1}}},
          {"body", "translate", {{0, 0, 0}, {1.2, 0, 2}, {2.4, 0, 0}}},
          {"wing", "rotate", {{0, 0, 0}, {1.2, 8, 0}, {2.4, 0, 0}}},
          {"tuft", "rotate", {{0, 0, 0}, {0.6, 6, 0}, {1.8, -6, 0}, {2.4, 0, 0}}}},
         {{"eyelid",
           {{0, "ffffff00"},
            {1.98, "ffffff00"},
            {2.0, "ffffffff"},
            {2.16, "ffffffff"},
            {2.18, "ffffff00"}}}}},
        // A hop with two flaps, played once.
        {"animation2",
         0.6,
         {{"hop",
           "translate",
           {{0, 0, 0}, {0.05, 0, 0}, {0.18, 0, 30}, {0.28, 0, 34}, {0.45, 0, 0}, {0.6, 0, 0}}},
          {"hop",
           "scale",
           {{0, 1, 1}, {0.05, 1.12, 0.88}, {0.18, 0.94, 1.08}, {0.35, 1, 1}, {0.48, 1.1, 0.9}, {0.6, 1, 1}}},
          {"wing",
           "rotate",
           {{0, 0, 0}, {0.1, 50, 0}, {0.2, -10, 0}, {0.3, 50, 0}, {0.4, -10, 0}, {0.6, 0, 0}}},
          {"tail", "rotate", {{0, 0, 0}, {0.18, -20, 0}, {0.45, 10, 0}, {0.6, 0, 0}}}},
         {{"eyelid", {{0, "ffffff00"}}}}},
        // Excited: little hops, swaying, flapping, the symbol dancing above.
        {"animation3",
         0.8,
         {{"hop", "translate", {{0, 0, 0}, {0.2, 0, 10}, {0.4, 0, 0}, {0.6, 0, 10}, {0.8, 0, 0}}},
          {"body", "rotate", {{0, 0, 0}, {0.2, 7, 0}, {0.4, 0, 0}, {0.6, -7, 0}, {0.8, 0, 0}}},
          {"wing",
           "rotate",
           {{0, 0, 0},
            {0.1, 40, 0},
            {0.2, 0, 0},
            {0.3, 40, 0},
            {0.4, 0, 0},
            {0.5, 40, 0},
            {0.6, 0, 0},
            {0.7, 40, 0},
            {0.8, 0, 0}}},
          {"music", "translate", {{0, 0, 0}, {0.4, 0, 10}, {0.8, 0, 0}}},
          {"music", "rotate", {{0, -10, 0}, {0.4, 10, 0}, {0.8, -10, 0}}}},
         {{"eyelid", {{0, "ffffff00"}}}}},
    };
}

std::string skeletonJson() {
    const std::vector<Region> reg = packedRegions();
    auto sizeOf = [&](const std::string& name) -> const Region& {
        for (const Region& g : reg)
            if (g.name == name) return g;
        std::fprintf(stderr, "assetgen: no bird region %s\n", name.c_str());
        std::abort();
    };
    // The setup pose's bounding box, tail to beak, feet to the music symbols.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        double bx = 0, by = 0;
        for (std::string bone = kSlots[i].bone; bone != "root";) {
            const Bone* b = nullptr;
            for (const Bone& c : kBones)
                if (bone == c.name) b = &c;
            bx += b->x;
            by += b->y;
            bone = b->parent;
        }
        const Region& g = sizeOf(regionFor(kSlots[i].name, 1));
        minX = std::min(minX, bx + kPlacement[i].x - g.w / 2.0);
        maxX = std::max(maxX, bx + kPlacement[i].x + g.w / 2.0);
        minY = std::min(minY, by + kPlacement[i].y - g.h / 2.0);
        maxY = std::max(maxY, by + kPlacement[i].y + g.h / 2.0);
    }
    std::string j = "{\n";
    j += "\"size\":{\"width\":" + num(maxX - minX) + ",\"height\":" + num(maxY - minY) + "},\n\"bones\":[\n";
    for (size_t i = 0; i < std::size(kBones); ++i) {
        const Bone& b = kBones[i];
        j += std::string("  {\"name\":\"") + b.name + "\",\"parent\":\"" + b.parent + "\",\"x\":" + num(b.x) +
             ",\"y\":" + num(b.y) + ",\"rotation\":0,\"scaleX\":1,\"scaleY\":1}" +
             (i + 1 < std::size(kBones) ? ",\n" : "\n");
    }
    j += "],\n\"slots\":[\n";
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        const Slot& s = kSlots[i];
        j += std::string("  {\"name\":\"") + s.name + "\",\"bone\":\"" + s.bone + "\",\"attachment\":\"" +
             s.attachment + "\",\"color\":\"" + s.color + "\"}" + (i + 1 < std::size(kSlots) ? ",\n" : "\n");
    }
    j += "],\n\"skins\":{\n";
    for (int k = 1; k <= 8; ++k) {
        j += "  \"skin_" + std::to_string(k) + "\":{\n";
        for (size_t i = 0; i < std::size(kSlots); ++i) {
            const Slot& s = kSlots[i];
            const Placement& p = kPlacement[i];
            const std::string region = regionFor(s.name, k);
            const Region& g = sizeOf(region);
            j += std::string("    \"") + s.name + "\":{\"" + s.attachment + "\":{\"region\":\"" + region +
                 "\",\"x\":" + num(p.x) + ",\"y\":" + num(p.y) +
                 ",\"rotation\":0,\"width\":" + std::to_string(g.w) + ",\"height\":" + std::to_string(g.h) +
                 "}}" + (i + 1 < std::size(kSlots) ? ",\n" : "\n");
        }
        j += std::string("  }") + (k < 8 ? ",\n" : "\n");
    }
    j += "},\n\"animations\":{\n";
    const std::vector<Animation> anims = animations();
    for (size_t a = 0; a < anims.size(); ++a) {
        const Animation& an = anims[a];
        j += std::string("  \"") + an.name + "\":{\"duration\":" + num(an.duration) + ",\n    \"bones\":{";
        // Group the timelines by bone, keeping first-seen order.
        std::vector<std::string> order;
        std::map<std::string, std::vector<const BoneTimeline*>> byBone;
        for (const BoneTimeline& t : an.bones) {
            if (!byBone.count(t.bone)) order.push_back(t.bone);
            byBone[t.bone].push_back(&t);
        }
        for (size_t b = 0; b < order.size(); ++b) {
            j += "\n      \"" + order[b] + "\":{";
            const auto& tls = byBone[order[b]];
            for (size_t t = 0; t < tls.size(); ++t) {
                const BoneTimeline& tl = *tls[t];
                const std::string type = tl.type;
                j += "\"" + type + "\":[";
                for (size_t k = 0; k < tl.keys.size(); ++k) {
                    const Key& key = tl.keys[k];
                    j += "{\"time\":" + num(key.t);
                    if (type == "rotate")
                        j += ",\"angle\":" + num(key.a) + "}";
                    else
                        j += ",\"x\":" + num(key.a) + ",\"y\":" + num(key.b) + "}";
                    if (k + 1 < tl.keys.size()) j += ",";
                }
                j += std::string("]") + (t + 1 < tls.size() ? "," : "");
            }
            j += std::string("}") + (b + 1 < order.size() ? "," : "");
        }
        j += "},\n    \"slots\":{";
        for (size_t s = 0; s < an.slots.size(); ++s) {
            j += std::string("\"") + an.slots[s].first + "\":{\"color\":[";
            const auto& keys = an.slots[s].second;
            for (size_t k = 0; k < keys.size(); ++k)
                j += "{\"time\":" + num(keys[k].t) + ",\"color\":\"" + keys[k].color + "\"}" +
                     (k + 1 < keys.size() ? "," : "");
            j += std::string("]}") + (s + 1 < an.slots.size() ? "," : "");
        }
        j += std::string("}}") + (a + 1 < anims.size() ? ",\n" : "\n");
    }
    j += "}\n}\n";
    return j;
}

std::string atlasText() {
    std::string t = "page bird.png\nsize " + std::to_string(kPageW) + " " + std::to_string(kPageH) + "\n";
    for (const Region& g : packedRegions())
        t += "region " + g.name + " " + std::to_string(g.x) + " " + std::to_string(g.y) + " " +
             std::to_string(g.w) + " " + std::to_string(g.h) + "\n";
    return t;
}

void drawPage(cairo_t* cr, int, int) {
    for (const Region& g : packedRegions()) {
        cairo_save(cr);
        cairo_rectangle(cr, g.x, g.y, g.w, g.h);
        cairo_clip(cr);
        cairo_translate(cr, g.x, g.y);
        g.draw(cr, g.w, g.h);
        cairo_restore(cr);
    }
}

}  // namespace

void drawBirdSetupPose(cairo_t* cr, int skin) {
    const std::vector<Region> reg = regions();
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        if (std::string(kSlots[i].name) == "eyelid" || std::string(kSlots[i].name) == "music_symbol2" ||
            std::string(kSlots[i].name) == "music_symbol3")
            continue;
        double bx = 0, by = 0;
        for (std::string bone = kSlots[i].bone; bone != "root";) {
            for (const Bone& c : kBones)
                if (bone == c.name) {
                    bx += c.x;
                    by += c.y;
                    bone = c.parent;
                    break;
                }
        }
        const std::string name = regionFor(kSlots[i].name, skin);
        for (const Region& g : reg)
            if (g.name == name) {
                cairo_save(cr);
                cairo_translate(cr, bx + kPlacement[i].x - g.w / 2.0, -(by + kPlacement[i].y) - g.h / 2.0);
                g.draw(cr, g.w, g.h);
                cairo_restore(cr);
            }
    }
}

void addBird(std::vector<Asset>& out) {
    Asset json;
    json.name = "bird.json";
    json.description =
        "Bird skeleton: bones, slots (three music_symbol slots hidden by alpha), skins skin_1..skin_8 "
        "(red to pink), animations animation1 idle, animation2 hop, animation3 excited";
    json.kind = AssetKind::Skeleton;
    json.make = skeletonJson;
    out.push_back(json);
    Asset atlas;
    atlas.name = "bird.atlas";
    atlas.description = "Bird atlas: the regions of bird.png by name and pixel rectangle";
    atlas.kind = AssetKind::Skeleton;
    atlas.make = atlasText;
    out.push_back(atlas);
    out.push_back(picture("bird.png",
                          "Bird atlas page: bodies, wings, tails, tufts and eyelids in eight colours, eyes, "
                          "beak, feet and three music symbols",
                          kPageW, kPageH, drawPage));
}

}  // namespace assetgen
