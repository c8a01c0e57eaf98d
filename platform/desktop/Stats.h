// Frame statistics of a headless run (`wimbrel --headless --script FILE
// --stats`): per screen, the frame count, the median and 99th-percentile
// cost of a frame split into update, scene traversal and GL execution, draw
// calls and quads per frame, texture bytes alive, the screen's build time
// (from the creation of its scene to the end of its first frame) and the
// process's resident memory. Screens go by the journal's scene name; fade
// frames are counted under "TransitionFade".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Director;
class Scene;
struct FrameStats;
}  // namespace engine

class FrameStatsCollector {
public:
    struct Screen {
        std::vector<double> updateMs, visitMs, renderMs, totalMs;
        std::vector<int> drawCalls, quads;
        std::vector<double> buildMs;
        size_t textureBytesMax = 0, textureBytesLast = 0;
        size_t rssMaxBytes = 0;
        int visits = 0;
    };

    // Turns the director's stats on and takes its frame hook.
    void attach(engine::Director* director);
    // Gives the frame hook back (stats stay as they were before attach).
    void detach();

    // One frame of `screen` (also what attach feeds from the hook). A build
    // time in it belongs to builtScreen when given (the screen a fade brings in).
    void addFrame(const std::string& screen, const engine::FrameStats& s, size_t rssBytes,
                  const std::string& builtScreen = "");

    const std::map<std::string, Screen>& screens() const { return screens_; }
    // Screens in the order they were first seen.
    const std::vector<std::string>& order() const { return order_; }
    size_t peakRssBytes() const { return peakRss_; }

    // The table printed at the end of the run.
    std::string report() const;

    // The name a running scene goes by in the journal.
    static std::string screenName(const engine::Scene* scene);
    // Resident set size of this process now, and its peak so far (0 when
    // the system does not tell).
    static size_t residentBytes();
    static size_t peakResidentBytes();

    // Median and 99th percentile (nearest rank) of a sample; 0 when empty.
    static double percentile(std::vector<double> v, double p);

private:
    Screen& screen(const std::string& name);

    engine::Director* director_ = nullptr;
    std::map<std::string, Screen> screens_;
    std::vector<std::string> order_;
    std::string last_;
    size_t peakRss_ = 0;
};
