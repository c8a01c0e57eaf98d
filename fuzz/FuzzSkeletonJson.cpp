// Skeleton JSON files, read with a fixed atlas.
#include "FuzzSkeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    fuzz::exerciseSkeleton(std::string(reinterpret_cast<const char*>(data), size), fuzz::kSkeletonAtlas);
    return 0;
}
