#include "engine/render/Sprite.h"

#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

Texture2D* cachedTexture(const std::string& file) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache ? cache->addImage(file) : nullptr;
}

}  // namespace

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = create();
    if (s) s->setTexture(file);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* tex) {
    Sprite* s = create();
    if (s) s->setTexture(tex);
    return s;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->setAnchorPoint({0.5f, 0.5f});
    return parkOrFree(s, s->init());
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    Texture2D* t = cachedTexture(file);
    if (t) {
        setTexture(t);
        file_ = file;
    }
}

void Sprite::setTexture(Texture2D* tex) {
    if (tex) tex->retain();
    if (texture_) texture_->release();
    // Screens set the picture they already show every frame; that changes nothing.
    if (tex != texture_) markRedraw();
    texture_ = tex;
    file_.clear();
    // The rectangle is in the picture's pixels, the size in design units.
    const Size px = tex ? Size(float(tex->getPixelsWide()), float(tex->getPixelsHigh())) : Size::ZERO;
    setAndMark(rect_, Rect(0, 0, px.width, px.height));
    setContentSize(tex ? tex->getContentSize() : Size::ZERO);
}

void Sprite::reloadPictures() {
    if (!file_.empty()) setTexture(std::string(file_));
}

void Sprite::setTextureRect(const Rect& r) {
    setAndMark(rect_, r);
    const float d = texture_ ? float(texture_->getDensity()) : 1.f;
    setContentSize(Size(r.size.width / d, r.size.height / d));
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) {
    if (!texture_ || displayedOpacity == 0) return;
    const float w = contentSize_.width, h = contentSize_.height;
    if (w <= 0.f || h <= 0.f) return;

    const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;  // v0 is the picture's top row
    if (tw > 0 && th > 0) {
        u0 = rect_.origin.x / tw;
        u1 = (rect_.origin.x + rect_.size.width) / tw;
        v0 = rect_.origin.y / th;
        v1 = (rect_.origin.y + rect_.size.height) / th;
    }
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);

    // Premultiplied: the tint and the opacity both scale the colour.
    const unsigned a = displayedOpacity;
    Color4B c(uint8_t((color_.r * a + 127) / 255), uint8_t((color_.g * a + 127) / 255),
              uint8_t((color_.b * a + 127) / 255), uint8_t(a));
    Quad q;
    q.bl = {transform.apply({0, 0}), c, u0, v1};
    q.br = {transform.apply({w, 0}), c, u1, v1};
    q.tl = {transform.apply({0, h}), c, u0, v0};
    q.tr = {transform.apply({w, h}), c, u1, v0};
    renderer.addQuads(globalZ_, texture_, blend_, Shader::Textured, &q, 1);
}

// ---------------------------------------------------------------------------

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

void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    auto* s = dynamic_cast<Sprite*>(t);
    original_ = s ? s->getFileName() : std::string();
    shown_ = -1;
}

void Animate::update(float p) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || frames_.empty()) return;
    // Frame i shows from i/n of the way; the last stays at p == 1.
    int n = int(frames_.size());
    int i = std::min(n - 1, int(p * float(n)));
    if (p >= 1.f) i = n - 1;
    if (i != shown_) {
        shown_ = i;
        s->setTexture(frames_[size_t(i)]);
    }
    if (p >= 1.f && restore_ && !original_.empty()) {
        s->setTexture(original_);
        shown_ = n;
    }
}

void Animate::stop() {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (s && restore_ && !original_.empty() && s->getFileName() != original_) s->setTexture(original_);
    ActionInterval::stop();
}

}  // namespace engine
