#include "engine/core/Action.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

// Slack for comparing accumulated frame times with durations: far below a
// frame, far above float rounding, so 30 frames of 1/60 s reach 0.5 s.
constexpr double kTimeEpsilon = 1e-6;
constexpr double kForever = std::numeric_limits<double>::infinity();

float saneDuration(float d) { return (std::isfinite(d) && d > 0.f) ? d : 0.f; }
double saneDt(float dt) { return (std::isfinite(dt) && dt > 0.f) ? double(dt) : 0.0; }

// How long an action still needs; instant actions need nothing.
double remainingOf(const Action* a) {
    if (auto* i = dynamic_cast<const ActionInterval*>(a)) return i->remainingTime();
    return 0.0;
}

// Retains the non-null entries; null entries are dropped.
std::vector<Action*> retainAll(const std::vector<Action*>& in) {
    std::vector<Action*> out;
    for (Action* a : in) {
        if (a) {
            a->retain();
            out.push_back(a);
        }
    }
    return out;
}

template <class T>
T* finish(T* a) {
    a->autorelease();
    return a;
}

}  // namespace

// ---------------------------------------------------------------- bases

void Action::startWithTarget(Node* target) { target_ = target; }

// Clearing the target tells a container that is stepping us that we were
// stopped from outside (the node was removed, or its actions stopped).
void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float d) {
    duration_ = saneDuration(d);
    elapsed_ = 0.f;
    elapsedExact_ = 0.0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.f;
    elapsedExact_ = 0.0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    firstTick_ = false;
    elapsedExact_ += saneDt(dt);
    elapsed_ = float(elapsedExact_);
    float p = 1.f;
    if (duration_ > 0.f && elapsedExact_ + kTimeEpsilon < duration_) {
        p = float(std::clamp(elapsedExact_ / duration_, 0.0, 1.0));
    }
    update(p);
}

bool ActionInterval::isDone() const { return !firstTick_ && elapsedExact_ + kTimeEpsilon >= duration_; }

double ActionInterval::remainingTime() const {
    if (std::isinf(duration_)) return kForever;
    return std::max(0.0, double(duration_) - elapsedExact_);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    if (done_) return;
    done_ = true;
    update(1.f);
}

// ---------------------------------------------------------------- motions

MoveTo* MoveTo::create(float d, const Vec2& to) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = to;
    return finish(a);
}
Action* MoveTo::clone() const { return create(duration_, end_); }
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (!t) return;
    start_ = t->getPosition();
    delta_ = end_ - start_;
}
void MoveTo::update(float p) {
    if (!target_) return;
    target_->setPosition(p >= 1.f ? end_ : start_ + delta_ * p);
}

MoveBy* MoveBy::create(float d, const Vec2& by) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = by;
    return finish(a);
}
Action* MoveBy::clone() const { return create(duration_, delta_); }
Action* MoveBy::reverse() const { return create(duration_, -delta_); }
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (!t) return;
    start_ = previous_ = t->getPosition();
}
void MoveBy::update(float p) {
    if (!target_) return;
    // Moves made by others meanwhile are kept (shakes, parallel moves).
    Vec2 now = target_->getPosition();
    start_ += now - previous_;
    Vec2 next = start_ + delta_ * p;
    target_->setPosition(next);
    previous_ = next;
}

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a);
}
Action* ScaleTo::clone() const { return create(duration_, endX_, endY_); }
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (!t) return;
    startX_ = t->getScaleX();
    startY_ = t->getScaleY();
}
void ScaleTo::update(float p) {
    if (!target_) return;
    if (p >= 1.f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * p, startY_ + (endY_ - startY_) * p);
}

RotateTo* RotateTo::create(float d, float deg) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->end_ = deg;
    return finish(a);
}
RotateTo* RotateTo::create(float d, float deg, float step) {
    RotateTo* a = create(d, deg);
    if (a && std::isfinite(step) && step > 0.f) a->step_ = step;
    return a;
}
Action* RotateTo::clone() const { return create(duration_, end_, step_); }
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (!t) return;
    // Turn the short way round.
    start_ = std::fmod(t->getRotation(), 360.f);
    delta_ = end_ - start_;
    delta_ = std::fmod(delta_, 360.f);
    if (delta_ > 180.f) delta_ -= 360.f;
    if (delta_ < -180.f) delta_ += 360.f;
}
void RotateTo::update(float p) {
    if (!target_) return;
    if (p >= 1.f) {
        target_->setRotation(start_ + delta_);
    } else if (step_ > 0.f) {
        // Never past the end, which need not be a whole number of steps away.
        const float turned = std::round(delta_ * p / step_) * step_;
        target_->setRotation(start_ + (std::fabs(turned) < std::fabs(delta_) ? turned : delta_));
    } else {
        target_->setRotation(start_ + delta_ * p);
    }
}

RotateBy* RotateBy::create(float d, float deg) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->delta_ = deg;
    return finish(a);
}
Action* RotateBy::clone() const { return create(duration_, delta_); }
Action* RotateBy::reverse() const { return create(duration_, -delta_); }
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (t) start_ = t->getRotation();
}
void RotateBy::update(float p) {
    if (target_) target_->setRotation(start_ + delta_ * p);
}

SkewBy* SkewBy::create(float d, float sx, float sy) {
    auto* a = new SkewBy();
    a->initWithDuration(d);
    a->dx_ = sx;
    a->dy_ = sy;
    return finish(a);
}
Action* SkewBy::clone() const { return create(duration_, dx_, dy_); }
Action* SkewBy::reverse() const { return create(duration_, -dx_, -dy_); }
void SkewBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (!t) return;
    startX_ = t->getSkewX();
    startY_ = t->getSkewY();
}
void SkewBy::update(float p) {
    if (!target_) return;
    target_->setSkewX(startX_ + dx_ * p);
    target_->setSkewY(startY_ + dy_ * p);
}

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return finish(a);
}
Action* FadeTo::clone() const { return create(duration_, to_); }
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (t) from_ = t->getOpacity();
}
void FadeTo::update(float p) {
    if (!target_) return;
    float v = float(from_) + (float(to_) - float(from_)) * p;
    target_->setOpacity(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    a->to_ = 255;
    return finish(a);
}
Action* FadeIn::clone() const { return create(duration_); }
Action* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->to_ = 0;
    return finish(a);
}
Action* FadeOut::clone() const { return create(duration_); }
Action* FadeOut::reverse() const { return FadeIn::create(duration_); }

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return finish(a);
}
Action* DelayTime::clone() const { return create(duration_); }
Action* DelayTime::reverse() const { return create(duration_); }

// ---------------------------------------------------------------- instants

Show* Show::create() { return finish(new Show()); }
Action* Show::clone() const { return create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return finish(new Hide()); }
Action* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return finish(a);
}
Action* CallFunc::clone() const { return create(fn_); }
void CallFunc::update(float) {
    if (fn_) {
        auto fn = fn_;  // the call may stop and free this action
        fn();
    }
}

RemoveSelf* RemoveSelf::create() { return finish(new RemoveSelf()); }
Action* RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(std::vector<Action*> actions) {
    auto* s = new Sequence();
    s->actions_ = retainAll(actions);
    double total = 0.0;
    for (Action* a : s->actions_) {
        if (auto* i = dynamic_cast<ActionInterval*>(a)) total += i->getDuration();
    }
    s->initWithDuration(float(total));
    if (std::isinf(total)) s->duration_ = std::numeric_limits<float>::infinity();
    return finish(s);
}

Sequence::~Sequence() {
    for (Action* a : actions_) a->release();
}

Action* Sequence::clone() const {
    std::vector<Action*> copies;
    for (Action* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

Action* Sequence::reverse() const {
    std::vector<Action*> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        Action* r = (*it)->reverse();
        rev.push_back(r ? r : (*it)->clone());
    }
    return create(rev);
}

void Sequence::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    current_ = 0;
    started_ = false;
    done_ = false;
}

void Sequence::step(float dt) {
    if (done_) return;
    firstTick_ = false;
    double remaining = saneDt(dt);
    elapsedExact_ += remaining;
    elapsed_ = float(elapsedExact_);
    Node* target = target_;
    while (current_ < actions_.size()) {
        Action* a = actions_[current_];
        if (!started_) {
            a->startWithTarget(target);
            started_ = true;
        }
        double need = remainingOf(a);
        if (remaining + kTimeEpsilon >= need) {
            // This child ends inside this step; the time left carries on.
            a->step(float(need));
            if (!target_) return;  // stopped from inside (node removed)
            if (!a->isDone()) return;
            a->stop();
            started_ = false;
            ++current_;
            remaining = std::max(0.0, remaining - need);
        } else {
            a->step(float(remaining));
            return;
        }
    }
    done_ = true;
}

void Sequence::stop() {
    if (started_ && current_ < actions_.size()) {
        started_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

bool Sequence::isDone() const { return done_; }

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(std::vector<Action*> actions) {
    auto* s = new Spawn();
    s->actions_ = retainAll(actions);
    float longest = 0.f;
    for (Action* a : s->actions_) {
        if (auto* i = dynamic_cast<ActionInterval*>(a)) longest = std::max(longest, i->getDuration());
    }
    s->initWithDuration(longest);
    return finish(s);
}

Spawn::~Spawn() {
    for (Action* a : actions_) a->release();
}

Action* Spawn::clone() const {
    std::vector<Action*> copies;
    for (Action* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

void Spawn::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    for (Action* a : actions_) {
        a->startWithTarget(t);
        if (!target_) return;
    }
}

void Spawn::step(float dt) {
    firstTick_ = false;
    double d = saneDt(dt);
    elapsedExact_ += d;
    elapsed_ = float(elapsedExact_);
    for (Action* a : actions_) {
        if (a->getTarget() == nullptr) continue;  // finished earlier
        double need = remainingOf(a);
        a->step(float(std::min(d, need)));
        if (!target_) return;
        if (a->isDone()) a->stop();
    }
}

void Spawn::stop() {
    for (Action* a : actions_) {
        if (a->getTarget()) a->stop();
    }
    ActionInterval::stop();
}

bool Spawn::isDone() const {
    if (firstTick_) return false;
    for (Action* a : actions_) {
        if (a->getTarget()) return false;
    }
    return true;
}

// ---------------------------------------------------------------- repeats

RepeatForever* RepeatForever::create(Action* inner) {
    if (!inner) {
        logError("RepeatForever::create: null action");
        return nullptr;
    }
    auto* r = new RepeatForever();
    r->initWithDuration(0.f);
    r->duration_ = std::numeric_limits<float>::infinity();
    inner->retain();
    r->inner_ = inner;
    return finish(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

Action* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    inner_->startWithTarget(t);
}

void RepeatForever::step(float dt) {
    firstTick_ = false;
    double remaining = saneDt(dt);
    elapsedExact_ += remaining;
    elapsed_ = float(elapsedExact_);
    Node* target = target_;
    for (int rounds = 0; rounds < 1000; ++rounds) {
        double need = remainingOf(inner_);
        if (remaining + kTimeEpsilon < need) {
            inner_->step(float(remaining));
            return;
        }
        inner_->step(float(need));
        if (!target_) return;  // e.g. a RemoveSelf inside
        if (!inner_->isDone()) return;
        inner_->stop();
        inner_->startWithTarget(target);
        remaining = std::max(0.0, remaining - need);
        // A zero-length body runs once per frame rather than spinning.
        if (need <= kTimeEpsilon || remaining <= kTimeEpsilon) return;
    }
}

void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

Repeat* Repeat::create(Action* inner, unsigned times) {
    if (!inner) {
        logError("Repeat::create: null action");
        return nullptr;
    }
    auto* r = new Repeat();
    double each = remainingOf(inner);
    r->initWithDuration(float(each * times));
    inner->retain();
    r->inner_ = inner;
    r->times_ = times;
    return finish(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Action* Repeat::clone() const { return create(inner_->clone(), times_); }

void Repeat::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    count_ = 0;
    innerStarted_ = false;
    if (times_ > 0) {
        inner_->startWithTarget(t);
        innerStarted_ = true;
    }
}

void Repeat::step(float dt) {
    firstTick_ = false;
    double remaining = saneDt(dt);
    elapsedExact_ += remaining;
    elapsed_ = float(elapsedExact_);
    Node* target = target_;
    while (count_ < times_) {
        double need = remainingOf(inner_);
        if (remaining + kTimeEpsilon < need) {
            inner_->step(float(remaining));
            return;
        }
        inner_->step(float(need));
        if (!target_) return;
        if (!inner_->isDone()) return;
        inner_->stop();
        innerStarted_ = false;
        ++count_;
        remaining = std::max(0.0, remaining - need);
        if (count_ < times_) {
            inner_->startWithTarget(target);
            innerStarted_ = true;
        }
    }
}

void Repeat::stop() {
    if (innerStarted_ && inner_->getTarget()) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

bool Repeat::isDone() const { return !firstTick_ && count_ >= times_; }

// ---------------------------------------------------------------- eases

bool ActionEase::initWithAction(ActionInterval* inner) {
    if (!inner) return false;
    initWithDuration(inner->getDuration());
    inner->retain();
    inner_ = inner;
    return true;
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    inner_->startWithTarget(t);
}

void ActionEase::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float p) { inner_->update(ease(p)); }

namespace {

float bounceOut(float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    constexpr float k = 7.5625f;
    if (t < 1.f / 2.75f) return k * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

}  // namespace

EaseBounceIn* EaseBounceIn::create(ActionInterval* inner) {
    if (!inner) {
        logError("EaseBounceIn::create: null action");
        return nullptr;
    }
    auto* e = new EaseBounceIn();
    e->initWithAction(inner);
    return finish(e);
}
Action* EaseBounceIn::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* inner) {
    if (!inner) {
        logError("EaseBounceOut::create: null action");
        return nullptr;
    }
    auto* e = new EaseBounceOut();
    e->initWithAction(inner);
    return finish(e);
}
Action* EaseBounceOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }

EaseBackInOut* EaseBackInOut::create(ActionInterval* inner) {
    if (!inner) {
        logError("EaseBackInOut::create: null action");
        return nullptr;
    }
    auto* e = new EaseBackInOut();
    e->initWithAction(inner);
    return finish(e);
}
Action* EaseBackInOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }

float EaseBounceIn::ease(float p) const { return 1.f - bounceOut(1.f - p); }

float EaseBounceOut::ease(float p) const { return bounceOut(p); }

float EaseBackInOut::ease(float p) const {
    if (p <= 0.f) return 0.f;
    if (p >= 1.f) return 1.f;
    constexpr float s = 1.70158f * 1.525f;
    float t = p * 2.f;
    if (t < 1.f) return 0.5f * (t * t * ((s + 1.f) * t - s));
    t -= 2.f;
    return 0.5f * (t * t * ((s + 1.f) * t + s) + 2.f);
}

}  // namespace engine
