// Helpers shared by the audio backends: existence checks that log once per
// file, and a cheap length probe for the null backend's bookkeeping.
#pragma once

#include <string>

namespace engine::audiofiles {

// True when the file is a regular file that can be read. Otherwise logs
// "audio: missing file <path>" (or "audio: cannot read <path> (why)") the
// first time this path is asked about.
bool existsOrLogOnce(const std::string& path);
// Logs `message` only the first time `key` is seen (per process, until reset).
void logErrorOnce(const std::string& key, const std::string& message);
// Forgets which files were already reported (tests).
void resetReported();
// Playing time in seconds read from the file's headers without decoding
// (MP3 frame headers, WAV chunks); a negative value when unknown.
double probeDuration(const std::string& path);

}  // namespace engine::audiofiles
