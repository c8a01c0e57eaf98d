// The game with pictures, sounds, fonts, particles and the bird missing or
// damaged: it starts, the tour reaches every screen, nothing crashes, and
// each bad file is reported once (not once per use).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>

#include "GameFixture.h"
#include "Monkey.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Unreadable: a folder where the file should be; it exists, opens, and every
// read of it fails (root too).
enum class Damage { Missing, Truncated, Garbage, Unreadable };

struct AssetsCase {
    const char* name;
    bool emptyFolder;  // nothing at all, else the generated assets with `damaged` spoilt
    Damage damage;
    std::vector<const char*> damaged;
    // Named relative to the working folder (`--resources res`): every file
    // must still be found once, and only the damaged ones reported.
    bool relative = false;
};
void PrintTo(const AssetsCase& c, std::ostream* os) { *os << c.name; }

// Files of every kind the game loads, on the way of the tour.
const std::vector<const char*> kSpoilt = {
    "bg.png",       "btn_piano.png", "btn_back.png", "title_1.png",          "font.fnt",    "font.png",
    "bird.json",    "bird.atlas",    "bird.png",     "RightSel.plist",       "ARLRDBD.TTF", "btn_1.mp3",
    "g6_tap_1.mp3", "bg.mp3",        "1_4.mp3",      "StarParticles_1.plist"};

std::string caseName(const ::testing::TestParamInfo<AssetsCase>& i) { return i.param.name; }

class DamagedAssets : public GameFixture, public ::testing::WithParamInterface<AssetsCase> {
protected:
    // A resources folder of the case's own: links to the generated files,
    // copies of the spoilt ones.
    std::string makeResources() {
        const fs::path dir = tempDir() / "resources";
        fs::create_directories(dir);
        const AssetsCase& c = GetParam();
        if (c.emptyFolder) return dir.string();
        for (const auto& e : fs::directory_iterator(WIMBREL_TEST_RESOURCES))
            fs::create_symlink(e.path(), dir / e.path().filename());
        for (const char* f : c.damaged) {
            const fs::path target = dir / f;
            const fs::path source = fs::path(WIMBREL_TEST_RESOURCES) / f;
            fs::remove(target);
            if (c.damage == Damage::Missing) continue;
            if (c.damage == Damage::Unreadable) {
                fs::create_directory(target);
                continue;
            }
            std::ifstream in(source, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (c.damage == Damage::Truncated) {
                bytes.resize(bytes.size() / 3);
            } else {
                for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] * 31 + 17);
            }
            std::ofstream(target, std::ios::binary) << bytes;
        }
        return dir.string();
    }
};

// "module: file" for what a log line is about: the file named after the
// module and its verb ("texture: cannot load bg.png: ..." -> "texture: bg.png").
std::string subjectOf(const std::string& line) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return line + ": ?";
    const std::string module = line.substr(0, colon);
    std::string rest = line.substr(colon + 2);
    for (const char* verb : {"cannot load font ", "cannot load ", "missing file ", "cannot read atlas ",
                             "cannot read ", "malformed atlas ", "malformed JSON in ", "malformed skeleton ",
                             "cannot decode ", "font ", "atlas "}) {
        if (rest.rfind(verb, 0) == 0) {
            rest = rest.substr(std::string(verb).size());
            break;
        }
    }
    size_t end = rest.size();
    for (const char* stop : {": ", " (", "; ", " names "}) end = std::min(end, rest.find(stop));
    const std::string file = fs::path(rest.substr(0, end)).filename().string();
    if (file.find('.') == std::string::npos) return module + ": ?";
    return module + ": " + file;
}

TEST_P(DamagedAssets, TheGameStartsReachesEveryScreenAndReportsEachFileOnce) {
    expectErrorLine("");  // every error line is what this test counts, below
    std::string dir = makeResources();
    const AssetsCase& c = GetParam();
    const fs::path cwd = fs::current_path();
    if (c.relative) {
        fs::current_path(tempDir());
        dir = fs::path(dir).filename().string();
    }
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } back{cwd};
    TextureCache::setSearchPath(dir);
    AudioEngine::setSearchPath(dir);
    launch();
    if (!hasGL()) SKIP_WITHOUT_GL("needs a GL view: the tour's taps are pixel tests");
    ASSERT_EQ(screenType(), "MainScreen");

    // One frame in thirty is drawn: placeholders and missing fonts on
    // screen, without the cost of drawing every frame.
    ASSERT_EQ(tourEveryScreen([] {
                  Director* d = Director::getInstance();
                  d->setDrawFrames(d->frameCount() % 30 == 0);
              }),
              "");
    // Once more, so that every screen is built a second time from the same files.
    ASSERT_EQ(tourEveryScreen([] { Director::getInstance()->setDrawFrames(false); }), "");

    std::map<std::string, int> reports;
    for (const LogLine& l : Log::lines())
        if (l.level == LogLevel::Error) ++reports[subjectOf(l.text)];
    ASSERT_FALSE(reports.empty());
    for (const auto& [subject, n] : reports) {
        EXPECT_EQ(n, 1) << subject;
        EXPECT_EQ(subject.find(": ?"), std::string::npos) << "an error line that names no file: " << subject;
    }
    if (c.relative) {
        std::set<std::string> damaged(c.damaged.begin(), c.damaged.end());
        for (const auto& [subject, n] : reports)
            EXPECT_EQ(damaged.count(subject.substr(subject.find(": ") + 2)), 1u)
                << "not damaged: " << subject;
    }
    // What the menu shows first is among them.
    if (c.emptyFolder || c.damage != Damage::Garbage) {
        EXPECT_EQ(reports.count("texture: bg.png"), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedAssets,
                         ::testing::Values(AssetsCase{"EmptyFolder", true, Damage::Missing, {}},
                                           AssetsCase{"SomeMissing", false, Damage::Missing, kSpoilt},
                                           AssetsCase{"SomeTruncated", false, Damage::Truncated, kSpoilt},
                                           AssetsCase{"SomeGarbled", false, Damage::Garbage, kSpoilt},
                                           AssetsCase{"SomeUnreadable", false, Damage::Unreadable, kSpoilt},
                                           AssetsCase{"SomeMissingInARelativeFolder",
                                                      false,
                                                      Damage::Missing,
                                                      {"bg.png", "btn_1.mp3", "StarParticles_1.plist"},
                                                      true}),
                         caseName);

}  // namespace
