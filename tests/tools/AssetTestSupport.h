// Shared helpers of the asset tests: where the generated files are, reading
// them, decoding pictures (the engine's loader) and MP3s (LAME's decoder).
#pragma once

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Manifest.h"
#include "engine/render/Texture.h"

namespace assettest {

// The folder the build's `assets` target generated.
inline std::string resources() { return WIMBREL_TEST_RESOURCES; }
inline std::string path(const std::string& name) { return resources() + "/" + name; }

inline std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // straight alpha, top row first
    int alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return rgba[(size_t(y) * w + x) * 4 + 3];
    }
    const uint8_t* px(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

// Fails the calling test when the file does not decode.
inline Picture loadPicture(const std::string& name) {
    engine::Image img;
    std::string why;
    Picture p;
    if (!img.loadPNG(path(name), &why)) {
        ADD_FAILURE() << name << " does not decode: " << why;
        return p;
    }
    p.w = img.width;
    p.h = img.height;
    p.rgba = std::move(img.rgba);
    return p;
}

struct Sound {
    int rate = 0, channels = 0;
    std::vector<float> pcm;         // first channel, as decoded (encoder delay included)
    long delay = -1, padding = -1;  // from the LAME tag; -1 when absent
    double seconds() const { return rate ? double(pcm.size()) / rate : 0; }
    // The samples a gapless decoder plays: without encoder delay and padding.
    std::vector<float> gapless() const {
        const long skip = delay + 529;  // LAME's tag counts the encoder delay, the decoder adds 529
        if (delay < 0 || long(pcm.size()) < skip + padding) return pcm;
        return std::vector<float>(pcm.begin() + skip, pcm.end() - std::max(0L, padding - 529));
    }
};

inline Sound decodeMp3(const std::string& name) {
    Sound s;
    std::string data = readFile(path(name));
    // Delay and padding live in the LAME tag of the first frame.
    const size_t lame = data.find("LAME");
    if (lame != std::string::npos && lame < 400 && lame + 24 < data.size()) {
        const auto b = [&](size_t i) { return long(static_cast<unsigned char>(data[lame + i])); };
        s.delay = (b(21) << 4) | (b(22) >> 4);
        s.padding = ((b(22) & 15) << 8) | b(23);
    }
    hip_t hip = hip_decode_init();
    std::vector<short> left(8192), right(8192);
    mp3data_struct info{};
    unsigned char none[1] = {0};
    // Everything in at once, then frames out until the decoder has none left
    // (it answers 0 for the tag frame too, so a few zeros in a row end it).
    int n = hip_decode1_headers(hip, reinterpret_cast<unsigned char*>(data.data()), data.size(), left.data(),
                                right.data(), &info);
    for (int zeros = 0; n >= 0 && zeros < 4;) {
        if (n > 0) {
            for (int i = 0; i < n; ++i) s.pcm.push_back(left[size_t(i)] / 32768.f);
            zeros = 0;
        } else {
            ++zeros;
        }
        n = hip_decode1_headers(hip, none, 0, left.data(), right.data(), &info);
    }
    if (info.header_parsed) {
        s.rate = info.samplerate;
        s.channels = info.stereo;
    }
    hip_decode_exit(hip);
    return s;
}

inline const assetgen::Asset& asset(const std::string& name) {
    const assetgen::Asset* a = assetgen::findAsset(name);
    if (!a) {
        ADD_FAILURE() << name << " is not in the manifest";
        static assetgen::Asset none;
        return none;
    }
    return *a;
}

}  // namespace assettest
