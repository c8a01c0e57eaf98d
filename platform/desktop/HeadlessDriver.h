// The headless driver: runs the game with no window and no sound device in
// virtual time, driven by a script (see docs/headless.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Node;
}

struct ScriptCommand {
    int line = 0;    // 1-based line in the script
    std::string op;  // "wait", "tap", ...
    std::vector<double> numbers;
    std::string path;  // shot, dump
};

// Parses a whole script. Returns false on the first bad line, with
// "line N: why" in *error; nothing has run then.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error);

struct HeadlessOptions {
    std::string scriptPath;
    std::string journalPath;   // "" for none
    std::string resourcesDir;  // where pictures, sounds and fonts are looked up
    std::string settingsPath;  // "" keeps the store's default place
    engine::Size frame{1024.f, 768.f};
    std::optional<uint32_t> seed;
    bool stats = false;  // per-screen frame statistics on stdout at the end (Stats.h)
    // Draw every frame. Off by default: nothing a script observes depends on
    // drawing except `shot`, which draws the scene on demand. --stats draws.
    bool drawFrames = false;
};

// Runs a parsed script against a freshly launched game. Leading `frame` and
// `seed` lines set up the launch; the game launches before the first other
// line. Returns 0 at the script's end or at `quit`, 1 when a line fails while
// running (its number goes to *error).
int runScript(const std::vector<ScriptCommand>& script, const HeadlessOptions& options, std::string* error);

// Reads, parses and runs options.scriptPath; messages go to stderr. Returns
// the process exit code (2 for a script that does not parse).
int runHeadless(const HeadlessOptions& options);

// The scene graph under root as JSON (one object per node, children nested).
std::string dumpSceneGraph(const engine::Node* root, int indent = -1);

// Points the texture cache and the audio engine at a resources folder.
void useResourcesDir(const std::string& dir);
