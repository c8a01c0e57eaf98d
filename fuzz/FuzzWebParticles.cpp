// Particle definitions as the browser build reads them: rapidxml in place
// of pugixml. This target compiles the particle source itself with the
// browser's XML reader (the engine library's copy is then never linked in).
#define WIMBREL_RAPIDXML
#include "FuzzParticles.h"
#include "engine/render/ParticleSystem.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::exerciseParticles(data, size);
    return 0;
}
