// Pictures: the PNG decoder every sprite's file goes through, then the
// premultiplied texture made from it.
#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    engine::Image img;
    std::string why;
    if (!img.loadPNGFromMemory(data, size, &why)) {
        FUZZ_CHECK(img.width == 0 && img.height == 0 && img.rgba.empty());
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(img.width > 0 && img.height > 0);
    FUZZ_CHECK(img.rgba.size() == size_t(img.width) * size_t(img.height) * 4);
    engine::Texture2D* t = engine::Texture2D::createWithImage(img);
    FUZZ_CHECK(t && t->getPixelsWide() == img.width && t->getPixelsHigh() == img.height);
    engine::AutoreleasePool::drain();
    return 0;
}
