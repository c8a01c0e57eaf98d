// A picture of what the current view shows, for headless shots and tests.
#pragma once

#include <string>

namespace engine {

// Reads the current view's default framebuffer and writes it as a PNG (top
// row first). Returns false (and logs) without a GL view or when the file
// cannot be written.
bool saveScreenshot(const std::string& pngPath);

}  // namespace engine
