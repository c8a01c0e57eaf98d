// Relative luminance of an sRGB colour and the contrast ratio of two, as
// readability guidelines define them: what a person sees as text that
// stands out, measured on the pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace testsupport {

// One channel, 0-1, to linear light.
inline double linearLight(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Channels 0-1.
inline double luminance(double r, double g, double b) {
    return 0.2126 * linearLight(r) + 0.7152 * linearLight(g) + 0.0722 * linearLight(b);
}
// An RGB(A) pixel.
inline double luminance(const uint8_t* p) { return luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0); }

// 1 (none) to 21 (black on white), either order.
inline double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

}  // namespace testsupport
