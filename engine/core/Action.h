// Actions change a node over time. Interval actions accumulate dt and step
// with progress in [0, 1]; instant actions fire when reached. An action counts
// as running on its target from runAction until the update in which it
// finishes (a Sequence counts as one). Durations that are NaN, infinite or
// negative are treated as 0; a zero-duration action completes at its first step.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    // Fresh, unstarted action with the same values.
    virtual Action* clone() const = 0;
    // The opposite motion, where one exists; otherwise nullptr.
    virtual Action* reverse() const { return nullptr; }
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is removed early.
    virtual void stop();
    // dt since the last step.
    virtual void step(float dt) = 0;
    virtual void update(float progress) { (void)progress; }
    virtual bool isDone() const = 0;
    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;  // the action manager keeps the target alive while running
    int tag_ = -1;
};

// Base for timed actions; game code subclasses it (override startWithTarget,
// update, stop, clone, reverse as needed and call the base versions).
class ActionInterval : public Action {
public:
    bool initWithDuration(float d);
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Time still to run before the action completes (infinite for endless ones).
    double remainingTime() const;

protected:
    float duration_ = 0.f;
    float elapsed_ = 0.f;
    bool firstTick_ = true;
    double elapsedExact_ = 0.0;  // elapsed_ without float drift over long runs
};

class ActionInstant : public Action {
public:
    void step(float dt) override;
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;

protected:
    bool done_ = false;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, const Vec2& to);
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;

protected:
    Vec2 start_, end_, delta_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& by);
    Action* clone() const override;
    Action* reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;

protected:
    Vec2 delta_, start_, previous_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float deg);
    // Turns in steps of `step` degrees from where it starts (a slow turn
    // then changes the picture only a step at a time), ending exactly on `deg`.
    static RotateTo* create(float d, float deg, float step);
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;

protected:
    float start_ = 0, end_ = 0, delta_ = 0, step_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float deg);
    Action* clone() const override;
    Action* reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;

protected:
    float start_ = 0, delta_ = 0;
};

class SkewBy : public ActionInterval {
public:
    static SkewBy* create(float d, float sx, float sy);
    Action* clone() const override;
    Action* reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;

protected:
    float dx_ = 0, dy_ = 0, startX_ = 0, startY_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void update(float p) override;

protected:
    uint8_t from_ = 0, to_ = 0;
};
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    Action* clone() const override;
    Action* reverse() const override;
};
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    Action* clone() const override;
    Action* reverse() const override;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    Action* clone() const override;
    Action* reverse() const override;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Action* clone() const override;
    void update(float p) override;
};
class Hide : public ActionInstant {
public:
    static Hide* create();
    Action* clone() const override;
    void update(float p) override;
};
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    Action* clone() const override;
    void update(float p) override;

protected:
    std::function<void()> fn_;
};
// Removes its target from the parent (safe inside sequences and repeats).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    Action* clone() const override;
    void update(float p) override;
};

// Runs its actions one after another. Null entries are skipped.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::vector<Action*> actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<Action*>{actions...});
    }
    Action* clone() const override;
    Action* reverse() const override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    ~Sequence() override;

protected:
    std::vector<Action*> actions_;  // retained
    size_t current_ = 0;
    bool started_ = false;  // actions_[current_] has been started
    bool done_ = false;
};

// Runs its actions together; done when the longest is done.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::vector<Action*> actions);
    template <class... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<Action*>{actions...});
    }
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    ~Spawn() override;

protected:
    std::vector<Action*> actions_;  // retained
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(Action* inner);
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    ~RepeatForever() override;

protected:
    Action* inner_ = nullptr;  // retained
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(Action* inner, unsigned times);
    Action* clone() const override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    ~Repeat() override;

protected:
    Action* inner_ = nullptr;
    unsigned times_ = 1, count_ = 0;
    bool innerStarted_ = false;
};

// Eases wrap an interval action and remap its progress.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(float p) override;
    ~ActionEase() override;
    virtual float ease(float p) const = 0;

protected:
    bool initWithAction(ActionInterval* inner);
    ActionInterval* inner_ = nullptr;  // retained
};
class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* inner);
    Action* clone() const override;
    float ease(float p) const override;
};
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* inner);
    Action* clone() const override;
    float ease(float p) const override;
};
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);
    Action* clone() const override;
    float ease(float p) const override;
};

// Owns running actions per target; stepped by the director each frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    void addAction(Action* action, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t totalRunningActions() const;
    // Called by the director at the start of each frame: actions started from
    // then until this frame's update take their first step with dt 0 (they
    // start "now"); actions started at any other time get the full dt.
    void beginFrame();
    void update(float dt);
    void removeAll();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
