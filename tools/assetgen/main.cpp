// assetgen: writes every picture, sound, font, particle and skeleton file the
// game loads by name. See docs/assets.md.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Generator.h"
#include "Manifest.h"

namespace {

void usage() {
    std::fprintf(
        stderr,
        "usage: assetgen --out DIR            write every asset file into DIR\n"
        "       assetgen --list               print the files it writes (2x/ and 3x/ too)\n"
        "       assetgen --describe           print each name, its size or slot, and what it shows or says\n"
        "       assetgen --contact-sheet FILE draw every picture, labelled, into FILE (PNG)\n"
        "       assetgen --sound-report DIR   loudness, peak, onset and decay of the sounds in DIR\n"
        "options: --only TEXT   only files whose name contains TEXT\n"
        "         --prune       with --out: delete files in DIR that the manifest does not list\n"
        "         --threads N   worker threads (default: all cores)\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, sheet, only, report;
    bool list = false, describe = false, prune = false;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--out")
            out = value();
        else if (arg == "--list")
            list = true;
        else if (arg == "--describe")
            describe = true;
        else if (arg == "--contact-sheet")
            sheet = value();
        else if (arg == "--sound-report")
            report = value();
        else if (arg == "--prune")
            prune = true;
        else if (arg == "--only")
            only = value();
        else if (arg == "--threads")
            threads = unsigned(std::max(1, std::atoi(value().c_str())));
        else {
            usage();
            return 2;
        }
    }
    if (!report.empty()) return assetgen::soundReport(report) == 0 ? 0 : 1;
    if (out.empty() && sheet.empty() && !list && !describe) {
        usage();
        return 2;
    }
    if (list)
        for (const assetgen::OutputFile& f : assetgen::outputFiles(only)) std::printf("%s\n", f.path.c_str());
    for (const assetgen::Asset& a : assetgen::manifest()) {
        if (!only.empty() && a.name.find(only) == std::string::npos) continue;
        if (describe) {
            // Pictures with their size (their touch area), sounds with their slot.
            char extra[64] = "";
            if (a.kind == assetgen::AssetKind::Picture)
                std::snprintf(extra, sizeof extra, "%dx%d", a.width, a.height);
            else if (a.slotSeconds > 0)
                std::snprintf(extra, sizeof extra, "slot %.2f s", a.slotSeconds);
            std::printf("%s\t%s\t%s\n", a.name.c_str(), extra, a.description.c_str());
        }
    }
    int failures = 0;
    if (!out.empty()) {
        failures += assetgen::writeAssets(out, threads, only);
        if (prune && only.empty()) assetgen::pruneUnlisted(out);
    }
    if (!sheet.empty() && !assetgen::writeContactSheet(sheet, only)) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", sheet.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
