// Skeleton atlas files, read with a fixed skeleton.
#include "FuzzSkeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    fuzz::exerciseSkeleton(fuzz::kSkeletonJson, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
