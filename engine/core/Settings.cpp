#include "engine/core/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <variant>

#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"

namespace engine {

// Tests stop a flush right before the rename (as a crash would) through this.
namespace detail {
std::function<void(const std::string& tempPath)>& settingsBeforeRenameHook() { return beforeReplaceHook(); }
}  // namespace detail

namespace {

// File layout, one entry per line:
//   wimbrel-settings 1
//   b <key> 0|1
//   i <key> <integer>
//   f <key> <float, shortest round-trip form>
//   end <entry count> <FNV-1a of every byte before this line, hex>
// Keys are percent-escaped so spaces and newlines cannot break a line.
constexpr const char* kHeader = "wimbrel-settings 1";

using Value = std::variant<bool, int, float>;

struct Store {
    std::string path;
    bool pathResolved = false;
    bool loaded = false;
    // False when the path is something we must not replace (a folder, a
    // device) or could not read: the run keeps its values in memory only.
    bool writable = true;
    std::map<std::string, Value> values;
};

Store& store() {
    static Store s;
    return s;
}

Settings::FlushedHook& flushedHook() {
    static Settings::FlushedHook hook;
    return hook;
}

uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string escapeKey(const std::string& k) {
    std::string out;
    for (unsigned char c : k) {
        if (c <= 0x20 || c == '%' || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool unescapeKey(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) return false;
        unsigned v = 0;
        auto r = std::from_chars(in.data() + i + 1, in.data() + i + 3, v, 16);
        if (r.ec != std::errc() || r.ptr != in.data() + i + 3) return false;
        out += char(v);
        i += 2;
    }
    return true;
}

std::string defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/wimbrel/settings.txt";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/wimbrel/settings.txt";
    return "settings.txt";
}

std::string dirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// 0, or the errno of what stands in the way.
int makeDirs(const std::string& dir) {
    if (dir.empty() || dir == "." || dir == "/") return 0;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (int err = makeDirs(dirOf(dir))) return err;
    if (mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST) return 0;
    return errno;
}

std::string serialize(const std::map<std::string, Value>& values) {
    std::string body = kHeader;
    body += '\n';
    for (const auto& [key, v] : values) {
        if (auto* b = std::get_if<bool>(&v)) {
            body += "b " + escapeKey(key) + (*b ? " 1\n" : " 0\n");
        } else if (auto* i = std::get_if<int>(&v)) {
            body += "i " + escapeKey(key) + " " + std::to_string(*i) + "\n";
        } else {
            body += "f " + escapeKey(key) + " " + shortestText(std::get<float>(v)) + "\n";
        }
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, "end %zu %08x\n", values.size(), fnv1a(body));
    return body + tail;
}

// Returns false when the text is not a whole, intact store.
bool parse(const std::string& text, std::map<std::string, Value>& out) {
    out.clear();
    size_t endPos = text.rfind("\nend ");
    if (endPos == std::string::npos) return false;
    std::string body = text.substr(0, endPos + 1);
    std::istringstream tail(text.substr(endPos + 1));
    std::string word, sumText;
    size_t count = 0;
    if (!(tail >> word >> count >> sumText) || word != "end") return false;
    std::string rest;
    if (tail >> rest) return false;  // anything after the end line
    uint32_t sum = 0;
    auto r = std::from_chars(sumText.data(), sumText.data() + sumText.size(), sum, 16);
    if (r.ec != std::errc() || r.ptr != sumText.data() + sumText.size() || sum != fnv1a(body)) return false;

    std::istringstream lines(body);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return false;
    while (std::getline(lines, line)) {
        std::istringstream ls(line);
        std::string type, rawKey, value, extra, key;
        if (!(ls >> type >> rawKey >> value) || (ls >> extra) || !unescapeKey(rawKey, key)) return false;
        const char* b = value.data();
        const char* e = b + value.size();
        if (type == "b" && (value == "0" || value == "1")) {
            out[key] = value == "1";
        } else if (type == "i") {
            int v = 0;
            auto res = std::from_chars(b, e, v);
            if (res.ec != std::errc() || res.ptr != e) return false;
            out[key] = v;
        } else if (type == "f") {
            float v = 0;
            // As setFloatForKey refuses them: no NaN nor infinity is a setting.
            if (!parseFloatText(b, e, v) || !std::isfinite(v)) return false;
            out[key] = v;
        } else {
            return false;
        }
    }
    return out.size() == count;
}

const std::string& resolvedPath() {
    Store& s = store();
    if (!s.pathResolved) {
        s.path = defaultPath();
        s.pathResolved = true;
    }
    return s.path;
}

// Damaged stores kept beside the store, each under a name of its own: a
// later damage never overwrites an earlier copy; past this many, the oldest
// copy goes.
constexpr int kKeptDamaged = 5;

std::string damagedName(const std::string& path, int k) {
    return path + ".damaged" + (k == 0 ? std::string() : "-" + std::to_string(k + 1));
}

// Moves the damaged store aside without replacing anything there; the name
// it now has, or "" with the reason.
std::string keepDamaged(const std::string& path, std::string& why) {
    // A hard link fails rather than replace; a file system without links
    // gets a rename to a name that was free a moment before.
    auto moveTo = [&](const std::string& name) {
        if (::link(path.c_str(), name.c_str()) == 0) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
        if (errno == EEXIST) return false;
        struct stat st {};
        return ::lstat(name.c_str(), &st) != 0 && errno == ENOENT &&
               std::rename(path.c_str(), name.c_str()) == 0;
    };
    for (int k = 0; k < kKeptDamaged; ++k)
        if (moveTo(damagedName(path, k))) return damagedName(path, k);
    // All taken: the oldest kept copy that is a plain file makes room.
    int oldest = -1;
    struct timespec oldestTime {};
    for (int k = 0; k < kKeptDamaged; ++k) {
        struct stat st {};
        if (::lstat(damagedName(path, k).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (oldest < 0 || st.st_mtim.tv_sec < oldestTime.tv_sec ||
            (st.st_mtim.tv_sec == oldestTime.tv_sec && st.st_mtim.tv_nsec < oldestTime.tv_nsec)) {
            oldest = k;
            oldestTime = st.st_mtim;
        }
    }
    if (oldest >= 0 && ::unlink(damagedName(path, oldest).c_str()) == 0 && moveTo(damagedName(path, oldest)))
        return damagedName(path, oldest);
    why = oldest < 0 ? "every name for a kept copy is taken by something that is not a file"
                     : std::strerror(errno);
    return "";
}

// A store is a few hundred bytes; a larger file is not one.
constexpr size_t kMaxStoreBytes = size_t(1) << 20;

void load() {
    Store& s = store();
    s.loaded = true;
    s.writable = true;
    s.values.clear();
    const std::string& path = resolvedPath();
    // What crashed writers left beside it, long enough ago to be dead.
    removeStaleReplacements(path);
    std::string text;
    const FileReadResult read = readWholeFile(path, text, kMaxStoreBytes);
    if (read.error == FileReadError::Missing) return;  // no file yet: an empty store
    if (read.error == FileReadError::NotRegular || read.error == FileReadError::Unreadable) {
        // Not ours to set aside or replace: a folder, a device, a file we may
        // not read. Writing there would destroy what it holds.
        s.writable = false;
        logError("settings: cannot use %s (%s); defaults for this run, nothing is written there",
                 path.c_str(), read.why.c_str());
        return;
    }
    if (read && parse(text, s.values)) return;
    s.values.clear();
    std::string why;
    const std::string aside = keepDamaged(path, why);
    if (!aside.empty()) {
        logError("settings: damaged file %s kept as %s; starting empty", path.c_str(), aside.c_str());
    } else {
        // Writing a fresh store would destroy the only copy of the old one.
        s.writable = false;
        logError(
            "settings: damaged file %s (could not move it aside: %s); defaults for this run, the file "
            "is left as it is",
            path.c_str(), why.c_str());
    }
}

std::map<std::string, Value>& values() {
    if (!store().loaded) load();
    return store().values;
}

template <class T>
T getTyped(const std::string& key, T def) {
    auto& v = values();
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* p = std::get_if<T>(&it->second)) return *p;
    return def;
}

}  // namespace

void Settings::setPath(const std::string& path) {
    Store& s = store();
    s.path = path.empty() ? defaultPath() : path;
    s.pathResolved = true;
    load();
}

const std::string& Settings::path() { return resolvedPath(); }

bool Settings::getBoolForKey(const std::string& key, bool def) { return getTyped<bool>(key, def); }
int Settings::getIntegerForKey(const std::string& key, int def) { return getTyped<int>(key, def); }
float Settings::getFloatForKey(const std::string& key, float def) { return getTyped<float>(key, def); }
bool Settings::hasKey(const std::string& key) { return values().count(key) > 0; }
int Settings::keyCount() { return int(values().size()); }

void Settings::setBoolForKey(const std::string& key, bool v) {
    values()[key] = v;
    Journal::record("settings", {{"key", key}, {"value", v}});
}

void Settings::setIntegerForKey(const std::string& key, int v) {
    values()[key] = v;
    Journal::record("settings", {{"key", key}, {"value", int64_t(v)}});
}

void Settings::setFloatForKey(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        logError("settings: non-finite value for %s ignored", key.c_str());
        return;
    }
    values()[key] = v;
    Journal::record("settings", {{"key", key}, {"value", double(v)}});
}

bool Settings::flush() {
    const std::string data = serialize(values());
    if (!store().writable) return false;  // said once, when it was read
    const std::string& path = resolvedPath();
    const std::string dir = dirOf(path);
    if (int err = makeDirs(dir)) {
        logError("settings: cannot create %s: %s", dir.c_str(), std::strerror(err));
        return false;
    }
    // Another instance on the same store publishes its own whole file: the
    // last flush wins, and no reader ever sees a mix.
    std::string why;
    if (!replaceFileWhole(path, data, &why)) {
        logError("settings: %s", why.c_str());
        return false;
    }
    if (const FlushedHook& hook = flushedHook()) hook(data);
    return true;
}

void Settings::setFlushedHook(FlushedHook hook) { flushedHook() = std::move(hook); }

void Settings::reset() {
    Store& s = store();
    s.values.clear();
    s.loaded = false;
    s.pathResolved = false;
    s.path.clear();
}

}  // namespace engine
