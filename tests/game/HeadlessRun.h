// The end-to-end tests' one way to run the real `wimbrel --headless`: a
// fresh folder for the run, the script, its journal and settings file in
// it, and readers for what the run wrote (journal lines, scene dumps).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifndef WIMBREL_EXE
#define WIMBREL_EXE WIMBREL_BINARY_DIR "/wimbrel"
#endif

namespace headless {

namespace fs = std::filesystem;
using nlohmann::json;

// A script kept with the tests (tests/game/NAME).
inline fs::path sourceScript(const std::string& name) {
    return fs::path(WIMBREL_SOURCE_DIR) / "tests/game" / name;
}

// An empty folder of this process's own: wimbrel-STEM-PID in the temporary directory.
inline fs::path freshFolder(const std::string& stem) {
    const fs::path dir = fs::temp_directory_path() / ("wimbrel-" + stem + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the game headless on `script` inside `dir`, writing the journal to
// dir/journal and the settings to dir/settings.txt; with a dataHome, that is
// the writable directory's root (XDG_DATA_HOME). The shell's exit status.
inline int runScript(const fs::path& dir, const fs::path& script, const std::string& journal = "j.jsonl",
                     const fs::path& dataHome = {}) {
    const fs::path binary = WIMBREL_EXE;
    EXPECT_TRUE(fs::exists(binary)) << binary;
    const std::string env = dataHome.empty() ? "" : "XDG_DATA_HOME='" + dataHome.string() + "' ";
    const std::string command = "cd '" + dir.string() + "' && " + env + "'" + binary.string() +
                                "' --headless --script '" + script.string() + "' --journal " + journal +
                                " --settings settings.txt 2>/dev/null";
    return std::system(command.c_str());
}

// The journal's events, one per line.
inline std::vector<json> readJournal(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// The line a run logged when it could make no GL context, or "": its pixel
// taps and shots cannot work then.
inline std::string noGLLine(const std::vector<json>& journal) {
    for (const json& e : journal)
        if (e["ev"] == "log" && e.value("text", "").find("cannot start OpenGL ES 2") != std::string::npos)
            return e["text"].get<std::string>();
    return "";
}

// The node and every node below it, in drawing order.
inline void collect(const json& node, std::vector<json>& out) {
    out.push_back(node);
    for (const json& c : node["children"]) collect(c, out);
}

// Every node of a scene dump; a dump that is missing fails the test.
inline std::vector<json> dumpNodes(const fs::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<json> nodes;
    if (in) collect(json::parse(in), nodes);
    return nodes;
}

}  // namespace headless
