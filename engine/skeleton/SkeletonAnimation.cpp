#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/render/PictureDensity.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

struct BoneData {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;
    Color4F color;
};

struct Region {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the top edge
};

struct RegionAttachment {
    std::string region;
    float x = 0, y = 0, rotation = 0, width = 0, height = 0;
    bool found = false;
    Region uv;
};

struct Skin {
    std::string name;
    std::vector<std::unordered_map<std::string, RegionAttachment>> slots;  // by slot index
};

struct FloatKey {
    float time;
    float value;
};
struct PairKey {
    float time;
    float x, y;
};
struct ColorKey {
    float time;
    Color4F color;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<FloatKey> rotate;
    std::vector<PairKey> translate, scale;
};
struct SlotTimeline {
    int slot = 0;
    std::vector<ColorKey> color;
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
};

}  // namespace

struct SkeletonData {
    Size size;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    std::vector<AnimationData> animations;
    std::string pagePath;
    std::string file;  // for log lines
};

namespace {

using nlohmann::json;

// Through the resources folder only: a stray file of the same name in the
// working folder must not replace the bird.
std::string resolve(const std::string& file) { return TextureCache::fullPath(file); }

// A skeleton or its atlas is text of a few kilobytes.
bool readText(const std::string& path, std::string& out) {
    return bool(readWholeFile(path, out, size_t(4) << 20));
}

// The bird nests six deep and holds a few thousand values; the parsed tree
// costs some hundred bytes a value, so text of nested brackets must be
// turned away before parsing, not after.
constexpr int kMaxJsonDepth = 64;
constexpr size_t kMaxJsonValues = size_t(1) << 18;

std::string jsonTooBig(const std::string& text) {
    int depth = 0;
    size_t values = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            ++values;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return "nested deeper than " + std::to_string(kMaxJsonDepth);
            ++values;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',') {
            ++values;
        }
        if (values > kMaxJsonValues) return "more than " + std::to_string(kMaxJsonValues) + " values";
    }
    return "";
}

// A file that failed, as it was when it failed: size and modification time.
std::string fileStamp(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return "?";
    const auto time = std::filesystem::last_write_time(path, ec);
    return std::to_string(size) + "@" +
           std::to_string(ec ? 0LL : static_cast<long long>(time.time_since_epoch().count()));
}

// "RRGGBBAA" (or "RRGGBB"); anything else reads as opaque white.
Color4F parseColor(const json& j) {
    if (!j.is_string()) return {};
    std::string s = j.get<std::string>();
    if (s.size() != 8 && s.size() != 6) return {};
    unsigned long v = 0;
    try {
        v = std::stoul(s, nullptr, 16);
    } catch (...) {
        return {};
    }
    if (s.size() == 6) v = (v << 8) | 0xff;
    return {float((v >> 24) & 0xff) / 255.f, float((v >> 16) & 0xff) / 255.f, float((v >> 8) & 0xff) / 255.f,
            float(v & 0xff) / 255.f};
}

float num(const json& j, const char* key, float def) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return def;
    return it->get<float>();
}

std::string str(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

struct Atlas {
    std::string page;
    float width = 0, height = 0;
    std::unordered_map<std::string, Rect> regions;
};

bool parseAtlas(const std::string& text, Atlas& atlas, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word) || word[0] == '#') continue;
        if (word == "page") {
            std::getline(ls >> std::ws, atlas.page);
        } else if (word == "size") {
            if (!(ls >> atlas.width >> atlas.height) || atlas.width <= 0 || atlas.height <= 0) {
                error = "bad size on line " + std::to_string(lineNo);
                return false;
            }
        } else if (word == "region") {
            std::string name;
            float x, y, w, h;
            if (!(ls >> name >> x >> y >> w >> h)) {
                error = "bad region on line " + std::to_string(lineNo);
                return false;
            }
            atlas.regions[name] = Rect(x, y, w, h);
        } else {
            error = "unknown entry '" + word + "' on line " + std::to_string(lineNo);
            return false;
        }
    }
    if (atlas.page.empty())
        error = "no page line";
    else if (atlas.width <= 0)
        error = "no size line";
    return error.empty();
}

template <class Key, class Read>
std::vector<Key> readKeys(const json& arr, Read read) {
    std::vector<Key> keys;
    if (!arr.is_array()) return keys;
    for (const json& k : arr) {
        if (!k.is_object()) continue;
        keys.push_back(read(k));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    return keys;
}

using Index = std::unordered_map<std::string, int>;

// Bones come parents first, so each names only bones already read.
std::string parseBones(const json& root, float scale, SkeletonData& d, Index& boneIndex) {
    const json& bones = root.value("bones", json::array());
    if (!bones.is_array() || bones.empty()) return "no bones";
    for (const json& b : bones) {
        BoneData bd;
        bd.name = str(b, "name");
        if (bd.name.empty()) return "a bone without a name";
        std::string parent = str(b, "parent");
        if (!parent.empty()) {
            auto p = boneIndex.find(parent);
            if (p == boneIndex.end()) return "bone '" + bd.name + "' names parent '" + parent + "' before it";
            bd.parent = p->second;
        }
        bd.x = num(b, "x", 0) * scale;
        bd.y = num(b, "y", 0) * scale;
        bd.rotation = num(b, "rotation", 0);
        bd.scaleX = num(b, "scaleX", 1);
        bd.scaleY = num(b, "scaleY", 1);
        boneIndex[bd.name] = int(d.bones.size());
        d.bones.push_back(bd);
    }
    return "";
}

std::string parseSlots(const json& root, SkeletonData& d, const Index& boneIndex, Index& slotIndex) {
    const json& slots = root.value("slots", json::array());
    if (!slots.is_array()) return "\"slots\" is not an array";
    for (const json& s : slots) {
        SlotData sd;
        sd.name = str(s, "name");
        std::string bone = str(s, "bone");
        auto b = boneIndex.find(bone);
        if (b == boneIndex.end()) return "slot '" + sd.name + "' names unknown bone '" + bone + "'";
        sd.bone = b->second;
        sd.attachment = str(s, "attachment");
        sd.color = parseColor(s.value("color", json("ffffffff")));
        slotIndex[sd.name] = int(d.slots.size());
        d.slots.push_back(sd);
    }
    return "";
}

// A region missing from the atlas is kept (it draws nothing) and said once.
std::string parseSkins(const json& root, const Atlas& atlas, float scale, SkeletonData& d,
                       const Index& slotIndex, bool report) {
    const json& skins = root.value("skins", json::object());
    if (!skins.is_object()) return "\"skins\" is not an object";
    for (auto sk = skins.begin(); sk != skins.end(); ++sk) {
        Skin skin;
        skin.name = sk.key();
        skin.slots.resize(d.slots.size());
        if (!sk->is_object()) return "skin '" + skin.name + "' is not an object";
        for (auto sl = sk->begin(); sl != sk->end(); ++sl) {
            auto si = slotIndex.find(sl.key());
            if (si == slotIndex.end() || !sl->is_object()) continue;  // tolerated: nothing to draw it in
            for (auto at = sl->begin(); at != sl->end(); ++at) {
                RegionAttachment ra;
                ra.region = str(*at, "region");
                if (ra.region.empty()) ra.region = at.key();
                ra.x = num(*at, "x", 0) * scale;
                ra.y = num(*at, "y", 0) * scale;
                ra.rotation = num(*at, "rotation", 0);
                auto r = atlas.regions.find(ra.region);
                ra.found = r != atlas.regions.end();
                if (ra.found) {
                    const Rect& px = r->second;
                    ra.uv = {px.origin.x / atlas.width, px.origin.y / atlas.height,
                             (px.origin.x + px.size.width) / atlas.width,
                             (px.origin.y + px.size.height) / atlas.height};
                    ra.width = num(*at, "width", px.size.width) * scale;
                    ra.height = num(*at, "height", px.size.height) * scale;
                } else if (report) {
                    logError("skeleton: %s: region '%s' is not in the atlas", d.file.c_str(),
                             ra.region.c_str());
                }
                skin.slots[size_t(si->second)][at.key()] = ra;
            }
        }
        d.skins.push_back(std::move(skin));
    }
    return "";
}

// An animation without a "duration" lasts until its last key.
std::string parseAnimations(const json& root, float scale, SkeletonData& d, const Index& boneIndex,
                            const Index& slotIndex) {
    const json& anims = root.value("animations", json::object());
    if (!anims.is_object()) return "\"animations\" is not an object";
    for (auto an = anims.begin(); an != anims.end(); ++an) {
        AnimationData ad;
        ad.name = an.key();
        if (!an->is_object()) return "animation '" + ad.name + "' is not an object";
        float lastKey = 0;
        const json& bt = an->value("bones", json::object());
        for (auto b = bt.begin(); bt.is_object() && b != bt.end(); ++b) {
            auto bi = boneIndex.find(b.key());
            if (bi == boneIndex.end())
                return "animation '" + ad.name + "' names unknown bone '" + b.key() + "'";
            BoneTimeline tl;
            tl.bone = bi->second;
            tl.rotate = readKeys<FloatKey>(b->value("rotate", json()), [](const json& k) {
                return FloatKey{num(k, "time", 0), num(k, "angle", 0)};
            });
            tl.translate = readKeys<PairKey>(b->value("translate", json()), [scale](const json& k) {
                return PairKey{num(k, "time", 0), num(k, "x", 0) * scale, num(k, "y", 0) * scale};
            });
            tl.scale = readKeys<PairKey>(b->value("scale", json()), [](const json& k) {
                return PairKey{num(k, "time", 0), num(k, "x", 1), num(k, "y", 1)};
            });
            for (auto& k : tl.rotate) lastKey = std::max(lastKey, k.time);
            for (auto& k : tl.translate) lastKey = std::max(lastKey, k.time);
            for (auto& k : tl.scale) lastKey = std::max(lastKey, k.time);
            ad.bones.push_back(std::move(tl));
        }
        const json& st = an->value("slots", json::object());
        for (auto s = st.begin(); st.is_object() && s != st.end(); ++s) {
            auto si = slotIndex.find(s.key());
            if (si == slotIndex.end())
                return "animation '" + ad.name + "' names unknown slot '" + s.key() + "'";
            SlotTimeline tl;
            tl.slot = si->second;
            tl.color = readKeys<ColorKey>(s->value("color", json()), [](const json& k) {
                return ColorKey{num(k, "time", 0), parseColor(k.value("color", json("ffffffff")))};
            });
            for (auto& k : tl.color) lastKey = std::max(lastKey, k.time);
            ad.slots.push_back(std::move(tl));
        }
        ad.duration = std::max(0.f, num(*an, "duration", lastKey));
        d.animations.push_back(std::move(ad));
    }
    return "";
}

// Throws (nlohmann) or returns an error text; the caller turns both into a log line.
std::string parseSkeleton(const json& root, const Atlas& atlas, float scale, SkeletonData& d, bool report) {
    if (!root.is_object()) return "the top level is not an object";
    if (auto it = root.find("size"); it != root.end() && it->is_object())
        d.size = Size(num(*it, "width", 0) * scale, num(*it, "height", 0) * scale);
    Index boneIndex, slotIndex;
    std::string error = parseBones(root, scale, d, boneIndex);
    if (error.empty()) error = parseSlots(root, d, boneIndex, slotIndex);
    if (error.empty()) error = parseSkins(root, atlas, scale, d, slotIndex, report);
    if (error.empty()) error = parseAnimations(root, scale, d, boneIndex, slotIndex);
    return error;
}

std::shared_ptr<const SkeletonData> load(const std::string& jsonFile, const std::string& atlasFile,
                                         float scale) {
    // Eight birds share one parsed skeleton.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const SkeletonData>> cache;
    std::string jsonPath = resolve(jsonFile), atlasPath = resolve(atlasFile);
    std::string key = jsonPath + "\n" + atlasPath + "\n" + std::to_string(scale);
    std::lock_guard<std::mutex> lock(mutex);
    if (auto hit = cache[key].lock()) return hit;
    // A bad file is read once, not again by every bird on every visit, as
    // long as it stays as it was; what is wrong with it is said once.
    static std::map<std::string, std::string> failed;
    const std::string stamp = fileStamp(jsonPath) + "\n" + fileStamp(atlasPath);
    if (auto f = failed.find(key); f != failed.end() && f->second == stamp) return nullptr;
    failed[key] = stamp;  // until it loads
    static std::set<std::string> reported;
    const bool report = reported.insert(key).second;

    std::string atlasText, jsonText, error;
    if (!readText(atlasPath, atlasText)) {
        if (report) logError("skeleton: cannot read atlas %s", atlasPath.c_str());
        return nullptr;
    }
    Atlas atlas;
    if (!parseAtlas(atlasText, atlas, error)) {
        if (report) logError("skeleton: malformed atlas %s: %s", atlasPath.c_str(), error.c_str());
        return nullptr;
    }
    if (!readText(jsonPath, jsonText)) {
        if (report) logError("skeleton: cannot read %s", jsonPath.c_str());
        return nullptr;
    }
    if (const std::string big = jsonTooBig(jsonText); !big.empty()) {
        if (report) logError("skeleton: malformed JSON in %s: %s", jsonPath.c_str(), big.c_str());
        return nullptr;
    }
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        if (report) logError("skeleton: malformed JSON in %s", jsonPath.c_str());
        return nullptr;
    }
    auto d = std::make_shared<SkeletonData>();
    d->file = jsonFile;
    try {
        error = parseSkeleton(root, atlas, scale, *d, report);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        if (report) logError("skeleton: malformed skeleton %s: %s", jsonPath.c_str(), error.c_str());
        return nullptr;
    }
    // Beside the atlas as named, so that the texture cache resolves it once
    // (a relative resources folder must not be prefixed twice).
    std::filesystem::path page = std::filesystem::path(atlasFile).parent_path() / atlas.page;
    d->pagePath = page.string();
    // At the screen's density or one below it: a browser brings only the
    // set its screen needs, so the 1x page may not be there.
    bool pageThere = false;
    for (int density = pictureDensity(); density >= 1 && !pageThere; --density) {
        std::error_code ec;
        pageThere = std::filesystem::exists(densityPath(TextureCache::fullPath(d->pagePath), density), ec);
    }
    if (report && !pageThere)
        logError("skeleton: atlas %s names missing page %s", atlasPath.c_str(), d->pagePath.c_str());
    cache[key] = d;
    failed.erase(key);
    return d;
}

template <class K>
const K* bracket(const std::vector<K>& keys, float t, float& mix) {
    // Returns the key at or before t; mix is the weight of the next one.
    mix = 0.f;
    if (t <= keys.front().time) return &keys.front();
    if (t >= keys.back().time) return &keys.back();
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    const K* prev = &*(next - 1);
    float span = next->time - prev->time;
    mix = span > 0.f ? (t - prev->time) / span : 0.f;
    return prev;
}

float sample(const std::vector<FloatKey>& keys, float t) {
    float m;
    const FloatKey* k = bracket(keys, t, m);
    return m > 0.f ? k->value + (k[1].value - k->value) * m : k->value;
}

Vec2 sample(const std::vector<PairKey>& keys, float t) {
    float m;
    const PairKey* k = bracket(keys, t, m);
    if (m <= 0.f) return {k->x, k->y};
    return {k->x + (k[1].x - k->x) * m, k->y + (k[1].y - k->y) * m};
}

Color4F sample(const std::vector<ColorKey>& keys, float t) {
    float m;
    const ColorKey* k = bracket(keys, t, m);
    if (m <= 0.f) return k->color;
    const Color4F &a = k->color, &b = k[1].color;
    return {a.r + (b.r - a.r) * m, a.g + (b.g - a.g) * m, a.b + (b.b - a.b) * m, a.a + (b.a - a.a) * m};
}

AffineTransform localTransform(float x, float y, float degrees, float sx, float sy) {
    float r = degrees * float(M_PI) / 180.f;
    float c = std::cos(r), s = std::sin(r);
    return {c * sx, s * sx, -s * sy, c * sy, x, y};
}

uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                     const std::string& atlasFile, float scale) {
    auto* node = new SkeletonAnimation();
    node->init();
    node->autorelease();
    node->data_ = load(jsonFile, atlasFile, scale);
    if (!node->data_) return node;
    const SkeletonData& d = *node->data_;
    for (const SlotData& s : d.slots) node->slots_.push_back({s.name, s.attachment, s.color});
    node->animColor_.assign(d.slots.size(), Color4F());
    node->bones_.resize(d.bones.size());
    for (size_t i = 0; i < d.skins.size(); ++i)
        if (d.skins[i].name == "default") node->skinIndex_ = int(i), node->skin_ = "default";
    node->applyPose();
    return node;
}

SkeletonAnimation::~SkeletonAnimation() {
    if (texture_) texture_->release();
}

Size SkeletonAnimation::getSkeletonSize() const { return data_ ? data_->size : Size(); }

const std::string& SkeletonAnimation::getPagePath() const {
    static const std::string none;
    return data_ ? data_->pagePath : none;
}

bool SkeletonAnimation::setSkin(const std::string& name) {
    markRedraw();
    if (!data_) return false;
    for (size_t i = 0; i < data_->skins.size(); ++i) {
        if (data_->skins[i].name == name) {
            skinIndex_ = int(i);
            skin_ = name;
            return true;
        }
    }
    logError("skeleton: %s has no skin '%s'", data_->file.c_str(), name.c_str());
    return false;
}

int SkeletonAnimation::findAnimation(const std::string& name) const {
    if (!data_) return -1;
    for (size_t i = 0; i < data_->animations.size(); ++i)
        if (data_->animations[i].name == name) return int(i);
    logError("skeleton: %s has no animation '%s'", data_->file.c_str(), name.c_str());
    return -1;
}

void SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    markRedraw();
    int a = findAnimation(name);
    if (a < 0) return;
    Track& t = tracks_[track];
    t.active = true;
    t.current = TrackEntry{a, loop, 0.f, 0.f, 0.f};
    t.queue.clear();
    applyPose();
}

void SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    markRedraw();
    int a = findAnimation(name);
    if (a < 0) return;
    Track& t = tracks_[track];
    delay = std::max(delay, 0.f);
    if (!t.active) {
        t.active = true;
        t.current = TrackEntry{a, loop, delay, -delay, 0.f};
        applyPose();
        return;
    }
    float queuedAt = t.queue.empty() ? t.current.time : 0.f;
    t.queue.push_back(TrackEntry{a, loop, delay, 0.f, queuedAt});
}

std::string SkeletonAnimation::currentAnimation(int track) const {
    auto it = tracks_.find(track);
    if (!data_ || it == tracks_.end() || !it->second.active) return "";
    return data_->animations[size_t(it->second.current.animation)].name;
}

float SkeletonAnimation::trackTime(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() || !it->second.active ? 0.f : it->second.current.time;
}

void SkeletonAnimation::clearTracks() {
    markRedraw();
    tracks_.clear();
    applyPose();
}

SkeletonAnimation::Slot* SkeletonAnimation::findSlot(const std::string& name) {
    for (Slot& s : slots_)
        if (s.name == name) return &s;
    return nullptr;
}

bool SkeletonAnimation::setSlotAlpha(const std::string& name, float alpha) {
    markRedraw();
    Slot* s = findSlot(name);
    if (!s) return false;
    s->color.a = std::clamp(alpha, 0.f, 1.f);
    return true;
}

const SkeletonAnimation::BonePose* SkeletonAnimation::findBone(const std::string& name) const {
    if (!data_) return nullptr;
    for (size_t i = 0; i < data_->bones.size(); ++i)
        if (data_->bones[i].name == name) return &bones_[i];
    return nullptr;
}

float SkeletonAnimation::triggerTime(const TrackEntry& current, const TrackEntry& next) const {
    float duration = data_->animations[size_t(current.animation)].duration;
    if (!current.loop || duration <= 0.f) return duration + next.delay;
    float loops = std::max(1.f, std::ceil(next.queuedAt / duration));
    return loops * duration + next.delay;
}

void SkeletonAnimation::update(float dt) {
    if (!data_) return;
    for (auto& [index, t] : tracks_) {
        if (!t.active) continue;
        markRedraw();
        t.current.time += dt;
        while (!t.queue.empty()) {
            float trigger = triggerTime(t.current, t.queue.front());
            if (t.current.time < trigger) break;
            float carry = t.current.time - trigger;  // keeps the new one in step with the frame clock
            t.current = t.queue.front();
            t.queue.pop_front();
            t.current.time = carry;
        }
    }
    applyPose();
}

void SkeletonAnimation::applyPose() {
    if (!data_) return;
    const SkeletonData& d = *data_;
    for (size_t i = 0; i < d.bones.size(); ++i) {
        const BoneData& b = d.bones[i];
        bones_[i].x = b.x;
        bones_[i].y = b.y;
        bones_[i].rotation = b.rotation;
        bones_[i].scaleX = b.scaleX;
        bones_[i].scaleY = b.scaleY;
    }
    std::fill(animColor_.begin(), animColor_.end(), Color4F());
    for (auto& [index, t] : tracks_) {
        if (!t.active) continue;
        const AnimationData& a = d.animations[size_t(t.current.animation)];
        float time = std::max(t.current.time, 0.f);
        if (a.duration <= 0.f)
            time = 0.f;
        else if (t.current.loop)
            time = std::fmod(time, a.duration);
        else
            time = std::min(time, a.duration);
        for (const BoneTimeline& tl : a.bones) {
            BonePose& p = bones_[size_t(tl.bone)];
            if (!tl.rotate.empty()) p.rotation += sample(tl.rotate, time);
            if (!tl.translate.empty()) {
                Vec2 v = sample(tl.translate, time);
                p.x += v.x;
                p.y += v.y;
            }
            if (!tl.scale.empty()) {
                Vec2 v = sample(tl.scale, time);
                p.scaleX *= v.x;
                p.scaleY *= v.y;
            }
        }
        for (const SlotTimeline& tl : a.slots) {
            if (tl.color.empty()) continue;
            Color4F c = sample(tl.color, time);
            Color4F& out = animColor_[size_t(tl.slot)];
            out = {out.r * c.r, out.g * c.g, out.b * c.b, out.a * c.a};
        }
    }
    for (size_t i = 0; i < d.bones.size(); ++i) {
        BonePose& p = bones_[i];
        AffineTransform local = localTransform(p.x, p.y, p.rotation, p.scaleX, p.scaleY);
        int parent = d.bones[i].parent;
        p.world = parent >= 0 ? bones_[size_t(parent)].world * local : local;
    }
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonAnimation::buildQuads(const AffineTransform& transform, uint8_t displayedOpacity,
                                   std::vector<Quad>& out, std::vector<int>* slotOfQuad) const {
    out.clear();
    if (slotOfQuad) slotOfQuad->clear();
    if (!data_) return;
    const SkeletonData& d = *data_;
    const Skin* skin = skinIndex_ >= 0 ? &d.skins[size_t(skinIndex_)] : nullptr;
    const Skin* fallback = nullptr;
    for (const Skin& s : d.skins)
        if (s.name == "default") fallback = &s;
    float opacity = displayedOpacity / 255.f;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (slot.attachment.empty()) continue;
        const RegionAttachment* att = nullptr;
        for (const Skin* s : {skin, fallback}) {
            if (!s || att) continue;
            auto it = s->slots[i].find(slot.attachment);
            if (it != s->slots[i].end()) att = &it->second;
        }
        if (!att || !att->found) continue;
        const Color4F& ac = animColor_[i];
        float a = slot.color.a * ac.a * opacity;
        if (a <= 0.f) continue;  // hidden: no pixels at all
        Color4B c(toByte(slot.color.r * ac.r * color_.r / 255.f * a),
                  toByte(slot.color.g * ac.g * color_.g / 255.f * a),
                  toByte(slot.color.b * ac.b * color_.b / 255.f * a), toByte(a));
        AffineTransform m = transform * bones_[size_t(d.slots[i].bone)].world *
                            localTransform(att->x, att->y, att->rotation, 1.f, 1.f);
        float hw = att->width * 0.5f, hh = att->height * 0.5f;
        Quad q;
        q.bl = {m.apply({-hw, -hh}), c, att->uv.u0, att->uv.v1};
        q.br = {m.apply({hw, -hh}), c, att->uv.u1, att->uv.v1};
        q.tl = {m.apply({-hw, hh}), c, att->uv.u0, att->uv.v0};
        q.tr = {m.apply({hw, hh}), c, att->uv.u1, att->uv.v0};
        out.push_back(q);
        if (slotOfQuad) slotOfQuad->push_back(int(i));
    }
}

void SkeletonAnimation::reloadPictures() {
    if (texture_) texture_->release();
    texture_ = nullptr;
    textureTried_ = false;
    markRedraw();
}

Texture2D* SkeletonAnimation::getTexture() {
    if (!texture_ && !textureTried_ && data_) {
        textureTried_ = true;
        if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
            texture_ = cache->addImage(data_->pagePath);
            if (texture_) texture_->retain();
        }
    }
    return texture_;
}

void SkeletonAnimation::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
    if (!data_) return;
    buildQuads(transform, displayedOpacity, scratch_);
    if (scratch_.empty()) return;
    renderer.addQuads(globalZ_, getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, Shader::Textured,
                      scratch_.data(), scratch_.size());
}

}  // namespace engine
