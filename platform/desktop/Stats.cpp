#include "Stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Transition.h"

using namespace engine;

std::string FrameStatsCollector::screenName(const Scene* scene) {
    if (!scene) return "(none)";
    if (dynamic_cast<const TransitionScene*>(scene)) return scene->typeName();
    for (const Node* c : scene->getChildren()) {
        if (dynamic_cast<const Layer*>(c)) return c->typeName();
    }
    return scene->typeName();
}

size_t FrameStatsCollector::residentBytes() {
    std::ifstream in("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

size_t FrameStatsCollector::peakResidentBytes() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return size_t(u.ru_maxrss) * 1024;  // kilobytes on Linux
}

double FrameStatsCollector::percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    // Nearest rank: the smallest value with at least p of the sample at or below it.
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    const size_t k = std::min(v.size() - 1, rank == 0 ? 0 : rank - 1);
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

void FrameStatsCollector::attach(Director* director) {
    director_ = director;
    director->setStatsEnabled(true);
    director->setFrameHook([this](const FrameStats& s) {
        const Scene* running = director_->getRunningScene();
        // A fade's first frame is the first frame of the screen it brings in.
        const auto* fade = dynamic_cast<const TransitionScene*>(running);
        addFrame(screenName(running), s, residentBytes(), fade ? screenName(fade->getInScene()) : "");
    });
}

void FrameStatsCollector::detach() {
    if (!director_) return;
    director_->setFrameHook({});
    director_->setStatsEnabled(false);
    director_ = nullptr;
}

FrameStatsCollector::Screen& FrameStatsCollector::screen(const std::string& name) {
    auto [it, fresh] = screens_.try_emplace(name);
    if (fresh) order_.push_back(name);
    return it->second;
}

void FrameStatsCollector::addFrame(const std::string& name, const FrameStats& s, size_t rssBytes,
                                   const std::string& builtScreen) {
    Screen& sc = screen(name);
    if (s.buildMs >= 0) screen(builtScreen.empty() ? name : builtScreen).buildMs.push_back(s.buildMs);
    if (name != last_) ++sc.visits;
    last_ = name;
    sc.updateMs.push_back(s.updateMs);
    sc.visitMs.push_back(s.visitMs);
    sc.renderMs.push_back(s.renderMs);
    sc.totalMs.push_back(s.updateMs + s.visitMs + s.renderMs);
    sc.drawCalls.push_back(s.drawCalls);
    sc.quads.push_back(s.quads);
    sc.textureBytesMax = std::max(sc.textureBytesMax, s.textureBytes);
    sc.textureBytesLast = s.textureBytes;
    sc.rssMaxBytes = std::max(sc.rssMaxBytes, rssBytes);
    peakRss_ = std::max(peakRss_, rssBytes);
}

namespace {

std::vector<double> asDoubles(const std::vector<int>& v) { return {v.begin(), v.end()}; }

double maxOf(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

std::string FrameStatsCollector::report() const {
    std::string out;
    char line[512];
    auto add = [&](const char* fmt, auto... args) {
        std::snprintf(line, sizeof(line), fmt, args...);
        out += line;
    };
    add("%-22s %6s %5s | %-13s | %-13s | %-13s | %-13s | %-9s | %-11s | %7s | %-15s | %6s\n", "screen",
        "frames", "visit", "update ms", "traversal ms", "GL ms", "frame ms", "draws", "quads", "tex MB",
        "build ms", "RSS MB");
    add("%-22s %6s %5s | %-13s | %-13s | %-13s | %-13s | %-9s | %-11s | %7s | %-15s | %6s\n", "", "", "s",
        "  med    p99", "  med    p99", "  med    p99", "  med    p99", "med  max", " med   max", "max",
        "  med     max n", "max");
    for (const std::string& name : order_) {
        const Screen& s = screens_.at(name);
        const std::vector<double> draws = asDoubles(s.drawCalls), quads = asDoubles(s.quads);
        add("%-22s %6zu %5d | %6.3f %6.3f | %6.3f %6.3f | %6.3f %6.3f | %6.3f %6.3f | %4.0f %4.0f | %5.0f "
            "%5.0f | "
            "%7.1f | %7.1f %7.1f %zu | %6.1f\n",
            name.c_str(), s.totalMs.size(), s.visits, percentile(s.updateMs, 0.5),
            percentile(s.updateMs, 0.99), percentile(s.visitMs, 0.5), percentile(s.visitMs, 0.99),
            percentile(s.renderMs, 0.5), percentile(s.renderMs, 0.99), percentile(s.totalMs, 0.5),
            percentile(s.totalMs, 0.99), percentile(draws, 0.5), maxOf(draws), percentile(quads, 0.5),
            maxOf(quads), double(s.textureBytesMax) / 1048576.0, percentile(s.buildMs, 0.5), maxOf(s.buildMs),
            s.buildMs.size(), double(s.rssMaxBytes) / 1048576.0);
    }
    add("peak resident memory over the run: %.1f MB\n",
        double(std::max(peakRss_, peakResidentBytes())) / 1048576.0);
    return out;
}
