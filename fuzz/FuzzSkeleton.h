// The two skeleton targets: one fuzzes the JSON with a fixed atlas, the other
// the atlas with a fixed JSON. Both load, pose and animate what they got.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace fuzz {

inline const char* kSkeletonJson = R"({
"size": {"width": 80, "height": 100},
"bones": [
  {"name": "root", "parent": "", "x": 0, "y": 0},
  {"name": "body", "parent": "root", "x": 0, "y": 40, "rotation": 5, "scaleX": 1.1, "scaleY": 0.9},
  {"name": "wing", "parent": "body", "x": -20, "y": 5}
],
"slots": [
  {"name": "body", "bone": "body", "attachment": "body", "color": "ffffffff"},
  {"name": "wing", "bone": "wing", "attachment": "wing", "color": "ffffff80"},
  {"name": "note", "bone": "root", "attachment": "note", "color": "ffffff00"}
],
"skins": {
  "skin_1": {"body": {"body": {"region": "body_1", "width": 60, "height": 70}},
             "wing": {"wing": {"region": "wing_1", "rotation": 30}},
             "note": {"note": {"region": "note_1", "x": 20, "y": 80}}},
  "skin_2": {"body": {"body": {"region": "body_2"}}}
},
"animations": {
  "fly": {"duration": 1,
          "bones": {"wing": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 40}, {"time": 1, "angle": 0}]},
                    "body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 6}],
                             "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 1.2, "y": 0.8}]}},
          "slots": {"note": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "ffffff00"}]}}},
  "idle": {"bones": {"body": {"rotate": [{"time": 0.25, "angle": -3}]}}}
}
})";

inline const char* kSkeletonAtlas =
    "page bird.png\n"
    "size 256 128\n"
    "region body_1 1 1 72 66\n"
    "region wing_1 75 1 32 24\n"
    "region note_1 109 1 28 24\n"
    "region body_2 1 69 72 56\n";

// Loads json + atlas from the scratch folder and plays with the skeleton:
// every skin, every animation (names read from the JSON, when it parses).
inline void exerciseSkeleton(const std::string& jsonText, const std::string& atlasText) {
    const std::string jsonPath = writeScratch("fuzz.json", jsonText);
    const std::string atlasPath = writeScratch("fuzz.atlas", atlasText);
    std::vector<std::string> skins, animations;
    const nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
    if (root.is_object()) {
        auto names = [&](const char* key, std::vector<std::string>& out) {
            auto it = root.find(key);
            if (it == root.end() || !it->is_object()) return;
            for (auto e = it->begin(); e != it->end() && out.size() < 4; ++e) out.push_back(e.key());
        };
        names("skins", skins);
        names("animations", animations);
    }

    engine::SkeletonAnimation* s = engine::SkeletonAnimation::createWithFile(jsonPath, atlasPath, 0.5f);
    FUZZ_CHECK(s != nullptr);
    s->retain();
    std::vector<engine::Quad> quads;
    skins.push_back("no such skin");
    animations.push_back("no such animation");
    for (const std::string& skin : skins) {
        s->setSkin(skin);
        for (const std::string& a : animations) {
            s->setAnimation(0, a, true);
            s->addAnimation(0, a, false, 0.2f);
            s->addAnimation(1, a, false, 0.f);
            for (int i = 0; i < 6; ++i) s->update(0.13f);
            s->buildQuads(engine::AffineTransform::identity(), 255, quads);
        }
    }
    s->clearTracks();
    s->update(0.1f);
    s->release();
    engine::AutoreleasePool::drain();
}

}  // namespace fuzz
