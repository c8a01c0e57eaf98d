#include "Mp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <vector>

namespace assetgen {

std::string encodeMp3(const Pcm& pcm, int kbps) {
    lame_t gf = lame_init();
    if (!gf) return {};
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_mode(gf, MONO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 3);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return {};
    }
    Pcm clipped(pcm.size());
    std::transform(pcm.begin(), pcm.end(), clipped.begin(), [](float v) { return std::clamp(v, -1.f, 1.f); });
    std::string out;
    std::vector<unsigned char> buf(clipped.size() * 5 / 4 + 7200 + 16384);
    constexpr int chunk = 8192;
    for (size_t i = 0; i < clipped.size(); i += chunk) {
        const int n = int(std::min<size_t>(chunk, clipped.size() - i));
        const int w =
            lame_encode_buffer_ieee_float(gf, &clipped[i], &clipped[i], n, buf.data(), int(buf.size()));
        if (w < 0) {
            lame_close(gf);
            return {};
        }
        out.append(reinterpret_cast<const char*>(buf.data()), size_t(w));
    }
    const int w = lame_encode_flush(gf, buf.data(), int(buf.size()));
    if (w > 0) out.append(reinterpret_cast<const char*>(buf.data()), size_t(w));
    // LAME left an empty first frame for the tag; put the real one there.
    std::vector<unsigned char> tag(4096);
    const size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= tag.size() && tagSize <= out.size())
        std::copy_n(tag.data(), tagSize, out.begin());
    lame_close(gf);
    return out;
}

}  // namespace assetgen
