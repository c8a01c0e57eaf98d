// The temporary files that replacing `path` whole (engine/core/FileWrite.h)
// left beside it: none, once a write is done or has failed.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/FileWrite.h"

namespace testsupport {

inline std::vector<std::string> replacementsOf(const std::string& path) {
    const std::string prefix = engine::replacementPrefix(path);
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), ec))
        if (e.path().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    return out;
}

}  // namespace testsupport
