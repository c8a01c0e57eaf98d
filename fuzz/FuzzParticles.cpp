// Particle definitions (XML property lists) as the desktop reads them.
#include "FuzzParticles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::exerciseParticles(data, size);
    return 0;
}
