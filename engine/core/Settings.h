// The persistent key-value store: typed values by key, kept in a small text
// file in the writable directory. flush() writes atomically (a temporary file
// of a unique name, fsync, rename, fsync of the directory), so a crash leaves
// the old file or the new one, never a mix; instances sharing a store each
// publish whole files and the last flush wins. A damaged regular file is
// moved aside as "<file>.damaged", logged, and the store starts empty. A path
// that is not a regular file, or cannot be read, is logged and left alone:
// the run uses defaults and never writes there.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Settings {
public:
    // Where the store lives; the default is "<writable dir>/settings.txt".
    // Setting a path (re)loads from it.
    static void setPath(const std::string& path);
    static const std::string& path();

    // Unknown keys (or a key of another type) return the given default.
    static bool getBoolForKey(const std::string& key, bool def = false);
    static int getIntegerForKey(const std::string& key, int def = 0);
    static float getFloatForKey(const std::string& key, float def = 0.f);
    static bool hasKey(const std::string& key);
    static int keyCount();

    static void setBoolForKey(const std::string& key, bool v);
    static void setIntegerForKey(const std::string& key, int v);
    static void setFloatForKey(const std::string& key, float v);

    // Returns false (and logs) when the file cannot be written; the values
    // stay in memory.
    static bool flush();
    // Called after each flush that reached the file, with the file's whole
    // new text: a backend that keeps the store elsewhere too (the browser's
    // localStorage) writes it there, once per flush. {} removes it.
    using FlushedHook = std::function<void(const std::string& text)>;
    static void setFlushedHook(FlushedHook hook);
    // Forget the in-memory state (tests).
    static void reset();
};

}  // namespace engine
