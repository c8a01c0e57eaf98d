// Particle definitions as the browser build reads them: rapidxml in place
// of pugixml, then a second of emitting and one draw into a render queue.
// This target compiles the particle source itself with the browser's XML
// reader (the engine library's copy is then never linked in).
#define WIMBREL_RAPIDXML
#include "FuzzSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.cpp"
#include "engine/render/Renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    static engine::Renderer* renderer = new engine::Renderer();
    engine::TextureCache::setSearchPath(fuzz::scratchDir());
    const std::string path = fuzz::writeScratch("fuzz.plist", data, size);

    engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(path);
    FUZZ_CHECK(p != nullptr);
    p->retain();
    for (int i = 0; i < 20; ++i) p->update(0.05f);
    FUZZ_CHECK(p->getParticleCount() >= 0 && p->getParticleCount() <= 2000);
    p->visit(*renderer, engine::AffineTransform::identity(), 255);
    p->release();
    engine::AutoreleasePool::drain();
    delete renderer;
    renderer = new engine::Renderer();
    engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
