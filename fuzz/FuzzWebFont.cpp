// TrueType fonts as the browser build rasterises them: stb_truetype behind
// the label's glyph atlas. This target compiles the label source itself
// with the browser's rasteriser (the engine library's FreeType copy is then
// never linked in), which also gives it the font cache to empty after each
// input.
#define WIMBREL_STB_TRUETYPE
#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Label.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    static engine::Renderer* renderer = new engine::Renderer();
    engine::TextureCache::setSearchPath(fuzz::scratchDir());
    const std::string path = fuzz::writeScratch("fuzz.ttf", data, size);
    // The game's sizes: the settings panel's small print to the loading screen's title.
    for (float px : {20.f, 70.f}) {
        engine::Label* l = engine::Label::createWithTTF("LOADING... |\xc3\xa9", path, px);
        FUZZ_CHECK(l != nullptr);
        l->retain();
        l->visit(*renderer, engine::AffineTransform::identity(), 255);
        l->release();
    }
    engine::AutoreleasePool::drain();
    delete renderer;
    renderer = new engine::Renderer();
    engine::fontCache().clear();
    return 0;
}
