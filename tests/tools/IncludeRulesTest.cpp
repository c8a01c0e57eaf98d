// The layers, read off the include lines: the game sees the engine and the
// standard library only; the engine knows nothing of the game or of the
// platform entries; SDL2, EGL and JNI stay in the backends and the entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Layer { Game, Engine, Backend };

// What `file` (a path under the source root) may not include, one line per
// broken rule; empty when it keeps every rule.
std::vector<std::string> brokenRules(Layer layer, const std::string& file, const std::string& text) {
    static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
    static const std::regex systemOnly(R"re(^(SDL|SDL2/|EGL/|jni\.h|jni_md\.h|emscripten))re");
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const bool quoted = m[1] == "\"";
        const std::string what = m[2];
        const std::string where = file + ":" + std::to_string(n) + ": " + what;
        const bool platformHeader = std::regex_search(what, systemOnly);
        switch (layer) {
            case Layer::Game:
                if (platformHeader || what.rfind("GLES2/", 0) == 0 || what.rfind("engine/backend/", 0) == 0 ||
                    what.rfind("platform/", 0) == 0)
                    out.push_back(where + " (the game includes only engine headers)");
                break;
            case Layer::Engine:
                if (platformHeader || what.rfind("engine/backend/", 0) == 0)
                    out.push_back(where + " (only the backends talk to SDL2, EGL or JNI)");
                [[fallthrough]];
            case Layer::Backend:
                // Quoted headers of the engine are named from the root; anything
                // else quoted is the game's or a platform entry's.
                if (quoted && what.rfind("engine/", 0) != 0)
                    out.push_back(where + " (the engine includes no game or platform header)");
                break;
        }
    }
    return out;
}

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(IncludeRules, EveryLayerIncludesOnlyWhatItMay) {
    const fs::path root = WIMBREL_SOURCE_DIR;
    int checked = 0;
    std::vector<std::string> broken;
    const auto walk = [&](const fs::path& dir, auto layerOf) {
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string rel = fs::relative(e.path(), root).string();
            const auto layer = layerOf(rel);
            if (!layer) continue;
            ++checked;
            for (std::string& b : brokenRules(*layer, rel, readAll(e.path()))) broken.push_back(std::move(b));
        }
    };
    walk("Classes", [](const std::string&) { return std::optional<Layer>(Layer::Game); });
    walk("engine", [](const std::string& rel) -> std::optional<Layer> {
        if (rel.rfind("engine/demo/", 0) == 0) return std::nullopt;  // an entry point of its own
        if (rel.rfind("engine/backend/", 0) == 0) return Layer::Backend;
        return Layer::Engine;
    });
    EXPECT_GT(checked, 50);
    std::string report;
    for (const std::string& b : broken) report += b + "\n";
    EXPECT_TRUE(broken.empty()) << report;
}

// The checker itself, on lines that break each rule and lines that keep them.
TEST(IncludeRules, TheCheckerCatchesEachKindOfBreak) {
    struct Case {
        Layer layer;
        const char* line;
        bool broken;
    };
    const Case cases[] = {
        {Layer::Game, "#include \"engine/core/Node.h\"", false},
        {Layer::Game, "#include <vector>", false},
        {Layer::Game, "#include \"MainScreen.h\"", false},
        {Layer::Game, "#include \"engine/backend/Views.h\"", true},
        {Layer::Game, "#include <SDL.h>", true},
        {Layer::Game, "#include <EGL/egl.h>", true},
        {Layer::Game, "#include <GLES2/gl2.h>", true},
        {Layer::Game, "#  include <jni.h>", true},
        {Layer::Game, "#include \"platform/desktop/HeadlessDriver.h\"", true},
        {Layer::Engine, "#include <GLES2/gl2.h>", false},
        {Layer::Engine, "#include \"engine/render/Sprite.h\"", false},
        {Layer::Engine, "#include \"engine/backend/MixerAudioBackend.h\"", true},
        {Layer::Engine, "#include <SDL_mixer.h>", true},
        {Layer::Engine, "#include \"GameGlobals.h\"", true},
        {Layer::Engine, "#include \"platform/desktop/Monkey.h\"", true},
        {Layer::Backend, "#include <SDL.h>", false},
        {Layer::Backend, "#include \"engine/backend/Views.h\"", false},
        {Layer::Backend, "#include \"MainScreen.h\"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(!brokenRules(c.layer, "x.cpp", c.line).empty(), c.broken) << c.line;
}

}  // namespace
