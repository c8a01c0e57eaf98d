// Replacing a file whole: the new content goes to a temporary file of a
// unique name in the same folder (created exclusively, so a link planted
// there is never followed), is synced, then renamed over the old one. A
// crash leaves the old file or the new one; two writers each publish a
// whole file, the last one wins.
#pragma once

#include <functional>
#include <string>

namespace engine {

// `write` gets the temporary file's descriptor and returns false (with
// errno set) when it cannot write all of it. On failure `why` says what
// went wrong, in words for a log line, and nothing is left behind.
bool replaceFileWhole(const std::string& path, const std::function<bool(int fd)>& write, std::string* why,
                      unsigned mode = 0644);
bool replaceFileWhole(const std::string& path, const std::string& bytes, std::string* why,
                      unsigned mode = 0644);

// The prefix of every temporary name that replaceFileWhole uses for `path`.
std::string replacementPrefix(const std::string& path);

// Removes temporary files of `path` that a crashed writer left, when they
// are older than `ageSeconds` (a live writer's is seconds old at most).
void removeStaleReplacements(const std::string& path, double ageSeconds = 600);

namespace detail {
// Tests stop a replacement right before its rename (as a crash would).
std::function<void(const std::string& tempPath)>& beforeReplaceHook();
}  // namespace detail

}  // namespace engine
