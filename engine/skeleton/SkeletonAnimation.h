// A small skeletal-animation runtime: bones, slots, skins of region
// attachments and key-framed animations, read from our JSON skeleton and
// text atlas formats (docs/skeleton.md). The node's origin is the
// skeleton's origin; bones rotate counter-clockwise, y up.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;
struct SkeletonData;

class SkeletonAnimation : public Node {
public:
    struct Slot {
        std::string name;
        std::string attachment;  // "" draws nothing
        // Starts as the setup colour; animations multiply onto it. Alpha 0 hides.
        Color4F color;
    };
    struct BonePose {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // relative to the parent bone
        AffineTransform world;                                     // bone space -> node space
    };

    // Never null: on a bad or missing file logs why and returns an empty node
    // that draws nothing. `scale` multiplies every length in the skeleton.
    static SkeletonAnimation* createWithFile(const std::string& json, const std::string& atlas,
                                             float scale = 1.f);
    ~SkeletonAnimation() override;
    const char* typeName() const override { return "SkeletonAnimation"; }
    // False for the empty node made after a load error.
    bool isValid() const { return data_ != nullptr; }
    // Width and height declared by the skeleton (scaled).
    Size getSkeletonSize() const;

    // Returns false (and logs) when the skin does not exist; the old one stays.
    bool setSkin(const std::string& name);
    const std::string& getSkin() const { return skin_; }

    // Replaces what the track plays and drops its queue. An unknown name is
    // logged and the current animation goes on.
    void setAnimation(int track, const std::string& name, bool loop);
    // Queues after the last animation of the track. After a non-looping one
    // it starts `delay` seconds after that one's end; after a looping one at
    // the end of the loop in progress, plus `delay`. On an idle track it
    // starts `delay` seconds from now.
    void addAnimation(int track, const std::string& name, bool loop, float delay = 0.f);
    // "" when the track plays nothing.
    std::string currentAnimation(int track) const;
    // Seconds into the track's current animation (not wrapped for loops).
    float trackTime(int track) const;
    void clearTracks();

    // nullptr when there is no such slot.
    Slot* findSlot(const std::string& name);
    // Returns false when there is no such slot.
    bool setSlotAlpha(const std::string& name, float alpha);
    const std::vector<Slot>& getSlots() const { return slots_; }

    // The pose computed by the last update (or the setup pose); nullptr for
    // an unknown bone.
    const BonePose* findBone(const std::string& name) const;

    // Advances the tracks and poses the bones. Scheduled on enter.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;
    // The atlas page again, at the density now chosen (at the next draw).
    void reloadPictures() override;
    // The quads draw() queues, in draw order, in the space `transform` maps
    // to; slots that are hidden or have no region give none. `slotOfQuad`
    // (optional) receives each quad's slot index.
    void buildQuads(const AffineTransform& transform, uint8_t displayedOpacity, std::vector<Quad>& out,
                    std::vector<int>* slotOfQuad = nullptr) const;
    // The atlas page, loaded through the texture cache on first use.
    Texture2D* getTexture();
    const std::string& getPagePath() const;

private:
    struct TrackEntry {
        int animation = -1;
        bool loop = false;
        float delay = 0.f;
        float time = 0.f;
        float queuedAt = 0.f;  // the previous entry's time when this one was queued behind it
    };
    struct Track {
        bool active = false;
        TrackEntry current;
        std::deque<TrackEntry> queue;
    };

    SkeletonAnimation() = default;
    int findAnimation(const std::string& name) const;
    float triggerTime(const TrackEntry& current, const TrackEntry& next) const;
    void applyPose();

    std::shared_ptr<const SkeletonData> data_;
    std::string skin_;
    int skinIndex_ = -1;
    std::vector<Slot> slots_;
    std::vector<Color4F> animColor_;
    std::vector<BonePose> bones_;
    std::map<int, Track> tracks_;
    Texture2D* texture_ = nullptr;  // retained
    bool textureTried_ = false;
    mutable std::vector<Quad> scratch_;
};

}  // namespace engine
