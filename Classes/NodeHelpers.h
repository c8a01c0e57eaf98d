// One-call builders for the commonest nodes, and the timed actions the stock
// engine lacks: a sound that fills exactly one slot, a picture swap at the end
// of a slot, and a random jitter.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

// Sprite from a picture, placed, added to parent with z, then tagged.
// Returns nullptr (and reports) when parent is null.
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, const engine::Vec2& position,
                             int tag, int zOrder);

// TrueType label (no fixed dimensions, left/top alignment), placed, coloured,
// tagged and added to parent with z. Returns nullptr (and reports) when
// parent is null.
engine::Label* createLabelWithTTF(engine::Node* parent, const std::string& text, const std::string& fontFile,
                                  const engine::Vec2& position, float fontSize, const engine::Color3B& color,
                                  int tag, int zOrder);

// Plays an effect when it starts and stops it when its slot ends, so a long
// recording is cut off and a short one just ends.
class SoundAction : public engine::ActionInterval {
public:
    // Returns nullptr when the duration cannot initialise the timed action.
    static SoundAction* create(const std::string& fileName, float duration, int loop);
    bool initWithFile(const std::string& fileName, float duration, int loop);

    engine::Action* clone() const override;
    // A sound has no reverse: a fresh copy.
    engine::Action* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void stop() override;

    const std::string& getFileName() const { return fileName_; }
    unsigned int getID() const { return soundId_; }
    int getIDD() const { return loop_; }

private:
    std::string fileName_;
    unsigned int soundId_ = 0;
    int loop_ = 0;
};

// Shows a new picture on the target sprite when its slot ends. The swap is a
// separate action on the target, so stopping this one early does not cancel it.
class ImageChangeAction : public engine::ActionInterval {
public:
    static ImageChangeAction* create(const std::string& fileName, float duration);
    bool initWithFile(const std::string& fileName, float duration);

    engine::Action* clone() const override;
    void startWithTarget(engine::Node* target) override;

    const std::string& getFileName() const { return fileName_; }

private:
    std::string fileName_;
};

// Jitters the target by up to +-strength per axis each step and puts it back
// (keeping any movement made by others meanwhile) when it stops.
class FShake : public engine::ActionInterval {
public:
    static FShake* actionWithDuration(float duration, float strength);
    static FShake* actionWithDuration(float duration, float strengthX, float strengthY);
    using engine::ActionInterval::initWithDuration;
    bool initWithDuration(float duration, float strengthX, float strengthY);

    engine::Action* clone() const override;
    void update(float progress) override;
    void stop() override;

    engine::Vec2 getAppliedOffset() const { return {offsetX_, offsetY_}; }
    float getStrengthX() const { return strengthX_; }
    float getStrengthY() const { return strengthY_; }

private:
    float offsetX_ = 0.f, offsetY_ = 0.f;
    float strengthX_ = 0.f, strengthY_ = 0.f;
};
