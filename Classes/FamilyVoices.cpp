#include "FamilyVoices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "AlphabetScreen.h"
#include "FarmAnimal.h"
#include "ForestAnimal.h"
#include "LearningBoard.h"
#include "NumberScreen.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/LastingFiles.h"
#include "engine/platform/Platform.h"

namespace familyvoices {

namespace {

constexpr const char* kEnabledKey = "familyVoices";
constexpr int kBlock = kRate / 20;  // 50 ms
// Loudness counts the blocks within this of the loudest, as the generated
// speech was measured.
constexpr double kSilenceDb = 40.0;
// Trimming is stricter: a soft take's room noise can sit 35 dB down.
constexpr double kTrimDb = 30.0;
constexpr int kFadeSamples = kRate / 100;  // 10 ms
// A peak never goes past this after levelling (-1 dBFS).
constexpr double kPeakLimit = 0.89;

std::string& folderOverride() {
    static std::string dir;
    return dir;
}

std::set<std::string>& reported() {
    static std::set<std::string> s;
    return s;
}

unsigned& revisionCounter() {
    static unsigned n = 0;
    return n;
}

double blockRms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0.0;
}

std::vector<double> blocks(const std::vector<int16_t>& s) {
    std::vector<double> out;
    for (size_t i = 0; i < s.size(); i += kBlock)
        out.push_back(blockRms(s, i, std::min(s.size(), i + kBlock)));
    return out;
}

void put16(std::string& o, uint16_t v) {
    o.push_back(char(v & 0xff));
    o.push_back(char(v >> 8));
}
void put32(std::string& o, uint32_t v) {
    put16(o, uint16_t(v & 0xffff));
    put16(o, uint16_t(v >> 16));
}
uint32_t get32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t get16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

}  // namespace

const std::vector<Item>& items() {
    static const std::vector<Item> all = [] {
        std::vector<Item> v;
        const float nameSlot = LearningBoard::kNameSlot;
        for (int i = 1; i <= 26; ++i) {
            const std::string n = std::to_string(i);
            const std::string pic = "alphabets_" + n + ".png";
            v.push_back(
                {"Alpha_" + n + ".mp3", pic, std::min(AlphabetScreen::kClipSlot, nameSlot), "btn_speak.png"});
            v.push_back({"Alpha_" + n + "_1.mp3", pic, AlphabetScreen::kClipSlot, "btn_anuimal_voice.png"});
        }
        for (int i = 1; i <= 20; ++i) {
            const std::string n = std::to_string(i);
            v.push_back(
                {"no_" + n + ".mp3", "number_" + n + ".png", std::min(NumberScreen::kClipSlot, nameSlot)});
        }
        auto animals = [&](const AnimalInfo* table, int count) {
            for (int i = 0; i < count; ++i)
                // An animal on both boards is one recording.
                if (std::none_of(v.begin(), v.end(),
                                 [&](const Item& it) { return it.clip == table[i].nameClip; }))
                    v.push_back({table[i].nameClip, table[i].eyesOpen,
                                 std::min(table[i].nameSlot, AnimalBoard::kQuestionNameSlot)});
        };
        animals(FarmAnimal::kTable, FarmAnimal::kAnimals);
        animals(ForestAnimal::kTable, ForestAnimal::kAnimals);
        // The find game's own words: its question, praise and try-again.
        v.push_back({LearningBoard::kQuestionClip, "btn_find_animal.png", LearningBoard::kQuestionSlot});
        for (const char* c : LearningBoard::kPraiseClips)
            v.push_back({c, "btn_rate.png", LearningBoard::kPraiseSlot});
        for (const char* c : LearningBoard::kTryAgainClips)
            v.push_back({c, "voices_try_again.png", LearningBoard::kTryAgainSlot});
        return v;
    }();
    return all;
}

const Item* findItem(const std::string& clip) {
    for (const Item& it : items())
        if (it.clip == clip) return &it;
    return nullptr;
}

double loudnessDb(const std::vector<int16_t>& samples) {
    const std::vector<double> b = blocks(samples);
    const double loudest = b.empty() ? 0.0 : *std::max_element(b.begin(), b.end());
    if (loudest <= 0) return -std::numeric_limits<double>::infinity();
    const double floor = loudest * std::pow(10.0, -kSilenceDb / 20.0);
    double sum = 0;
    int n = 0;
    for (double r : b)
        if (r >= floor) sum += r * r, ++n;
    return 20.0 * std::log10(std::sqrt(sum / n));
}

std::vector<int16_t> processTake(const std::vector<int16_t>& samples, float slot) {
    const std::vector<double> b = blocks(samples);
    const double loudest = b.empty() ? 0.0 : *std::max_element(b.begin(), b.end());
    // Below about -60 dBFS nothing was said: a dead or muted microphone.
    if (loudest < 0.001) return {};
    const double floor = loudest * std::pow(10.0, -kTrimDb / 20.0);
    size_t first = 0, last = b.size();
    while (first < b.size() && b[first] < floor) ++first;
    while (last > first && b[last - 1] < floor) --last;
    // Keep one block of room either side so a soft consonant is not clipped.
    const size_t from = (first > 0 ? first - 1 : 0) * kBlock;
    const size_t to = std::min(samples.size(), std::min(b.size(), last + 1) * size_t(kBlock));
    std::vector<int16_t> cut(samples.begin() + long(from), samples.begin() + long(to));
    const size_t cap = size_t(double(slot) * kRate);
    if (cut.size() > cap) cut.resize(cap);

    const double gain = std::pow(10.0, (kTargetDb - loudnessDb(cut)) / 20.0);
    std::vector<double> out(cut.size());
    for (size_t i = 0; i < cut.size(); ++i) {
        double x = cut[i] / 32768.0 * gain;
        // Soft limiter: only the few peaks past the limit are rounded off.
        if (std::fabs(x) > kPeakLimit) {
            const double over = std::fabs(x) - kPeakLimit;
            x = std::copysign(kPeakLimit + (1.0 - kPeakLimit) * std::tanh(over / (1.0 - kPeakLimit)), x);
        }
        out[i] = x;
    }
    const size_t fade = std::min<size_t>(kFadeSamples, out.size() / 2);
    for (size_t i = 0; i < fade; ++i) {
        const double g = double(i) / double(fade);
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
    std::vector<int16_t> result(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        result[i] = int16_t(std::lround(std::clamp(out[i], -1.0, 32767.0 / 32768.0) * 32768.0));
    return result;
}

std::string encodeWav(const std::vector<int16_t>& samples) {
    const uint32_t data = uint32_t(samples.size() * 2);
    std::string o;
    o.reserve(44 + data);
    o += "RIFF";
    put32(o, 36 + data);
    o += "WAVEfmt ";
    put32(o, 16);
    put16(o, 1);  // PCM
    put16(o, 1);  // mono
    put32(o, kRate);
    put32(o, kRate * 2);
    put16(o, 2);
    put16(o, 16);
    o += "data";
    put32(o, data);
    for (int16_t s : samples) put16(o, uint16_t(s));
    return o;
}

bool decodeWav(const std::string& b, std::vector<int16_t>& samples) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    bool fmtOk = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t len = get32(b, at + 4);
        const size_t body = at + 8;
        if (len > b.size() - body) return false;
        if (id == "fmt ") {
            if (len < 16) return false;
            fmtOk = get16(b, body) == 1 && get16(b, body + 2) == 1 && get32(b, body + 4) == uint32_t(kRate) &&
                    get16(b, body + 14) == 16;
            if (!fmtOk) return false;
        } else if (id == "data") {
            if (!fmtOk || len % 2 != 0 || len == 0) return false;
            samples.resize(len / 2);
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(get16(b, body + 2 * i));
            return true;
        }
        at = body + len + (len & 1);
    }
    return false;
}

void setFolder(const std::string& dir) { folderOverride() = dir; }

std::string folder() {
    std::string dir = folderOverride();
    if (dir.empty()) dir = engine::Platform::writableDirectory() + "family-voices";
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string pathFor(const std::string& clip) {
    std::string stem = clip;
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    // Names come from our own table; anything else would be a bug.
    for (char& c : stem)
        if (c == '/' || c == '\\') c = '_';
    return folder() + "/" + stem + ".wav";
}

size_t storedBytes() {
    size_t total = 0;
    for (const Item& it : items()) {
        struct stat st {};
        if (::stat(pathFor(it.clip).c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += size_t(st.st_size);
    }
    return total;
}

bool save(const std::string& clip, const std::vector<int16_t>& samples, std::string* why) {
    std::string reason;
    auto fail = [&](const std::string& r) {
        engine::logError("family voices: not saved %s (%s); the earlier recording stays", clip.c_str(),
                         r.c_str());
        if (why) *why = r;
        return false;
    };
    const Item* item = findItem(clip);
    if (!item) return fail("no such item");
    if (samples.empty()) return fail("nothing was heard");
    std::vector<int16_t> take = samples;
    const size_t cap = size_t(double(item->slot) * kRate);
    if (take.size() > cap) take.resize(cap);
    const std::string bytes = encodeWav(take);
    const std::string path = pathFor(clip);
    struct stat st {};
    const size_t old = ::stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
    if (storedBytes() - old + bytes.size() > kBudgetBytes) return fail("over the 10 MB budget");
    const std::string dir = folder();
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    if (!engine::replaceFileWhole(path, bytes, &reason)) return fail(reason);
    reported().erase(path);
    engine::AudioEngine::unloadEffect(path);
    ++revisionCounter();
    // Where the folder does not last by itself (the browser), the host keeps
    // a copy; it may find its storage full only later.
    engine::LastingFiles::keep(path, [clip, path](const std::string& r) {
        engine::logError("family voices: not saved %s (%s); the earlier recording stays", clip.c_str(),
                         r.c_str());
        reported().erase(path);
        engine::AudioEngine::unloadEffect(path);
        ++revisionCounter();
    });
    return true;
}

bool has(const std::string& clip) { return ::access(pathFor(clip).c_str(), R_OK) == 0; }

void remove(const std::string& clip) {
    const std::string path = pathFor(clip);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        engine::logError("family voices: cannot delete %s (%s)", path.c_str(), std::strerror(errno));
    engine::removeStaleReplacements(path, 0);
    engine::AudioEngine::unloadEffect(path);
    ++revisionCounter();
    engine::LastingFiles::forget(path, [path](const std::string& r) {
        engine::logError("family voices: cannot delete %s (%s)", path.c_str(), r.c_str());
        engine::AudioEngine::unloadEffect(path);
        ++revisionCounter();
    });
}

void removeAll() {
    for (const Item& it : items()) remove(it.clip);
}

bool enabled() { return engine::Settings::getBoolForKey(kEnabledKey, false); }

void setEnabled(bool on) {
    engine::Settings::setBoolForKey(kEnabledKey, on);
    engine::Settings::flush();
}

std::string clipFor(const std::string& clip) {
    if (!enabled() || !findItem(clip)) return clip;
    const std::string path = pathFor(clip);
    // Read once, by the shared reader: it refuses folders, FIFOs and files
    // over the budget without a check-then-open gap.
    std::string bytes;
    const engine::FileReadResult read = engine::readWholeFile(path, bytes, kBudgetBytes);
    if (!read && read.error == engine::FileReadError::Missing) return clip;
    std::vector<int16_t> samples;
    if (!read || !decodeWav(bytes, samples)) {
        if (reported().insert(path).second)
            engine::logError("family voices: ignoring damaged recording %s; the generated clip plays",
                             path.c_str());
        return clip;
    }
    return path;
}

void resetReported() { reported().clear(); }

unsigned revision() { return revisionCounter(); }

}  // namespace familyvoices
