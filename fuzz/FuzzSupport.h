// Shared by the fuzz targets: a quiet engine, and inputs handed to loaders
// that read files through a scratch file of the target's own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Journal.h"
#include "engine/core/Log.h"

namespace fuzz {

// Once per process: no stderr lines, bounded memory for the log.
inline void quietEngine() {
    static bool done = [] {
        engine::Log::setQuiet(true);
        engine::Log::setMemoryLimit(64);
        engine::Journal::setRecordLog(false);
        engine::Journal::setMemoryLimit(64);
        return true;
    }();
    (void)done;
}

// A folder of this process's own, in memory where the system has one;
// removed at exit.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        path = std::string(base) + "/wimbrel-fuzz-" + std::to_string(getpid());
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) std::abort();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline const std::string& scratchDir() {
    static ScratchDir dir;
    return dir.path;
}

// Writes the input to scratchDir()/name and returns the full path.
inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratchDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

inline std::string writeScratch(const std::string& name, const std::string& text) {
    return writeScratch(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A broken promise of the parser: the fuzzer reports it like a crash.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

}  // namespace fuzz
