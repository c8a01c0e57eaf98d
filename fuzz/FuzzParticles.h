// The two particle targets (the desktop's XML reader and the browser's):
// a definition parsed, then a second of emitting and one draw into a render
// queue.
#pragma once

#include <string>

#include "FuzzSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace fuzz {

inline void exerciseParticles(const uint8_t* data, size_t size) {
    quietEngine();
    // Queues quads only: without a GL context nothing is drawn.
    static engine::Renderer* renderer = new engine::Renderer();
    // Pictures the plist names are looked up next to it (and not found).
    engine::TextureCache::setSearchPath(scratchDir());
    const std::string path = writeScratch("fuzz.plist", data, size);

    engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(path);
    FUZZ_CHECK(p != nullptr);
    p->retain();
    for (int i = 0; i < 20; ++i) p->update(0.05f);
    // A definition asks for at most 2000 particles, whatever its file says.
    FUZZ_CHECK(p->getParticleCount() >= 0 && p->getParticleCount() <= 2000);
    p->visit(*renderer, engine::AffineTransform::identity(), 255);
    p->release();
    engine::AutoreleasePool::drain();
    // The queue is executed by a frame; here it is dropped with the renderer.
    delete renderer;
    renderer = new engine::Renderer();
    engine::Director::getInstance()->getTextureCache()->removeAllTextures();
}

}  // namespace fuzz
