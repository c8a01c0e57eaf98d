// Crafted files that once cost gigabytes, minutes or a crash: each is put
// in a resources folder of its own and the real game takes the monkey's
// tour of every screen over it. Peak memory and time must stay within a
// budget made from a clean tour's, and what is wrong is said in one line.
// The budgets bound runaway cost; they are no measure of speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& bytes) {
    fs::remove(p);
    std::ofstream(p, std::ios::binary) << bytes;
}

// The generated font with its em square set to `unitsPerEm`: at the game's
// sizes every glyph becomes that many times wider and taller.
std::string fontWithEm(uint16_t unitsPerEm) {
    std::string ttf = slurp(fs::path(WIMBREL_TEST_RESOURCES) / "ARLRDBD.TTF");
    auto be16 = [&](size_t at) { return size_t(uint8_t(ttf[at])) << 8 | uint8_t(ttf[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    const size_t tables = be16(4);
    for (size_t i = 0; i < tables; ++i) {
        const size_t rec = 12 + 16 * i;
        if (ttf.compare(rec, 4, "head") != 0) continue;
        const size_t head = be32(rec + 8);
        ttf[head + 18] = char(unitsPerEm >> 8);
        ttf[head + 19] = char(unitsPerEm & 0xff);
        return ttf;
    }
    ADD_FAILURE() << "the generated font has no head table";
    return ttf;
}

// Silent MPEG 2.5 layer III frames at 8 kbps: 72 bytes for 72 ms each.
std::string silentMp3(size_t bytes) {
    const char frame[4] = {char(0xFF), char(0xE3), char(0x18), char(0xC4)};
    std::string one(72, '\0');
    one.replace(0, 4, frame, 4);
    std::string out;
    out.reserve(bytes);
    while (out.size() + one.size() <= bytes) out += one;
    return out;
}

// A burst that never ends, of as many particles living as long as a file may ask.
std::string endlessBurst() {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>duration</key><real>-1</real><key>maxParticles</key><integer>100000</integer>"
           "<key>particleLifespan</key><real>10</real><key>startParticleSize</key><real>8</real>"
           "<key>speed</key><real>40</real><key>angleVariance</key><real>180</real>"
           "<key>textureFileName</key><string>star.png</string></dict></plist>";
}

struct Row {
    const char* name;
    // Spoils the case's resources folder (and the folder the game runs in).
    std::function<void(const fs::path& resources, const fs::path& runDir)> spoil;
    // Each names exactly one error line; no other error line may come.
    std::vector<std::string> lines;
    bool relativeResources = false;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

struct TourRun {
    double seconds = 0;
    long peakKB = 0;
    int status = 0;
    bool killed = false;  // past the hard limits below
    std::string stderrText;
    std::vector<nlohmann::json> journal;
};

// A resources folder of links to the generated files.
fs::path linkedResources(const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(WIMBREL_TEST_RESOURCES))
        fs::create_symlink(e.path(), dir / e.path().filename());
    return dir;
}

long residentKB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The tour and three virtual seconds of the monkey in `runDir`. A run past
// killAfter seconds or killAboveKB resident is stopped: a runaway case
// must fail, not take the machine with it.
TourRun tour(const fs::path& runDir, const std::string& resources, double killAfter, long killAboveKB) {
    TourRun r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(runDir.c_str()) != 0) ::_exit(120);
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = ::open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0) ::_exit(121);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execl(WIMBREL_EXE, WIMBREL_EXE, "--headless", "--monkey", "0.05", "--seed", "1", "--resources",
                resources.c_str(), "--journal", "j.jsonl", "--settings", "settings.txt", nullptr);
        ::_exit(122);
    }
    EXPECT_GT(pid, 0);
    if (pid <= 0) return r;
    struct rusage usage {};
    for (;;) {
        const pid_t done = ::wait4(pid, &r.status, WNOHANG, &usage);
        if (done == pid) break;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!r.killed && (t > killAfter || residentKB(pid) > killAboveKB)) {
            r.killed = true;
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKB = usage.ru_maxrss;
    r.stderrText = slurp(runDir / "stderr.txt");
    if (fs::exists(runDir / "j.jsonl")) r.journal = headless::readJournal(runDir / "j.jsonl");
    return r;
}

std::vector<std::string> errorLines(const TourRun& r) {
    std::vector<std::string> out;
    for (const nlohmann::json& e : r.journal)
        if (e.value("ev", "") == "log" && e.value("level", "") == "error") out.push_back(e.value("text", ""));
    return out;
}

class ResourceBounds : public ::testing::TestWithParam<Row> {
protected:
    // The clean tour, once: what every budget is made from.
    static void SetUpTestSuite() {
        const fs::path dir = headless::freshFolder("bounds-baseline");
        linkedResources(dir / "res");
        baseline_ = tour(dir, (dir / "res").string(), 600, 8L << 20);
        fs::remove_all(dir);
    }
    static TourRun baseline_;
};
TourRun ResourceBounds::baseline_;

TEST_P(ResourceBounds, TheTourStaysWithinItsBudgetAndSaysWhatIsWrongOnce) {
    ASSERT_FALSE(baseline_.killed);
    ASSERT_TRUE(WIFEXITED(baseline_.status)) << baseline_.stderrText;
    ASSERT_GT(baseline_.peakKB, 0);
    if (!headless::noGLLine(baseline_.journal).empty())
        GTEST_SKIP() << "needs GL: the tour's taps are pixel tests";
    ASSERT_TRUE(errorLines(baseline_).empty()) << errorLines(baseline_).front();

    const Row& row = GetParam();
    const fs::path dir = headless::freshFolder(std::string("bounds-") + row.name);
    const fs::path res = linkedResources(dir / "res");
    row.spoil(res, dir);
    const long memoryBudgetKB = baseline_.peakKB * 3 / 2;
    const double timeBudget = 3 * baseline_.seconds + 20;
    const TourRun r = tour(dir, row.relativeResources ? std::string("res") : res.string(), 2 * timeBudget,
                           2 * memoryBudgetKB);

    // The figures of docs/reliability.md's attack table.
    std::printf("bounds: %s: %ld KB peak, %.2f s (clean tour %ld KB, %.2f s)\n", row.name, r.peakKB,
                r.seconds, baseline_.peakKB, baseline_.seconds);
    EXPECT_FALSE(r.killed) << "stopped past twice the budget: " << r.seconds << " s, " << r.peakKB << " KB";
    EXPECT_TRUE(WIFEXITED(r.status)) << "signal " << (WIFSIGNALED(r.status) ? WTERMSIG(r.status) : 0);
    EXPECT_EQ(r.stderrText.find("Sanitizer"), std::string::npos) << r.stderrText.substr(0, 4000);
    EXPECT_EQ(r.stderrText.find("runtime error"), std::string::npos) << r.stderrText.substr(0, 4000);
    EXPECT_LE(r.peakKB, memoryBudgetKB) << "baseline " << baseline_.peakKB << " KB";
    EXPECT_LE(r.seconds, timeBudget) << "baseline " << baseline_.seconds << " s";

    std::vector<std::string> lines = errorLines(r);
    for (const std::string& expected : row.lines) {
        int n = 0;
        for (auto it = lines.begin(); it != lines.end();) {
            if (it->find(expected) != std::string::npos) {
                ++n;
                it = lines.erase(it);
            } else {
                ++it;
            }
        }
        EXPECT_EQ(n, 1) << expected;
    }
    for (const std::string& other : lines) ADD_FAILURE() << "unexpected error line: " << other;
    if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ResourceBounds,
    ::testing::Values(
        Row{"GlyphsWiderThanAnAtlasPage",
            [](const fs::path& res, const fs::path&) { spit(res / "ARLRDBD.TTF", fontWithEm(64)); },
            {"label: font ARLRDBD.TTF: glyph"}},
        Row{"AnHourLongClickSound",
            [](const fs::path& res, const fs::path&) { spit(res / "btn_1.mp3", silentMp3(size_t(4) << 20)); },
            {"btn_1.mp3 (4194 s long, over the 30 s a sound effect may last)"}},
        // Every level button bursts RightSel.plist as it opens the level.
        Row{"BurstsThatNeverEnd",
            [](const fs::path& res, const fs::path&) { spit(res / "RightSel.plist", endlessBurst()); },
            {"cannot load RightSel.plist: duration -1"}},
        Row{"GlyphsThousandsOfPixelsSquare",
            [](const fs::path& res, const fs::path&) { spit(res / "ARLRDBD.TTF", fontWithEm(16)); },
            {"label: font ARLRDBD.TTF: glyph"}},
        Row{"ASkeletonOfNestedBrackets",
            [](const fs::path& res, const fs::path&) {
                spit(res / "bird.json", std::string(size_t(4000) << 10, '['));
            },
            {"bird.json: nested deeper than"}},
        Row{"AFontThatIsAFifo",
            [](const fs::path& res, const fs::path&) {
                fs::remove(res / "ARLRDBD.TTF");
                ASSERT_EQ(::mkfifo((res / "ARLRDBD.TTF").c_str(), 0644), 0);
            },
            {"cannot load font ARLRDBD.TTF"}},
        Row{"ARelativeResourcesFolder", [](const fs::path&, const fs::path&) {}, {}, true},
        Row{"AStrayBirdInTheWorkingFolder",
            [](const fs::path&, const fs::path& runDir) {
                spit(runDir / "bird.json", "{ not the bird");
                spit(runDir / "bird.atlas", "nor its atlas");
            },
            {}}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace
