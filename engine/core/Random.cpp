#include "engine/core/Random.h"

#include <cstdlib>
#include <utility>

namespace engine {

namespace {
std::mt19937& arcSource() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
}  // namespace

std::mt19937& Random::engine() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

int Random::uniformInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(engine());
}

float Random::uniformFloat(float lo, float hi) {
    if (!(lo < hi)) return lo;
    std::uniform_real_distribution<float> dist(lo, hi);
    float v = dist(engine());
    return v < hi ? v : lo;  // the distribution may round up to hi
}

uint32_t Random::arc4random() { return static_cast<uint32_t>(arcSource()()); }

int Random::crand() { return std::rand(); }

void Random::seedAll(uint32_t seed) {
    engine().seed(seed);
    arcSource().seed(seed + 1);
    std::srand(seed + 2);
}

}  // namespace engine
