// The three random sources the game uses, all seedable so tests repeat.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // The shared Mersenne Twister.
    static std::mt19937& engine();
    // Uniform integer in [lo, hi], both included.
    static int uniformInt(int lo, int hi);
    // Uniform float in [lo, hi).
    static float uniformFloat(float lo, float hi);
    // The platform's 32-bit source: any value in [0, 2^32).
    static uint32_t arc4random();
    // The C library's rand (0 .. RAND_MAX = 2^31 - 1 with glibc).
    static int crand();
    // Seeds all three (mt19937 with seed, arc4random's own generator with
    // seed + 1, srand with seed + 2).
    static void seedAll(uint32_t seed);
};

}  // namespace engine
