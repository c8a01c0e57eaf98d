#include "engine/audio/AudioFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine::audiofiles {
namespace {

std::mutex& reportedMutex() {
    static std::mutex m;
    return m;
}
std::unordered_set<std::string>& reported() {
    static std::unordered_set<std::string> s;
    return s;
}

// Effects are short and the longest song lasts minutes: no sound file the
// game plays comes near this.
constexpr size_t kMaxSoundBytes = size_t(64) << 20;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

double wavDuration(const std::vector<uint8_t>& d) {
    uint32_t byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= d.size()) {
        uint32_t size = le32(&d[pos + 4]);
        if (std::memcmp(&d[pos], "fmt ", 4) == 0 && pos + 8 + 12 <= d.size()) {
            byteRate = le32(&d[pos + 8 + 8]);
        } else if (std::memcmp(&d[pos], "data", 4) == 0) {
            if (byteRate == 0) return -1.0;
            size_t avail = d.size() - (pos + 8);
            return double(size < avail ? size : avail) / byteRate;
        }
        // In size_t: a chunk size near 4 GiB must not wrap to a step of 0.
        pos += 8 + size_t(size) + (size & 1);
    }
    return -1.0;
}

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// CRC-16 with polynomial 0x8005, bit-reversed (the one the LAME tag uses).
uint16_t crc16(const uint8_t* p, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xa001) : uint16_t(crc >> 1);
    }
    return crc;
}

// What the encoder's Xing/Info frame tells about the samples of the frames
// after it: the silence the encoder put in front (its delay) and behind (to
// fill the last frame). Only from a LAME tag whose checksum holds: an Info
// frame without one carries nothing to trust there.
struct EncoderGap {
    int delay = 0;
    int padding = 0;
    long frames = -1;  // the frames the tag counts, -1 when it does not say
};

EncoderGap readEncoderGap(const uint8_t* frame, size_t frameLength, size_t tagOffset) {
    EncoderGap gap;
    // Offsets, not pointers: a damaged tag's fields may reach past the frame.
    size_t at = tagOffset + 4;
    if (at + 4 > frameLength) return gap;
    const uint32_t flags = be32(frame + at);
    at += 4;
    long frames = -1;
    if (flags & 1) {
        if (at + 4 > frameLength) return gap;
        frames = long(be32(frame + at));
        at += 4;
    }
    if (flags & 2) at += 4;    // byte count
    if (flags & 4) at += 100;  // seek table
    if (flags & 8) at += 4;    // quality
    // The LAME extension: 36 bytes, its last two a CRC of the frame up to them.
    constexpr size_t kLameTagBytes = 36;
    if (at + kLameTagBytes > frameLength) return gap;
    const size_t crcAt = at + kLameTagBytes - 2;
    if (crc16(frame, crcAt) != ((frame[crcAt] << 8) | frame[crcAt + 1])) return gap;
    const uint8_t* g = frame + at + 21;
    gap.delay = (g[0] << 4) | (g[1] >> 4);
    gap.padding = ((g[1] & 0x0f) << 8) | g[2];
    gap.frames = frames;
    return gap;
}

// Sums the samples of every MPEG audio frame; skips an ID3v2 tag and the
// encoder's Xing/Info frame, which carries no sound, and takes off the
// encoder's delay and padding that its LAME tag names, as a gapless decoder
// does.
double mp3Duration(const std::vector<uint8_t>& d, size_t* framed = nullptr) {
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    size_t pos = 0;
    if (d.size() >= 10 && std::memcmp(d.data(), "ID3", 3) == 0) {
        size_t tag = (size_t(d[6] & 0x7f) << 21) | (size_t(d[7] & 0x7f) << 14) | (size_t(d[8] & 0x7f) << 7) |
                     size_t(d[9] & 0x7f);
        pos = 10 + tag + ((d[5] & 0x10) ? 10 : 0);
    }
    double seconds = 0.0;
    int frames = 0;
    long soundFrames = 0;
    EncoderGap gap;
    int gapRate = 0;
    const size_t start = std::min(pos, d.size());
    size_t inFrames = 0;
    while (pos + 4 <= d.size()) {
        const uint8_t* h = &d[pos];
        if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) {
            ++pos;  // resynchronise
            continue;
        }
        int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
        int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
        int bitrateIndex = (h[2] >> 4) & 15;
        int rateIndex = (h[2] >> 2) & 3;
        int padding = (h[2] >> 1) & 1;
        if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
            ++pos;
            continue;
        }
        bool mpeg1 = version == 3;
        int layerIdx = 3 - layer;  // 0: I, 1: II, 2: III
        int bitrate = kBitrates[mpeg1 ? 0 : 1][layerIdx][bitrateIndex] * 1000;
        int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
        int samples = layerIdx == 0 ? 384 : (layerIdx == 2 && !mpeg1 ? 576 : 1152);
        size_t length = layerIdx == 0 ? size_t((12 * bitrate / rate + padding) * 4)
                                      : size_t(samples / 8 * bitrate / rate + padding);
        if (length < 4) {
            ++pos;
            continue;
        }
        bool infoFrame = false;
        if (frames == 0) {
            size_t end = std::min(d.size(), pos + length);
            for (size_t i = pos + 4; i + 4 <= end && i < pos + 48; ++i) {
                if (std::memcmp(&d[i], "Xing", 4) == 0 || std::memcmp(&d[i], "Info", 4) == 0) {
                    infoFrame = true;
                    if (layerIdx == 2) {
                        gap = readEncoderGap(h, end - pos, i - pos);
                        gapRate = rate;
                    }
                    break;
                }
            }
        }
        if (!infoFrame) {
            seconds += double(samples) / rate;
            ++soundFrames;
        }
        ++frames;
        inFrames += std::min(length, d.size() - pos);
        pos += length;
    }
    if (framed) *framed = start < d.size() ? inFrames * 100 / (d.size() - start) : 0;
    if (frames == 0) return -1.0;
    if (gapRate > 0) {
        // A file cut short has lost the padded end, not the delayed start.
        const bool whole = gap.frames < 0 || soundFrames >= gap.frames;
        const double trimmed = double(gap.delay + (whole ? gap.padding : 0)) / gapRate;
        seconds = std::max(0.0, seconds - trimmed);
    }
    return seconds;
}

}  // namespace

bool existsOrLogOnce(const std::string& path) {
    const FileReadResult r = checkReadable(path);
    if (r) return true;
    if (r.error == FileReadError::Missing) {
        logErrorOnce("missing:" + path, "audio: missing file " + path);
    } else {
        logErrorOnce("missing:" + path, "audio: cannot read " + path + " (" + r.why + ")");
    }
    return false;
}

void logErrorOnce(const std::string& key, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(reportedMutex());
        if (!reported().insert(key).second) return;
    }
    logError("%s", message.c_str());
}

void resetReported() {
    std::lock_guard<std::mutex> lock(reportedMutex());
    reported().clear();
}

double probeDuration(const std::vector<uint8_t>& d) {
    if (d.size() < 12) return -1.0;
    if (std::memcmp(d.data(), "RIFF", 4) == 0 && std::memcmp(&d[8], "WAVE", 4) == 0) return wavDuration(d);
    return mp3Duration(d);
}

double probeDuration(const std::string& path) {
    std::vector<uint8_t> d;
    if (!readWholeFile(path, d, kMaxSoundBytes)) return -1.0;
    return probeDuration(d);
}

namespace {
void logTooLong(const std::string& path, double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f s long, over the %.0f s", seconds, kMaxEffectSeconds);
    logErrorOnce("decode:" + path, "audio: cannot load " + path + " (" + text + " a sound effect may last)");
}
}  // namespace

bool effectTooLong(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, kMaxSoundBytes)) return false;
    const double len = probeDuration(bytes);
    if (!(len > kMaxEffectSeconds)) return false;
    logTooLong(path, len);
    return true;
}

bool readSound(const std::string& path, SoundKind kind, std::vector<uint8_t>& bytes, double* seconds) {
    if (seconds) *seconds = -1.0;
    const FileReadResult r = readWholeFile(path, bytes, kMaxSoundBytes);
    if (!r) {
        if (r.error == FileReadError::Missing) {
            logErrorOnce("missing:" + path, "audio: missing file " + path);
        } else {
            logErrorOnce("missing:" + path, "audio: cannot read " + path + " (" + r.why + ")");
        }
        return false;
    }
    double len = -1.0;
    const bool wav = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                     std::memcmp(&bytes[8], "WAVE", 4) == 0;
    if (wav) {
        len = wavDuration(bytes);
    } else {
        // Random bytes hold a stray frame header now and then; a real MP3 is
        // frames nearly end to end.
        size_t framedPercent = 0;
        len = mp3Duration(bytes, &framedPercent);
        if (framedPercent < 50) len = -1.0;
    }
    if (!(len >= 0.0) || !std::isfinite(len)) {
        logErrorOnce("decode:" + path, "audio: cannot decode " + path + " (not a WAV file nor MP3 frames)");
        bytes.clear();
        return false;
    }
    if (kind == SoundKind::Effect && len > kMaxEffectSeconds) {
        logTooLong(path, len);
        bytes.clear();
        return false;
    }
    if (seconds) *seconds = len;
    return true;
}

}  // namespace engine::audiofiles
