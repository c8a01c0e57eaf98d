// The manifest against the generated folder, the game code and a second run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "AssetTestSupport.h"
#include "engine/render/PictureLimits.h"

namespace fs = std::filesystem;
using namespace assettest;

namespace {

std::string run(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    *status = pclose(p);
    return out;
}

TEST(Manifest, EveryFileIsGeneratedNonEmptyAndDescribed) {
    std::set<std::string> names;
    for (const assetgen::Asset& a : assetgen::manifest()) {
        SCOPED_TRACE(a.name);
        EXPECT_TRUE(names.insert(a.name).second) << "listed twice";
        EXPECT_FALSE(a.description.empty());
        std::error_code ec;
        const auto size = fs::file_size(path(a.name), ec);
        EXPECT_FALSE(ec) << "missing from " << resources();
        EXPECT_GT(size, 0u);
    }
    // Every density's file is there, and nothing else lands in the folder or
    // its density folders (a stale or unlisted file would hide a gap).
    std::set<std::string> files;
    for (const assetgen::OutputFile& f : assetgen::outputFiles()) {
        files.insert(f.path);
        EXPECT_TRUE(fs::is_regular_file(path(f.path))) << f.path << " is missing";
    }
    for (const auto& entry : fs::recursive_directory_iterator(resources())) {
        const std::string rel = fs::relative(entry.path(), resources()).string();
        if (entry.is_directory()) {
            EXPECT_TRUE(rel == "2x" || rel == "3x") << rel << " is no density folder";
            continue;
        }
        EXPECT_TRUE(files.count(rel)) << rel << " is not in the manifest";
    }
}

// Pictures and the bitmap font come at every density; sounds and data files
// once. A picture is left out at a density only where the engine would
// refuse it (it then shows the next density down).
TEST(Manifest, PicturesAndTheBitmapFontComeAtEveryDensityTheRestOnce) {
    for (const assetgen::Asset& a : assetgen::manifest()) {
        SCOPED_TRACE(a.name);
        const bool dense = a.kind == assetgen::AssetKind::Picture || a.name == "font.fnt";
        EXPECT_EQ(a.hasDensities(), dense);
        EXPECT_TRUE(a.writtenAt(1));
        for (int d : {2, 3}) {
            const bool expected = a.kind != assetgen::AssetKind::Picture
                                      ? dense
                                      : engine::pictureSizeAllowed(uint64_t(a.width) * uint64_t(d),
                                                                   uint64_t(a.height) * uint64_t(d));
            EXPECT_EQ(a.writtenAt(d), expected) << d << "x";
        }
        // Every picture has its 2x.
        EXPECT_TRUE(a.writtenAt(2) || !dense);
    }
}

TEST(Manifest, ListPrintsEveryNameInOrder) {
    int status = -1;
    const std::string out = run(std::string("'") + WIMBREL_ASSETGEN + "' --list", &status);
    ASSERT_EQ(status, 0);
    std::string expected;
    for (const assetgen::OutputFile& f : assetgen::outputFiles()) expected += f.path + "\n";
    EXPECT_EQ(out, expected);
    // The 1x names first for each asset, then its density folders.
    const std::string lines = "\n" + out;
    EXPECT_NE(lines.find("\nbg.png\n2x/bg.png\n"), std::string::npos);
    EXPECT_NE(lines.find("\nfont.fnt\n2x/font.fnt\n3x/font.fnt\n"), std::string::npos);
    EXPECT_EQ(out.find("2x/bg.mp3"), std::string::npos);
}

// Generations made under different conditions give the very same bytes as the
// build's folder. One runs as on a machine's very first run (a fresh HOME, so
// the sound server's client library makes its runtime folder and draws from
// rand() before any speech), the other with another thread count and a big
// environment. Comparing with the build's folder, not only with each other,
// means a folder the generator no longer makes cannot pass.
TEST(Manifest, GenerationIsDeterministic) {
    char tmpl[] = "/tmp/wimbrel-assets-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    fs::create_directories(dir + "/home");
    const std::string gen = std::string("'") + WIMBREL_ASSETGEN + "'";
    int status = -1;
    run("env -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME='" + dir + "/home' " + gen + " --threads 2 --out '" +
            dir + "/a' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    run("env WIMBREL_PADDING=" + std::string(20000, 'x') + " " + gen + " --threads 7 --out '" + dir +
            "/b' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    int differing = 0;
    for (const assetgen::OutputFile& f : assetgen::outputFiles()) {
        const std::string built = readFile(path(f.path));
        ASSERT_FALSE(built.empty()) << f.path << " is missing from " << resources();
        for (const char* run : {"/a/", "/b/"}) {
            if (readFile(dir + run + f.path) != built) {
                ADD_FAILURE() << f.path << " differs between the build's folder and generation " << run;
                ++differing;
            }
        }
        if (differing > 10) break;
    }
    // The client library's runtime folder lives in /tmp; do not leave it behind.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir + "/home/.config/pulse", ec)) {
        const fs::path target = fs::read_symlink(e.path(), ec);
        if (!ec && target.string().rfind("/tmp/pulse-", 0) == 0) fs::remove_all(target, ec);
    }
    fs::remove_all(dir);
}

// Spoken clips come out the same from an empty environment and from a large
// one (the speaker has state of its own that such things could reach).
TEST(Manifest, SpeechDoesNotDependOnTheEnvironment) {
    const std::string big(60000, 'x');
    for (const std::string& prefix : {std::string("env -i "), "env WIMBREL_FILLER=" + big + " "}) {
        char tmpl[] = "/tmp/wimbrel-speech-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const std::string dir = tmpl;
        int status = -1;
        run(prefix + "'" + WIMBREL_ASSETGEN + "' --threads 3 --only Alpha_2 --out '" + dir + "' 2>&1",
            &status);
        ASSERT_EQ(status, 0);
        int compared = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(readFile(entry.path().string()), readFile(path(name))) << name << " differs";
            ++compared;
        }
        EXPECT_EQ(compared, 16);  // Alpha_2 and Alpha_20..26, each with its word
        fs::remove_all(dir);
    }
}

// Every asset name written in the game's code is a file the generator makes.
TEST(Manifest, CoversEveryNameTheGameCodeLoads) {
    const fs::path classes = fs::path(WIMBREL_SOURCE_DIR) / "Classes";
    if (!fs::exists(classes)) GTEST_SKIP() << "no game code";
    const std::regex literal(R"re("([^"\\]+\.(png|mp3|plist|fnt|TTF|json|atlas))")re");
    std::set<std::string> manifestNames;
    for (const assetgen::Asset& a : assetgen::manifest()) manifestNames.insert(a.name);
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(classes)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string text = readFile(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (name[0] == '.' || name[0] == '_') continue;  // a suffix glued on elsewhere
            SCOPED_TRACE(entry.path().filename().string() + ": " + name);
            ++checked;
            if (name.find('%') == std::string::npos) {
                EXPECT_TRUE(manifestNames.count(name)) << name << " is loaded but not generated";
                continue;
            }
            // A pattern: its numbers may vary, but some generated file must fit it.
            std::string re;
            for (size_t i = 0; i < name.size(); ++i) {
                if (name[i] == '%' && i + 1 < name.size() && (name[i + 1] == 'd' || name[i + 1] == 'u')) {
                    re += "[0-9]+";
                    ++i;
                } else if (std::string("().[]+*?^$|\\").find(name[i]) != std::string::npos) {
                    re += std::string("\\") + name[i];
                } else {
                    re += name[i];
                }
            }
            const std::regex pattern(re);
            bool any = false;
            for (const std::string& n : manifestNames) any = any || std::regex_match(n, pattern);
            EXPECT_TRUE(any) << "no generated file fits " << name;
        }
    }
    EXPECT_GT(checked, 0) << "found no asset names in the game code";
}

}  // namespace
