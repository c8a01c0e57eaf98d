// The length of a sound file (WAV header, MPEG frames and the encoder's
// LAME tag): never a crash, never a read past the file, and never longer
// than the file's bytes can hold.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/audio/AudioFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    const std::string path = fuzz::writeScratch("fuzz.mp3", data, size);
    const double seconds = engine::audiofiles::probeDuration(path);
    FUZZ_CHECK(std::isfinite(seconds));
    // The least a second can take: a WAV of one byte a second, or an MP3
    // frame at 8 kbit/s (1000 bytes a second).
    FUZZ_CHECK(seconds < 0.0 || seconds <= double(size));
    return 0;
}
