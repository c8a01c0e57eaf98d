#include "engine/backend/Backends.h"

namespace engine {

std::unique_ptr<GLView> createHeadlessView(Size) { return nullptr; }
std::unique_ptr<GLView> createWindowView(const std::string&, Size, bool) { return nullptr; }
bool saveScreenshot(const std::string&) { return false; }

}  // namespace engine
