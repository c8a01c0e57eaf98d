#include "engine/render/ParticleSystem.h"

namespace engine {

struct ParticleSystemQuad::Config {};

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* p = new ParticleSystemQuad();
    p->file_ = plistFile;
    p->cfg_ = new Config();
    p->autorelease();
    return p;
}
ParticleSystemQuad::~ParticleSystemQuad() { delete cfg_; }
void ParticleSystemQuad::update(float) {}
void ParticleSystemQuad::onEnter() { Node::onEnter(); }
void ParticleSystemQuad::draw(Renderer&, const AffineTransform&, uint8_t) {}

}  // namespace engine
