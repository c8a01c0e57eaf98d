// Bitmap fonts (the AngelCode BMFont text format): parsed, then a label laid
// out and drawn with it.
//
// Fonts stay cached for the process, keyed by file name. To parse every
// input afresh this target compiles the label source itself, which gives it
// the cache to empty after each input (the engine library's own copy of that
// source is then never linked in).
#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Label.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    static engine::Renderer* renderer = new engine::Renderer();
    engine::TextureCache::setSearchPath(fuzz::scratchDir());
    const std::string path = fuzz::writeScratch("fuzz.fnt", data, size);

    engine::Label* l = engine::Label::createWithBMFont(path, "Twinkle, twinkle\nlittle star 123 ?\xc3\xa9",
                                                       engine::TextHAlignment::CENTER);
    FUZZ_CHECK(l != nullptr);
    l->retain();
    l->visit(*renderer, engine::AffineTransform::identity(), 255);
    l->setString("A");
    l->visit(*renderer, engine::AffineTransform::identity(), 255);
    l->release();
    engine::AutoreleasePool::drain();
    delete renderer;
    renderer = new engine::Renderer();
    engine::fontCache().clear();
    engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
