// The page services: the journal handed to the page, the settings store
// mirrored in localStorage, dialogs, sharing. The JavaScript side lives in
// runtime.js (Module.wimbrel).
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/backend/web/Web.h"
#include "engine/core/FileRead.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/Platform.h"

namespace engine::web {

namespace {

// clang-format off
EM_JS(void, jsJournal, (const char* line), { Module.wimbrel.journalLine(UTF8ToString(line)); });
// clang-format on
// The stored text, malloc'ed (the caller frees), or null when none.
// clang-format off
EM_JS(char*, jsLoadSettings, (), {
    var text = Module.wimbrel.loadSettings();
    if (text === null) return 0;
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
EM_JS(int, jsStoreSettings, (const char* text), { return Module.wimbrel.storeSettings(UTF8ToString(text)) ? 1 : 0; });
EM_JS(char*, jsKeepDamagedSettings, (const char* text), {
    var key = Module.wimbrel.keepDamagedSettings(UTF8ToString(text));
    if (!key) return 0;
    var n = lengthBytesUTF8(key) + 1;
    var p = _malloc(n);
    stringToUTF8(key, p, n);
    return p;
});
EM_JS(void, jsMessageBox, (const char* title, const char* text), {
    Module.wimbrel.messageBox(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, jsRatingPrompt, (), { Module.wimbrel.ratingPrompt(); });
EM_JS(void, jsShare, (const char* path, const char* mime, int token), {
    Module.wimbrel.shareFile(UTF8ToString(path), UTF8ToString(mime), function(ok) {
        Module.ccall('wimbrel_share_done', null, ['number', 'number'], [token, ok ? 1 : 0]);
    });
});
// The tests' hooks are read only when the page runs under the browser tests,
// which set this before the page loads: no address a family types reaches them.
EM_JS(int, jsUnderTest, (), { return window.wimbrelTestHooks === true ? 1 : 0; });
EM_JS(char*, jsQuery, (const char* key), {
    var v = new URLSearchParams(location.search).get(UTF8ToString(key));
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// clang-format on

std::map<int, std::function<void(bool)>>& shares() {
    static std::map<int, std::function<void(bool)>> m;
    return m;
}

void makeDirsFor(const std::string& path) {
    for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1))
        ::mkdir(path.substr(0, p).c_str(), 0755);
}

}  // namespace

void exposeJournal() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Journal::addListener([](const JournalEvent& e) { jsJournal(e.toJson().c_str()); });
}

void keepSettingsInLocalStorage(const std::string& path) {
    makeDirsFor(path);
    if (char* text = jsLoadSettings()) {
        // Written as it was kept: a damaged value is then set aside and
        // replaced by the store as on the desktop.
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fputs(text, f);
            std::fclose(f);
        }
        std::free(text);
    }
    Settings::setPath(path);
    // A damaged store is set aside in this visit's memory only: it is kept
    // in localStorage under a key of its own, before the fresh store
    // overwrites the old one there.
    Settings::keyCount();  // reads the store now
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string stem = path.substr(slash + 1) + ".damaged";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(stem, 0) != 0 || !e.is_regular_file(ec)) continue;
        std::string kept;
        if (!readWholeFile(e.path().string(), kept, size_t(1) << 20)) continue;
        if (char* key = jsKeepDamagedSettings(kept.c_str())) {
            log("settings: the damaged store is kept in this browser's localStorage as %s", key);
            std::free(key);
            std::filesystem::remove(e.path(), ec);
        } else {
            logError(
                "settings: the damaged store could not be kept in localStorage; it lasts for this visit");
        }
    }
    Settings::setFlushedHook([](const std::string& text) {
        static bool reported = false;
        if (!jsStoreSettings(text.c_str()) && !reported) {
            reported = true;
            logError("settings: the browser keeps no localStorage here; settings last for this visit");
        }
    });
}

void installPageDialogs() {
    Platform::setMessageBoxHandler(
        [](const std::string& title, const std::string& text) { jsMessageBox(title.c_str(), text.c_str()); });
    Platform::setRatingPromptHandler([] { jsRatingPrompt(); });
}

void shareFile(const std::string& path, const std::string& mimeType, std::function<void(bool)> done) {
    static int next = 1;
    const int token = next++;
    shares()[token] = std::move(done);
    jsShare(path.c_str(), mimeType.c_str(), token);
}

std::string queryValue(const std::string& key) {
    char* v = jsQuery(key.c_str());
    if (!v) return {};
    std::string out = v;
    std::free(v);
    return out;
}

std::string testQueryValue(const std::string& key) { return jsUnderTest() ? queryValue(key) : std::string(); }

bool underTest() { return jsUnderTest() != 0; }

}  // namespace engine::web

// The page has unpacked a set of files (Platform::ResourceSet's order).
extern "C" EMSCRIPTEN_KEEPALIVE void wimbrel_resources_in(int set) {
    using engine::Platform;
    if (set >= 0 && set <= int(Platform::ResourceSet::Levels))
        Platform::setResourcesIn(Platform::ResourceSet(set));
}

extern "C" EMSCRIPTEN_KEEPALIVE void wimbrel_share_done(int token, int ok) {
    auto& m = engine::web::shares();
    auto it = m.find(token);
    if (it == m.end()) return;
    auto done = std::move(it->second);
    m.erase(it);
    if (done) done(ok != 0);
}
