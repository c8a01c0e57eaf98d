// Pictures as the browser build decodes them: stb_image for PNG and JPEG,
// behind the desktop's size limits. This target compiles the browser's
// codec source itself, in place of the desktop's libpng and libjpeg ones
// (the engine library's copies of those are then never linked in).
#include "FuzzSupport.h"
#include "engine/render/ImageCodecsStb.cpp"
#include "engine/render/PictureLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    engine::Image img;
    std::string why;
    if (img.loadPNGFromMemory(data, size, &why)) {
        FUZZ_CHECK(img.width > 0 && img.height > 0);
        FUZZ_CHECK(engine::pictureSizeAllowed(uint64_t(img.width), uint64_t(img.height)));
        FUZZ_CHECK(img.rgba.size() == size_t(img.width) * size_t(img.height) * 4);
    } else {
        FUZZ_CHECK(img.width == 0 && img.height == 0 && img.rgba.empty());
        FUZZ_CHECK(!why.empty());
    }
    // The share picture is read back as a JPEG file.
    engine::Image jpeg;
    if (engine::Image::loadJPEG(fuzz::writeScratch("fuzz.jpg", data, size), jpeg)) {
        FUZZ_CHECK(jpeg.width > 0 && jpeg.height > 0);
        FUZZ_CHECK(jpeg.rgba.size() == size_t(jpeg.width) * size_t(jpeg.height) * 4);
    }
    return 0;
}
