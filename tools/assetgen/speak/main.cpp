// assetgen-speak: one utterance through flite, as raw 16-bit 16 kHz mono PCM
// on stdout. The generator runs one of these per clip: flite draws its noise
// from the C library's rand(), which other libraries in a busy generator call
// too, so each clip gets a fresh process whose state nothing else has touched.
//   assetgen-speak VOICE STRETCH TEXT
//     VOICE: rms or awb; STRETCH: 1 = the voice's own pace, larger is slower
#include <flite/flite.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
cst_voice* register_cmu_us_rms(const char* voxdir);
void unregister_cmu_us_rms(cst_voice* v);
cst_voice* register_cmu_us_awb(const char* voxdir);
void unregister_cmu_us_awb(cst_voice* v);
}

int main(int argc, char** argv) {
    const bool awb = argc == 4 && std::strcmp(argv[1], "awb") == 0;
    if (argc != 4 || !(awb || std::strcmp(argv[1], "rms") == 0)) {
        std::fprintf(stderr, "usage: assetgen-speak rms|awb STRETCH TEXT\n");
        return 2;
    }
    const double stretch = std::atof(argv[2]);
    if (!(stretch > 0.2 && stretch < 5)) {
        std::fprintf(stderr, "assetgen-speak: stretch out of range\n");
        return 2;
    }
    srand(1);  // the state a new process starts in, said outright
    flite_init();
    cst_voice* v = awb ? register_cmu_us_awb(nullptr) : register_cmu_us_rms(nullptr);
    if (!v) return 1;
    feat_set_float(v->features, "duration_stretch", float(stretch));
    cst_wave* w = flite_text_to_wave(argv[3], v);
    int status = 0;
    if (!w || w->sample_rate != 16000 || w->num_channels != 1) {
        std::fprintf(stderr, "assetgen-speak: expected 16 kHz mono speech\n");
        status = 1;
    } else if (std::fwrite(w->samples, sizeof(short), size_t(w->num_samples), stdout) !=
               size_t(w->num_samples)) {
        status = 1;
    }
    if (w) delete_wave(w);
    if (awb)
        unregister_cmu_us_awb(v);
    else
        unregister_cmu_us_rms(v);
    return status;
}
