// Scene transitions. While a transition runs, touch dispatch is off; it is
// switched on when the new scene takes over.
#pragma once

#include "engine/core/Node.h"

namespace engine {

class TransitionScene : public Scene {
public:
    const char* typeName() const override { return "TransitionScene"; }
    Scene* getInScene() const { return in_; }
    ~TransitionScene() override;

protected:
    friend class Director;  // hands over the outgoing scene
    bool initWithDuration(float d, Scene* in);
    // Makes the incoming scene the director's running scene (ends this one).
    void finishTransition();
    Scene* in_ = nullptr;   // retained
    Scene* out_ = nullptr;  // retained
    float duration_ = 0.f;
};

// The old scene fades to black over half the duration, the new one fades in
// over the other half. A duration of 0 replaces at once.
class TransitionFade : public TransitionScene {
public:
    static Scene* create(float duration, Scene* in);
    const char* typeName() const override { return "TransitionFade"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;

private:
    double elapsed_ = 0.0;
    bool swapped_ = false;
    bool finished_ = false;
    bool firstUpdate_ = true;
};

}  // namespace engine
