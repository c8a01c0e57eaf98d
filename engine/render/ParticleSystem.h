// Particle systems from XML property lists (the common particle-designer
// keys). A system with a finite duration removes itself once its last
// particle has died (when auto-remove is on, the default).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

class ParticleSystemQuad : public Node {
public:
    // Never null: a missing or bad plist logs and gives an empty system that
    // removes itself.
    static ParticleSystemQuad* create(const std::string& plistFile);
    ~ParticleSystemQuad() override;
    const char* typeName() const override { return "ParticleSystem"; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isActive() const { return active_; }
    int getParticleCount() const { return int(particles_.size()); }
    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity) override;
    const std::string& getFileName() const { return file_; }
    void reloadPictures() override;

    struct Config;  // parsed plist values, defined in the .cpp
    // One live particle, in the system's node space.
    struct Particle {
        Vec2 pos, startPos, dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
        float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
        float dr = 0.f, dg = 0.f, db = 0.f, da = 0.f;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
    };

private:
    std::string file_;
    Config* cfg_ = nullptr;
    std::vector<Particle> particles_;
    Texture2D* tex_ = nullptr;
    float elapsed_ = 0.f, emitCounter_ = 0.f;
    bool active_ = true, autoRemove_ = true;
};

}  // namespace engine
