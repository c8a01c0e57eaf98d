// How engine values read in test names and failures: a frame size as
// 1024x768 instead of its bytes.
#pragma once

#include <ostream>

#include "engine/core/Types.h"

namespace engine {
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }
}  // namespace engine
