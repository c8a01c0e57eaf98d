#include "NodeHelpers.h"

#include "FamilyVoices.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Create.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

Sprite* createSprite(Node* parent, const std::string& file, const Vec2& position, int tag, int zOrder) {
    if (!parent) {
        reportAssert("createSprite", "parent is null");
        return nullptr;
    }
    Sprite* sprite = Sprite::create(file);
    sprite->setPosition(position);
    parent->addChild(sprite, zOrder);
    sprite->setTag(tag);
    return sprite;
}

Label* createLabelWithTTF(Node* parent, const std::string& text, const std::string& fontFile,
                          const Vec2& position, float fontSize, const Color3B& color, int tag, int zOrder) {
    if (!parent) {
        reportAssert("createLabelWithTTF", "parent is null");
        return nullptr;
    }
    Label* label =
        Label::createWithTTF(text, fontFile, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    label->setPosition(position);
    label->setColor(color);
    label->setTag(tag);
    parent->addChild(label, zOrder);
    return label;
}

// --- SoundAction -----------------------------------------------------------

SoundAction* SoundAction::create(const std::string& fileName, float duration, int loop) {
    auto* a = new SoundAction();
    return parkOrFree(a, a->initWithFile(fileName, duration, loop));
}

bool SoundAction::initWithFile(const std::string& fileName, float duration, int loop) {
    if (!initWithDuration(duration)) return false;
    fileName_ = fileName;
    loop_ = loop;
    return true;
}

Action* SoundAction::clone() const { return SoundAction::create(fileName_, duration_, loop_); }

Action* SoundAction::reverse() const { return clone(); }

void SoundAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A family recording stands in for the generated clip; the slot stays.
    soundId_ = AudioEngine::playEffect(familyvoices::clipFor(fileName_), loop_ != 0, 1.0f, 0.0f, 1.0f);
}

void SoundAction::stop() {
    ActionInterval::stop();
    AudioEngine::stopEffect(soundId_);
}

// --- ImageChangeAction -----------------------------------------------------

ImageChangeAction* ImageChangeAction::create(const std::string& fileName, float duration) {
    auto* a = new ImageChangeAction();
    return parkOrFree(a, a->initWithFile(fileName, duration));
}

bool ImageChangeAction::initWithFile(const std::string& fileName, float duration) {
    if (!initWithDuration(duration)) return false;
    fileName_ = fileName;
    return true;
}

Action* ImageChangeAction::clone() const { return ImageChangeAction::create(fileName_, duration_); }

void ImageChangeAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // One frame at 0.1 s that stays on show once it has run.
    Animate* swap = Animate::create({fileName_}, 0.1f, false);
    target->runAction(Sequence::create(DelayTime::create(duration_), swap));
}

// --- FShake ----------------------------------------------------------------

FShake* FShake::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

FShake* FShake::actionWithDuration(float duration, float strengthX, float strengthY) {
    auto* a = new FShake();
    return parkOrFree(a, a->initWithDuration(duration, strengthX, strengthY));
}

bool FShake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    offsetX_ = offsetY_ = 0.f;
    return true;
}

Action* FShake::clone() const { return FShake::actionWithDuration(duration_, strengthX_, strengthY_); }

void FShake::update(float /*progress*/) {
    if (!target_) return;
    constexpr double kTwoPow31 = 2147483648.0;
    const double fx = double(Random::crand()) / kTwoPow31;
    const double fy = double(Random::crand()) / kTwoPow31;
    const float ox = float(2.0 * strengthX_ * fx - strengthX_);
    const float oy = float(2.0 * strengthY_ * fy - strengthY_);
    const Vec2 p = target_->getPosition();
    target_->setPosition(Vec2(p.x - offsetX_ + ox, p.y - offsetY_ + oy));
    offsetX_ = ox;
    offsetY_ = oy;
}

void FShake::stop() {
    if (target_) {
        const Vec2 p = target_->getPosition();
        target_->setPosition(Vec2(p.x - offsetX_, p.y - offsetY_));
    }
    // Stopping twice must not move the node twice.
    offsetX_ = offsetY_ = 0.f;
    ActionInterval::stop();
}
