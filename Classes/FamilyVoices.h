// Recordings a grown-up makes of the clips the boards speak. Each take is
// trimmed, levelled to the generated speech, capped at the item's slot and
// faded, then kept as a 16-bit mono 22.05 kHz WAV, one file per item in the
// writable directory. Nothing leaves the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace familyvoices {

constexpr int kRate = 22050;
// All recordings together stay under this (about 3.9 minutes of audio).
constexpr size_t kBudgetBytes = 10u * 1024u * 1024u;
// The generated speech's level: RMS of the sounding 50 ms blocks.
constexpr double kTargetDb = -18.5;

struct Item {
    std::string clip;     // the generated clip it stands in for
    std::string picture;  // shown on the recording screen
    float slot;           // the shortest slot the boards play it in
    // The board's mode button that plays it, where a picture has two clips.
    std::string badge = {};
};

// Every spoken item: 26 letters and 26 letter words, numbers 1-20, the farm
// and forest animals' names, then the find game's question, praise and
// try-again clips.
const std::vector<Item>& items();
const Item* findItem(const std::string& clip);

// Take processing. `samples` at kRate; the result has no leading or trailing
// silence, the generated speech's loudness, at most `slot` seconds and a
// short fade at both ends. An all-silent take comes back empty.
std::vector<int16_t> processTake(const std::vector<int16_t>& samples, float slot);
// RMS of the blocks within 40 dB of the loudest, in dBFS; -inf for silence.
double loudnessDb(const std::vector<int16_t>& samples);

std::string encodeWav(const std::vector<int16_t>& samples);
// Only the format we write is accepted; false for anything else.
bool decodeWav(const std::string& bytes, std::vector<int16_t>& samples);

// Storage. The folder defaults to "<writable dir>/family-voices".
void setFolder(const std::string& dir);
std::string folder();
std::string pathFor(const std::string& clip);
// Writes atomically; on failure (full disk, over budget) the earlier
// recording stays, one line is logged and *why says what went wrong. Where
// the host keeps a lasting copy (the browser's IndexedDB), a failure there
// comes later, with the same line, and the earlier recording is put back.
bool save(const std::string& clip, const std::vector<int16_t>& samples, std::string* why = nullptr);
bool has(const std::string& clip);
void remove(const std::string& clip);
void removeAll();
size_t storedBytes();

// The switch on the recording screen, kept in the settings store.
bool enabled();
void setEnabled(bool on);

// What a board plays for `clip`: the recording's full path when the switch
// is on and a sound recording exists, else `clip` itself. A damaged file is
// logged once and the generated clip plays.
std::string clipFor(const std::string& clip);
// Forgets which damaged files were reported (tests).
void resetReported();
// Moves on whenever a recording is stored, removed, or put back by the
// host's store after a failure: the screen refreshes its marks then.
unsigned revision();

}  // namespace familyvoices
