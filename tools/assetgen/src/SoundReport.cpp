// `assetgen --sound-report DIR`: what a listener's tools read off the sounds
// in a resources folder, group by group (the figures in docs/assets.md).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Animals.h"
#include "Generator.h"
#include "Manifest.h"
#include "Measure.h"

namespace assetgen {
namespace {

// Measures the sounds of a resources folder and prints what it finds as text tables. Each manifest
// sound is read from disk, decoded and measured; its figures are kept by file name and also added
// to the ranges of the group that groupOf picks. The table rows come from those ranges, in the
// order the groups first appear in the manifest, while the mix lines need the figures by name, so
// both wait until the measuring loop is over. groupOf tests the speech group first, so a spoken
// clip is sorted there whatever its name. File counts and sizes come last, from the folder itself.
std::string groupOf(const Asset& a) {
    if (!a.speechGroup.empty()) return "speech: " + a.speechGroup;
    if (a.name.rfind("1_", 0) == 0) return "piano keys";
    if (a.name.rfind("2_", 0) == 0) return "xylophone bars";
    if (a.name.rfind("3_", 0) == 0) return "drums";
    if (a.name.rfind("btn_piano(", 0) == 0) return "tunes";
    if (a.name == "bg.mp3") return "background";
    if (a.description.rfind("Call of", 0) == 0) return "animal calls";
    return "clicks, jingle";
}

struct Figures {
    // The last two are in milliseconds: the measuring functions give seconds, so 0.012 is stored
    // as 12.
    double loudness = 0, lufs = 0, momentary = 0, peak = 0, onsetMs = 0, decayMs = 0;
};

struct Range {
    // Start values beyond real figures, so the first add sets both ends.
    double lo = 1e9, hi = -1e9;
    std::vector<double> all;
    void add(double v) {
        lo = std::min(lo, v), hi = std::max(hi, v);
        all.push_back(v);
    }
    double median() {
        // Sorts in place, so the values lose their order of arrival. An even count takes the upper
        // of the middle two: 10, 20, 30, 40 gives 30.
        std::sort(all.begin(), all.end());
        return all.empty() ? 0 : all[all.size() / 2];
    }
};

}  // namespace

int soundReport(const std::string& dir) {
    std::map<std::string, Figures> byName;
    std::map<std::string, std::map<std::string, Range>> groups;
    std::vector<std::string> order;
    int missing = 0;
    for (const Asset& a : manifest()) {
        if (a.kind != AssetKind::Sound) continue;
        std::ifstream f(dir + "/" + a.name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        const Decoded d = decodeMp3Float(s.str());
        // A file that did not open leaves f failed; one without audio gives no samples. Either is
        // counted and left out of every range.
        if (!f || d.pcm.empty()) {
            std::fprintf(stderr, "assetgen: %s/%s does not decode\n", dir.c_str(), a.name.c_str());
            ++missing;
            continue;
        }
        const Figures fig{loudnessDb(d.pcm, d.rate),          lufs(d.pcm, d.rate),
                          maxMomentaryLufs(d.pcm, d.rate),    toDb(peakOf(d.pcm)),
                          1000 * onsetSeconds(d.pcm, d.rate), 1000 * decaySeconds(d.pcm, d.rate)};
        byName[a.name] = fig;
        const std::string g = groupOf(a);
        // Must come before groups[g], which creates the entry and would make the group look known.
        if (!groups.count(g)) order.push_back(g);
        auto& r = groups[g];
        r["loudness"].add(fig.loudness);
        r["lufs"].add(fig.lufs);
        r["momentary"].add(fig.momentary);
        r["peak"].add(fig.peak);
        r["onset"].add(fig.onsetMs);
        r["decay"].add(fig.decayMs);
    }
    std::printf(
        "| group | files | loudness dBFS | LUFS | max momentary LUFS | highest peak dBFS | latest onset ms | "
        "decay to -20 dB ms, median (range) |\n|---|---|---|---|---|---|---|---|\n");
    for (const std::string& g : order) {
        auto& r = groups[g];
        std::printf(
            "| %s | %zu | %.1f .. %.1f | %.1f .. %.1f | %.1f .. %.1f | %+.2f | %.1f | %.0f (%.0f .. %.0f) "
            "|\n",
            g.c_str(), r["loudness"].all.size(), r["loudness"].lo, r["loudness"].hi, r["lufs"].lo,
            r["lufs"].hi, r["momentary"].lo, r["momentary"].hi, r["peak"].hi, r["onset"].hi,
            r["decay"].median(), r["decay"].lo, r["decay"].hi);
    }
    // The mix: how far the quietest voice stands over the music under it, and
    // how far apart each call and the name said after it are.
    double quietestVoice = 0, widestCallGap = 0;
    // Starts at 0 dB, so a voice above full scale would not register.
    for (const Asset& a : manifest())
        if (!a.speechGroup.empty() && byName.count(a.name))
            quietestVoice = std::min(quietestVoice, byName[a.name].loudness);
    for (const auto* list : {&farmAnimals(), &forestAnimals()})
        for (const Animal& an : *list)
            if (byName.count(an.callClip) && byName.count(an.nameClip))
                widestCallGap = std::max(
                    widestCallGap, std::abs(byName[an.callClip].loudness - byName[an.nameClip].loudness));
    // With a voice at -17 and the music at -28 this prints +11.0.
    if (byName.count("bg.mp3"))
        std::printf("\nquietest voice over bg.mp3: %+.1f dB\n", quietestVoice - byName["bg.mp3"].loudness);
    std::printf("widest call-name gap: %.1f dB\n", widestCallGap);
    uintmax_t all = 0, sounds = 0;
    size_t files = 0;
    // Takes the error of a folder that can't be opened; the loop then has no rounds and the totals
    // stay zero.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) {
            ++files;
            all += e.file_size();
            if (e.path().extension() == ".mp3") sounds += e.file_size();
        }
    std::printf("resources: %zu files, %.2f MB (sounds %.2f MB)\n", files, double(all) / 1e6,
                double(sounds) / 1e6);
    // Zero means that every sound in the manifest decoded.
    return missing;
}

}  // namespace assetgen
