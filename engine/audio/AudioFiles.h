// Helpers shared by the audio backends: existence checks that log once per
// file, and a cheap length probe for the null backend's bookkeeping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
double probeDuration(const std::vector<uint8_t>& bytes);

// Effects are decoded whole into memory, so their length is bounded: the
// longest the game plays lasts under 3 s, and 30 s decoded is about 5 MB.
// Music streams and has no such bound.
constexpr double kMaxEffectSeconds = 30.0;

enum class SoundKind { Effect, Music };

// Reads a sound once, whole (only a regular file, within a bound), and
// checks it from its headers before anyone decodes it: a WAV file, or MP3
// frames that make up most of the file; an effect no longer than
// kMaxEffectSeconds. What is wrong is logged once per file ("audio: missing
// file", "cannot read", "cannot decode", "cannot load ... too long").
// `seconds` gets the playing time.
bool readSound(const std::string& path, SoundKind kind, std::vector<uint8_t>& bytes,
               double* seconds = nullptr);
// For a decoder that checks the rest itself (the browser's): true, with the
// same one line, when the file is an effect longer than kMaxEffectSeconds.
bool effectTooLong(const std::string& path);

}  // namespace engine::audiofiles
