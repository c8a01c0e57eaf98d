#include "engine/render/Sprite.h"

#include "engine/render/Texture.h"

namespace engine {

Sprite* Sprite::create(const std::string& file) {
    auto* s = create();
    s->file_ = file;
    return s;
}
Sprite* Sprite::createWithTexture(Texture2D* tex) {
    auto* s = create();
    s->setTexture(tex);
    return s;
}
Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->setAnchorPoint({0.5f, 0.5f});
    s->autorelease();
    return s;
}
Sprite::~Sprite() {
    if (texture_) texture_->release();
}
void Sprite::setTexture(const std::string& file) { file_ = file; }
void Sprite::setTexture(Texture2D* tex) {
    if (tex) tex->retain();
    if (texture_) texture_->release();
    texture_ = tex;
}
void Sprite::setTextureRect(const Rect& r) { rect_ = r; }
void Sprite::draw(Renderer&, const AffineTransform&, uint8_t) {}

Animate* Animate::create(std::vector<std::string> frames, float delayPerUnit, bool restoreOriginal) {
    auto* a = new Animate();
    a->frames_ = std::move(frames);
    a->delay_ = delayPerUnit;
    a->restore_ = restoreOriginal;
    a->initWithDuration(delayPerUnit * float(a->frames_.size()));
    a->autorelease();
    return a;
}
Action* Animate::clone() const { return create(frames_, delay_, restore_); }
void Animate::startWithTarget(Node* t) { ActionInterval::startWithTarget(t); }
void Animate::update(float) {}
void Animate::stop() { ActionInterval::stop(); }

}  // namespace engine
