// The settings file: read at launch; a store that reads back must write
// back the same keys, and a damaged one must be set aside.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fuzz::quietEngine();
    const std::string path = fuzz::writeScratch("settings.txt", data, size);
    const std::string aside = path + ".damaged";
    std::error_code ec;
    fs::remove(aside, ec);

    engine::Settings::reset();
    engine::Settings::setPath(path);
    const int keys = engine::Settings::keyCount();
    if (fs::exists(aside)) {
        // Damaged: moved aside whole, and the store starts empty.
        FUZZ_CHECK(keys == 0);
        FUZZ_CHECK(!fs::exists(path));
        FUZZ_CHECK(fs::file_size(aside) == size);
        return 0;
    }
    FUZZ_CHECK(size == 0 || keys >= 0);
    // Read back after writing: the same keys, and no damage.
    FUZZ_CHECK(engine::Settings::flush());
    engine::Settings::reset();
    engine::Settings::setPath(path);
    FUZZ_CHECK(!fs::exists(aside));
    FUZZ_CHECK(engine::Settings::keyCount() == keys);
    return 0;
}
