// Shared helpers of the asset tests: where the generated files are, reading
// them, decoding pictures (the engine's loader) and MP3s (LAME's decoder).
#pragma once

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

struct Blob {
    int area = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    double cx = 0, cy = 0;
};

// 8-connected regions of the pixels `in` accepts.
template <class Pred>
inline std::vector<Blob> components(const Picture& p, Pred in) {
    std::vector<Blob> out;
    std::vector<char> seen(size_t(p.w) * size_t(p.h), 0);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (seen[size_t(y) * size_t(p.w) + size_t(x)] || !in(x, y)) continue;
            Blob b;
            std::vector<std::pair<int, int>> todo = {{x, y}};
            seen[size_t(y) * size_t(p.w) + size_t(x)] = 1;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                ++b.area;
                b.cx += px, b.cy += py;
                b.x0 = std::min(b.x0, px), b.x1 = std::max(b.x1, px);
                b.y0 = std::min(b.y0, py), b.y1 = std::max(b.y1, py);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h) continue;
                        char& s = seen[size_t(ny) * size_t(p.w) + size_t(nx)];
                        if (!s && in(nx, ny)) s = 1, todo.push_back({nx, ny});
                    }
            }
            b.cx /= b.area, b.cy /= b.area;
            out.push_back(b);
        }
    return out;
}

// The yellow of the number tiles' counting dots.
inline bool isDotYellow(const uint8_t* c) {
    return c[3] > 200 && std::abs(c[0] - 0xFF) < 24 && std::abs(c[1] - 0xD2) < 24 &&
           std::abs(c[2] - 0x3F) < 40;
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
