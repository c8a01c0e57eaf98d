#include "Generator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "Bird.h"
#include "Canvas.h"
#include "Manifest.h"

namespace assetgen {

bool writeFileAtomically(const std::string& path, const std::string& data) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(data.data(), std::streamsize(data.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

int writeAssets(const std::string& dir, unsigned threads, const std::string& filter) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<OutputFile> work = outputFiles(filter);
    std::set<int> folders;
    for (const OutputFile& f : work)
        if (f.density != 1) folders.insert(f.density);
    for (int d : folders) {
        std::filesystem::create_directories(dir + "/" + densityPath("", d), ec);
        if (ec) {
            std::fprintf(stderr, "assetgen: cannot create %s/%dx: %s\n", dir.c_str(), d,
                         ec.message().c_str());
            return 1;
        }
    }
    // Long sounds first, so no worker is left with a big job at the end.
    std::stable_sort(work.begin(), work.end(), [](const OutputFile& a, const OutputFile& b) {
        auto rank = [](const OutputFile& x) { return x.asset->kind == AssetKind::Sound ? 0 : 1; };
        return rank(a) < rank(b);
    });
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex logMutex;
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < work.size();) {
            const OutputFile& f = work[i];
            const std::string data = f.asset->bytes(f.density);
            if (data.empty() || !writeFileAtomically(dir + "/" + f.path, data)) {
                std::lock_guard<std::mutex> lock(logMutex);
                std::fprintf(stderr, "assetgen: failed to write %s\n", f.path.c_str());
                ++failures;
            }
        }
    };
    threads = std::max(1u, threads);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    return failures;
}

int pruneUnlisted(const std::string& dir) {
    std::set<std::string> paths;
    for (const OutputFile& f : outputFiles()) paths.insert(f.path);
    int removed = 0;
    // The root and the density folders; other folders are not ours.
    for (int d : kDensities) {
        const std::string sub = densityPath("", d);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir + "/" + sub, ec)) {
            if (!entry.is_regular_file() || paths.count(sub + entry.path().filename().string())) continue;
            if (std::filesystem::remove(entry.path(), ec)) ++removed;
        }
    }
    return removed;
}

bool writeContactSheet(const std::string& file, const std::string& filter) {
    std::vector<const Asset*> pics;
    for (const Asset& a : manifest())
        if (a.kind == AssetKind::Picture && (filter.empty() || a.name.find(filter) != std::string::npos))
            pics.push_back(&a);
    const int cellW = 220, cellH = 220, thumbW = 204, thumbH = 178, cols = 12;
    // One more cell per bird skin, assembled in its setup pose.
    const int birds = filter.empty() || std::string("bird").find(filter) != std::string::npos ? 8 : 0;
    const int rows = std::max(1, int((pics.size() + birds + cols - 1) / cols));
    Canvas sheet(cols * cellW, rows * cellH);
    cairo_t* cr = sheet.cr();
    setColor(cr, Rgb::hex(0xF4F1FA));
    cairo_paint(cr);
    for (size_t i = 0; i < pics.size(); ++i) {
        const Asset& a = *pics[i];
        const int cx = int(i % cols) * cellW, cy = int(i / cols) * cellH;
        // Checkerboard under the picture shows what is transparent.
        const int x0 = cx + (cellW - thumbW) / 2, y0 = cy + 6;
        for (int ty = 0; ty < thumbH; ty += 12)
            for (int tx = 0; tx < thumbW; tx += 12) {
                setColor(cr, ((tx + ty) / 12) % 2 ? Rgb::hex(0xDDDDDD) : Rgb::hex(0xFFFFFF));
                cairo_rectangle(cr, x0 + tx, y0 + ty, std::min(12, thumbW - tx), std::min(12, thumbH - ty));
                cairo_fill(cr);
            }
        Canvas pic(a.width, a.height);
        a.draw(pic.cr(), a.width, a.height);
        cairo_surface_flush(pic.surface());
        // Small pictures (eyelids, dots) are shown enlarged, up to three times.
        const double s = std::min({3.0, double(thumbW) / a.width, double(thumbH) / a.height});
        cairo_save(cr);
        cairo_translate(cr, x0 + (thumbW - a.width * s) / 2, y0 + (thumbH - a.height * s) / 2);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, pic.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        const std::string label = a.name + "  " + std::to_string(a.width) + "x" + std::to_string(a.height);
        drawText(cr, label, cx + cellW / 2.0, cy + cellH - 22, fitTextSize(cr, label, 12, cellW - 8),
                 pal::outline);
    }
    for (int k = 1; k <= birds; ++k) {
        const size_t i = pics.size() + k - 1;
        const int cx = int(i % cols) * cellW, cy = int(i / cols) * cellH;
        setColor(cr, Rgb::hex(0xCFE8FF));
        cairo_rectangle(cr, cx + (cellW - thumbW) / 2, cy + 6, thumbW, thumbH);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, cx + cellW / 2.0 + 6, cy + 168);
        drawBirdSetupPose(cr, k);
        cairo_restore(cr);
        const std::string label = "bird.json skin_" + std::to_string(k);
        drawText(cr, label, cx + cellW / 2.0, cy + cellH - 22, 12, pal::outline);
    }
    const std::string png = encodePng(sheet.width(), sheet.height(), sheet.rgba());
    return writeFileAtomically(file, png);
}

}  // namespace assetgen
