// Sound files made on the spot for the audio tests: tones as WAV (exact
// samples) and as MP3 through LAME (a real encoder's output).
#pragma once

#include <lame/lame.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

enum class Wave { Sine, Square };

inline std::vector<int16_t> tone(double seconds, double hz, double amplitude, Wave wave, int rate = 44100) {
    std::vector<int16_t> pcm(size_t(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i) {
        double phase = std::fmod(double(i) * hz / rate, 1.0);
        double s = wave == Wave::Sine ? std::sin(2.0 * M_PI * phase) : (phase < 0.5 ? 1.0 : -1.0);
        pcm[i] = int16_t(std::lround(s * amplitude * 32767.0));
    }
    return pcm;
}

inline void put32(std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); }
inline void put16(std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); }

// Mono 16-bit PCM WAV.
inline void writeWav(const std::string& path, const std::vector<int16_t>& pcm, int rate = 44100) {
    std::ofstream o(path, std::ios::binary);
    uint32_t bytes = uint32_t(pcm.size() * 2);
    o.write("RIFF", 4);
    put32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);
    put16(o, 1);
    put32(o, uint32_t(rate));
    put32(o, uint32_t(rate * 2));
    put16(o, 2);
    put16(o, 16);
    o.write("data", 4);
    put32(o, bytes);
    o.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
}

// Mono CBR MP3. Returns false when LAME fails. With lameTag the first frame
// is LAME's Info frame with the encoder delay and padding, as assetgen writes.
inline bool writeMp3(const std::string& path, const std::vector<int16_t>& pcm, int rate = 44100,
                     bool lameTag = false) {
    lame_global_flags* gf = lame_init();
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 128);
    lame_set_bWriteVbrTag(gf, lameTag ? 1 : 0);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 7200);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
    if (n < 0) {
        lame_close(gf);
        return false;
    }
    int m = lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
    if (m >= 0 && lameTag) {
        std::vector<unsigned char> tag(4096);
        const size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
        if (tagSize == 0 || tagSize > size_t(n + m))
            m = -1;
        else
            std::copy_n(tag.data(), tagSize, out.begin());
    }
    lame_close(gf);
    if (m < 0) return false;
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(out.data()), n + m);
    return bool(o);
}

// A fresh directory under the system temp folder, removed by its destructor.
struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "wimbrel-audio-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path = mkdtemp(buf.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// The device mixes on its own thread in real time: wait for it, with a cap
// generous enough for a loaded machine running sanitized builds in parallel.
// Silent MPEG 2.5 layer III frames at 8 kbps, 72 ms in every 72 bytes: a
// small file that plays for very long.
inline void writeSilentMp3(const std::string& path, size_t bytes) {
    std::string frame(72, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xE3);
    frame[2] = char(0x18);
    frame[3] = char(0xC4);
    std::ofstream o(path, std::ios::binary);
    for (size_t n = 0; n + frame.size() <= bytes; n += frame.size()) o << frame;
}

inline bool waitFor(const std::function<bool()>& done, double seconds = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace audiotest
