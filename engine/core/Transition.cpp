#include "engine/core/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/core/Touch.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
constexpr int kOverlayTag = 0x7fa0;
}  // namespace

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

bool TransitionScene::initWithDuration(float d, Scene* in) {
    if (!in) return false;
    Scene::init();
    duration_ = (std::isfinite(d) && d > 0.f) ? d : 0.f;
    in->retain();
    in_ = in;
    return true;
}

void TransitionScene::finishTransition() { Director::getInstance()->finishTransition(this, in_); }

Scene* TransitionFade::create(float duration, Scene* in) {
    if (!in) {
        logError("TransitionFade::create: null scene");
        return nullptr;
    }
    auto* t = new TransitionFade();
    t->initWithDuration(duration, in);
    LayerColor* black = LayerColor::create(Color4B(0, 0, 0, 255));
    black->setOpacity(0);
    t->addChild(black, 1 << 30, kOverlayTag);
    t->autorelease();
    return t;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    Director* d = Director::getInstance();
    d->getEventDispatcher()->setEnabled(false);
    elapsed_ = 0.f;
    if (duration_ <= 0.f) {
        update(0.f);
        return;
    }
    firstUpdate_ = true;
    scheduleUpdate();
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (finished_) return;
    // Replaced before it ended: neither scene goes on.
    finished_ = true;
    if (out_ && out_->isRunning()) {
        out_->onExit();
        out_->cleanup();
    }
    if (in_ && in_->isRunning()) {
        in_->onExit();
        in_->cleanup();
    }
}

void TransitionFade::update(float dt) {
    if (finished_) return;
    // The frame that shows the transition first is its time zero.
    if (firstUpdate_) {
        firstUpdate_ = false;
    } else if (std::isfinite(dt) && dt > 0.f) {
        elapsed_ += dt;
    }
    const double half = double(duration_) / 2.0;
    Node* black = getChildByTag(kOverlayTag);
    if (!swapped_ && elapsed_ + kTimeEpsilon >= half) {
        swapped_ = true;
        markRedraw();
        if (out_) {
            if (out_->isRunning()) out_->onExit();
            out_->cleanup();
            out_->release();
            out_ = nullptr;
        }
        if (!in_->isRunning()) in_->onEnter();
    }
    if (black) {
        double p = half > 0 ? std::clamp(elapsed_ / half, 0.0, 2.0) : 2.0;
        double level = p <= 1.0 ? p : 2.0 - p;
        black->setOpacity(uint8_t(std::lround(255.0 * level)));
    }
    if (elapsed_ + kTimeEpsilon >= duration_) {
        finished_ = true;
        unscheduleUpdate();
        finishTransition();
    }
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform,
                           uint8_t parentOpacity) {
    Scene* shown = swapped_ ? in_ : out_;
    if (shown) shown->visit(renderer, parentTransform, parentOpacity);
    Scene::visit(renderer, parentTransform, parentOpacity);  // the black layer on top
}

}  // namespace engine
